/*
 * Takes one phone from "listed by adb" to "agent answering" on a worker thread, in a fixed order:
 * device state, adb server, package probe, install or update where needed, agent start, port
 * forward, probe of the agent. Each step calls the next directly, and a failing step reports by
 * signal and ends the chain, so the thread ends with it. The command set is read throughout
 * without a lock and must be in place before the thread starts. The static parsers hold no
 * connection state and work on captured output alone.
 */
#include "device/adbmanager.h"

#include "core/agenttext.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "core/toolprocess.h"
#include "core/workerregistry.h"
#include "device/adbdevicelist.h"
#include "device/adboutput.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcAdb, "marlo.adb")

namespace {

const QString agentPackage = QStringLiteral("com.vellumar.client");
const QString partnerPackage = QStringLiteral("com.tarna.tmarket");
const QString agentServiceAction = QStringLiteral("com.vellumar.service");
const QString agentActivity = QStringLiteral("com.vellumar.client/.activity.WifiConnect");
const QString startBroadcastAction = QStringLiteral("com.vellumar.service.start");

// How long the agent may take to answer once its port is forwarded (its service may still start).
int agentProbeMs()
{
    // A value that is missing, not positive or above two minutes is replaced, not clamped: 150000
    // gives 10000, not 120000.
    int ms = 0;
    if (GetSysCfgInt("SYSTEM", "SYSINFO", "AGENTPROBEMS", ms) != SysCfgOk || ms <= 0 || ms > 120000)
        ms = 10000;
    return ms;
}

// What separates the parts of a combined shell run in its output.
const QByteArray probeMark = "@@marlo-dump@@";
// The shell writes the exit code straight after this mark, as in "@@marlo-rc=0", and
// agentStartedBy reads it from there to the end of the line.
const QByteArray exitMark = "@@marlo-rc=";

// The most of an answer read before it is taken as one: the reply is not kept.
constexpr int probeReplyMaxBytes = 64 * 1024;

} // namespace

AdbManager::AdbManager(QObject *parent) : QThread(parent)
{
    // These signals are emitted on the worker thread while the receiver may live in another. A
    // queued connection can copy an argument only if its type is registered, under the name the
    // signal is declared with.
    qRegisterMetaType<AdbManager::AdbDevicesState>("AdbManager::AdbDevicesState");
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
}

AdbManager::~AdbManager() = default;

AdbCommandSet AdbManager::commandsFor(const QString &serial)
{
    const QString port = portClient();
    AdbCommandSet set;
    set.programPrefix = sysInfoPaths().adbDir + adbClientName + argSeparator;
    set.serverStart = adbStartServerCmd;
    set.serverStop = adbKillServerCmd;
    set.deviceList = adbDevicesCmd;
    set.serviceBroadcast = adbBroadcastCmd + argSeparator + agentStartAction;
    // The same port number is used on the computer and on the phone. The blanks matter, because
    // forwardAgentPort cuts this text back into words.
    set.portForward = adbForwardCmd + argSeparator + adbTcpPrefix + port + argSeparator + adbTcpPrefix + port
                      + argSeparator;
    set.serial = serial;
    return set;
}

void AdbManager::setCommands(const AdbCommandSet &commands)
{
    m_commands = commands;
}

QString AdbManager::agentPackagePath()
{
    return sysInfoPaths().clientDir + QStringLiteral("/vellumar.apk");
}

QString AdbManager::partnerPackagePath()
{
    return sysInfoPaths().clientDir + QStringLiteral("/com.tarna.tmarket.apk");
}

AdbManager::AdbDevicesState AdbManager::parseDevices(const QByteArray &output, const QString &serial)
{
    const AdbDeviceList list = parseAdbDeviceList(output);
    if (list.staleServer)
        return AdbNoDevice;
    const AdbDeviceEntry *entry = list.find(serial);
    if (!entry)
        return AdbNoDevice;
    if (entry->state == QLatin1String("offline"))
        return AdbOffline;
    return entry->isReady() ? AdbOnline : AdbNoDevice;
}

QSet<QString> AdbManager::parsePackages(const QByteArray &output)
{
    QSet<QString> packages;
    const QList<QByteArray> lines = output.split('\n');
    // Trimming removes a "\r" left before the newline, which would otherwise become part of the
    // name and make later lookups miss. The 8 is the length of "package:", so
    // "package:com.tarna.tmarket\r" yields "com.tarna.tmarket".
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("package:"))
            packages.insert(QString::fromLocal8Bit(trimmed.mid(8)));
    }
    return packages;
}

QString AdbManager::parseInstalledVersion(const QByteArray &output)
{
    static const QRegularExpression versionCode(QStringLiteral("versionCode=(\\w+)"));
    const QRegularExpressionMatch match = versionCode.match(QString::fromLocal8Bit(output));
    return match.hasMatch() ? match.captured(1) : QString();
}

AdbManager::VersionDecision AdbManager::compareVersions(const QString &installed, const QString &shipped)
{
    // An installed version that could not be found is no reason to reinstall. Equal texts are
    // accepted before any conversion, so two identical versions need not be numbers.
    if (installed.isEmpty() || installed == shipped)
        return VersionDecision::StartAgent;
    bool installedOk = false;
    bool shippedOk = false;
    const double installedNumber = installed.toDouble(&installedOk);
    const double shippedNumber = shipped.toDouble(&shippedOk);
    if (!installedOk || !shippedOk)
        return VersionDecision::Unreadable;
    // Only a higher shipped number leads to an update, so a newer agent on the phone is kept:
    // installed 41 and shipped 42 gives Update, installed 43 gives StartAgent.
    return shippedNumber > installedNumber ? VersionDecision::Update : VersionDecision::StartAgent;
}

QString AdbManager::installFailureReason(const QByteArray &output)
{
    const QString text = QString::fromLocal8Bit(output);
    if (text.contains(QLatin1String("INSTALL_FAILED_INSUFFICIENT_STORAGE")))
        return QStringLiteral("memory not enough");
    static const QRegularExpression failure(QStringLiteral("Failure \\[[^\\]\\r\\n]*\\]"));
    const QRegularExpressionMatch match = failure.match(text);
    if (match.hasMatch())
        return match.captured(0);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without a recognised reason, the last line that is not blank is used. The caller appends the
    // error output after the standard output, so a message from the error channel wins over
    // progress text.
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QString line = lines.at(i).trimmed();
        if (!line.isEmpty())
            return line;
    }
    return QStringLiteral("phone Connect error");
}

// Runs the client and waits for it. A failure is only logged here; the caller gets the run back
// and decides whether it ends the set-up.
ToolRun AdbManager::adb(const QStringList &arguments, bool merge, const std::function<void()> &onStarted)
{
    const ToolRun result = runTool(adbClientPath(), arguments, m_timeoutMs, merge, onStarted);
    if (!result.succeeded())
        qCWarning(lcAdb) << "adb" << arguments << "started" << result.started << "finished" << result.finished
                         << "exit" << result.exitCode;
    return result;
}

// "-s" is an option of the client itself and must stand before the command; it ties the command to
// this phone when several are connected.
QStringList AdbManager::onPhone(const QStringList &arguments) const
{
    return QStringList{QStringLiteral("-s"), m_commands.serial} + arguments;
}

QByteArray AdbManager::listDevices()
{
    return adb({QStringLiteral("devices")}).output;
}

void AdbManager::run()
{
    // A listing read a moment ago by the device manager answers the same question.
    const AdbDevicesState state = m_commands.listedReady.hasExpired()
        ? parseDevices(listDevices(), m_commands.serial) : AdbOnline;
    // The default deadline of 0 has already expired, so a command set without a recent listing
    // reaches this test with a fresh one. Any state but online is reported once and ends the
    // thread.
    if (state != AdbOnline) {
        emit signalAdbProcess(state);
        return;
    }
    adbStart();
}

void AdbManager::adbStart()
{
    if (!adb({QStringLiteral("start-server")}).succeeded()) {
        emit signalAdbProcess(AdbNoDevice);
        return;
    }
    setupAgent();
}

// The error flag is false here as in this class's other set-up messages, so a receiver has to tell
// failure from the text, not from the flag.
void AdbManager::failConnection()
{
    emit signalSetUpVellumarClient(false, CommandCode::INSTALL_ANDRIOD_APK_FINISHED,
                                   {QStringLiteral("phone Connect error")});
}

void AdbManager::setupAgent()
{
    const ToolRun probe = adb(onPhone(packageProbeCommand()));
    QByteArray listing;
    QByteArray dump;
    splitPackageProbe(probe.output, &listing, &dump);
    const QSet<QString> packages = parsePackages(listing);
    // No package line at all is taken as a failed query. Without this test it would look like a
    // phone that lacks the agent, and an installation would begin.
    if (packages.isEmpty()) {
        failConnection();
        return;
    }
    const bool hasAgent = packages.contains(agentPackage);
    const bool hasPartner = packages.contains(partnerPackage);
    if (!hasAgent) {
        if (!hasPartner)
            installMarketApk();
        installAgent(InstallMode::Setup);
        return;
    }
    if (!hasPartner) {
        installMarketApk();
        startAgent();
        return;
    }
    // Reached only when both packages are present. A dump without a version gives an empty text
    // here, which leads to starting the agent as it is.
    switch (compareVersions(parseInstalledVersion(dump), clientVersion())) {
    case VersionDecision::StartAgent:
        startAgent();
        return;
    case VersionDecision::Update:
        installAgent(InstallMode::Update);
        return;
    case VersionDecision::Unreadable:
        qCWarning(lcAdb) << "cannot compare the agent's versions; shipped" << clientVersion();
        failConnection();
        return;
    }
}

void AdbManager::installAgent(InstallMode mode)
{
    const QString package = agentPackagePath();
    if (!QFile::exists(package)) {
        // Nothing to install: the phone cannot be connected.
        qCWarning(lcAdb) << "the agent's package is missing:" << package;
        failConnection();
        return;
    }
    const QStringList install = onPhone({adbInstallCmd, QStringLiteral("-f"), QStringLiteral("-r"), package});
    ToolRun result;
    // A first installation passes its announcement along as the run's start callback. An update
    // announces itself beforehand, because its uninstall run comes before the install. The
    // uninstall's result is not examined; the install that follows decides the outcome.
    if (mode == InstallMode::Setup) {
        result = adb(install, false, [this] {
            emit signalSetUpVellumarClient(false, CommandCode::INSTALL_ANDRIOD_APK_START,
                                           {QStringLiteral("startSetup")});
        });
    } else {
        emit signalSetUpVellumarClient(false, CommandCode::INSTALL_ANDRIOD_APK_START, {QStringLiteral("startUpdate")});
        adb(onPhone({QStringLiteral("uninstall"), agentPackage}));
        result = adb(install);
    }
    // adb writes its failure reasons to the error channel.
    checkInstallResult(result, mode);
}

// Neither a missing package nor the result of the install is passed back, so the agent's set-up
// goes on in both cases.
void AdbManager::installMarketApk()
{
    const QString package = partnerPackagePath();
    if (!QFile::exists(package)) {
        qCWarning(lcAdb) << "the partner market's package is missing:" << package;
        return;
    }
    adb(onPhone({adbInstallCmd, package}), true);
}

QStringList AdbManager::packageProbeCommand()
{
    // adb hands the words to the phone's shell as one line: ";" separates the commands there.
    return {QStringLiteral("shell"), QStringLiteral("pm"), QStringLiteral("list"), QStringLiteral("packages"),
            QStringLiteral(";"), QStringLiteral("echo"), QString::fromLatin1(probeMark), QStringLiteral(";"),
            QStringLiteral("dumpsys"), QStringLiteral("package"), agentPackage};
}

void AdbManager::splitPackageProbe(const QByteArray &output, QByteArray *packages, QByteArray *dump)
{
    // For "package:a\n@@marlo-dump@@\nversionCode=42" the listing becomes "package:a\n" and the
    // dump "\nversionCode=42". Without a mark everything counts as listing and the dump is
    // emptied, so no old content stays in the caller's buffer.
    const int mark = output.indexOf(probeMark);
    if (mark < 0) {
        *packages = output;
        dump->clear();
        return;
    }
    *packages = output.left(mark);
    *dump = output.mid(mark + probeMark.size());
}

QStringList AdbManager::agentStartCommand()
{
    // Three ways in, as phones differ in what they allow: the service, the activity, the broadcast.
    const QList<QStringList> starts = {
        {QStringLiteral("am"), QStringLiteral("startservice"), QStringLiteral("-a"), agentServiceAction},
        {QStringLiteral("am"), QStringLiteral("start"), QStringLiteral("-n"), agentActivity},
        {QStringLiteral("am"), QStringLiteral("broadcast"), QStringLiteral("-a"), startBroadcastAction},
    };
    QStringList command{QStringLiteral("shell")};
    for (const QStringList &start : starts) {
        // The list begins with "shell" alone, so a size above 1 means a start is already there and
        // needs a separator. Each echo must directly follow its own start, since "$?" holds the
        // code of the last command only.
        if (command.size() > 1)
            command << QStringLiteral(";");
        // "$?" is expanded by the phone's shell, not here: the tool runs without a local shell.
        command << start << QStringLiteral(";") << QStringLiteral("echo")
                << QString::fromLatin1(exitMark) + QStringLiteral("$?");
    }
    return command;
}

bool AdbManager::agentStartedBy(const QByteArray &output, int exitCode)
{
    if (!output.contains(exitMark))
        return exitCode == 0 && !output.contains("Error");
    // Each pass judges the text between the previous code and the next mark, so an "Error" counts
    // only against the start that printed it. With "Error:
    // x\n@@marlo-rc=0\nStarting\n@@marlo-rc=0\n" the first answer is rejected despite its 0, and
    // the second returns true.
    int from = 0;
    for (;;) {
        const int mark = output.indexOf(exitMark, from);
        if (mark < 0)
            return false;
        const QByteArray answer = output.mid(from, mark - from);
        int end = output.indexOf('\n', mark);
        // The last code may lack a newline and then runs to the end of the output.
        if (end < 0)
            end = output.size();
        bool ok = false;
        // Text that is not a number, such as a "$?" the shell left unexpanded, clears ok and does
        // not count as a success.
        const int code = output.mid(mark + exitMark.size(), end - mark - exitMark.size()).trimmed().toInt(&ok);
        if (ok && code == 0 && !answer.contains("Error"))
            return true;
        // The end lies beyond the mark just read, so every pass moves forward and the loop stops
        // once no mark is left.
        from = end;
    }
}

void AdbManager::checkInstallResult(const ToolRun &result, InstallMode mode)
{
    // The exit code is looked at only for a run that finished, as one cut off by the time limit
    // has no meaningful code.
    if (result.finished && adbReportedSuccess(result.exitCode, result.output)) {
        emit signalSetUpVellumarClient(
            false, CommandCode::INSTALL_ANDRIOD_APK_FINISHED,
            {mode == InstallMode::Setup ? QStringLiteral("finishedSetup") : QStringLiteral("finishedUpdate")});
        startAgent();
        return;
    }
    emit signalSetUpVellumarClient(false, CommandCode::INSTALL_ANDRIOD_APK_FINISHED,
                                   {installFailureReason(result.output + result.errorOutput)});
}

void AdbManager::startAgent()
{
    // The service is started before the forward is set up, and the probe comes last because it
    // connects through that forward. This is the only place that reports the phone online.
    if (!startAgentService() || !forwardAgentPort()) {
        failConnection();
        return;
    }
    const bool answers = m_agentProbe ? m_agentProbe() : agentAnswers();
    if (!answers) {
        qCWarning(lcAdb) << "the agent does not answer on port" << agentPort.load();
        failConnection();
        return;
    }
    emit signalAdbProcess(AdbOnline);
}

bool AdbManager::agentAnswers()
{
    const QDeadlineTimer until(agentProbeMs());
    const QByteArray request = escapeAgentText(QStringLiteral("{\"cmd\":\"get_common_infos\"}$")).toUtf8();
    while (!until.hasExpired() && !WorkerRegistry::shouldStop()) {
        QTcpSocket socket;
        socket.connectToHost(agentHost(), quint16(agentPort.load()));
        // Waits are cut into slices of 1 to 1000 ms so that a stop request is noticed within about
        // a second: 4200 ms left gives 1000, 300 gives 300, and 0 gives 1.
        if (socket.waitForConnected(int(qBound<qint64>(1, until.remainingTime(), 1000)))) {
            socket.write(request);
            // Any reply ended by "$" (an error marker too) says the agent is there; a connection
            // closed without one is a forward to nothing.
            QByteArray got;
            while (!until.hasExpired() && socket.state() == QAbstractSocket::ConnectedState
                   && !WorkerRegistry::shouldStop()) {
                // A false result may be a mere timeout or a closed connection. The loop condition
                // tells them apart: a closed socket leaves the loop and a new connection is tried.
                if (!socket.waitForReadyRead(int(qBound<qint64>(1, until.remainingTime(), 1000))))
                    continue;
                // The reply can arrive in pieces, so they are gathered until the end sign shows up
                // or the size limit is reached.
                got += socket.readAll();
                if (got.contains('$') || got.size() >= probeReplyMaxBytes)
                    return true;
            }
        }
        // A refused connection fails at once, so without this pause the loop would spin. The pause
        // never outlasts the time left and is skipped when stopping.
        if (!WorkerRegistry::shouldStop())
            QThread::msleep(quint64(qBound<qint64>(0, until.remainingTime(), 300)));
    }
    return false;
}

bool AdbManager::startAgentService()
{
    const ToolRun result = adb(onPhone(agentStartCommand()));
    if (!result.started || !result.finished)
        return false; // the client itself cannot be run
    return agentStartedBy(result.output, result.exitCode);
}

bool AdbManager::forwardAgentPort()
{
    // Field 6 holds "forward tcp:<port> tcp:<port> ".
    const QStringList forward = m_commands.portForward.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The three words are "forward" and the two "tcp:<port>" ends. A command set that was never
    // filled gives no words and fails here instead of running adb.
    if (forward.size() != 3)
        return false;
    return adb(onPhone(forward)).succeeded();
}
