// The phone agent's FTP server for tests: Debian's pyftpdlib on 127.0.0.1 and a free port, serving
// a temporary root that holds sdcard/. Stopped by its process id when the object goes.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

namespace testsupport {

class FtpServerProcess
{
public:
    static constexpr const char *user = "vellumar";
    static constexpr const char *password = "s3cretPw";

    // throttle: bytes a second the data connections may carry (0: no limit).
    explicit FtpServerProcess(int throttle = 0)
    {
        QDir(m_root.path()).mkpath(QStringLiteral("sdcard"));
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        QStringList args{QStringLiteral(MARLO_SOURCE_DIR "/tests/fakes/ftpserver.py"), QStringLiteral("--root"),
                         m_root.path(), QStringLiteral("--user"), QLatin1String(user),
                         QStringLiteral("--password"), QLatin1String(password)};
        if (throttle > 0)
            args << QStringLiteral("--throttle") << QString::number(throttle);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(20000))
            m_port = quint16(m_process.readLine().trimmed().toUInt());
    }
    ~FtpServerProcess() { stop(); }

    bool isRunning() const { return m_port != 0 && m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    // The server's "/sdcard".
    QString sdcard() const { return m_root.path() + QStringLiteral("/sdcard"); }
    QString root() const { return m_root.path(); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }

    static bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsupport
