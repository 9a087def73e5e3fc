#include "media/ftpconnect.h"

#include "agent/request/ftpcredentials.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/toolprocess.h"
#include "core/uinotifier.h"
#include "platform/desktopopen.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// gvfs describes each kind of address it can mount in a file of this folder.
const char gvfsFtpMount[] = "/usr/share/gvfs/mounts/ftp.mount";

void showTip(const QString &text)
{
    UiNotifier::instance()->notify(false, CommandCode::MENTIONS_UI_SHOWTIPS, {text});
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
    m_canOpen = mount();
    emit signalforwardFinished();
}

bool FtpConnect::mount()
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) {
        showTip(QStringLiteral("未找到 gio，无法在文件管理器中打开手机文件，请安装 libglib2.0-bin"));
        return false;
    }
    if (!QFileInfo::exists(QLatin1String(gvfsFtpMount))) {
        showTip(QStringLiteral("桌面不支持 FTP，无法在文件管理器中打开手机文件，请安装 gvfs-backends"));
        return false;
    }
    QUrl server = folderUrl();
    server.setPath(QStringLiteral("/"));
    QProcess process;
    process.start(gio, {QStringLiteral("mount"), server.toString()});
    if (!process.waitForStarted(defaultToolTimeoutMs))
        return false;
    // gio asks for the password on its input.
    process.write(m_password.toUtf8() + '\n');
    process.closeWriteChannel();
    if (!process.waitForFinished(defaultToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
    // A failed mount (already mounted, phone unreachable) still opens the folder: the file manager
    // shows it or says what is wrong.
    return true;
}

void FtpConnect::openFtp()
{
    if (m_canOpen)
        openUrl(folderUrl());
}
