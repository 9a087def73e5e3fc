// Installs a copy of the package on the phone through the adb client, in a thread of its own, and
// sends one result back: code 2 success, code 1 failure (code 0 is a progress message).
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class QProcess;

class InstallThread : public QThread
{
    Q_OBJECT
public:
    explicit InstallThread(QObject *parent = nullptr);
    ~InstallThread() override;

    // appDir is the folder of the tools; the adb client is its tools/vellumar_helper.
    void setParameters(const QString &appDir, const QString &apkCopyPath, const QString &installOption,
                       const QString &packageName);
    QString adbPath() const { return adbProgram; }

    // The arguments of a location's option: "-r" gives "-r", "-rf" gives "-r" "-f", "-rs" "-r" "-s".
    static QStringList installOptionArguments(const QString &installOption);

    // The user's answer to the question asked with signalAskReinstall (any thread).
    void answerReinstall(bool reinstall);
    // Ends the running adb client and any wait for an answer; the worker then ends at once without
    // sending a result (any thread).
    void cancel();

    // The steps of slotInstall, in the worker thread.
    void checkDevicesAndInstall(const QString &devicesOutput);
    void handleInstallOutput(const QString &output);
    bool uninstallPackage(const QString &packageName);
    void handleReinstallOutput(const QString &output);

public slots:
    void slotInstall();

signals:
    void signalEmitRes(const QString &message, int code);
    // The installed app is signed by someone else: it may be uninstalled (its data on the phone is
    // deleted) and the package installed again. Answered with answerReinstall.
    void signalAskReinstall(const QString &packageName);

protected:
    void run() override;

private:
    // Runs the adb client on the chosen phone; standard output and standard error together.
    QString runAdb(const QStringList &arguments);
    QStringList phoneArguments() const;
    void sendResult(const QString &text, int code);
    bool waitForReinstallAnswer();

    QString appDir;
    QString apkCopyPath;
    QString adbProgram;
    QString installOption;
    QString resultText;
    QString packageName;
    QString serial;

    std::atomic<bool> cancelled{false};
    QMutex mutex;
    QWaitCondition answered;
    int answer = -1;   // -1 none yet, 0 no, 1 yes
};
