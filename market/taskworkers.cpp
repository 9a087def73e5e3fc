/*
 * Downloads app and picture files over HTTP and installs apps on the phone through adb, and holds
 * the time and size limits for these jobs. A download runs from slotDownloadFile through
 * slotCreateConnect to the reply's signals, and ends in exactly one of success, fail() or
 * cancelDownload(), after which m_cancelled keeps late signals out. A failed download leaves its
 * partial file and a line in downlist.txt, which the next attempt for the same key uses up to
 * resume. An install runs adb install, repeats it once without a location if that is allowed,
 * pushes the data items of a big package one after another, and reports once through finish().
 */
#include "market/taskworkers.h"

#include "core/apktools.h"
#include "core/appenv.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "core/toolprocess.h"
#include "device/adboutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

// Stands between the fields of a downlist.txt line. Lines are split on it, so it must not occur
// inside a value; downListValue sees to that.
const QString downListSeparator = QStringLiteral("--- \tvellumar\t---");

constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Removes what would break the line format: a separator would shift the later fields and a line
// break would cut the record in two. "My\nApp" is stored as "MyApp".
QString downListValue(QString value)
{
    value.remove(downListSeparator);
    value.remove(QLatin1Char('\n'));
    value.remove(QLatin1Char('\r'));
    return value;
}

// A missing or unreadable file gives the same empty list as an empty one, so the first download to
// fail needs no special case.
QStringList readDownList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool writeDownList(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the old list as it was. commit() also returns false when an earlier write failed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    file.write(bytes);
    // Set before the commit, so the list is already owner-only when it appears under its name.
    file.setPermissions(privateFile);
    return file.commit();
}

// The first field of a line, empty for a line without the separator.
QString downListKey(const QString &line)
{
    const int at = line.indexOf(downListSeparator);
    return at < 0 ? QString() : line.left(at);
}

} // namespace

// One shared set of values, created on first use and handed out by reference. loadTaskLimits
// writes into it, and a job reads its limit when it starts a timer or an adb call.
TaskTimeouts &taskTimeouts()
{
    static TaskTimeouts timeouts;
    return timeouts;
}

UnpackLimits &unpackLimits()
{
    static UnpackLimits limits;
    return limits;
}

void loadTaskLimits()
{
    // A value of [SYSTEM] <SETTING> within [low, high], or nothing.
    const auto configured = [](const char *key, int low, int high, int *value) {
        // A setting that is missing, unreadable or out of range leaves the built-in value
        // untouched, as the callers assign only on true.
        int read = 0;
        if (GetSysCfgInt("SYSTEM", "SETTING", key, read) != SysCfgOk || read < low || read > high)
            return false;
        *value = read;
        return true;
    };
    // The upper bound of a day is 86,400 seconds, or 86,400,000 ms, which still fits an int after
    // the multiplication.
    int value = 0;
    if (configured("DLSTALLSECS", 1, 24 * 3600, &value))
        taskTimeouts().downloadStallMs = value * 1000;
    if (configured("ADBJOBSECS", 1, 24 * 3600, &value)) {
        taskTimeouts().installMs = value * 1000;
        taskTimeouts().pushMs = value * 1000;
    }
    if (configured("TPKMAXMB", 1, 1024 * 1024, &value))
        unpackLimits().maxBytes = qint64(value) << 20;
}

// Joins market type and softid, so type 3 with softid 1234 gives 31234. The key names the files on
// disk, opens each line of downlist.txt and identifies the job in the manager's lists, so a change
// here orphans files and lines already written.
QString taskKey(const STUDOWNLOAD &task)
{
    return QString::number(task.imarkettype) + task.softid;
}

// --- downlist.txt --------------------------------------------------------------------------------

QString downListPath()
{
    return sysInfoPaths().downloadDir + QStringLiteral("/downlist.txt");
}

// The order of the fields is the file format: the key has to stay first for downListKey and the
// total size at index 5 for downListTotalSize. A total of 0 stands for an unknown size.
QString downListLine(const STUDOWNLOAD &task, qint64 total)
{
    const QStringList fields{taskKey(task),        task.softid,      task.iconurl,
                             task.appurl,          task.appname,     QString::number(total),
                             task.packagename,     task.version,     QString::number(task.imarkettype),
                             QLatin1String(task.isbig && task.idownloadtype != DOWNLOADPIC ? "1" : "0")};
    QStringList clean;
    for (const QString &field : fields)
        clean << downListValue(field);
    return clean.join(downListSeparator);
}

bool appendDownListLine(const QString &path, const STUDOWNLOAD &task, qint64 total)
{
    QStringList lines = readDownList(path);
    // The key is cleaned the same way as it was when written, or a changed value would never match
    // its own line.
    const QString key = downListValue(taskKey(task));
    for (const QString &line : lines) {
        // A key that is already listed counts as done and keeps its old line, including the size
        // recorded there.
        if (!key.isEmpty() && downListKey(line) == key)
            return true;
    }
    lines << downListLine(task, total);
    return writeDownList(path, lines);
}

bool removeDownListLine(const QString &path, const QString &key)
{
    QStringList lines = readDownList(path);
    const int before = lines.size();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const QString &line) { return !key.isEmpty() && downListKey(line) == key; }),
                lines.end());
    // Nothing is rewritten when no line had the key.
    if (lines.size() == before)
        return false;
    writeDownList(path, lines);
    return true;
}

// An empty result means there is no line for the key, while "0" means there is one with an unknown
// size. slotDownloadFile depends on the difference: both kinds of line allow a resume, no line
// means a fresh start.
QString downListTotalSize(const QString &path, const QString &key)
{
    if (key.isEmpty())
        return QString();
    for (const QString &line : readDownList(path)) {
        const QStringList fields = line.split(downListSeparator);
        if (fields.size() > 5 && fields.first() == key)
            return fields.at(5);
    }
    return QString();
}

// --- AppDownload ---------------------------------------------------------------------------------

AppDownload::AppDownload(QObject *parent)
    : DownloadWorker(parent)
{
    // Redirects are followed by slotHttpFinished, so that each new request gets its own Range
    // header and the number of hops can be limited.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &AppDownload::slotStalled);
}

// The reply is disconnected and aborted before the file goes, so no slot can run on an object that
// is being destroyed.
AppDownload::~AppDownload()
{
    dropReply();
    closeFile();
}

void AppDownload::setDownloadTask(const STUDOWNLOAD &task)
{
    m_task = task;
    m_failed = false;
    m_resuming = false;
    m_lastPercent = -1;
    m_downloadDir = settingFolder(settingValues().dlAppDir, sysInfoPaths().dlAppDir) + QLatin1Char('/');
    m_taskKey = taskKey(m_task);
    // The name is package, underscore, key and extension, for example com.example.app_31234.apk.
    // It has to come out the same on a retry, or the partial file would not be found.
    m_fileName = m_task.packagename + QLatin1Char('_') + m_taskKey
        + (m_task.isbig ? QStringLiteral(".tpk") : QStringLiteral(".apk"));
}

// Has to be called after setDownloadTask, which sets folder and name itself and would overwrite
// these.
void AppDownload::setTarget(const QString &folder, const QString &fileName)
{
    m_downloadDir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    m_fileName = fileName;
}

void AppDownload::start()
{
    // The work begins from the event loop, so the caller can finish its connections first and gets
    // no signal from inside start(). A worker deleted before that never begins.
    QTimer::singleShot(0, this, &AppDownload::slotDownloadFile);
}

void AppDownload::slotDownloadFile()
{
    // A cancel can arrive between start() and this call.
    if (m_cancelled)
        return;
    m_url = QUrl(m_task.appurl);

    const QString list = downListPath();
    // The line written by fail() is taken out here and written again only if this attempt fails
    // too. A partial file without a line is not resumed but deleted further down.
    m_recordedTotal = downListTotalSize(list, m_taskKey);
    if (!m_recordedTotal.isEmpty()) {
        removeDownListLine(list, m_taskKey);
        m_resuming = QFile::exists(filePath());
    }
    // The user's own folder (a setting) may be missing: it is made owner-only. The file itself is
    // opened only once the server's answer is good, so a failed request leaves nothing behind.
    makePrivateFolder(m_downloadDir);
    const QFileInfo folder(m_downloadDir);
    if (!folder.isDir() || !folder.isWritable()) {
        // Nothing to write into: the task fails and its slot is freed.
        qWarning("marlo: cannot write the download file %s", qPrintable(filePath()));
        // Marks the worker as ended before the signals go out, so a cancel from one of their
        // receivers does nothing.
        m_cancelled = true;
        m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR);
        emit signalDowningStatus(m_task);
        emit signalDeleteDownThread(m_task.packagename, m_taskKey, false);
        return;
    }
    // m_done is the offset the download continues from, taken from the file's real size. An empty
    // file is no resume, whatever the list says.
    m_done = m_resuming ? QFileInfo(filePath()).size() : 0;
    if (m_done == 0)
        m_resuming = false;
    // An older file of the name is no part of this download: the good answer would replace it.
    if (!m_resuming && QFileInfo::exists(filePath()))
        QFile::remove(filePath());
    m_cancelled = false;
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ING);
    emit signalDowningStatus(m_task);
    slotCreateConnect();
}

void AppDownload::slotCreateConnect()
{
    QString text = m_url.toString();
    text.replace(QLatin1String("%28"), QLatin1String("(")).replace(QLatin1String("%29"), QLatin1String(")"));
    m_url = QUrl(text);

    QNetworkRequest request(m_url);
    // A fresh download asks for "bytes=0-". A resume with 1000 bytes of a recorded 5000 asks for
    // "bytes=1000-5000"; the end lies one past the last byte, which HTTP servers cut back to the
    // end of the file. A recorded "0" leaves the end open.
    QByteArray range = "bytes=" + QByteArray::number(m_done) + '-';
    if (m_resuming && m_recordedTotal != QLatin1String("0"))
        range += m_recordedTotal.toLatin1();
    request.setRawHeader("Range", range);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The verdict belongs to one reply, so it is reset for each request, including the one after a
    // redirect.
    m_statusChecked = false;
    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &AppDownload::slotHttpFinished);
    connect(m_reply, &QNetworkReply::readyRead, this, &AppDownload::slotHttpReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &AppDownload::slotUpdateDataReadProgress);
    // Started with the request, so a server that never answers runs into the same limit as one
    // that stops sending.
    m_stallTimer.start(taskTimeouts().downloadStallMs);
}

// Judges the reply once its header is there: a fresh file needs 200, a resumed one 206 from the
// file's end (a 200 to a resume starts the file again). Anything else fails without writing.
bool AppDownload::checkReplyStatus()
{
    // The file is opened and the offset checked once per reply; later calls only repeat whether
    // the download has failed.
    if (m_statusChecked)
        return !m_failed;
    m_statusChecked = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400
        && m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
        return false;   // the redirect's body is not the file
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).isValid()
        ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
        : -1;
    if (status == 200) {
        // The whole file comes again: it starts from nothing.
        m_done = 0;
        if (!openFile(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_failed = true;
            return false;
        }
        m_total = length;
        return true;
    }
    if (status == 206) {
        // Content-Range: bytes <first>-<last>/<whole or *>
        const QByteArray range = m_reply->rawHeader("Content-Range").trimmed();
        // In "bytes 1000-4999/5000" the space is at 5, the dash at 10 and the slash at 15, so
        // first is 1000. It has to equal m_done: any other start would leave a gap or an overlap
        // in the file.
        const int space = range.indexOf(' ');
        const int dash = range.indexOf('-');
        const int slash = range.indexOf('/');
        bool firstOk = false;
        const qint64 first = (space > 0 && dash > space) ? range.mid(space + 1, dash - space - 1).toLongLong(&firstOk) : -1;
        if (!range.startsWith("bytes") || !firstOk || first != m_done) {
            m_failed = true;
            return false;
        }
        // Bytes from the file's end go after it; from the start, over whatever an older file held.
        if (!openFile(QIODevice::WriteOnly | (m_done > 0 ? QIODevice::Append : QIODevice::Truncate))) {
            m_failed = true;
            return false;
        }
        bool wholeOk = false;
        const qint64 whole = slash > 0 ? range.mid(slash + 1).toLongLong(&wholeOk) : -1;
        // With "*" as the whole size the total is worked out from what is left: 1000 bytes on disk
        // and a length of 4000 give 5000. Without a length it stays -1, unknown.
        m_total = wholeOk ? whole : (length >= 0 ? m_done + length : -1);
        // A resumed download shows what it already has at once.
        reportProgress(m_done, m_total);
        return true;
    }
    m_failed = true;
    return false;
}

void AppDownload::slotHttpReadyRead()
{
    if (m_cancelled || !m_reply)
        return;
    m_stallTimer.start(taskTimeouts().downloadStallMs);
    if (!checkReplyStatus()) {
        // The body is read and thrown away, whether it belongs to a redirect or to an error page.
        m_reply->readAll();
        if (m_failed) {
            // An error page is never stored.
            QNetworkReply *reply = m_reply;
            // abort() can emit finished within this call, and slotHttpFinished then fails the
            // download and clears m_reply, so m_reply must not be used after it.
            reply->abort();
        }
        return;
    }
    if (m_file && m_file->isOpen()) {
        const QByteArray bytes = m_reply->readAll();
        // A short write, as on a full disk, ends the download; the bytes that did arrive are kept
        // for a resume.
        if (m_file->write(bytes) != bytes.size()) {
            m_failed = true;
            m_reply->abort();
        }
    }
}

void AppDownload::slotUpdateDataReadProgress(qint64 received, qint64 announced)
{
    if (m_cancelled || !m_reply || !m_statusChecked || m_failed)
        return;
    m_stallTimer.start(taskTimeouts().downloadStallMs);
    // received counts this reply only, so the offset is added: 500 received after 1000 on disk is
    // 1500. For that reason m_done must not move while the data comes in.
    reportProgress(m_done + received, m_total > 0 ? m_total : (announced > 0 ? m_done + announced : 0));
}

void AppDownload::reportProgress(qint64 have, qint64 total)
{
    // No percentage until the size is known.
    if (total <= 0)
        return;
    // The fraction is cut off, so 1549 of 5000 bytes, 30.98 percent, shows as 30.
    int percent = int(100.0 * double(have) / double(total));
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    // The signal goes out only when the whole percent changes, not with each block of data.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    const QString receivedMiB = QString::number(float(double(have) / 1024 / 1024), 'f', 2);
    const QString totalMiB = QString::number(float(double(total) / 1024 / 1024), 'f', 2);
    emit signalDownProcess(m_taskKey, percent, receivedMiB, totalMiB);
}

void AppDownload::slotHttpFinished()
{
    if (m_cancelled || !m_reply)
        return;
    m_stallTimer.stop();
    const QVariant target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (target.isValid() && status >= 300 && status < 400 && !m_failed) {
        // The old reply is let go first, because slotCreateConnect overwrites m_reply.
        dropReply();
        // Ten redirects are followed and the eleventh fails, which ends a redirect loop.
        if (++m_redirects > 10) {
            fail();
            return;
        }
        // resolved() also handles a relative target, which is read against the current address.
        m_url = m_url.resolved(target.toUrl());
        slotCreateConnect();
        return;
    }
    // A reply without a body may never have signalled readyRead, so its status is judged here at
    // the latest.
    if (!m_failed && m_reply->error() == QNetworkReply::NoError)
        checkReplyStatus();
    if (m_reply->bytesAvailable() > 0 && !m_failed)
        slotHttpReadyRead();
    // Complete means no error, all data flushed and the size exactly as announced; 4200 of 5000
    // bytes is a failure that can be resumed. With an unknown size a file that is not empty has to
    // do.
    const bool complete = !m_failed && m_reply->error() == QNetworkReply::NoError && m_file
        && m_file->flush() && (m_total >= 0 ? m_file->size() == m_total : true) && m_file->size() > 0;
    if (!complete) {
        fail();
        return;
    }
    dropReply();
    // The file is closed before signalSetup hands its path to the installer.
    closeFile();
    m_cancelled = true;
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END);
    emit signalDowningStatus(m_task);
    emit signalSetup(m_task, filePath(), 0, STUDECOMPRESSION(), false);
    emit signalDeleteDownThread(m_task.packagename, m_taskKey, false);
}

void AppDownload::slotStalled()
{
    // The timer may still be running after the end, since the last read in slotHttpFinished starts
    // it again; the guard makes that harmless.
    if (m_cancelled || !m_reply)
        return;
    qWarning("marlo: the download of %s stalled", qPrintable(m_taskKey));
    fail();
}

// The common end of every failure after the request was sent. The partial file stays, and together
// with the line in downlist.txt it lets a retry go on from there.
void AppDownload::fail()
{
    dropReply();
    closeFile();
    // A file that got no byte is no start to resume from.
    const QFileInfo written(filePath());
    if (written.exists() && written.size() == 0)
        QFile::remove(filePath());
    m_cancelled = true;
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR);
    emit signalDowningStatus(m_task);
    // A retry resumes from what is in the file.
    if (!appendDownListLine(downListPath(), m_task, m_total > 0 ? m_total : 0))
        qWarning("marlo: cannot write %s", qPrintable(downListPath()));
    // Sent last, when the file is closed and the line is written, so a retry started from it finds
    // both.
    emit signalDeleteDownThread(m_task.packagename, m_taskKey, false);
}

void AppDownload::slotGetAppId(STUDOWNLOAD task, bool removeFile)
{
    if (taskKey(task) == m_taskKey && !m_taskKey.isEmpty())
        cancelDownload(removeFile);
}

// Ends the download at the user's wish. No line goes into downlist.txt, so a later download of the
// same key starts from nothing even if the file was kept.
void AppDownload::cancelDownload(bool removeFile)
{
    if (m_cancelled)
        return;
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL);
    m_cancelled = true;
    m_stallTimer.stop();
    emit signalDownStatus(m_task);
    dropReply();
    // The file is closed before the signal that may have it removed.
    closeFile();
    emit signalDeleteDownThread(m_task.packagename, m_taskKey, removeFile);
}

bool AppDownload::openFile(QIODevice::OpenMode mode)
{
    // A file that is already open stays as it is; mode matters only for the first call.
    if (m_file)
        return true;
    m_file = new QFile(filePath());
    if (!m_file->open(mode)) {
        qWarning("marlo: cannot write the download file %s", qPrintable(filePath()));
        delete m_file;
        m_file = nullptr;
        return false;
    }
    m_file->setPermissions(privateFile);
    return true;
}

void AppDownload::closeFile()
{
    if (!m_file)
        return;
    m_file->close();
    delete m_file;
    m_file = nullptr;
}

void AppDownload::dropReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnected before the abort, because the finished signal it causes would otherwise lead
    // back into fail(). deleteLater is needed as this often runs inside one of the reply's own
    // signals.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

// --- AppSetup ------------------------------------------------------------------------------------

AppSetup::AppSetup(QObject *parent)
    : SetupWorker(parent)
{
    m_installChoose = settingValues().installChoose;
    connect(&m_installCall, &AdbClientCall::finished, this, &AppSetup::slotFinishedSetup);
    connect(&m_pushCall, &AdbClientCall::finished, this, &AppSetup::slotFinishedPush);
}

void AppSetup::setSetupTask(const STUDOWNLOAD &task, const QString &file, const QString &serial, int kind,
                            const STUDECOMPRESSION &dec, bool unpacked)
{
    m_task = task;
    m_apkPath = file;
    m_serial = serial;
    m_tag = kind;
    m_unpacked = dec;
    m_unpackedDone = unpacked;
    m_attempts = 0;
    m_pushItems = dec.dataItems;
    m_pushIndex = 0;
    // The status is already sent from here, before start(), so the receiver has to be connected
    // before the task is set.
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_START);
    emit signalSetupStatus(m_task);
}

void AppSetup::start()
{
    QTimer::singleShot(0, this, &AppSetup::slotSetUpApp);
}

// "0" asks for the phone's own memory with -f and "1" for the SD card with -s, the latter only if
// there is a card. Otherwise the phone decides. -r replaces an installed app and keeps its data.
QStringList AppSetup::installOptions(const QString &installChoose, bool phoneHasSd)
{
    if (installChoose == QLatin1String("0"))
        return {QStringLiteral("-f"), QStringLiteral("-r")};
    if (installChoose == QLatin1String("1") && phoneHasSd)
        return {QStringLiteral("-s"), QStringLiteral("-r")};
    return {QStringLiteral("-r")};
}

QString AppSetup::installReason(const QByteArray &out, const QByteArray &err, int exitCode, bool crashed)
{
    if (crashed)
        return QStringLiteral("5");
    if (adbReportedSuccess(exitCode, out))
        return QStringLiteral("0");
    const QString both = QString::fromLocal8Bit(out) + QLatin1Char('\n') + QString::fromLocal8Bit(err);
    // The position in this list is the reason code: the first name gives "1", and
    // INSTALL_FAILED_ALREADY_EXISTS, at index 1, gives "2". Success is "0" and anything unknown
    // "5", so a new name cannot be put in between, and the loop bound has to follow the list.
    static const char *const names[] = {"INSTALL_FAILED_INSUFFICIENT_STORAGE", "INSTALL_FAILED_ALREADY_EXISTS",
                                        "INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES",
                                        "INSTALL_FAILED_MEDIA_UNAVAILABLE"};
    for (int i = 0; i < 4; ++i) {
        if (both.contains(QLatin1String(names[i]), Qt::CaseSensitive))
            return QString::number(i + 1);
    }
    return QStringLiteral("5");
}

bool AppSetup::pushSucceeded(const QByteArray &out, const QByteArray &err, int exitCode, bool crashed)
{
    return !crashed && adbCopySucceeded(exitCode, out, err, QStringLiteral("pushed"));
}

void AppSetup::slotSetUpApp()
{
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ING);
    emit signalSetupStatus(m_task);
    runInstall(installOptions(m_installChoose, phoneHasSdCard.load()));
}

void AppSetup::runInstall(const QStringList &options)
{
    // A big package is installed from the apk unpacked out of it, not from the downloaded file.
    const QString file = m_task.isbig ? m_unpacked.apkPath : m_apkPath;
    ++m_attempts;
    // The -s before install names the phone by its serial; a -s among the options after it means
    // the SD card.
    m_installCall.run(QStringList{QStringLiteral("-s"), m_serial, QStringLiteral("install")} + options
                          + QStringList{file},
                      taskTimeouts().installMs);
}

void AppSetup::slotFinishedSetup(int exitCode, bool crashed, bool timedOut, const QByteArray &output,
                                 const QByteArray &error)
{
    const QByteArray out = crashed ? QByteArray() : output;
    const QByteArray err = crashed ? QByteArray() : error;
    m_reason = installReason(out, err, exitCode, crashed);
    m_task.status = QString::number(m_reason == QLatin1String("0") ? APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END
                                                                    : APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
    const bool failed = m_reason != QLatin1String("0");
    // A second try is made only after a fixed location was asked for. A timeout is not repeated,
    // as it would cost the whole waiting time again, and m_attempts, counted in runInstall, makes
    // the second result final.
    if (failed && !timedOut && m_attempts < 2
        && (m_installChoose == QLatin1String("0") || m_installChoose == QLatin1String("1"))) {
        // Let the phone choose where the app goes.
        runInstall({QStringLiteral("-r")});
        return;
    }
    // Data items are pushed only once the app itself is installed.
    if (!failed && m_task.isbig && !m_pushItems.isEmpty()) {
        slotDataPackagePush();
        return;
    }
    finish();
}

void AppSetup::slotDataPackagePush()
{
    // The index moves on before the push runs, so it always names the next item. With two items it
    // is 1 after the first push starts and 2 after the second, where slotFinishedPush finds
    // nothing left.
    const STUDATAITEM item = m_pushItems.at(m_pushIndex++);
    m_pushCall.run({QStringLiteral("-s"), m_serial, QStringLiteral("push"), item.localPath, item.destination},
                   taskTimeouts().pushMs);
}

void AppSetup::slotFinishedPush(int exitCode, bool crashed, bool, const QByteArray &out, const QByteArray &err)
{
    if (pushSucceeded(out, err, exitCode, crashed) && m_pushIndex < m_pushItems.size()) {
        slotDataPackagePush();
        return;
    }
    finish();
}

// Ends both adb calls and reports the job once. The file, kind and unpacking result go back as
// they came in, so the receiver can tell which job this was and keep them for another try.
void AppSetup::finish()
{
    m_installCall.end();
    m_pushCall.end();
    emit signalSetupReturn(m_task, m_apkPath, m_reason, m_tag, m_unpacked, m_unpackedDone);
}
