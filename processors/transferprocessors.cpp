/*
 * Turns the payloads of file transfer replies into files and tells the screens the outcome.
 * Pictures that are fetched get a generated name, while an export keeps the phone's file name
 * inside the chosen folder. A path is reported only after its file was written. The import and
 * WLAN processors write nothing and just pass on the result.
 */
#include "processors/transferprocessors.h"

#include "agent/reply/agentfilewriter.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"

#include <QFile>
#include <QImage>
#include <QTime>

#include <atomic>

using namespace CommandCode;

namespace {

constexpr int nailWidth = 190;
constexpr int nailHeight = 136;

// A fresh file at path holding the payload: an older file of that name goes first, since the
// writer appends. False when the file could not be written.
bool writeFreshFile(const QString &path, const QByteArray &payload)
{
    // If the old file cannot be removed the write is given up, because the payload would otherwise
    // land behind the old content.
    if (QFile::exists(path) && !QFile::remove(path))
        return false;
    return writeAgentFile(path, payload);
}

QString tagForFileName(const QString &tag)
{
    // Anything but ASCII letters, digits and the hyphen becomes an underscore, so a tag cannot
    // bring in a path separator or a dot: "a/b.c" gives "a_b_c".
    QString out;
    out.reserve(tag.size());
    for (const QChar c : tag) {
        const bool plain = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-');
        out.append(plain ? c : QLatin1Char('_'));
    }
    // The cut bounds the length of the file name, however long the tag is.
    return out.left(64);
}

QString tmpFolder()
{
    return sysInfoPaths().tmpDir;
}

} // namespace

// Gives the size at which the picture covers the box, so one side matches and the other may stick
// out. For 1900 x 1000, 1900 * 136 = 258400 exceeds 1000 * 190 = 190000, so the height becomes 136
// and the width 258. For 800 x 600, 108800 is below 114000, which gives 190 x 142. The products
// are 64-bit so that large sides cannot overflow.
QSize pictureThumbnailSize(const QSize &picture)
{
    const int width = picture.width();
    const int height = picture.height();
    // An invalid size means that no thumbnail is to be made: the picture is empty or already fits
    // the box on both sides.
    if (width <= 0 || height <= 0 || (width <= nailWidth && height <= nailHeight))
        return QSize();
    // Relatively wider than the box: the height fits, else the width does.
    if (qint64(width) * nailHeight > qint64(height) * nailWidth)
        return QSize(int(double(width) * (double(nailHeight) / double(height))), nailHeight);
    return QSize(nailWidth, int(double(height) * (double(nailWidth) / double(width))));
}

// False covers an unreadable picture and a failed save, but also a picture that is small enough
// already, so it does not always mean an error.
bool writePictureThumbnail(const QString &file, const QString &nailFile)
{
    const QImage image(file);
    const QSize target = pictureThumbnailSize(image.size());
    if (image.isNull() || !target.isValid())
        return false;
    // The computed size itself, so the thumbnail covers the whole box (rounding stays below a pixel).
    const QImage nail = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The format is named because names from fetchedFileName have no extension from which it could
    // be derived.
    if (!nail.save(nailFile, "jpg"))
        return false;
    QFile::setPermissions(nailFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString fetchedFileName(const QString &tag)
{
    static std::atomic<quint64> sequence{0};
    const QString stamp = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    const QString safeTag = tag.isEmpty() ? QString::number(++sequence) : tagForFileName(tag);
    return stamp + QLatin1Char('_') + safeTag;
}

// --- fetch with thumbnail ----------------------------------------------------------------------

ProcessAndroidMediaBackup::~ProcessAndroidMediaBackup() = default;

void ProcessAndroidMediaBackup::process()
{
    UiNotifier *ui = UiNotifier::instance();
    if (error || reply.args.size() != 2) {
        ui->respond(true, reply.code, {QStringLiteral("true")});
        return;
    }
    const QString folder = reply.args.at(1);
    const QString name = fetchedFileName();
    const QString file = folder + QLatin1Char('/') + name;
    if (!writeFreshFile(file, reply.reply)) {
        ui->respond(true, reply.code, {QStringLiteral("true")});
        return;
    }
    // The thumbnail lies beside the full picture under the same name with "nail" in front. When
    // none was made, the answer names the full picture instead, and the request still succeeds.
    const QString nailFile = folder + QLatin1String("/nail") + name;
    ui->respond(false, reply.code, {writePictureThumbnail(file, nailFile) ? nailFile : file});
}

// --- export ------------------------------------------------------------------------------------

ProcessAndroidMediaExport::~ProcessAndroidMediaExport() = default;

void ProcessAndroidMediaExport::process()
{
    // With no current device the reply is dropped without any answer to the screens.
    if (!hasCurrentDevice())
        return;
    UiNotifier *ui = UiNotifier::instance();
    if (error || reply.args.size() != 2) {
        ui->respond(true, reply.code, {QStringLiteral("true")});
        return;
    }
    // The name comes from the phone: only a plain name inside the chosen folder is written.
    const QString name = extractFileName(reply.args.at(0));
    // The name check comes first and short-circuits: writeFreshFile would delete an existing file
    // at that path, so a rejected name must not reach it.
    const bool written = isPlainFileName(name) && writeFreshFile(reply.args.at(1) + QLatin1Char('/') + name, reply.reply);
    // The export counts a file it could not write as failed.
    ui->respond(!written, reply.code, reply.args);
}

// --- original ----------------------------------------------------------------------------------

ProcessAndroidGetOriginalPic::~ProcessAndroidGetOriginalPic() = default;

void ProcessAndroidGetOriginalPic::process()
{
    UiNotifier *ui = UiNotifier::instance();
    if (error || reply.args.size() != 2) {
        ui->respond(true, TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {QStringLiteral("true")});
        return;
    }
    // The id serves twice: as the tag in the file name, and unchanged in the answer, so that the
    // receiver can match the file to its request.
    const QString id = reply.args.at(1);
    const QString file = tmpFolder() + QLatin1Char('/') + fetchedFileName(id);
    if (!writeFreshFile(file, reply.reply)) {
        ui->respond(true, TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {QStringLiteral("true")});
        return;
    }
    ui->respond(false, TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, {id, file});
}

// --- import ------------------------------------------------------------------------------------

ProcessAndroidMediaResume::~ProcessAndroidMediaResume() = default;

void ProcessAndroidMediaResume::process()
{
    if (!hasCurrentDevice())
        return;
    UiNotifier::instance()->respond(error, reply.code, reply.args);
}

// --- the task manager's WLAN results -----------------------------------------------------------

ProcessAndroidWifiInstallApp::~ProcessAndroidWifiInstallApp() = default;

void ProcessAndroidWifiInstallApp::process()
{
    if (!error) {
        emit signalWifiInstallResult(reply.args, true, QStringLiteral("0"));
        return;
    }
    // "1": the phone refused the package; any other failure, marked or not, is "5", so the task
    // always ends.
    const bool refused = !reply.reply.contains(R"({"state":"error"}$)") && reply.reply.contains(R"({"state":"0"}$)");
    // The error mark wins over the other one: a reply with just {"state":"0"}$ gives "1", while
    // one with both marks, or an empty one, gives "5".
    emit signalWifiInstallResult(reply.args, false, refused ? QStringLiteral("1") : QStringLiteral("5"));
}

ProcessAndroidWifiUnInstallApp::~ProcessAndroidWifiUnInstallApp() = default;

void ProcessAndroidWifiUnInstallApp::process()
{
    // Unlike the install result, the reply text is not examined, so a failure has the single code
    // "5".
    emit signalWifiUnInstallResult(reply.args, !error, error ? QStringLiteral("5") : QStringLiteral("0"));
}

ProcessAndroidWifiPicPush::~ProcessAndroidWifiPicPush() = default;

void ProcessAndroidWifiPicPush::process()
{
    emit signalWifiPicPushResult(reply.args, !error, error ? QStringLiteral("5") : QStringLiteral("0"));
}

// --- thumbnails --------------------------------------------------------------------------------

void ProcessAndroidPhotoNail::handle(bool error, STUSKTRES reply)
{
    // A failed reply is dropped without a notification.
    if (error)
        return;
    UiNotifier *ui = UiNotifier::instance();
    const QString id = reply.text;
    // An empty payload is reported as a success with an empty path, whereas a file that could not
    // be written sets the error flag. Both carry the id.
    if (reply.reply.isEmpty()) {
        ui->notify(false, TRADE_IMAGE_GETPHOTOS, {id, QString()});
        return;
    }
    const QString file = tmpFolder() + QLatin1Char('/') + fetchedFileName(id);
    if (!writeFreshFile(file, reply.reply)) {
        ui->notify(true, TRADE_IMAGE_GETPHOTOS, {id, QString()});
        return;
    }
    ui->notify(false, TRADE_IMAGE_GETPHOTOS, {id, file});
}

CHandleRecvData *createPhotoNailHandler(int code)
{
    // Each matching call creates a new processor; another code gives null, which the caller must
    // check for.
    return code == TRADE_PHONE_ANDROID_GETPIC_NAIL ? new ProcessAndroidPhotoNail : nullptr;
}
