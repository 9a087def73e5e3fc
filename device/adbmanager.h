// Makes a USB phone ready for the agent protocol through the adb client: device state, server
// start, installation or update of the agent (and the partner market's app), the agent's service
// start and the forward of the agent's port. One thread per selection of a phone.
#pragma once

#include "core/workerregistry.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

struct ToolRun;

// The adb client's commands for one phone, filled by the phone session before the thread starts.
struct AdbCommandSet
{
    QString programPrefix;     // ADBDIR + "/vellumar_helper "
    QString serverStart;       // "start-server \n"
    QString serverStop;        // "kill-server \n"
    QString deviceList;        // "devices \n"
    QString serviceBroadcast;  // "shell am broadcast -a com.vellumar.service.start \n"
    QString portForward;       // "forward tcp:<PORTCLIENT> tcp:<PORTCLIENT> "
    QString serial;            // the phone's adb serial
    // Set when the adb client listed the phone as ready ("device") just before the selection: the
    // thread trusts that listing instead of asking again, until this expires.
    QDeadlineTimer listedReady{0};
};

class AdbManager : public QThread
{
    Q_OBJECT
public:
    enum AdbDevicesState { AdbOnline = 0, AdbOffline = 1, AdbNoDevice = 2 };
    Q_ENUM(AdbDevicesState)

    // How the installed agent compares with the one shipped with the program.
    enum class VersionDecision { StartAgent, Update, Unreadable };
    enum class InstallMode { Setup, Update };

    // At quit the phone's set-up may finish its adb step this long (an install half done); then
    // the adb client is killed and the thread waited for.
    static constexpr int quitGraceMs = 5000;

    explicit AdbManager(QObject *parent = nullptr);
    ~AdbManager() override;

    // The set the phone session fills for a serial, from ADBDIR and PORTCLIENT.
    static AdbCommandSet commandsFor(const QString &serial);
    void setCommands(const AdbCommandSet &commands);
    // Limit of each wait on the adb client (start, then finish); 30000 ms unless changed.
    void setProcessTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // What tells, once the port is forwarded, whether the agent answers; true lets the phone
    // online. The default is agentAnswers(); tests without an agent give their own.
    void setAgentProbe(std::function<bool()> probe) { m_agentProbe = std::move(probe); }
    // Asks the agent at agentHost():agentPort for its phone's common information until it answers
    // or AGENTPROBEMS (group SYSINFO, 10000 ms by default) has passed. An adb forward accepts the
    // connection even when nothing on the phone listens, then closes it: only an answer counts.
    static bool agentAnswers();

    // The phone's state in a "devices" listing. A stale server, or a serial that is not listed,
    // is no device; a state other than "device" or "offline" (unauthorized, no permissions) too.
    static AdbDevicesState parseDevices(const QByteArray &output, const QString &serial);
    // Package names of "pm list packages" ("package:<name>" lines).
    static QSet<QString> parsePackages(const QByteArray &output);
    // The first "versionCode=<word>" of a package dump; empty when there is none.
    static QString parseInstalledVersion(const QByteArray &output);
    // The package list and the agent's package dump, asked in one shell run, and that run's output
    // cut back into the two.
    static QStringList packageProbeCommand();
    static void splitPackageProbe(const QByteArray &output, QByteArray *packages, QByteArray *dump);
    // The three ways of starting the agent, asked in one shell run, each followed by its exit code;
    // true when one of them started it (exit 0, no "Error"). Output without the exit codes (an adb
    // client that runs the line some other way) is taken as one answer with the run's own code.
    static QStringList agentStartCommand();
    static bool agentStartedBy(const QByteArray &output, int exitCode);
    static VersionDecision compareVersions(const QString &installed, const QString &shipped);
    // The text sent with a failed installation: "memory not enough" when the phone is out of
    // storage, otherwise adb's own reason ("Failure [INSTALL_FAILED_...]").
    static QString installFailureReason(const QByteArray &output);

    static QString agentPackagePath();
    static QString partnerPackagePath();

public slots:
    void adbStart();

signals:
    void signalAdbProcess(AdbManager::AdbDevicesState state);
    void signalSetUpVellumarClient(bool error, int code, QStringList data);
    void signalUpdateVellumarClient(bool error, int code, QStringList data);
    void signalAdbGetdevinfo(bool error, int code, QStringList data);
    void signalAdbCheckPhoneOfline(bool error, int code, QStringList data);

protected:
    void run() override;

private:
    ToolRun adb(const QStringList &arguments, bool merge = false, const std::function<void()> &onStarted = {});
    QStringList onPhone(const QStringList &arguments) const;
    QByteArray listDevices();
    void setupAgent();
    void installAgent(InstallMode mode);
    void installMarketApk();
    void checkInstallResult(const ToolRun &result, InstallMode mode);
    void startAgent();
    bool startAgentService();
    bool forwardAgentPort();
    void failConnection();

    AdbCommandSet m_commands;
    int m_timeoutMs = 30000;
    std::function<bool()> m_agentProbe;
    TrackedWorker m_tracked{this, QStringLiteral("phone set-up (AdbManager)"), {}, quitGraceMs};
};

Q_DECLARE_METATYPE(AdbManager::AdbDevicesState)
