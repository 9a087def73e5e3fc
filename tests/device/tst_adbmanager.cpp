// adb control: the device-list reading, the version and install rules, and the whole agent set-up
// against the fake adb client.
#include "core/commandcode.h"
#include "device/adbdevicelist.h"
#include "device/adbmanager.h"
#include "fakes/phonetestenv.h"

#include <QSignalSpy>
#include <QtTest>

using testsupport::FakeAdb;

// Feeds AdbManager's static reading functions with literal adb output from data tables, then runs
// the whole manager thread against a scripted fake adb. In a whole run, a test adds rules for the
// fake client, calls runSetup(), and compares the collected signals and the recorded adb calls
// with what it expects. Rules, recorded calls, package files and the probe's answer are shared
// between tests, so init() resets them before every test function and data row. The metatype
// declaration lets a VersionDecision be a column of a data table.
Q_DECLARE_METATYPE(AdbManager::VersionDecision)

namespace {

const QString serial = QStringLiteral("0123456789ABCDEF");
const QString agent = QStringLiteral("com.vellumar.client");
const QString partner = QStringLiteral("com.tarna.tmarket");

// Puts the serial selector in front, as adb wants it for a command to one phone. The subcommand
// therefore sits at index 2 of such a call, which setupPaths() and installFailurePassesReason()
// rely on.
QStringList onPhone(const QStringList &args)
{
    return QStringList{QStringLiteral("-s"), serial} + args;
}

} // namespace

class AdbManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void parseDevices_data();
    void parseDevices();
    void versions_data();
    void versions();
    void failureReason_data();
    void failureReason();
    void packagesAndVersion();
    void agentStart_data();
    void agentStart();

    void setupInstallsMissingAgent();
    void setupPaths_data();
    void setupPaths();
    void installFailurePassesReason_data();
    void installFailurePassesReason();
    void missingAgentPackage();
    void deviceStates_data();
    void deviceStates();
    void stepFailuresEndSetup_data();
    void stepFailuresEndSetup();
    void silentAgentEndsSetup();
    void listedPhoneIsNotListedAgain();

private:
    // What one run reported, in the order of arrival. A signal without data gives an empty text,
    // not a missing entry.
    struct Outcome
    {
        QList<QPair<int, QString>> progress;   // code and first data item of each set-up signal
        QList<int> states;                      // signalAdbProcess
    };
    Outcome runSetup(bool listedReady = false);
    void phoneOnline(const QString &packages, const QString &versionCode = QString());

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    // Set it before runSetup(): the probe lambda reads the member while the manager runs, and
    // init() puts it back to true.
    bool m_agentAnswers = true;   // what the probe after the forward finds
};

void AdbManagerTest::initTestCase()
{
    // One environment serves the whole class. The version rows of setupPaths_data() lie around
    // this 27: an installed 26 leads to an update, 27 and 28 do not.
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
}

void AdbManagerTest::init()
{
    m_env->adb().setRules({});
    m_env->adb().clearCalls();
    // Both packages are removed first so that shipPackages() begins from the same directory
    // whatever the last test left; missingAgentPackage(), for one, deletes the agent's package
    // itself.
    QFile::remove(m_env->clientDir() + QStringLiteral("/vellumar.apk"));
    QFile::remove(m_env->clientDir() + QStringLiteral("/com.tarna.tmarket.apk"));
    m_env->shipPackages();
    m_agentAnswers = true;
}

void AdbManagerTest::parseDevices_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("state");
    const QString s = QStringLiteral("0123456789ABCDEF");
    QTest::newRow("empty") << QByteArray() << s << int(AdbManager::AdbNoDevice);
    QTest::newRow("header and blank lines") << QByteArray("List of devices attached\n\n\n") << s
                                            << int(AdbManager::AdbNoDevice);
    QTest::newRow("lf only") << QByteArray("List of devices attached\n0123456789ABCDEF\tdevice\n\n") << s
                             << int(AdbManager::AdbOnline);
    QTest::newRow("crlf") << QByteArray("List of devices attached\r\n0123456789ABCDEF\tdevice\r\n\r\n") << s
                          << int(AdbManager::AdbOnline);
    QTest::newRow("daemon starting first")
        << QByteArray("* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"
                      "List of devices attached\n0123456789ABCDEF\tdevice\n\n")
        << s << int(AdbManager::AdbOnline);
    // The phone's line is present and says "device", yet no device is expected: the out-of-date
    // notice overrides the listing after it. The daemon start lines of the row above have no such
    // effect.
    QTest::newRow("stale server") << QByteArray("adb server is out of date.  killing...\n"
                                                "List of devices attached\n0123456789ABCDEF\tdevice\n\n")
                                  << s << int(AdbManager::AdbNoDevice);
    QTest::newRow("other phones only") << QByteArray("List of devices attached\nFFFF0000\tdevice\n\n") << s
                                       << int(AdbManager::AdbNoDevice);
    // The serial must equal the whole first field. A search for it anywhere in the line would take
    // X0123456789ABCDEFX for this phone.
    QTest::newRow("serial inside another") << QByteArray("List of devices attached\nX0123456789ABCDEFX\tdevice\n\n")
                                           << s << int(AdbManager::AdbNoDevice);
    QTest::newRow("offline") << QByteArray("List of devices attached\n0123456789ABCDEF\toffline\n\n") << s
                             << int(AdbManager::AdbOffline);
    // Only "offline" has a state of its own. A phone that has not authorized the computer counts
    // as no device, although adb lists it.
    QTest::newRow("unauthorized") << QByteArray("List of devices attached\n0123456789ABCDEF\tunauthorized\n\n") << s
                                  << int(AdbManager::AdbNoDevice);
    // The state text has blanks in it, and the address at its end contains the word "device".
    // Looking for that word anywhere in the line would report the phone online.
    QTest::newRow("no permissions")
        << QByteArray("List of devices attached\n0123456789ABCDEF\tno permissions (user in plugdev group; are your "
                      "udev rules wrong?); see [http://developer.android.com/tools/device.html]\n\n")
        << s << int(AdbManager::AdbNoDevice);
    // Serials are compared without regard to case: the lower-case form asked for here finds the
    // upper-case line.
    QTest::newRow("lower-case serial") << QByteArray("List of devices attached\n0123456789ABCDEF\tdevice\n\n")
                                       << QStringLiteral("0123456789abcdef") << int(AdbManager::AdbOnline);
    // The state must come from the phone's own line; taking the first line would give AAAA's
    // offline.
    QTest::newRow("second of two") << QByteArray("List of devices attached\nAAAA\toffline\n0123456789ABCDEF\tdevice\n\n")
                                   << s << int(AdbManager::AdbOnline);
    // Here blanks instead of a tab part the serial from the state, and more fields follow it, so
    // neither a split at tabs alone nor a comparison with the rest of the line would do.
    QTest::newRow("long form") << QByteArray("List of devices attached\n0123456789ABCDEF       device usb:1-2 "
                                             "product:hammerhead model:Nexus_5\n\n")
                               << s << int(AdbManager::AdbOnline);
}

void AdbManagerTest::parseDevices()
{
    QFETCH(QByteArray, output);
    // The column hides the file's constant of the same name, so the lower-case row really passes
    // its own spelling.
    QFETCH(QString, serial);
    QFETCH(int, state);
    QCOMPARE(int(AdbManager::parseDevices(output, serial)), state);
}

void AdbManagerTest::versions_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("shipped");
    QTest::addColumn<AdbManager::VersionDecision>("decision");
    using D = AdbManager::VersionDecision;
    QTest::newRow("same") << "27" << "27" << D::StartAgent;
    QTest::newRow("older installed") << "26" << "27" << D::Update;
    // A newer agent on the phone is kept and started, never replaced by the older shipped one.
    QTest::newRow("newer installed") << "28" << "27" << D::StartAgent;
    // As text "9" sorts after "10" and the agent would just be started; as numbers 9 < 10 asks for
    // the update.
    QTest::newRow("numeric not textual") << "9" << "10" << D::Update;
    // An empty installed version is not an error, unlike "abc" two rows below.
    // parseInstalledVersion() returns an empty string when it finds no version, so that case ends
    // in starting the agent.
    QTest::newRow("none installed") << "" << "27" << D::StartAgent;
    QTest::newRow("shipped unreadable") << "27" << "v0.0.0.0" << D::Unreadable;
    QTest::newRow("installed unreadable") << "abc" << "27" << D::Unreadable;
}

void AdbManagerTest::versions()
{
    QFETCH(QString, installed);
    QFETCH(QString, shipped);
    QFETCH(AdbManager::VersionDecision, decision);
    QCOMPARE(AdbManager::compareVersions(installed, shipped), decision);
}

void AdbManagerTest::failureReason_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("reason");
    // Lack of storage is the one adb failure here that gets a text of its own instead of adb's
    // words.
    QTest::newRow("storage") << QByteArray("Performing Streamed Install\nadb: failed to install a.apk: Failure "
                                           "[INSTALL_FAILED_INSUFFICIENT_STORAGE]\n")
                             << "memory not enough";
    // The reason starts at "Failure": the progress line and the "adb: failed to install a.apk: "
    // prefix are cut off, and so is the line end.
    QTest::newRow("downgrade") << QByteArray("Performing Streamed Install\nadb: failed to install a.apk: Failure "
                                             "[INSTALL_FAILED_VERSION_DOWNGRADE]\n")
                               << "Failure [INSTALL_FAILED_VERSION_DOWNGRADE]";
    QTest::newRow("other message") << QByteArray("adb: failed to stat a.apk: No such file or directory\n")
                                   << "adb: failed to stat a.apk: No such file or directory";
    // With no output to quote, the general connection error stands in, the same text that other
    // failed set-up steps report.
    QTest::newRow("nothing") << QByteArray() << "phone Connect error";
}

void AdbManagerTest::failureReason()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, reason);
    QCOMPARE(AdbManager::installFailureReason(output), reason);
}

void AdbManagerTest::packagesAndVersion()
{
    // The first name only begins like the agent's, so a prefix match would wrongly find the agent.
    // The CR LF line ends check that no carriage return stays on a name, or the partner would not
    // be found.
    const QSet<QString> packages =
        AdbManager::parsePackages("package:com.vellumar.clientx\r\npackage:com.tarna.tmarket\r\n");
    QVERIFY(!packages.contains(agent));
    QVERIFY(packages.contains(partner));
    // The first versionCode counts and ends at the blank: 26, not 99 and not "26 minSdk=8".
    QCOMPARE(AdbManager::parseInstalledVersion("    versionCode=26 minSdk=8 targetSdk=17\n    versionCode=99"),
             QStringLiteral("26"));
    QCOMPARE(AdbManager::parseInstalledVersion("Unable to find package"), QString());
}

void AdbManagerTest::agentStart_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("started");
    // Each answer is judged by its text and its code together. The first has code 0 but an error
    // text, the second an error and code 1; the third has neither, so the agent counts as started.
    QTest::newRow("the broadcast starts it")
        << QByteArray("Error: Not found; no service started.\n@@marlo-rc=0\nError: Activity class does not exist.\n"
                      "@@marlo-rc=1\nBroadcast completed: result=0\n@@marlo-rc=0\n") << 0 << true;
    // One good answer is enough: the first has no error and code 0, and the 255 and 1 after it
    // change nothing.
    QTest::newRow("the service starts it")
        << QByteArray("Starting service: Intent { act=com.vellumar.service }\n@@marlo-rc=0\n@@marlo-rc=255\n@@marlo-rc=1\n")
        << 0 << true;
    // The last answer has no text at all, so its code 1 alone must mark it as failed.
    QTest::newRow("every way fails")
        << QByteArray("Error: Not found\n@@marlo-rc=0\nError: no activity\n@@marlo-rc=0\n@@marlo-rc=1\n") << 0 << false;
    // After the last marker only an empty rest remains. It must not count as a further answer
    // without an error.
    QTest::newRow("no answer after an error") << QByteArray("Error: Not found\n@@marlo-rc=0\n") << 0 << false;
    QTest::newRow("a code that is no number") << QByteArray("ok\n@@marlo-rc=\n") << 0 << false;
    // Without the exit codes: one answer, judged by the run's own code.
    QTest::newRow("plain answer") << QByteArray("Broadcast completed: result=0\n") << 0 << true;
    QTest::newRow("plain error") << QByteArray("Error: Not found\n") << 0 << false;
    QTest::newRow("plain, run failed") << QByteArray("Broadcast completed\n") << 1 << false;
}

void AdbManagerTest::agentStart()
{
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    QFETCH(bool, started);
    QCOMPARE(AdbManager::agentStartedBy(output, exitCode), started);
}

// Runs one complete set-up in a fresh manager and returns once its thread has finished. Add the
// fake's rules and set m_agentAnswers before the call, since the thread starts inside it.
AdbManagerTest::Outcome AdbManagerTest::runSetup(bool listedReady)
{
    AdbManager manager;
    AdbCommandSet commands = AdbManager::commandsFor(serial);
    // The deadline marks the phone as just listed. Its 60 seconds outlast the 20 second wait
    // below, so it cannot expire during a run.
    if (listedReady)
        commands.listedReady = QDeadlineTimer(60000);
    manager.setCommands(commands);
    manager.setAgentProbe([this] { return m_agentAnswers; });
    Outcome outcome;
    // With the test object as context, signals from the manager's thread are queued and handled in
    // the test's thread, so outcome needs no lock.
    connect(&manager, &AdbManager::signalSetUpVellumarClient, this,
            [&outcome](bool error, int code, const QStringList &data) {
                // The failure tests come through here too: a failed set-up is reported with error
                // false and is told apart only by its text. When this check fails it leaves only
                // the lambda, so the report is then absent from progress.
                QVERIFY(!error);
                outcome.progress << qMakePair(code, data.value(0));
            });
    connect(&manager, &AdbManager::signalAdbProcess, this,
            [&outcome](AdbManager::AdbDevicesState state) { outcome.states << int(state); });
    // The spy must exist before start(), or a quick run could finish unseen and the wait would
    // last its full time.
    QSignalSpy finished(&manager, &QThread::finished);
    manager.start();
    if (!finished.wait(20000))
        qWarning("the set-up did not end");
    QCoreApplication::processEvents(); // deliver the queued reports
    return outcome;
}

// Adds the answers of a ready phone: listing, package list with dump, install and agent start. A
// rule added earlier wins, so a test that wants one step to fail adds its rule before this call.
// The dump names the agent even when packages does not; the package list alone decides whether it
// is missing. Without versionCode the dump reads "versionCode= minSdk=8", an empty version.
void AdbManagerTest::phoneOnline(const QString &packages, const QString &versionCode)
{
    FakeAdb &adb = m_env->adb();
    adb.addRule(FakeAdb::rule({QStringLiteral("devices")}, FakeAdb::devicesOutput({{serial, "device"}})));
    // The package list and the agent's dump come from one shell run.
    adb.addRule(FakeAdb::rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("shell"),
                               QStringLiteral("pm"), QStringLiteral("list"), QStringLiteral("packages"),
                               QStringLiteral("**")},
                              packages + QStringLiteral("@@marlo-dump@@\n")
                                  + QStringLiteral("Packages:\n  Package [com.vellumar.client]\n    versionCode=")
                                  + versionCode + QStringLiteral(" minSdk=8 targetSdk=17\n")));
    adb.addRule(FakeAdb::rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("install"),
                               QStringLiteral("**")},
                              QStringLiteral("Performing Streamed Install\nSuccess\n")));
    // The three starts come from one shell run, each answer followed by its exit code.
    adb.addRule(FakeAdb::rule({QStringLiteral("-s"), QStringLiteral("*"), QStringLiteral("shell"),
                               QStringLiteral("am"), QStringLiteral("**")},
                              QStringLiteral("Error: Not found; no service started.\n@@marlo-rc=0\n"
                                             "Error: Activity not started\n@@marlo-rc=1\n"
                                             "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                                             "Broadcast completed: result=0\n@@marlo-rc=0\n")));
}

// The done-when path: agent missing, partner present: install with progress, then service and forward.
void AdbManagerTest::setupInstallsMissingAgent()
{
    phoneOnline(QStringLiteral("package:android\npackage:com.tarna.tmarket\n"));
    const Outcome outcome = runSetup();

    const QString clientApk = m_env->clientDir() + QStringLiteral("/vellumar.apk");
    // The comparison covers number, order and every argument of the calls. The listing and the
    // server start name no phone. "$?" must reach the phone unexpanded, because its own shell
    // fills in the code after each start. The probe of the agent is no adb call and so does not
    // appear.
    const QList<QStringList> expected = {
        {QStringLiteral("devices")},
        {QStringLiteral("start-server")},
        onPhone({"shell", "pm", "list", "packages", ";", "echo", "@@marlo-dump@@", ";", "dumpsys", "package",
                 "com.vellumar.client"}),
        onPhone({"install", "-f", "-r", clientApk}),
        onPhone({"shell", "am", "startservice", "-a", "com.vellumar.service", ";", "echo", "@@marlo-rc=$?", ";",
                 "am", "start", "-n", "com.vellumar.client/.activity.WifiConnect", ";", "echo", "@@marlo-rc=$?", ";",
                 "am", "broadcast", "-a", "com.vellumar.service.start", ";", "echo", "@@marlo-rc=$?"}),
        onPhone({"forward", "tcp:51670", "tcp:51670"}),
    };
    QCOMPARE(m_env->adb().calls(), expected);
    const QList<QPair<int, QString>> progress = {
        {int(CommandCode::INSTALL_ANDRIOD_APK_START), QStringLiteral("startSetup")},
        {int(CommandCode::INSTALL_ANDRIOD_APK_FINISHED), QStringLiteral("finishedSetup")},
    };
    QCOMPARE(outcome.progress, progress);
    QCOMPARE(outcome.states, QList<int>{AdbManager::AdbOnline});
}

void AdbManagerTest::setupPaths_data()
{
    QTest::addColumn<QString>("packages");
    QTest::addColumn<QString>("versionCode");
    // CLIENT takes the place of the client directory, which setupPaths() replaces in the recorded
    // calls.
    QTest::addColumn<QStringList>("installs");   // the install and uninstall calls, joined by blanks
    QTest::addColumn<QStringList>("progress");

    const QString both = QStringLiteral("package:com.vellumar.client\npackage:com.tarna.tmarket\n");
    const QString clientApk = QStringLiteral("CLIENT/vellumar.apk");
    const QString partnerApk = QStringLiteral("CLIENT/com.tarna.tmarket.apk");
    QTest::newRow("same version") << both << "27" << QStringList() << QStringList();
    QTest::newRow("newer installed") << both << "28" << QStringList() << QStringList();
    // The agent is listed but its version is empty, so it is started as it is, with no install.
    QTest::newRow("no version in dump") << both << "" << QStringList() << QStringList();
    // An update first removes the old agent and then installs the shipped one; the reports say
    // update instead of set-up.
    QTest::newRow("older installed")
        << both << "26"
        << QStringList{QStringLiteral("uninstall com.vellumar.client"), QStringLiteral("install -f -r ") + clientApk}
        << QStringList{QStringLiteral("startUpdate"), QStringLiteral("finishedUpdate")};
    // The partner goes first, with a plain install, and the agent second. There is still only one
    // pair of reports, as the partner's install gives none.
    QTest::newRow("both missing")
        << QStringLiteral("package:android\n") << ""
        << QStringList{QStringLiteral("install ") + partnerApk, QStringLiteral("install -f -r ") + clientApk}
        << QStringList{QStringLiteral("startSetup"), QStringLiteral("finishedSetup")};
    QTest::newRow("partner missing") << QStringLiteral("package:com.vellumar.client\n") << "27"
                                     << QStringList{QStringLiteral("install ") + partnerApk} << QStringList();
}

void AdbManagerTest::setupPaths()
{
    QFETCH(QString, packages);
    QFETCH(QString, versionCode);
    QFETCH(QStringList, installs);
    QFETCH(QStringList, progress);
    phoneOnline(packages, versionCode);
    const Outcome outcome = runSetup();

    QStringList seen;
    for (const QStringList &call : m_env->adb().calls()) {
        // value() yields an empty string for calls shorter than three words, such as "devices",
        // where at() would fail.
        if (call.value(2) == QLatin1String("install") || call.value(2) == QLatin1String("uninstall"))
            seen << call.mid(2).join(QLatin1Char(' ')).replace(m_env->clientDir(), QStringLiteral("CLIENT"));
    }
    QCOMPARE(seen, installs);
    QStringList texts;
    for (const auto &step : outcome.progress)
        texts << step.second;
    QCOMPARE(texts, progress);
    QCOMPARE(outcome.states, QList<int>{AdbManager::AdbOnline});
    // The forward closes each successful path, whatever was installed before it.
    QCOMPARE(m_env->adb().calls().last(), onPhone({"forward", "tcp:51670", "tcp:51670"}));
}

void AdbManagerTest::installFailurePassesReason_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("older sdk") << "Failure [INSTALL_FAILED_OLDER_SDK: Requires newer sdk version #17 (current version is #10)]";
    // The word "Success" inside the reason must not make a failed install pass for a good one.
    QTest::newRow("Success inside the reason") << "Failure [INSTALL_FAILED_VERIFICATION_FAILURE: Success not confirmed]";
}

void AdbManagerTest::installFailurePassesReason()
{
    QFETCH(QString, failure);
    FakeAdb &adb = m_env->adb();
    // Has to come before phoneOnline(), whose own install rule would otherwise answer first with
    // success.
    adb.addRule(FakeAdb::rule({"-s", "*", "install", "**"}, "Performing Streamed Install\n", 1,
                              "adb: failed to install vellumar.apk: " + failure + "\n"));
    phoneOnline(QStringLiteral("package:com.tarna.tmarket\n"));
    const Outcome outcome = runSetup();
    // The start report and then the finish report. The finish code is the same as after a good
    // install; only the text carries the failure, without adb's prefix.
    QCOMPARE(outcome.progress.size(), 2);
    QCOMPARE(outcome.progress.last().first, int(CommandCode::INSTALL_ANDRIOD_APK_FINISHED));
    QCOMPARE(outcome.progress.last().second, failure);
    QVERIFY(outcome.states.isEmpty());
    QCOMPARE(m_env->adb().calls().last().value(2), QStringLiteral("install")); // nothing started after it
}

void AdbManagerTest::missingAgentPackage()
{
    QFile::remove(m_env->clientDir() + QStringLiteral("/vellumar.apk"));
    phoneOnline(QStringLiteral("package:com.tarna.tmarket\n"));
    const Outcome outcome = runSetup();
    // No start report comes before the failure, as nothing was there to install. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(outcome.progress, (QList<QPair<int, QString>>{{int(CommandCode::INSTALL_ANDRIOD_APK_FINISHED),
                                                            QStringLiteral("phone Connect error")}}));
    QVERIFY(outcome.states.isEmpty());
    for (const QStringList &call : m_env->adb().calls())
        QVERIFY(!call.contains(QStringLiteral("install")));
}

void AdbManagerTest::deviceStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("reported");
    QTest::newRow("offline") << "offline" << int(AdbManager::AdbOffline);
    QTest::newRow("unauthorized") << "unauthorized" << int(AdbManager::AdbNoDevice);
}

void AdbManagerTest::deviceStates()
{
    QFETCH(QString, state);
    QFETCH(int, reported);
    m_env->adb().addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, state}})));
    const Outcome outcome = runSetup();
    QCOMPARE(outcome.states, QList<int>{reported});
    // The listing alone ends the run: not even start-server follows for a phone that is not ready.
    QCOMPARE(m_env->adb().calls(), QList<QStringList>{{"devices"}});
}

void AdbManagerTest::stepFailuresEndSetup_data()
{
    QTest::addColumn<QJsonObject>("failingRule");
    QTest::addColumn<int>("state");        // -1: none reported
    QTest::addColumn<QString>("progress"); // the last set-up text; empty: none
    // This failure alone is reported as a device state and without a set-up text; the rows below
    // do the opposite.
    QTest::newRow("server start") << FakeAdb::rule({"start-server"}, "", 1, "cannot connect to daemon\n")
                                  << int(AdbManager::AdbNoDevice) << QString();
    QTest::newRow("forward") << FakeAdb::rule({"-s", "*", "forward", "**"}, "", 1,
                                              "adb: error: cannot bind listener: Address already in use\n")
                             << -1 << "phone Connect error";
    // One answer without exit-code markers: it is judged as a plain answer, and its error text
    // makes the start fail.
    QTest::newRow("service start")
        << FakeAdb::rule({"-s", "*", "shell", "am", "**"}, "Error: Not found; no service started.\n") << -1
        << "phone Connect error";
    // A failed listing must not be read as a phone without packages. That would install both, and
    // the last text would be "finishedSetup".
    QTest::newRow("no package list") << FakeAdb::rule({"-s", "*", "shell", "pm", "**"}, "", 1,
                                                      "error: closed\n")
                                     << -1 << "phone Connect error";
}

void AdbManagerTest::stepFailuresEndSetup()
{
    QFETCH(QJsonObject, failingRule);
    QFETCH(int, state);
    QFETCH(QString, progress);
    m_env->adb().addRule(failingRule); // first: it wins over the ordinary answers
    phoneOnline(QStringLiteral("package:com.vellumar.client\npackage:com.tarna.tmarket\n"), QStringLiteral("27"));
    const Outcome outcome = runSetup();
    QCOMPARE(outcome.states, state < 0 ? QList<int>() : QList<int>{state});
    QCOMPARE(outcome.progress.isEmpty() ? QString() : outcome.progress.last().second, progress);
}

// Forwarded, but nothing on the phone answers: the set-up ends as a failed connection, and the
// phone is never reported online.
void AdbManagerTest::silentAgentEndsSetup()
{
    m_agentAnswers = false;
    phoneOnline(QStringLiteral("package:com.vellumar.client\npackage:com.tarna.tmarket\n"), QStringLiteral("27"));
    const Outcome outcome = runSetup();
    QVERIFY(outcome.states.isEmpty());
    QVERIFY(!outcome.progress.isEmpty());
    QCOMPARE(outcome.progress.last(),
             qMakePair(int(CommandCode::INSTALL_ANDRIOD_APK_FINISHED), QStringLiteral("phone Connect error")));
    // Several steps fail with this same text, so the forward call proves that the run got as far
    // as the probe.
    bool forwarded = false;
    for (const QStringList &call : m_env->adb().calls())
        forwarded = forwarded || call.contains(QStringLiteral("forward"));
    QVERIFY(forwarded);
}

// A phone the device manager has just listed as ready is not listed again; the rest of the
// set-up is the same.
void AdbManagerTest::listedPhoneIsNotListedAgain()
{
    phoneOnline(QStringLiteral("package:com.vellumar.client\npackage:com.tarna.tmarket\n"), QStringLiteral("27"));
    const Outcome outcome = runSetup(true);
    QCOMPARE(outcome.states, QList<int>{AdbManager::AdbOnline});
    const QList<QStringList> calls = m_env->adb().calls();
    // Server start, package list, agent start and forward: the installed 27 needs no install, and
    // "devices" is left out.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls.first(), QStringList{QStringLiteral("start-server")});
    QCOMPARE(calls.last(), onPhone({"forward", "tcp:51670", "tcp:51670"}));
}

// Creates the application object whose event loop runSetup() needs to wait and to receive queued
// signals. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(AdbManagerTest)
#include "tst_adbmanager.moc"
