// What the tests of the whole road share: pointing the program at the fake agent, and ending the
// session's threads the way the program's own shut-down does, so one test's threads never outlive it.
#pragma once

#include "agent/reply/resultstores.h"
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "device/adbmanager.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/phonetestenv.h"
#include "processors/storedatabasehooks.h"
#include "store/cdbquerythread.h"

#include "bulktestsupport.h"
#include "testsupport.h"

#include <QDir>
#include <QStringList>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

namespace testsupport {

// Points the configuration in the program folder home at the fake agent's port, paces the bulk
// channel fast and gives the folder the database scripts. False when a step failed.
inline bool pointRoadAtAgent(const QString &home, quint16 agentPort)
{
    if (SetSysCfgString("SYSTEM", "SYSINFO", "PORTCLIENT", QString::number(agentPort)) != 0 || WriteSysCfg() != 0
        || loadSysCfgValues() != 0)
        return false;
    setBulkPacing(fastBulkPacing());
    const QString scripts = home + QStringLiteral("/Resources/sqlfile");
    if (!QDir().mkpath(scripts))
        return false;
    for (const char *name : {"createdb", "cleardb"}) {
        const QString target = scripts + QLatin1Char('/') + QLatin1String(name);
        if (!QFile::exists(target)
            && !QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/") + QLatin1String(name), target))
            return false;
    }
    return true;
}

// Copies the canned phone's replies into the folder phone under home, its app list the thirty apps
// of the market fixture. The folder, empty when a copy failed.
inline QString cannedThirtyAppPhone(const QString &home)
{
    const QString canned = home + QStringLiteral("/phone");
    if (!QDir().mkpath(canned))
        return {};
    const QDir shipped(fixturePath(QStringLiteral("fakephone")));
    for (const QString &file : shipped.entryList({"*.reply"}, QDir::Files)) {
        if (!QFile::copy(shipped.filePath(file), canned + QLatin1Char('/') + file))
            return {};
    }
    QFile::remove(canned + QStringLiteral("/app_query.reply"));
    if (!QFile::copy(fixturePath(QStringLiteral("market/app_query30.reply")), canned + QStringLiteral("/app_query.reply")))
        return {};
    return canned;
}

// One road note: a notice (signalNotifyUI) or an answer (signalResponseDataReady) of the window.
struct Note
{
    bool response = false;
    bool error = false;
    int code = 0;
    QStringList data;
};

// Records every notice and answer of the window into notes, in the order they come.
inline void recordNotes(MARLO *window, QObject *context, QList<Note> *notes)
{
    QObject::connect(window, &MARLO::signalNotifyUI, context,
                     [notes](bool error, int code, const QStringList &data) { *notes << Note{false, error, code, data}; });
    QObject::connect(window, &MARLO::signalResponseDataReady, context,
                     [notes](bool error, int code, const QStringList &data) { *notes << Note{true, error, code, data}; });
}

inline QList<Note> notesOf(const QList<Note> &notes, int code, bool response)
{
    QList<Note> out;
    for (const Note &note : notes) {
        if (note.code == code && note.response == response)
            out << note;
    }
    return out;
}

// The first column of the first row of sql on the database at path, empty when there is none.
inline QString scalar(const QString &path, const QString &sql)
{
    QString out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 60000);   // the program may be committing: wait, as its readers do
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// Makes adb list the phone (serial) alone, with the client app of the current version installed
// and its service started by the broadcast after the two other ways fail. Drops the earlier rules;
// a test adds its own after it.
inline void serveClientPhone(FakeAdb &adb, const QString &serial)
{
    adb.setRules({});
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({qMakePair(serial, QStringLiteral("device"))})));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.vellumar.client\npackage:com.tarna.tmarket\n"
                              "@@marlo-dump@@\nPackages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Error: Not found; no service started.\n@@marlo-rc=0\n"
                              "Error: Activity not started\n@@marlo-rc=1\n"
                              "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
}

// Plugs the mirror-lists phone (serial) in, connects it and checks what its start-up leaves: every
// call, message and conversation bound to its contact, and the refills' notices in their order.
// Call it from a test function; a failed check ends that function.
inline void connectMirrorPhoneAndCheckLists(PhoneTestEnv &env, MARLO *window, const QList<Note> &notes,
                                            const QString &serial)
{
    using namespace CommandCode;
    serveClientPhone(env.adb(), serial);
    env.usb().plug(FakeUsbSource::phone(serial));
    window->requestData(OPEN_USB_CONNECTTION, {serial});
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(notes, TRADE_VL_RESPONSE_ALL_FINISH, false).isEmpty()
                                 || !notesOf(notes, TRADE_VL_RESPONSE_ALL_FINISH, true).isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(allCallLogs.snapshot().size() == 4 && allSms.snapshot().size() == 9
                                 && allThreads.snapshot().size() == 4, 15000);

    // Every call, message and partner bound to its contact: Lee (5) has "+86 138-0013-8000", which
    // "8613800138000", "+8613800138000" and "86 138 0013 8000" all are; Ann (8), later in the
    // contact list, has it too; "10086" and "+44 20 7946 0000" are nobody's.
    QMap<QString, QString> callOwners;
    for (const STUTACALLLOG &c : allCallLogs.snapshot())
        callOwners.insert(c.id, c.contactId.isEmpty() ? "=" + c.name : c.contactId);
    QCOMPARE(callOwners, (QMap<QString, QString>{{"1", "5"}, {"2", "=10086"}, {"3", "5"}, {"4", "=+44 20 7946 0000"}}));
    QMap<QString, QString> smsOwners;
    for (const STUSMSQUERY &m : allSms.snapshot())
        smsOwners.insert(m.id, m.contactId.isEmpty() ? "=" + m.contactName : m.contactId);
    QCOMPARE(smsOwners.value("41"), QString("5"));
    QCOMPARE(smsOwners.value("44"), QString("5"));
    QCOMPARE(smsOwners.value("43"), QString("=10086"));
    QStringList partners;
    for (const STUTATHREAD &t : allThreads.snapshot()) {
        QStringList ids;
        for (const STUTARECIPIENT &r : t.recipients)
            ids << (r.contactId.isEmpty() ? "=" + r.name : r.contactId);
        partners << t.threadId + ':' + ids.join('|');
    }
    QCOMPARE(partners, (QStringList{"7:5", "8:=10086|=+44 20 7946 0000", "9:", "10:=+44 20 7946 0000"}));

    // The refills' notices, each group in its order (they follow the lists' replacement).
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(notes, SET_DRAFT_SMS_TOTAL_COUNT, false).isEmpty()
                                 && !notesOf(notes, SET_SMS_THREAD_TOTAL_COUNT, false).isEmpty()
                                 && !notesOf(notes, CALLS_GROUPS_DATA_CHANGED, false).isEmpty(), 10000);
    // The two pages load side by side, so the call-log refill may come before or after the
    // message refills; each refill's notices keep their order.
    QList<int> notices;
    for (const Note &note : notes) {
        if (!note.response)
            notices << note.code;
    }
    const int calls = notices.indexOf(CALLS_GROUPS_DATA_CHANGED);
    QVERIFY(calls >= 0);
    QCOMPARE(notices.value(calls + 1), int(CONTACT_MODEL_DATA_CHANGED));
    QList<int> messageNotices;
    for (int code : notices) {
        if (QList<int>{MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT, SET_UNREAD_SMS_TOTAL_COUNT,
                       SET_DRAFT_SMS_TOTAL_COUNT}.contains(code))
            messageNotices << code;
    }
    // (The session's start empties the message screens first; a later contact refill tells the
    // message screens again, as the messages carry the contacts' names.)
    messageNotices = messageNotices.mid(messageNotices.indexOf(SET_SMS_THREAD_TOTAL_COUNT) - 1, 5);
    QCOMPARE(messageNotices, (QList<int>{MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT, MSG_MODEL_DATA_CHANGED,
                                         SET_UNREAD_SMS_TOTAL_COUNT, SET_DRAFT_SMS_TOTAL_COUNT}));
    QVERIFY(dataReadyFlags[ReadyCallLogs]);
    QVERIFY(dataReadyFlags[ReadyThreads]);
    QVERIFY(dataReadyFlags[ReadySms]);
}

enum class PushMessages { Ignored, Received };

// Starts what the program's start-up starts (seams, the local-query thread, the bulk channel's
// workers, the load monitor), lets the fake USB source reach the device manager through proc and
// makes the window on the program folder of env. With PushMessages::Received the push connection's
// messages join the receive queue as the program's workers connect them.
inline MARLO *startRoadSession(PhoneTestEnv &env, WinMessageProc &proc, PushMessages push = PushMessages::Ignored)
{
    installShellSeams();
    installStoreDatabaseHooks();
    shellSeams().startLoads = [] { BusinessMonitor::instance()->startLoads(); };
    CDBQueryThread::instance()->start();
    if (push == PushMessages::Received) {
        QObject::connect(APLongConnection::instance(), &APLongConnection::signalPushMessage,
                         CRecvPhoneDataManager::instance(),
                         [](const STUSKTRES &message) { CRecvPhoneDataManager::instance()->enqueue(message); },
                         Qt::DirectConnection);
    }
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    BusinessMonitor::instance()->start();
    proc.attach(&env.usb());
    QObject::connect(&proc, &WinMessageProc::signalDevicInterfaceChanged, DeviceManager::instance(),
                     &DeviceManager::slotDeviceChanged);

    MARLO::setApplicationFolder(env.home());
    MARLO *window = MARLO::instance();
    shellSeams().connectDeviceManager(window);
    return window;
}

// Stops the load monitor, the bulk channel, the push connection and the local-query thread, waits
// for each (and for the start-up tasks), then deletes the window and forgets the seams. False when
// a thread did not end within its limit.
inline bool endRoadSession(MARLO *window)
{
    if (AdbManager *adb = window->adbManager())
        adb->wait(10000);
    BusinessMonitor::instance()->stop();
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    APLongConnection::instance()->stop();
    CDBQueryThread::instance()->stop();
    bool ended = BusinessMonitor::instance()->wait(5000);
    ended = CRequestPhoneDataManager::instance()->waitAll(5000) && ended;
    ended = CRecvPhoneDataManager::instance()->waitAll(5000) && ended;
    ended = APLongConnection::instance()->wait(5000) && ended;
    ended = CDBQueryThread::instance()->wait(5000) && ended;
    for (QThread *task : {static_cast<QThread *>(BusinessMonitor::instance()->contactTask()),
                          static_cast<QThread *>(BusinessMonitor::instance()->picTask())}) {
        if (task)
            task->wait(5000);
    }
    delete window;
    shellSeams() = ShellSeams();
    return ended;
}

} // namespace testsupport
