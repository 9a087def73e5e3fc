/*
 * Carries out one adb media job at a time in its own thread: a push to the phone, a pull into a PC
 * folder, or a pull into the temporary folder with a thumbnail signalled per picture. Pictures are
 * looked up in a snapshot of the shared picture list, so later changes to the list do not disturb
 * a running job. A stop request is a flag that the loops read between adb calls; a call already
 * under way is left to finish.
 */
#include "media/adbmediapull.h"

#include "agent/reply/resultstores.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/toolprocess.h"
#include "media/adbmediatools.h"
#include "processors/transferprocessors.h"

#include <QFile>
#include <QFileInfo>

using namespace CommandCode;

namespace {

constexpr int adbWaitMs = 30000;

bool isCameraFolder(const QString &folder)
{
    // The comparison is exact, closing slash included: "/sdcard/DCIM/Camera" would not count.
    return folder == QLatin1String("/mnt/sdcard/DCIM/Camera/") || folder == QLatin1String("/sdcard/DCIM/Camera/");
}

} // namespace

AdbMediaPull::AdbMediaPull(QObject *parent) : QThread(parent) {}

AdbMediaPull::~AdbMediaPull()
{
    // The flag is raised before waiting, so a pull job ends after the file in hand rather than
    // after its whole list.
    m_stopRequested = true;
    wait();
}

bool AdbMediaPull::setRequest(int code, const QStringList &args)
{
    // The thread reads these fields without a lock, so a running job refuses a new request.
    // Clearing the stop flag below keeps an earlier stop from ending the new job at once.
    if (isRunning())
        return false;
    m_code = code;
    m_args = args;
    m_serial = currentDeviceSerial();
    m_stopRequested = false;
    return true;
}

void AdbMediaPull::slotGetRefreshment(bool, int code, QStringList)
{
    if (code == TRADE_VL_REQUEST_PICTURE)
        m_stopRequested = true;
}

void AdbMediaPull::slotCurrentDevicesChanged()
{
    m_stopRequested = true;
}

bool AdbMediaPull::shouldStop() const
{
    return m_stopRequested || !hasCurrentDevice();
}

void AdbMediaPull::run()
{
    if (!hasCurrentDevice())
        return;
    switch (m_code) {
    case TRADE_IMAGE_PHOTOIMPORT:
        pushToCamera();
        break;
    case TRADE_IMAGE_PHOTOEXPORT:
        pullToFolder();
        break;
    case TRADE_IMAGE_GETPHOTOS:
    case TRADE_IMAGE_GETIMGLIB:
        pullThumbnails();
        break;
    default:
        break;
    }
}

void AdbMediaPull::pushToCamera()
{
    const QString local = m_args.value(0);
    if (local.isEmpty())
        return;
    runTool(adbClientPath(),
            adbArguments(m_serial, {QStringLiteral("push"), QFileInfo(local).absoluteFilePath(),
                                    QStringLiteral("/sdcard/DCIM/")}),
            adbWaitMs);
}

void AdbMediaPull::pullToFolder()
{
    if (m_args.size() < 2)
        return;
    const QString folder = QFileInfo(m_args.first()).absoluteFilePath();
    const QList<STUTAIMAGE> pictures = pictureList.snapshot();
    for (int i = 1; i < m_args.size(); ++i) {
        const QString &id = m_args.at(i);
        if (id.isEmpty())
            continue;
        // The search does not end at the first match: each picture in the list with this id is
        // pulled, whereas pullThumbnails takes only the first.
        for (const STUTAIMAGE &picture : pictures) {
            if (picture.id != id || !isPhonePath(picture.path))
                continue;
            if (shouldStop())
                return;
            runTool(adbClientPath(),
                    adbArguments(m_serial, {QStringLiteral("pull"), phonePathArgument(picture.path), folder}),
                    adbWaitMs);
        }
    }
}

QString AdbMediaPull::pullToTmp(const QString &phonePath, const QString &localName)
{
    if (!isPhonePath(phonePath))
        return QString();
    const QString local = sysInfoPaths().tmpDir + QLatin1Char('/') + localName;
    const ToolRun run = runTool(adbClientPath(),
                                adbArguments(m_serial, {QStringLiteral("pull"), phonePathArgument(phonePath), local}),
                                adbWaitMs);
    // An empty result means that nothing usable was pulled; the callers test for it before they
    // touch the file.
    return adbCopySucceeded(run.exitCode, run.output, run.errorOutput, QStringLiteral("pulled")) ? local : QString();
}

QString AdbMediaPull::thumbnailOf(const QString &pulled, const QString &localName)
{
    const QString nail = sysInfoPaths().tmpDir + QStringLiteral("/nail") + localName;
    // If no thumbnail can be written, the pulled picture itself stands in, so the caller gets a
    // path either way.
    return writePictureThumbnail(pulled, nail) ? nail : pulled;
}

void AdbMediaPull::pullThumbnails()
{
    const QList<STUTAIMAGE> pictures = pictureList.snapshot();
    for (const QString &id : qAsConst(m_args)) {
        if (id.isEmpty())
            continue;
        for (const STUTAIMAGE &picture : pictures) {
            if (shouldStop())
                return;
            // An id that matches no picture in the snapshot produces no signal, not even an error.
            if (picture.id != id)
                continue;
            // A local name no other pulled picture shares: the clock to the millisecond and the id.
            const QString localName = m_code == TRADE_IMAGE_GETPHOTOS ? QStringLiteral("sd") + fetchedFileName(id)
                                                                      : fetchedFileName(id);
            const QString pulled = pullToTmp(picture.path, localName);
            if (pulled.isEmpty())
                emit signalAdbPullMediaStep(true, m_code, {id, QString()});
            else
                emit signalAdbPullMediaStep(false, m_code, {id, thumbnailOf(pulled, localName)});
            break;
        }
    }
}

// Goes through the whole snapshot instead of a list of ids. A picture that cannot be pulled is
// passed over without a signal, unlike in pullThumbnails.
void AdbMediaPull::otherFolderThumbnails()
{
    const QList<STUTAIMAGE> pictures = pictureList.snapshot();
    for (const STUTAIMAGE &picture : pictures) {
        if (shouldStop())
            return;
        if (isCameraFolder(picture.folder) || picture.folder.contains(QLatin1String("wandoujia")))
            continue;
        const QString localName = fetchedFileName(picture.id) + lastFourChars(picture.path);
        const QString pulled = pullToTmp(picture.path, localName);
        if (pulled.isEmpty())
            continue;
        QString thumbnail = pulled;
        // Only a picture larger than 190 by 136 in both directions is scaled down; a smaller one,
        // or one that does not load, is passed on as pulled. The limits also keep zero out of the
        // divisions below.
        if (m_image.load(pulled) && m_image.width() >= 191 && m_image.height() >= 137) {
            // Upright and square pictures get a width of 190, wide ones a height of 136, and the
            // other side follows in whole numbers: 600x800 becomes 190x253, 800x600 becomes
            // 181x136. The box already keeps the proportions, so the scaling may ignore them.
            const QSize box = m_image.height() >= m_image.width() ? QSize(190, m_image.height() * 190 / m_image.width())
                                                                  : QSize(m_image.width() * 136 / m_image.height(), 136);
            const QString nail = sysInfoPaths().tmpDir + QStringLiteral("/nail") + localName;
            // The format is named because the file name's ending need not say JPEG. The thumbnail
            // replaces the pulled picture only when saving worked.
            if (m_image.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(nail, "jpg")) {
                QFile::setPermissions(nail, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                thumbnail = nail;
            }
        }
        // Frees the decoded pixels now, rather than holding them through the next pull.
        m_image = QImage();
        emit signalAdbPullMediaStep(false, m_code, {picture.id, thumbnail});
    }
}
