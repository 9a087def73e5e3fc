// The task workers that act on the phone over USB: an uninstall and a picture push, each one adb
// call run as a child process from the GUI thread's event loop, with a time limit.
#include "market/taskmanager.h"
#include "market/taskworkers.h"

#include "core/toolprocess.h"
#include "device/adboutput.h"

// --- AdbClientCall -------------------------------------------------------------------------------

AdbClientCall::AdbClientCall(const char *what, QObject *parent)
    : QObject(parent)
    , m_what(what)
{
    m_adbClient = adbClientPath();
    m_timer.setSingleShot(true);
    // The flag is set before the kill because the killed process then comes through clientEnded
    // like a crash, and only the flag tells the two apart.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        qWarning("marlo: the adb client did not end the %s in time; stopping it", m_what);
        m_process.kill();
    });
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &AdbClientCall::clientEnded);
    // A client that cannot start ends like a crash.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other process errors are passed over: a crash also raises finished(), so acting on it
        // here would report one call twice.
        if (error == QProcess::FailedToStart)
            clientEnded(-1, QProcess::CrashExit);
    });
}

AdbClientCall::~AdbClientCall()
{
    abort();
}

// Starts one adb call. The timer starts before the process, so that a start that fails at once
// finds it running and clientEnded stops it; the other way round it could fire for a call already
// reported. The null device as input keeps adb from waiting for something to be typed.
void AdbClientCall::run(const QStringList &arguments, int limitMs)
{
    m_timedOut = false;
    m_process.setProgram(m_adbClient);
    m_process.setArguments(arguments);
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_timer.start(limitMs);
    m_process.start();
}

// Reports how the client ended, unless the call was already closed. It does not close the call
// itself: the owner does that with end() when it takes the result.
void AdbClientCall::clientEnded(int exitCode, QProcess::ExitStatus status)
{
    if (m_done)
        return;
    m_timer.stop();
    // A call that ran out of time counts as crashed whatever exit status the process gave.
    const bool crashed = status == QProcess::CrashExit || m_timedOut;
    const QByteArray out = m_process.readAllStandardOutput();
    const QByteArray err = m_process.readAllStandardError();
    emit finished(exitCode, crashed, m_timedOut, out, err);
}

// Closes the call without a report. m_done is set and the process disconnected before the kill, so
// the kill cannot come back as a result. The wait holds up the calling thread for 1000 ms at most.
void AdbClientCall::abort()
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

// Returns true to the first caller and false afterwards, also after abort(). A worker reports only
// when it gets true, which limits each task to one result.
bool AdbClientCall::end()
{
    if (m_done)
        return false;
    m_done = true;
    return true;
}

// --- AppUninstall --------------------------------------------------------------------------------

AppUninstall::AppUninstall(QObject *parent)
    : UninstallWorker(parent)
{
    connect(&m_call, &AdbClientCall::finished, this, &AppUninstall::slotFinishedUninstall);
}

AppUninstall::~AppUninstall()
{
    abort();
}

// Emits the waiting status at once, so listeners have to be connected before this call.
void AppUninstall::setUninstallTask(const STUDOWNLOAD &task, const QString &serial)
{
    m_task = task;
    m_serial = serial;
    m_task.status = QString::number(APP_UI_UNINSTALL_WAITING);
    emit signalUninstallStatus(m_task);
}

// Runs from the event loop, so no status or result is emitted while the caller is still inside
// start(). An abort() in between is caught by the ended() check in slotUninstallApp.
void AppUninstall::start()
{
    QTimer::singleShot(0, this, &AppUninstall::slotUninstallApp);
}

// A crash overrules the output: text printed before the client died does not count as success.
bool AppUninstall::uninstallSucceeded(const QByteArray &out, int exitCode, bool crashed)
{
    return !crashed && adbReportedSuccess(exitCode, out);
}

void AppUninstall::slotUninstallApp()
{
    if (m_call.ended())
        return;
    m_task.status = QString::number(APP_UI_UNINSTALL_ING);
    emit signalUninstallStatus(m_task);
    // The name is one argument of adb's; one that is no package name (blanks, quotes, a leading
    // "-" that adb would read as an option) never reaches it.
    if (!TaskManager::isAndroidPackageName(m_task.packagename)) {
        // Goes through finish() like any failed uninstall, so the listener still gets its result,
        // here with code "5".
        finish(false, QStringLiteral("not a package name"));
        return;
    }
    // "-s" with the serial picks the phone, which matters when several are attached.
    m_call.run({QStringLiteral("-s"), m_serial, QStringLiteral("uninstall"), m_task.packagename},
               taskTimeouts().uninstallMs);
}

void AppUninstall::slotFinishedUninstall(int exitCode, bool crashed, bool timedOut, const QByteArray &output,
                                         const QByteArray &error)
{
    // Output of a crashed or stopped client is dropped, so it reaches neither the success check
    // nor the log text.
    const QByteArray out = crashed ? QByteArray() : output;
    const QString err = QString::fromLocal8Bit(error).trimmed();
    const bool ok = uninstallSucceeded(out, exitCode, crashed);
    finish(ok, timedOut ? QStringLiteral("no answer in time")
                        : (QString::fromLocal8Bit(out).trimmed() + QLatin1Char(' ') + err).trimmed());
}

void AppUninstall::abort()
{
    m_call.abort();
}

// The single exit for success, failure and a refused name. Once the call has been aborted or has
// already reported, end() returns false and nothing is emitted. The result text is "0" for success
// and "5" for every failure; adb's own words go only to the log.
void AppUninstall::finish(bool ok, const QString &adbText)
{
    if (!m_call.end())
        return;
    m_task.status = QString::number(ok ? APP_UI_UNINSTALL_END : APP_UI_UNINSTALL_ERROR);
    if (!ok)
        qWarning("marlo: uninstalling %s failed: %s", qPrintable(m_task.packagename), qPrintable(adbText));
    emit signalUninstallRet(m_task, ok, ok ? QStringLiteral("0") : QStringLiteral("5"));
}

// --- PicPush -------------------------------------------------------------------------------------

const QString PicPush::phoneFolder = QStringLiteral("/sdcard/DCIM/");

PicPush::PicPush(QObject *parent)
    : PushWorker(parent)
{
    connect(&m_call, &AdbClientCall::finished, this, &PicPush::slotFinishedPicPush);
}

PicPush::~PicPush()
{
    abort();
}

// Takes the task and announces it at once. A push is shown with the install status values: start
// here, then running, and end or error in finish().
void PicPush::setTask(const STUDOWNLOAD &task, const QString &localFile, const QString &serial)
{
    m_task = task;
    m_localFile = localFile;
    m_serial = serial;
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_START);
    emit signalPicPushStatus(m_task);
}

void PicPush::start()
{
    QTimer::singleShot(0, this, &PicPush::slotPushPic);
}

void PicPush::slotPushPic()
{
    // An abort() between start() and this event has closed the call; no adb is run then.
    if (m_call.ended())
        return;
    m_task.status = QString::number(APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ING);
    emit signalPicPushStatus(m_task);
    // The target ends in "/", so adb puts the file into that folder under its local name.
    m_call.run({QStringLiteral("-s"), m_serial, QStringLiteral("push"), m_localFile, phoneFolder},
               taskTimeouts().pushMs);
}

void PicPush::slotFinishedPicPush(int exitCode, bool crashed, bool timedOut, const QByteArray &out,
                                  const QByteArray &err)
{
    // Uses the same success rule as AppSetup's push, so both judge adb's answer alike.
    const bool ok = AppSetup::pushSucceeded(out, err, exitCode, crashed);
    QString text = (QString::fromLocal8Bit(out).trimmed() + QLatin1Char(' ') + QString::fromLocal8Bit(err).trimmed())
                       .trimmed();
    // The text is only for the log. A timeout replaces whatever adb printed, and a silent client
    // is described by its exit code, for instance "exit code 1".
    if (timedOut)
        text = QStringLiteral("no answer in time");
    else if (text.isEmpty())
        text = QStringLiteral("exit code %1").arg(exitCode);
    finish(ok, text);
}

void PicPush::abort()
{
    m_call.abort();
}

// As in the uninstall, only the first end of the call is reported; the local file's path goes
// along with the result, and the file is left in place.
void PicPush::finish(bool ok, const QString &adbText)
{
    if (!m_call.end())
        return;
    m_task.status = QString::number(ok ? APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END
                                       : APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR);
    if (!ok)
        qWarning("marlo: pushing %s failed: %s", qPrintable(m_localFile), qPrintable(adbText));
    emit signalPicPushReturn(m_task, m_localFile, ok ? QStringLiteral("0") : QStringLiteral("5"));
}
