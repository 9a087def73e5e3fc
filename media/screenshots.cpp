/*
 * Keeps one BMP screenshot of the selected phone in a configured folder. capture() reloads that
 * folder, allows a new capture and calls GetImg(), which clears earlier files, builds the new path
 * and passes it through Screenshots to the AdbClient. The outcome travels back as a chain of
 * signals that ends in SignalReceivePic. The folder is a global behind a mutex and stays empty
 * until initScreenshotPaths() has run. The functions at the end are independent helpers for paths
 * and wildcard patterns.
 */
#include "media/screenshots.h"

#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "device/adbclient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>

Q_LOGGING_CATEGORY(lcShots, "marlo.screenshots")

namespace {

constexpr int defaultTimeLimitSec = 10;
const QString separator = QStringLiteral("/");

QMutex folderMutex;
QString folderValue;

int configuredTimeLimitMs()
{
    int seconds = defaultTimeLimitSec;
    // A failed read or a value outside 1 to 600 falls back to 10 seconds. The upper bound also
    // keeps the product at 600000 ms at most, well inside an int.
    if (GetSysCfgInt("SYSTEM", "SYSINFO", "SCREENSHOTSEC", seconds) != SysCfgOk || seconds < 1 || seconds > 600)
        seconds = defaultTimeLimitSec;
    return seconds * 1000;
}

} // namespace

QString screenshotFolder()
{
    QMutexLocker lock(&folderMutex);
    return folderValue;
}

void initScreenshotPaths()
{
    const QString chosen = settingValues().screenshotDir;
    // No folder chosen ("-1", or a setting left empty, which would name the root): the default one.
    const QString folder = chosen == QLatin1String("-1") || chosen.isEmpty() ? sysInfoPaths().screenshotDir : chosen;
    // Locked only for the assignment, so the settings are read without holding the mutex.
    QMutexLocker lock(&folderMutex);
    folderValue = folder;
}

QString screenshotFileName(const QString &model, const QString &stamp)
{
    // The model comes from the phone: it must stay one name inside the folder.
    return QStringLiteral("vellumar_") + safeFileName(model) + QLatin1Char('_') + stamp + QStringLiteral(".bmp");
}

Screenshots::Screenshots(QObject *parent)
    : QObject(parent)
    , m_client(new AdbClient(this))
{
    // Read once, at construction: a later change of the setting does not reach this client by
    // itself.
    m_client->setTimeLimit(configuredTimeLimitMs());
    connect(m_client, &AdbClient::SignalSendImage, this, &Screenshots::SignalReceiveImg);
}

void Screenshots::requestFrame(const QString &serial, const QString &path)
{
    FrameFormat format;  // filled from the frame's header
    if (!m_client->requestFramebuffer(format, QByteArrayLiteral("framebuffer:"), serial.toUtf8(), path))
        qCWarning(lcShots) << "a capture is still running";
}

ScreenShotReturn::ScreenShotReturn(QObject *parent)
    : QObject(parent)
    , m_screenshots(new Screenshots(this))
{
    connect(m_screenshots, &Screenshots::SignalReceiveImg, this, &ScreenShotReturn::SignalReceivePic);
}

ScreenShotReturn *ScreenShotReturn::instance()
{
    // Made once even if several threads arrive together. It has no parent and is not deleted, so
    // pointers to it stay valid until the process ends.
    static ScreenShotReturn *shots = new ScreenShotReturn;
    return shots;
}

void ScreenShotReturn::capture()
{
    initScreenshotPaths();
    // Without this GetImg() would stop at its idle check, because nothing in this class raises the
    // flag again when a result arrives.
    setCaptureIdle(true);
    GetImg();
}

void ScreenShotReturn::GetImg()
{
    const QString folder = screenshotFolder();
    QDir dir(folder);
    // An empty path makes QDir mean the working directory, so the clearing below must not run for
    // it.
    if (!folder.isEmpty()) {
        if (!dir.exists()) {
            // One level: a folder whose parent is gone is a setting to fix, not one to rebuild.
            if (QDir().mkdir(folder))
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // At most one screenshot of ours in the folder; the user's other pictures stay.
        const QStringList earlier = dir.entryList({QStringLiteral("vellumar_*.bmp")}, QDir::Files);
        for (const QString &name : earlier)
            dir.remove(name);
    }

    // Checked after the clearing, so earlier screenshots go even when no phone is selected.
    const CurrentDevice current = currentDeviceInfo();
    if (!current.selected)
        return;
    if (folder.isEmpty()) {
        // Nowhere to write: the capture fails at once, so the panel does not wait for it.
        if (m_captureIdle) {
            qCWarning(lcShots) << "no screenshot folder is configured";
            // Lowered before the signal, so a slot that raises it again is not overwritten. It
            // also limits the failure to one report per allowed capture.
            m_captureIdle = false;
            emit SignalReceivePic(QString());
        }
        return;
    }
    // The stamp is local time to the second, so two captures of one model within the same second
    // get the same path.
    const QString path = folder + separator
                         + screenshotFileName(current.info.model,
                                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    if (!m_captureIdle)
        return;
    m_captureIdle = false;
    m_screenshots->requestFrame(current.info.device, path);
}

// --- text helpers -----------------------------------------------------------------------------------

QString dirPartOf(const QString &path)
{
    const int at = path.lastIndexOf(separator);
    if (at < 0)
        return path;
    // Cutting at 0 would give an empty string instead of the root.
    if (at == 0)
        return separator;
    return path.left(at);
}

QString fileNameOf(const QString &path)
{
    return extractFileName(path);
}

QString appDirString()
{
    return QCoreApplication::applicationDirPath();
}

bool makePathRecursive(const QString &path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}

QStringList splitOnAny(const QString &text, const QString &delimiters)
{
    // Text segments and delimiter runs alternate, starting and ending with a text segment that may
    // be empty: "*a" on "*" gives "", "*", "a". The result therefore has an odd number of pieces,
    // and empty text gives one empty piece.
    QStringList pieces;
    QString segment;
    int i = 0;
    while (i < text.size()) {
        if (!delimiters.contains(text.at(i))) {
            segment += text.at(i++);
            continue;
        }
        pieces << segment;
        segment.clear();
        const int start = i;
        while (i < text.size() && delimiters.contains(text.at(i)))
            ++i;
        pieces << text.mid(start, i - start);
    }
    pieces << segment;
    return pieces;
}

QList<PatternSegment> diffPatternSegments(const QString &text, const QString &pattern)
{
    QList<PatternSegment> out;
    // Only null strings stop here; an empty one still counts as one empty piece.
    if (text.isNull() || pattern.isNull())
        return out;
    static const QString wildcards = QStringLiteral("*?<>");
    const QStringList textPieces = splitOnAny(text, wildcards);
    const QStringList patternPieces = splitOnAny(pattern, wildcards);
    if (patternPieces.size() == 1) {
        out << PatternSegment{0, 0, pattern};
        return out;
    }
    if (textPieces.size() != patternPieces.size())
        return out;
    // Counts along the text, not the pattern. For "ab?c" against "ab*d" the entries are (2, 1,
    // "*") and (3, 1, "d").
    int offset = 0;
    for (int i = 0; i < textPieces.size(); ++i) {
        if (textPieces.at(i) != patternPieces.at(i))
            out << PatternSegment{offset, int(textPieces.at(i).size()), patternPieces.at(i)};
        offset += textPieces.at(i).size();
    }
    return out;
}
