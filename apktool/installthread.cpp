/*
 * Installs a package on a phone through adb, on a worker thread. run() lists the devices, picks
 * the last one, installs and turns adb's text into a message and a code. When the signatures
 * differ, the worker asks through a signal and sleeps until answerReinstall() or cancel() wakes it
 * from another thread; mutex and answered carry that exchange. Parameters must be set before
 * start(), and after a cancel the steps return without sending a further result.
 */
#include "apktool/installthread.h"

#include "device/adbdevicelist.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QProcess>

namespace {

// Applies twice in runAdb(), first to starting the client and then to its run, so one call can
// take about 60 seconds.
constexpr int adbTimeoutMs = 30000;
constexpr int cancelPollMs = 50;

struct InstallResult
{
    const char *marker;
    const char *text;   // nullptr: reinstall after asking
    // 2 goes with success and 1 with a final failure; 0 goes with the notice sent before the
    // reinstall question, when the outcome is still open.
    int code;
};

// The first marker that adb's answer contains decides.
const InstallResult installResults[] = {
    {"Success", "安装成功！", 2},
    {"INSTALL_FAILED_ALREADY_EXISTS", "软件已存在！", 1},
    {"INSTALL_FAILED_INSUFFICIENT_STORAGE", "系统空间不足！", 1},
    {"INSTALL_FAILED_MEDIA_UNAVAILABLE", "安装失败 建议安装到SD卡", 1},
    {"INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES", nullptr, 0},
    {"INSTALL_FAILED_OLDER_SDK", "您的Android SDK太旧，建议升级系统后再安装", 1},
    {"Failure", "安装失败！", 1},
};

} // namespace

InstallThread::InstallThread(QObject *parent)
    : QThread(parent)
{
}

// The worker uses this object's fields, and destroying a running QThread is fatal, so it is told
// to stop and waited for first.
InstallThread::~InstallThread()
{
    cancel();
    wait();
}

void InstallThread::setParameters(const QString &dir, const QString &copyPath, const QString &option,
                                  const QString &package)
{
    appDir = dir;
    apkCopyPath = copyPath;
    installOption = option;
    packageName = package;
    adbProgram = appDir + QStringLiteral("/tools/vellumar_helper");
}

// Splits combined flags into single ones: "-rs" becomes "-r", "-s". A text without a leading "-",
// or a lone "-", gives no arguments.
QStringList InstallThread::installOptionArguments(const QString &option)
{
    QStringList arguments;
    if (!option.startsWith(QLatin1Char('-')))
        return arguments;
    for (const QChar flag : option.mid(1))
        arguments << QStringLiteral("-") + flag;
    return arguments;
}

void InstallThread::run()
{
    slotInstall();
}

void InstallThread::slotInstall()
{
    checkDevicesAndInstall(runAdb({QStringLiteral("devices")}));
}

void InstallThread::checkDevicesAndInstall(const QString &devicesOutput)
{
    if (cancelled)
        return;
    const AdbDeviceList list = parseAdbDeviceList(devicesOutput.toUtf8());
    // The last phone listed decides, and the installation names it.
    if (!list.devices.isEmpty() && list.devices.last().isReady()) {
        // Must be set before phoneArguments() is called, which adds "-s" and the serial so that
        // adb addresses this phone even with several connected.
        serial = list.devices.last().serial;
        handleInstallOutput(runAdb(phoneArguments() << QStringLiteral("install") << installOptionArguments(installOption)
                                                    << apkCopyPath));
        return;
    }
    bool offline = false;
    // An offline entry anywhere in the list selects the offline message, not just the last one.
    for (const AdbDeviceEntry &entry : list.devices)
        offline = offline || entry.state == QLatin1String("offline");
    sendResult(offline ? QStringLiteral("设备离线，请先重新连接设备！") : QStringLiteral("未检测到设备，请先将设备连接！"), 1);
}

void InstallThread::handleInstallOutput(const QString &output)
{
    if (cancelled)
        return;
    for (const InstallResult &result : installResults) {
        // An answer such as "Failure [INSTALL_FAILED_OLDER_SDK]" contains two markers; the
        // specific row wins because it stands above "Failure". New specific rows belong above it
        // too.
        if (!output.contains(QLatin1String(result.marker)))
            continue;
        if (result.text) {
            sendResult(QString::fromUtf8(result.text), result.code);
            return;
        }
        // Another signature: uninstalling deletes the app's data on the phone, so only the user's
        // yes does it.
        resultText = QStringLiteral("签名不一致，卸载后重新安装");
        emit signalEmitRes(resultText, 0);
        emit signalAskReinstall(packageName);
        if (!waitForReinstallAnswer()) {
            if (!cancelled)
                sendResult(QStringLiteral("安装失败！"), 1);
            return;
        }
        uninstallPackage(packageName);
        handleReinstallOutput(runAdb(phoneArguments() << QStringLiteral("install")
                                                      << installOptionArguments(installOption) << apkCopyPath));
        return;
    }
    sendResult(QStringLiteral("apk包可能损坏，建议重新下载"), 1);
}

bool InstallThread::uninstallPackage(const QString &package)
{
    // The uninstall's output is not examined; the answer to the install that follows decides the
    // result.
    runAdb(phoneArguments() << QStringLiteral("uninstall") << package);
    return true;
}

void InstallThread::handleReinstallOutput(const QString &output)
{
    if (cancelled)
        return;
    if (output.contains(QLatin1String("Success")))
        sendResult(QStringLiteral("安装成功！"), 2);
    else
        sendResult(QStringLiteral("安装失败！"), 1);
}

void InstallThread::answerReinstall(bool reinstall)
{
    QMutexLocker lock(&mutex);
    answer = reinstall ? 1 : 0;
    answered.wakeAll();
}

void InstallThread::cancel()
{
    cancelled = true;
    // Taking the mutex before waking closes a gap: a waiter that has just seen cancelled as false
    // holds it until it sleeps, so the wake-up cannot fall between its test and its wait.
    QMutexLocker lock(&mutex);
    answered.wakeAll();
}

bool InstallThread::waitForReinstallAnswer()
{
    QMutexLocker lock(&mutex);
    // A negative answer means none has come yet. The loop tests again after each wake-up, since a
    // condition can also wake without cause.
    while (answer < 0 && !cancelled)
        answered.wait(&mutex);
    return answer == 1 && !cancelled;
}

QStringList InstallThread::phoneArguments() const
{
    if (serial.isEmpty())
        return {};
    return {QStringLiteral("-s"), serial};
}

void InstallThread::sendResult(const QString &text, int code)
{
    resultText = text;
    emit signalEmitRes(resultText, code);
}

// Gives an empty string when cancelled beforehand or when the client does not start; after a
// timeout it returns whatever was printed until the kill.
QString InstallThread::runAdb(const QStringList &arguments)
{
    if (cancelled)
        return QString();
    QProcess process;
    // Error output is merged in, so a marker is found whichever stream adb writes it to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(adbProgram, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(adbTimeoutMs))
        return QString();
    process.closeWriteChannel();
    // Waits in short slices so that closing the window ends the client at once.
    QDeadlineTimer deadline(adbTimeoutMs);
    bool finished = false;
    while (!cancelled && !deadline.hasExpired()) {
        // waitForFinished() also returns false for a process that has already ended, so the state
        // is checked too; otherwise the loop would run on to the deadline.
        if (process.waitForFinished(cancelPollMs) || process.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
    }
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    return QString::fromUtf8(process.readAll());
}
