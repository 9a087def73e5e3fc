// The whole road of a market download: the window with the fake adb, the fake phone agent and the
// fake web service. A page's download click becomes a task that is downloaded, installed with adb
// and reported to the page, the task list and the status tip; the app list is refreshed. Over the
// WLAN the install becomes a request carrying the version code aapt read from the file.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/fakewebservice.h"
#include "fakes/phonetestenv.h"
#include "market/taskmanager.h"
#include "processors/storedatabasehooks.h"
#include "store/cdbquerythread.h"

#include "bulktestsupport.h"
#include "tasktestsupport.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;
using testsupport::Note;

namespace {

// The fake adb's device list, the plugged USB phone and the expected install call all use this
// serial, so they name the same phone.
const QString serial = QStringLiteral("0123456789ABCDEF");

// The page's request text for one app.
QString pageRequest(const QString &aid, const QString &name, const QString &url)
{
    // Building the text through QJsonObject escapes the name, so quotes and backslashes in it
    // still give valid JSON.
    QJsonObject item{{"aid", aid}, {"softname", name}, {"url", url}, {"packeturl", ""}, {"size", "1000"},
                     {"packageName", "com.small"}, {"version", "31"}, {"iconUrl", "http://icons/1.png"}};
    // The item sits under the aid with "_a" added: aid 345 gives {"345_a":{...}}.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{aid + "_a", item}}).toJson(QJsonDocument::Compact));
}

} // namespace

// Both tests share one window, one fake phone and one note list, and run in the order declared.
// Each clears the notes first and uses its own aid, 345 or 346, so the two downloads end in
// different files.
class InstallRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void downloadAndInstallOverUsb();
    void overTheWlanTheAgentInstalls();

private:
    QList<Note> notesOf(int code, bool response) const;
    // The states the page was told, in order, each once.
    QStringList pageStates() const;

    // Declared first and so destroyed last, after the agent, the web service and the message
    // processor.
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    FakeWebService m_web;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    // Filled by recordNotes from the moment the session starts; the tests clear it but do not
    // restart the recording.
    QList<Note> m_notes;
    QString m_apk;
};

void InstallRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // Without aapt the package cannot be built. A skip here skips the tests too, while
    // cleanupTestCase still runs.
    if (!testsupport::TaskTestEnv::haveAapt())
        QSKIP("aapt is not installed");
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    for (const QString &tool : {QStringLiteral("aapt"), QStringLiteral("unzip")})
        QFile::link(QStandardPaths::findExecutable(tool), m_env->adbDir() + QLatin1Char('/') + tool);
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    QVERIFY(m_web.listen() != 0);
    // The agent must be listening by now, because its port is passed on here.
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    // The package name and version code match those in pageRequest, so the page's request and the
    // served file describe the same app.
    m_apk = testsupport::TaskTestEnv::buildApkIn(m_env->home(), m_env->home() + QStringLiteral("/web/small.apk"),
                                                 QStringLiteral("com.small"), QStringLiteral("31"));
    QVERIFY(!m_apk.isEmpty());
    FakeWebRoute route;
    route.method = "GET";
    route.path = "/apps/small.apk";
    route.body = testsupport::TaskTestEnv::readAll(m_apk);
    route.ranges = true;
    m_web.addRoute(route);

    m_window = testsupport::startRoadSession(*m_env, m_proc);
    testsupport::recordNotes(m_window, this, &m_notes);

    FakeAdb &adb = m_env->adb();
    // The rules start from an empty list and are complete before the phone is plugged in, so the
    // connection meets only these answers.
    adb.setRules({});
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({qMakePair(serial, QStringLiteral("device"))})));
    // One answer holds two parts split by the marker line: the package names, then the dump with
    // the version code. The client's 27 is the version given to PhoneTestEnv above, and com.small
    // is not in the list.
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.vellumar.client\npackage:com.tarna.tmarket\n"
                              "@@marlo-dump@@\nPackages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    // Three results in one answer, each closed by its own return code line. The first holds an
    // error text with code 0, the second an error with code 1, and the third is the broadcast that
    // completes.
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Error: Not found; no service started.\n@@marlo-rc=0\n"
                              "Error: Activity not started\n@@marlo-rc=1\n"
                              "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
    adb.addRule(FakeAdb::installSucceeds());
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
    // The tests start only after the connection has reported its software count, since they clear
    // the notes and count the agent's messages from there.
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(LOCAL_SOFT_COUNT, false).isEmpty(), 30000);
}

void InstallRoadTest::cleanupTestCase()
{
    // The window is still null when the set-up was skipped or failed before the session started.
    if (m_window)
        QVERIFY(testsupport::endRoadSession(m_window));
}

QList<Note> InstallRoadTest::notesOf(int code, bool response) const
{
    return testsupport::notesOf(m_notes, code, response);
}

QStringList InstallRoadTest::pageStates() const
{
    // The pattern reads the raw text and needs the number in quotes; a note without such a status
    // gives an empty capture and is passed over.
    static const QRegularExpression state(QStringLiteral("\"status\":\"(\\d+)\""));
    QStringList states;
    for (const Note &note : notesOf(APP_UI_TARNMARKET_STATUS, false)) {
        const QString found = state.match(note.data.value(0)).captured(1);
        // Only neighbouring repeats are dropped: 21, 23, 23, 24 becomes 21, 23, 24, but a state
        // that came back later would be listed again.
        if (!found.isEmpty() && (states.isEmpty() || states.last() != found))
            states << found;
    }
    return states;
}

void InstallRoadTest::downloadAndInstallOverUsb()
{
    m_notes.clear();
    // Messages before this index belong to the connection and must not count as the refresh
    // checked at the end.
    const int agentMessagesBefore = m_agent.messages().size();
    // Quotes and a backslash break any step that puts the name into JSON without escaping it.
    const QString name = QStringLiteral("Small \"quoted\" \\ game");
    m_window->requestData(APP_UI_TARNMARKET_SETUP,
                          {"2", pageRequest("345", name, QStringLiteral("http://%1/apps/small.apk").arg(m_web.hostAndPort()))});
    // The result for the page is awaited first; the checks that follow read the recorded notes
    // without waiting.
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(TRADE_PHONE_ANDROID_LONG_CONNECTION, true).isEmpty(), 20000);

    // State 31 belongs to the USB road; the WLAN test below expects 24 to be followed directly by
    // 32.
    QCOMPARE(pageStates(), QStringList({"21", "23", "24", "31", "32", "33"}));
    const QJsonObject result =
        QJsonDocument::fromJson(notesOf(TRADE_PHONE_ANDROID_LONG_CONNECTION, true).last().data.value(0).toUtf8()).object();
    QCOMPARE(result.value("success").toInt(), 1);
    QCOMPARE(result.value("packageName").toString(), QStringLiteral("com.small"));
    // The field versionName carries the app's display name, not its version 31.
    QCOMPARE(result.value("versionName").toString(), name);
    // The task list reads the name back intact.
    const QJsonObject last =
        QJsonDocument::fromJson(notesOf(APP_UI_TASK_MANAGER_STATUS, false).last().data.value(0).toUtf8()).object();
    QCOMPARE(last.value("appname").toString(), name);
    QCOMPARE(last.value("status").toInt(), 33);
    QVERIFY(!notesOf(APP_UI_TASK_MANAGER_PROCESS, false).isEmpty());
    QCOMPARE(QJsonDocument::fromJson(notesOf(APP_UI_TASK_MANAGER_PROCESS, false).last().data.value(0).toUtf8())
                 .object().value("process").toInt(), 100);

    // The file name joins the package name and the task id, which ends in the aid: 345 gives
    // 2000345.
    const QString file = m_env->home() + QStringLiteral("/download/apps/com.small_2000345.apk");
    QCOMPARE(testsupport::TaskTestEnv::readAll(file), testsupport::TaskTestEnv::readAll(m_apk));
    // The whole argument list must match, including the serial and the path of the downloaded
    // file.
    QVERIFY(m_env->adb().calls().contains(QStringList({"-s", serial, "install", "-f", "-r", file})));
    // The app lists ask the phone about the new package.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // The lambda is called on the spot and evaluated again at every poll, so each pass
            // looks at a fresh list of messages.
            const QList<FakeAgentMessage> messages = m_agent.messages();
            for (int i = agentMessagesBefore; i < messages.size(); ++i) {
                if (messages.at(i).unescaped.contains("com.small"))
                    return true;
            }
            return false;
        }(),
        10000);
}

void InstallRoadTest::overTheWlanTheAgentInstalls()
{
    m_notes.clear();
    // The spy must exist before the download starts, or the signal could be missed.
    QSignalSpy requests(m_window->taskManager(), &TaskManager::signalRequestData);
    // An address in place of the serial is the only change to the device here, and the install
    // then leaves as a request instead of an adb call.
    updateCurrentDevice([](CurrentDevice &device) { device.info.device = QStringLiteral("192.168.1.20"); });
    m_window->requestData(APP_UI_TARNMARKET_SETUP,
                          {"2", pageRequest("346", "Small", QStringLiteral("http://%1/apps/small.apk").arg(m_web.hostAndPort()))});
    QTRY_VERIFY_WITH_TIMEOUT(!requests.isEmpty(), 20000);
    // The serial is put back once the request has left, so the shared device is the USB phone
    // again.
    updateCurrentDevice([](CurrentDevice &device) { device.info.device = serial; });
    QCOMPARE(requests.at(0).at(0).toInt(), int(TRADE_PHONE_ANDROID_WIFI_INSTALL_APP));
    const QString file = m_env->home() + QStringLiteral("/download/apps/com.small_2000346.apk");
    // The parameters are, in order, the package, its version code, the downloaded file, the task
    // id and "0".
    QCOMPARE(requests.at(0).at(1).toStringList(), QStringList({"com.small", "31", file, "2000346", "0"}));
    // The agent takes the package and answers; its reply processor's result ends the task.
    QTRY_COMPARE_WITH_TIMEOUT(pageStates(), QStringList({"21", "23", "24", "32", "33"}), 10000);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("installation"), 1, 1000));
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(InstallRoadTest)
#include "tst_installroad.moc"
