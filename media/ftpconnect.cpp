#include "media/ftpconnect.h"

#include "agent/request/ftpcredentials.h"
#include "core/phonestate.h"
#include "core/toolprocess.h"
#include "platform/desktopopen.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// gvfs describes each kind of address it can mount in a file of this folder.
const char gvfsFtpMount[] = "/usr/share/gvfs/mounts/ftp.mount";

// Runs gio with the arguments (and the input, when given); true when it ended with exit code 0.
// Its error line, when it printed one, goes to *error.
bool runGio(const QString &gio, const QStringList &arguments, const QByteArray &input, QString *error)
{
    if (WorkerRegistry::shouldStop())
        return false;
    QProcess process;
    process.start(gio, arguments);
    if (!process.waitForStarted(defaultToolTimeoutMs))
        return false;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!waitForToolEnd(process, defaultToolTimeoutMs))
        return false;
    if (error)
        *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

FtpConnect::FtpConnect(QObject *parent) : QThread(parent)
{
    m_serial = currentDeviceSerial();
    m_user = ftpUser();
    m_password = ftpPassword();
    m_host = overWlan() ? agentHost() : QStringLiteral("127.0.0.1");

    // The forwards and the mount run in this thread; the file manager opens from the GUI thread.
    connect(this, &FtpConnect::signalConnectToFtp, this, &FtpConnect::connectToFtp, Qt::DirectConnection);
    connect(this, &FtpConnect::signalforwardOneFinished, this, &FtpConnect::slotforwardOneFinshed,
            Qt::DirectConnection);
    connect(this, &FtpConnect::signalforwardFinished, this, &FtpConnect::openFtp, Qt::QueuedConnection);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

QUrl FtpConnect::folderUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setUserName(m_user);
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(QStringLiteral("/sdcard/"));
    return url;
}

void FtpConnect::run()
{
    if (m_serial.isEmpty())
        return;  // no phone selected
    emit signalConnectToFtp();
}

void FtpConnect::connectToFtp()
{
    emit signalforwardOneFinished();
}

void FtpConnect::forward(quint16 localPort, quint16 remotePort)
{
    runTool(adbClientPath(), {QStringLiteral("-s"), m_serial, QStringLiteral("forward"),
                              QStringLiteral("tcp:%1").arg(localPort), QStringLiteral("tcp:%1").arg(remotePort)});
}

void FtpConnect::slotforwardOneFinshed()
{
    if (!overWlan())
        forward(m_port, commandPort);
    slotforwardTwoFinshed();
}

void FtpConnect::slotforwardTwoFinshed()
{
    if (!overWlan())
        forward(dataPort, dataPort);
    if (isInterruptionRequested())
        return;   // the program quits: nothing is mounted or opened
    m_canOpen = mount();
    emit signalforwardFinished();
}

bool FtpConnect::mount()
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) {
        emit signalCannotOpen(QStringLiteral("未找到 gio，无法在文件管理器中打开手机文件，请安装 libglib2.0-bin"));
        return false;
    }
    if (!QFileInfo::exists(QLatin1String(gvfsFtpMount))) {
        emit signalCannotOpen(QStringLiteral("桌面不支持 FTP，无法在文件管理器中打开手机文件，请安装 gvfs-backends"));
        return false;
    }
    QUrl server = folderUrl();
    server.setPath(QStringLiteral("/"));
    // gio asks for the password on its input.
    QString error;
    if (runGio(gio, {QStringLiteral("mount"), server.toString()}, m_password.toUtf8() + '\n', &error))
        return true;
    // A server mounted before answers as it is; a mount that gvfs could not make (no gvfs daemon,
    // no D-Bus session, phone unreachable) leaves nothing for the file manager to open.
    if (runGio(gio, {QStringLiteral("info"), server.toString()}, QByteArray(), nullptr))
        return true;
    if (isInterruptionRequested())
        return false;
    emit signalCannotOpen(QStringLiteral("无法挂载手机文件，请确认手机已连接，并安装 gvfs 和 gvfs-backends")
                          + (error.isEmpty() ? QString() : QStringLiteral("（%1）").arg(error)));
    return false;
}

QString FtpConnect::fuseFolder() const
{
    // gvfs-fuse shows each mount as a local folder; any file manager opens that.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return QString();
    const QString folder = QStringLiteral("%1/gvfs/ftp:host=%2,port=%3,user=%4/sdcard")
                               .arg(runtime, m_host, QString::number(m_port), m_user);
    return QFileInfo(folder).isDir() ? folder : QString();
}

void FtpConnect::openFtp()
{
    if (!m_canOpen)
        return;
    const QString local = fuseFolder();
    const bool opened = local.isEmpty() ? openUrl(folderUrl()) : openLocalPath(local);
    if (!opened)
        emit signalCannotOpen(QStringLiteral("没有可打开 FTP 地址的文件管理器，请安装 gvfs-fuse"));
}
