// Uninstalls on the whole road: the window with the fake adb and the fake phone agent serving thirty
// apps. The screens' uninstall of three apps runs them one at a time through adb, each reported to
// the task list and the status tip and removed from the app lists; a refused one is retried from
// the task list; a phone change mid-uninstall kills adb, reports the uninstalls failed once, and
// they can be retried on the next phone.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "app/marlo.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "market/taskmanager.h"

#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;
using testsupport::Note;

namespace {

const QString firstSerial = QStringLiteral("0123456789ABCDEF");
const QString secondSerial = QStringLiteral("FEDCBA9876543210");

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool hasApp(const QString &package)
{
    for (const STUAPPDETAILSINFO &app : allApps.snapshot()) {
        if (app.packageName == package)
            return true;
    }
    return false;
}

// adb clients of this test still running an uninstall.
int runningUninstallClients(const QString &client)
{
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = file.readAll().split('\0');
        if (args.value(0) == client.toLocal8Bit() && args.contains("uninstall"))
            ++count;
    }
    return count;
}

// The task list's retry: the task's twelve texts.
QStringList retryFields(const QString &package, const QString &status)
{
    return {"-1", "", "", "App", "0", package, "", status, "-1", "-1", "false", ""};
}

} // namespace

class UninstallRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void threeAppsOneAfterTheOther();
    void refusedUninstallIsRetried();
    void phoneChangeMidUninstall();
    void removalMessagesWaitForAppMoves();

private:
    void serve(const QString &serial, const QJsonObject &uninstallRule);
    void connectPhone(const QString &serial);
    // package:status of every task notice, in order.
    QStringList taskStates() const;
    QList<QJsonObject> results() const;

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    QList<Note> m_notes;
};

void UninstallRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    const QString canned = testsupport::cannedThirtyAppPhone(m_env->home());
    QVERIFY(!canned.isEmpty());
    QVERIFY(m_agent.loadCannedPhone(canned) > 0);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    m_window = testsupport::startRoadSession(*m_env, m_proc);
    testsupport::recordNotes(m_window, this, &m_notes);
    connectPhone(firstSerial);
}

void UninstallRoadTest::cleanupTestCase()
{
    if (m_window)
        QVERIFY(testsupport::endRoadSession(m_window));
}

void UninstallRoadTest::serve(const QString &serial, const QJsonObject &uninstallRule)
{
    FakeAdb &adb = m_env->adb();
    testsupport::serveClientPhone(adb, serial);
    adb.addRule(uninstallRule);
    adb.clearCalls();
}

void UninstallRoadTest::connectPhone(const QString &serial)
{
    serve(serial, FakeAdb::uninstallSucceeds());
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
    QTRY_VERIFY_WITH_TIMEOUT(allApps.snapshot().size() == 30, 30000);
}

QStringList UninstallRoadTest::taskStates() const
{
    QStringList states;
    for (const Note &note : testsupport::notesOf(m_notes, APP_UI_TASK_MANAGER_STATUS, false)) {
        const QJsonObject task = parsed(note.data.value(0));
        states << task.value("packagename").toString() + QLatin1Char(':') + task.value("status").toVariant().toString();
    }
    return states;
}

QList<QJsonObject> UninstallRoadTest::results() const
{
    QList<QJsonObject> out;
    for (const Note &note : testsupport::notesOf(m_notes, TRADE_PHONE_ANDROID_LONG_CONNECTION, true))
        out << parsed(note.data.value(0));
    return out;
}

void UninstallRoadTest::threeAppsOneAfterTheOther()
{
    m_notes.clear();
    const QStringList packages{"com.app.a01", "com.app.a02", "com.app.a03"};
    // The screens' confirmed uninstall.
    m_window->requestData(TRADE_PHONE_ANDROID_APP_UNINSTALL, packages);
    QTRY_COMPARE_WITH_TIMEOUT(results().size(), 3, 20000);

    // All three accepted at once; then each one runs to its end before the next starts.
    QCOMPARE(taskStates(), QStringList({"com.app.a01:41", "com.app.a01:43", "com.app.a02:41", "com.app.a03:41",
                                        "com.app.a01:44", "com.app.a01:45", "com.app.a02:43", "com.app.a02:44",
                                        "com.app.a02:45", "com.app.a03:43", "com.app.a03:44", "com.app.a03:45"}));
    for (int i = 0; i < 3; ++i) {
        const QJsonObject result = results().at(i);
        QCOMPARE(result.value("packageName").toString(), packages.at(i));
        QCOMPARE(result.value("state").toInt(), 0);
        QCOMPARE(result.value("flag").toInt(), 6);
        QCOMPARE(result.value("success").toInt(), 1);
    }
    QList<QStringList> uninstalls;
    for (const QStringList &call : m_env->adb().calls()) {
        if (call.value(2) == QLatin1String("uninstall"))
            uninstalls << call;
    }
    QCOMPARE(uninstalls, QList<QStringList>({{"-s", firstSerial, "uninstall", "com.app.a01"},
                                             {"-s", firstSerial, "uninstall", "com.app.a02"},
                                             {"-s", firstSerial, "uninstall", "com.app.a03"}}));
    // The app lists and the phone's database lose them.
    for (const QString &package : packages)
        QVERIFY2(!hasApp(package), qPrintable(package));
    QCOMPARE(allApps.snapshot().size(), 27);
    QVERIFY(!testsupport::notesOf(m_notes, LOCAL_SOFT_COUNT, false).isEmpty());
    const QString db = sysInfoPaths().dbDir + QLatin1Char('/') + firstSerial;
    QCOMPARE(testsupport::scalar(db, "select count(*) from apps where packagename in "
                                     "('com.app.a01','com.app.a02','com.app.a03')"),
             QString("0"));
    QCOMPARE(testsupport::scalar(db, "select count(*) from apps"), QString("27"));
}

void UninstallRoadTest::refusedUninstallIsRetried()
{
    m_notes.clear();
    serve(firstSerial, FakeAdb::uninstallFails(1));
    m_env->adb().addRule(FakeAdb::uninstallSucceeds());
    m_window->requestData(TRADE_PHONE_ANDROID_APP_UNINSTALL, {"com.app.a04"});
    QTRY_COMPARE_WITH_TIMEOUT(results().size(), 1, 20000);
    QCOMPARE(taskStates(), QStringList({"com.app.a04:41", "com.app.a04:43", "com.app.a04:44", "com.app.a04:42"}));
    QCOMPARE(results().at(0).value("success").toInt(), 0);
    QVERIFY(hasApp("com.app.a04"));

    // The task list's retry: the same row runs again from 41.
    m_notes.clear();
    m_window->requestData(APP_UI_TASK_MANAGER_RETRY, retryFields("com.app.a04", "42"));
    QTRY_COMPARE_WITH_TIMEOUT(results().size(), 1, 20000);
    QCOMPARE(taskStates(), QStringList({"com.app.a04:41", "com.app.a04:43", "com.app.a04:44", "com.app.a04:45"}));
    QVERIFY(!hasApp("com.app.a04"));
}

void UninstallRoadTest::phoneChangeMidUninstall()
{
    m_notes.clear();
    serve(firstSerial, FakeAdb::hangs({"-s", "*", "uninstall", "*"}));
    m_window->requestData(TRADE_PHONE_ANDROID_APP_UNINSTALL, {"com.app.a05", "com.app.a06"});
    QTRY_VERIFY_WITH_TIMEOUT(m_env->adb().calls().size() == 1, 10000);
    const QString client = m_env->adbDir() + QStringLiteral("/vellumar_helper");
    QTRY_COMPARE_WITH_TIMEOUT(runningUninstallClients(client), 1, 10000);

    // The phone goes: the hung adb is killed and both uninstalls fail, each reported once.
    m_env->adb().setRules({});
    m_env->usb().unplug(firstSerial);
    // The screens answer the lost phone with 151009.
    QTRY_VERIFY_WITH_TIMEOUT(!testsupport::notesOf(m_notes, USB_DISCONECTED, false).isEmpty(), 10000);
    m_window->requestData(CHANGE_CONNECTTION_TYPE, {});
    QTRY_VERIFY_WITH_TIMEOUT(!testsupport::notesOf(m_notes, TRADE_VL_RESPONSE_ALL_CANCEL, true).isEmpty(), 10000);
    QVERIFY(!hasCurrentDevice());
    QCOMPARE(runningUninstallClients(client), 0);
    const QStringList states = taskStates();
    QCOMPARE(states.count("com.app.a05:42"), 1);
    QCOMPARE(states.count("com.app.a06:42"), 1);
    QVERIFY(!states.contains("com.app.a05:45"));
    QCOMPARE(m_window->taskManager()->failedUninstallList(), QStringList({"com.app.a05", "com.app.a06"}));
    QCOMPARE(m_window->taskManager()->runningUninstalls(), 0);

    // The next phone: the retry starts the uninstall there.
    connectPhone(secondSerial);
    m_notes.clear();
    m_window->requestData(APP_UI_TASK_MANAGER_RETRY, retryFields("com.app.a05", "42"));
    QTRY_COMPARE_WITH_TIMEOUT(results().size(), 1, 20000);
    QCOMPARE(taskStates(), QStringList({"com.app.a05:41", "com.app.a05:43", "com.app.a05:44", "com.app.a05:45"}));
    QVERIFY(m_env->adb().calls().contains(QStringList({"-s", secondSerial, "uninstall", "com.app.a05"})));
}

// The phone reports an app removed (its change message, or the task manager after an uninstall):
// while app moves are queued the lists keep every app, since a move reinstalls its package.
void UninstallRoadTest::removalMessagesWaitForAppMoves()
{
    serve(secondSerial, FakeAdb::hangs({"-s", "*", "shell", "pm", "install", "**"}));
    sdCardPresent = true;
    STUAPPMOVE move;
    move.packageName = QStringLiteral("com.app.a10");
    move.appPath = QStringLiteral("/data/app/com.app.a10.apk");
    move.target = 1;
    move.state = 2;
    m_window->taskManager()->addAppMoveTasks({move});
    QCOMPARE(m_window->taskManager()->findPackage(QStringLiteral("com.app.a10")), 0);

    m_window->slotRefreshSoftList(0, QStringLiteral("com.app.a10"));
    m_window->slotRefreshSoftList(0, QStringLiteral("com.app.a11"));
    QVERIFY(hasApp("com.app.a10"));
    QVERIFY(hasApp("com.app.a11"));

    // Without moves a removal leaves the lists.
    m_window->taskManager()->abortAppMoves();
    m_window->slotRefreshSoftList(0, QStringLiteral("com.app.a11"));
    QVERIFY(!hasApp("com.app.a11"));
    QVERIFY(hasApp("com.app.a10"));
}

QTEST_MAIN(UninstallRoadTest)
#include "tst_uninstallroad.moc"
