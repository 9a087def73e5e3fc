// Opens the phone's files in the desktop's file manager: forwards the agent's FTP ports over USB,
// mounts the server with gio (the password goes only to gio's standard input, never on a command
// line or into an address) and opens its "sdcard" folder, where the file manager finds the mount.
#pragma once

#include "core/workerregistry.h"

#include <QString>
#include <QThread>
#include <QUrl>

class FtpConnect : public QThread
{
    Q_OBJECT
public:
    static constexpr quint16 commandPort = 2121;
    static constexpr quint16 dataPort = 2120;

    // Takes the selected phone (none: nothing runs) and the login. Deletes itself when done.
    explicit FtpConnect(QObject *parent = nullptr);

    // The local port of the command connection (tests point it at their own server).
    void setCommandPort(quint16 port) { m_port = port; }
    // The address opened, without the password.
    QUrl folderUrl() const;

signals:
    void signalforwardOneFinished();
    void signalforwardFinished();
    void signalConnectToFtp();
    // The folder cannot be opened; the text says why and what to install (from the worker thread).
    void signalCannotOpen(const QString &text);

public slots:
    void slotforwardOneFinshed();
    void slotforwardTwoFinshed();
    void connectToFtp();
    void openFtp();

protected:
    void run() override;

private:
    bool overWlan() const { return m_serial.contains(QLatin1Char('.')); }
    void forward(quint16 localPort, quint16 remotePort);
    // Mounts the server; false (with signalCannotOpen) when the desktop lacks what it takes.
    bool mount();
    // The mount's "sdcard" folder as a local folder of gvfs-fuse, or "" without one.
    QString fuseFolder() const;

    QString m_serial;
    QString m_host;
    QString m_user;
    QString m_password;
    quint16 m_port = commandPort;
    bool m_canOpen = false;
    // Told at quit: its adb and gio runs are killed.
    TrackedWorker m_tracked{this, QStringLiteral("phone files opener (FtpConnect)")};
};
