// The main road with real threads and the real event loop: the screens ask to connect a USB
// phone (151004), the device manager chooses it, the adb control (against the fake adb) sets up
// the agent, the window creates the phone's database, the load monitor pulls every page group
// through the bulk channel from the fake phone agent, the UI hears each group, then 10005 and
// 10008, and the push connection opens. Unplugging the phone resets the session in order, and the
// next phone starts from a clean one.
// The phone's mirror (contacts, calls, groups, messages, conversations) ends up holding exactly
// the rows the phone served. Start-up codes whose handlers are not in this build yet (home page
// facts, apps, music, pictures) are taken by the bulk channel's recording handler; the test names
// them.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "agent/request/recordinghandler.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "app/startuploadtable.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/faultyreplies.h"
#include "fakes/phonetestenv.h"
#include "mirrorphone.h"
#include "mirrortestdb.h"
#include "processors/mirrortables.h"
#include "store/phonedatabase.h"

#include "bulktestsupport.h"
#include "testsupport.h"
#include "qmlerrors.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

namespace {

const QString firstSerial = QStringLiteral("0123456789ABCDEF");
const QString secondSerial = QStringLiteral("FEDCBA9876543210");

// The mirror tables the contacts and messages pages fill.
const QStringList mirrorTables{"consttypes", "groups", "calls", "data", "contact_star",
                               "threads", "sms", "canonical_addresses"};

QList<QStringList> tableRows(const QString &path, const QString &table)
{
    QList<QStringList> out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_busy_timeout(db, 60000);   // the program may be committing: wait, as its readers do
    const QByteArray sql = QStringLiteral("select * from %1 order by rowid").arg(table).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)) : QStringLiteral("<null>"));
            }
            out << row;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

struct Note
{
    bool response = false;
    bool error = false;
    int code = 0;
    QStringList data;
};

} // namespace

class PhoneRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void usbPhoneToItsSession();
    void unplugResetsAndTheNextPhoneStartsClean();
    void faultyAgentRoad_data();
    void faultyAgentRoad();
    void agentDiesDuringTheLoads_data();
    void agentDiesDuringTheLoads();
    void unplugDuringTheLoadsEndsTheSessionAtOnce_data();
    void unplugDuringTheLoadsEndsTheSessionAtOnce();
    void databaseThatCannotBeMadeFailsTheConnection();
    void unreachableAgentEndsInFailurePage();

private:
    void unplugCurrent();
    void connectPhone(const QString &serial);
    int serialCount = 0;
    void adbServesPhones(const QStringList &serials);
    int indexOf(int code, int from = 0) const;

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    QList<Note> m_notes;
    QStringList m_loads;  // the start-up loads the session asked for, by phone
    QHash<QString, QList<QStringList>> m_expected;  // the mirror tables as the phone's replies give them
};

void PhoneRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    // The phone's agent, reached through the forward on the configured port.
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorPhone(m_agent);
    {
        // The oracle: the recorded replies handed straight to their processors.
        testsupport::MirrorTestDb oracle;
        QVERIFY(oracle.isValid());
        for (int code = TRADE_PHONE_ANDROID_GET_RAW_CONTACTS; code <= TRADE_PHONE_ANDROID_GET_CONSTANT; ++code) {
            std::unique_ptr<CHandleRecvData> handler(createMirrorHandler(code));
            STUSKTRES item;
            item.code = code;
            item.reply = testsupport::readFixture("mirror/" + tablePullCommand(code) + ".reply");
            handler->handle(false, item);
        }
        for (const QString &table : mirrorTables) {
            m_expected.insert(table, tableRows(oracle.path(), table));
            QVERIFY2(!m_expected.value(table).isEmpty(), qPrintable(table));
        }
        setPhoneDatabasePath(QString());
    }
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "PORTCLIENT", QString::number(m_agent.port())), 0);
    QCOMPARE(WriteSysCfg(), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    QCOMPARE(configuredAgentPort(), m_agent.port());
    BulkPacing pacing = testsupport::fastBulkPacing();
    pacing.photoBatchGapMs = 50;
    pacing.thumbnailBatchGapMs = 50;
    setBulkPacing(pacing);
    const QString scripts = m_env->home() + QStringLiteral("/Resources/sqlfile");
    QVERIFY(QDir().mkpath(scripts));
    for (const char *name : {"createdb", "cleardb"})
        QVERIFY(QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/") + QLatin1String(name),
                            scripts + QLatin1Char('/') + QLatin1String(name)));

    installShellSeams();
    shellSeams().startLoads = [this] {
        m_loads << currentDeviceInfo().info.device;
        BusinessMonitor::instance()->startLoads();
    };
    BusinessMonitor::instance()->setLocalQuerySink([](int, const QStringList &) {});
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    BusinessMonitor::instance()->start();
    m_proc.attach(&m_env->usb());
    connect(&m_proc, &WinMessageProc::signalDevicInterfaceChanged, DeviceManager::instance(),
            &DeviceManager::slotDeviceChanged);

    MARLO::setApplicationFolder(m_env->home());
    m_window = MARLO::instance();
    shellSeams().connectDeviceManager(m_window);
    // The window made the data folders of this fresh home itself, owner-only.
    QVERIFY(QFileInfo(sysInfoPaths().dbDir).isDir());
    QCOMPARE(QFileInfo(sysInfoPaths().dbDir).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    connect(m_window, &MARLO::signalNotifyUI, this, [this](bool error, int code, const QStringList &data) {
        m_notes << Note{false, error, code, data};
        // What the screens do when the phone is gone: change the connection kind.
        if (code == USB_DISCONECTED)
            QMetaObject::invokeMethod(m_window, [this] { m_window->requestData(CHANGE_CONNECTTION_TYPE, {}); },
                                      Qt::QueuedConnection);
    });
    connect(m_window, &MARLO::signalResponseDataReady, this,
            [this](bool error, int code, const QStringList &data) { m_notes << Note{true, error, code, data}; });
}

void PhoneRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

void PhoneRoadTest::adbServesPhones(const QStringList &serials)
{
    FakeAdb &adb = m_env->adb();
    QList<QPair<QString, QString>> listed;
    for (const QString &serial : serials)
        listed << qMakePair(serial, QStringLiteral("device"));
    adb.setRules({});
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput(listed)));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.vellumar.client\npackage:com.tarna.tmarket\n"
                              "@@marlo-dump@@\nPackages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Error: Not found; no service started.\n@@marlo-rc=0\n"
                              "Error: Activity not started\n@@marlo-rc=1\n"
                              "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
}

int PhoneRoadTest::indexOf(int code, int from) const
{
    for (int i = from; i < m_notes.size(); ++i) {
        if (m_notes.at(i).code == code)
            return i;
    }
    return -1;
}

void PhoneRoadTest::usbPhoneToItsSession()
{
    adbServesPhones({firstSerial});
    m_env->usb().plug(FakeUsbSource::phone(firstSerial));
    QCOMPARE(DeviceManager::instance()->deviceKeys(), QStringList{firstSerial});

    // The screens' "connect by USB" for the listed phone.
    RecordingHandler::clearRecorded();
    m_window->requestData(OPEN_USB_CONNECTTION, {firstSerial});
    QElapsedTimer road;
    road.start();
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(TRADE_VL_RESPONSE_ALL_FINISH) >= 0, 30000);
    qInfo("151004 to 10008: %lld ms", road.elapsed());
    QCOMPARE(m_loads, QStringList{firstSerial});

    // 10009 first, then one progress step for each of the five groups that report one, then
    // 10005 and 10008 once.
    const int init = indexOf(TRADE_VL_RESPONSE_ALL_INIT);
    QVERIFY(init >= 0);
    int steps = 0;
    for (int i = init; i < indexOf(TRADE_VL_RESPONSE_PICTURE); ++i) {
        const Note &note = m_notes.at(i);
        if (note.code == TRADE_VL_REQUEST_MAINUI && note.data.value(0) == "0" && !note.error)
            ++steps;
    }
    QCOMPARE(steps, 5);
    QVERIFY(indexOf(TRADE_VL_RESPONSE_PICTURE) < indexOf(TRADE_VL_RESPONSE_ALL_FINISH));
    QCOMPARE(indexOf(TRADE_VL_RESPONSE_ALL_FINISH, indexOf(TRADE_VL_RESPONSE_ALL_FINISH) + 1), -1);
    QVERIFY(!m_notes.at(indexOf(TRADE_VL_RESPONSE_ALL_FINISH)).error);
    QCOMPARE(m_notes.at(indexOf(TRADE_VL_RESPONSE_ALL_FINISH)).data, QStringList{""});
    QVERIFY(longConnectionOn.load());
    // The push connection opens, and the FTP server is asked for.
    QTRY_VERIFY_WITH_TIMEOUT(m_agent.pushConnectionCount() >= 1, 10000);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("ftp_info"), 1, 5000));

    // The mirror holds exactly the phone's rows.
    const QString db = sysInfoPaths().dbDir + QLatin1Char('/') + firstSerial;
    for (const QString &table : mirrorTables)
        QCOMPARE(tableRows(db, table), m_expected.value(table));

    // Which groups completed through the failure path, and which handler took each code.
    QStringList recordedOnly;
    QStringList failed;
    for (int page : StartupLoadTable::pageOrder()) {
        for (int code : BusinessMonitor::instance()->failedCodes(page))
            failed << QStringLiteral("%1:%2").arg(page).arg(code);
        for (int code : StartupLoadTable::registeredCodes(page)) {
            if (RecordingHandler::recordedCount(code) > 0)
                recordedOnly << QString::number(code);
        }
    }
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("failed (page:code): ") + failed.join(QLatin1Char(' '))));
    if (!recordedOnly.isEmpty())
        qInfo("start-up codes taken by the recording handler (their subsystem's handler is not in this build): %s",
              qPrintable(recordedOnly.join(QLatin1Char(' '))));

    QVERIFY(hasCurrentDevice());
    QCOMPARE(indexOf(USB_CONECT_SUCESS) >= 0, true);
    QCOMPARE(m_notes.at(indexOf(USB_CONECT_SUCESS)).data, QStringList{"1"});
    QCOMPARE(phoneDatabasePath(), db);
    QVERIFY(QFile::exists(db));
    // The forward went to the agent's configured port.
    bool forwarded = false;
    for (const QStringList &call : m_env->adb().calls())
        forwarded = forwarded || call.contains(QStringLiteral("forward"));
    QVERIFY(forwarded);
}

void PhoneRoadTest::unplugResetsAndTheNextPhoneStartsClean()
{
    QVERIFY(hasCurrentDevice());
    longConnectionOn = true;
    agentRequestSeq = 12;
    STUAPPDETAILSINFO app;
    app.packageName = QStringLiteral("com.first.phone");
    allApps.replace({app});
    m_notes.clear();

    m_env->adb().setRules({});
    m_env->usb().unplug(firstSerial);
    // 161101, the screens' 151009, then the reset, ending in 10010.
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(TRADE_VL_RESPONSE_ALL_CANCEL) >= 0, 5000);
    QVERIFY(indexOf(USB_DISCONECTED) < indexOf(CONTACT_MODEL_DATA_CHANGED));
    QVERIFY(indexOf(CONTACT_MODEL_DATA_CHANGED) < indexOf(AUDIO_MODEL_DATA_CHANGED));
    QVERIFY(indexOf(AUDIO_MODEL_DATA_CHANGED) < indexOf(TRADE_VL_RESPONSE_ALL_CANCEL));
    QVERIFY(!hasCurrentDevice());
    QVERIFY(!longConnectionOn);
    QCOMPARE(qint64(agentRequestSeq), qint64(0));
    QVERIFY(allApps.snapshot().isEmpty());
    QVERIFY(phoneDatabasePath().isEmpty());

    // The next phone.
    m_notes.clear();
    adbServesPhones({secondSerial});
    m_env->usb().plug(FakeUsbSource::phone(secondSerial));
    m_window->requestData(OPEN_USB_CONNECTTION, {secondSerial});
    QTRY_COMPARE_WITH_TIMEOUT(m_loads, (QStringList{firstSerial, secondSerial}), 20000);
    QCOMPARE(phoneDatabasePath(), sysInfoPaths().dbDir + QLatin1Char('/') + secondSerial);
    // The second phone's loads run to their end as the first one's did.
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(TRADE_VL_RESPONSE_ALL_FINISH) >= 0, 30000);
    QVERIFY(indexOf(TRADE_VL_RESPONSE_ALL_INIT) < indexOf(TRADE_VL_RESPONSE_ALL_FINISH));
}

void PhoneRoadTest::unplugCurrent()
{
    const CurrentDevice current = currentDeviceInfo();
    if (!current.selected)
        return;
    m_notes.clear();
    m_env->adb().setRules({});
    m_env->usb().unplug(current.info.device);
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(TRADE_VL_RESPONSE_ALL_CANCEL) >= 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!hasCurrentDevice(), 5000);
}

void PhoneRoadTest::connectPhone(const QString &serial)
{
    m_notes.clear();
    adbServesPhones({serial});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
}

void PhoneRoadTest::faultyAgentRoad_data()
{
    // The messages pull as a misbehaving phone answers it.
    QTest::addColumn<FakeAgentReply>("reply");
    QTest::addColumn<int>("readMs");   // the bulk channel's silence limit for the row
    QTest::addColumn<QString>("mode");  // "trickle": the reply a few bytes at a time; "endless": bytes without end
    QList<QByteArray> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(testsupport::mirrorFixtureText("new_getSms")).array())
        rows << QJsonDocument(row.toObject()).toJson(QJsonDocument::Compact);
    QTest::newRow("closed half-way") << FakeAgentReply::raw(fakeagent::halfTable(rows)).thenClose() << 10000 << QString();
    QTest::newRow("silent half-way") << FakeAgentReply::raw(fakeagent::halfTable(rows)) << 700 << QString();
    QTest::newRow("flipped byte") << FakeAgentReply::raw(fakeagent::flipByte(rows, 1)) << 10000 << QString();
    QTest::newRow("cut row") << FakeAgentReply::raw(fakeagent::cutRow(rows)) << 10000 << QString();
    // The whole table, so slowly that only the exchange's overall limit ends it, and an agent that
    // never stops sending: both bounded, both reported as the failed page.
    QTest::newRow("trickled") << FakeAgentReply::raw(fakeagent::halfTable(rows)) << 10000 << QStringLiteral("trickle");
    QTest::newRow("endless") << FakeAgentReply::done() << 10000 << QStringLiteral("endless");
    QTest::newRow("stray dollar") << FakeAgentReply::raw(fakeagent::strayDollar(rows)) << 10000 << QString();
}

// Done when: the broken table stays as it was (empty on a fresh phone), every other table holds
// the phone's rows, the messages page and the end of loading are reported failed and name it,
// and the session still goes on to the push connection.
void PhoneRoadTest::faultyAgentRoad()
{
    QFETCH(FakeAgentReply, reply);
    QFETCH(int, readMs);
    QFETCH(QString, mode);
    unplugCurrent();
    const BulkPacing pacing = bulkPacing();
    BulkPacing faulty = pacing;
    faulty.readMs = readMs;
    // A trickle never falls silent: only the exchange's overall limit ends it. The limit holds for
    // every pull of the road, so it leaves the other tables' pulls room on a slow, busy machine
    // (the trickle, a byte every 40 ms, outlasts it), and the other rows keep the usual one.
    if (mode == QLatin1String("trickle"))
        faulty.exchangeMs = 4000;
    faulty.replyMaxBytes = 1 << 20;    // an endless reply is cut here
    setBulkPacing(faulty);
    m_agent.answer(QStringLiteral("new_getSms"), reply);
    if (mode == QLatin1String("trickle"))
        m_agent.trickle(QStringLiteral("new_getSms"), 40, 1);
    else if (mode == QLatin1String("endless"))
        m_agent.endless(QStringLiteral("new_getSms"));
    longConnectionOn = false;

    const QString serial = QStringLiteral("FAULTY%1").arg(++serialCount);
    connectPhone(serial);
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(TRADE_VL_RESPONSE_ALL_FINISH) >= 0, 30000);
    setBulkPacing(pacing);
    testsupport::serveMirrorPhone(m_agent);

    const QString db = sysInfoPaths().dbDir + QLatin1Char('/') + serial;
    QCOMPARE(phoneDatabasePath(), db);
    QCOMPARE(tableRows(db, QStringLiteral("sms")), QList<QStringList>());
    for (const QString &table : mirrorTables) {
        if (table != QLatin1String("sms"))
            QVERIFY2(tableRows(db, table) == m_expected.value(table), qPrintable(table));
    }
    QCOMPARE(BusinessMonitor::instance()->failedCodes(TRADE_VL_REQUEST_MESSAGE), QList<int>{TRADE_PHONE_ANDROID_GET_SMS});
    for (int page : StartupLoadTable::pageOrder()) {
        if (page != TRADE_VL_REQUEST_MESSAGE)
            QVERIFY2(BusinessMonitor::instance()->failedCodes(page).isEmpty(), qPrintable(QString::number(page)));
    }
    // The screens hear it: the messages page's step and the end of loading carry the error flag.
    int failedSteps = 0;
    int goodSteps = 0;
    for (const Note &note : m_notes) {
        if (note.code != TRADE_VL_REQUEST_MAINUI || note.data.value(0) != "0")
            continue;
        if (note.error) {
            ++failedSteps;
            QCOMPARE(note.data, (QStringList{"0", QString::number(TRADE_VL_REQUEST_MESSAGE)}));
        } else {
            ++goodSteps;
        }
    }
    QCOMPARE(failedSteps, 1);
    QCOMPARE(goodSteps, 4);
    for (int code : {int(TRADE_VL_RESPONSE_PICTURE), int(TRADE_VL_RESPONSE_ALL_FINISH)}) {
        const Note &end = m_notes.at(indexOf(code));
        QVERIFY(end.error);
        QCOMPARE(end.data, QStringList{QString::number(TRADE_VL_REQUEST_MESSAGE)});
    }
    QVERIFY(longConnectionOn.load());
}

void PhoneRoadTest::agentDiesDuringTheLoads_data()
{
    QTest::addColumn<bool>("behindForward");
    QTest::newRow("killed") << false;
    QTest::newRow("killed behind the adb forward") << true;
}

// Done when: the agent killed while the messages are pulled fails the loads that cannot finish
// like any failed load (their pages' steps and the end of loading carry the error and name them),
// at once rather than after the channel's silence limit, and the lost agent is reported.
void PhoneRoadTest::agentDiesDuringTheLoads()
{
    QFETCH(bool, behindForward);
    unplugCurrent();
    const BulkPacing pacing = bulkPacing();
    setBulkPacing(testsupport::patientBulkPacing());   // only the fault may end the loads
    m_agent.dieAt(QStringLiteral("new_getSms"), behindForward);
    longConnectionOn = false;

    connectPhone(QStringLiteral("KILLED%1").arg(++serialCount));
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(TRADE_VL_RESPONSE_ALL_FINISH) >= 0, 60000);
    setBulkPacing(pacing);
    QVERIFY(m_agent.isDead());

    const Note &end = m_notes.at(indexOf(TRADE_VL_RESPONSE_ALL_FINISH));
    QVERIFY(end.error);
    // The screens hear why: the agent is lost, not merely a page that failed.
    QCOMPARE(end.data.value(1), QStringLiteral("agentLost"));
    QCOMPARE(m_notes.at(indexOf(TRADE_VL_RESPONSE_PICTURE)).data, end.data);
    QVERIFY(BusinessMonitor::instance()->agentLost());
    const QStringList failedPages = end.data.value(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QVERIFY(failedPages.contains(QString::number(TRADE_VL_REQUEST_MESSAGE)));
    // Every page that lost a load says so in its own step.
    for (const QString &page : failedPages) {
        bool stepFailed = false;
        for (const Note &note : qAsConst(m_notes))
            stepFailed = stepFailed || (note.code == TRADE_VL_REQUEST_MAINUI && note.error && note.data.value(1) == page);
        if (page.toInt() != TRADE_VL_REQUEST_PICTURE)
            QVERIFY2(stepFailed, qPrintable(page));
    }
    for (int page : StartupLoadTable::pageOrder())
        QCOMPARE(BusinessMonitor::instance()->failedCodes(page).isEmpty(), !failedPages.contains(QString::number(page)));

    m_agent.revive();
    testsupport::serveMirrorPhone(m_agent);   // new_getSms answers again
}

// Done when: a phone unplugged while its loads are under way (a pull's connection open and silent,
// as the agent's stay behind a vanished phone) ends its session at once: the reset reaches the
// screens, the loads stop and their connections to the agent are closed, long before any silence
// limit of the channel.
void PhoneRoadTest::unplugDuringTheLoadsEndsTheSessionAtOnce_data()
{
    QTest::addColumn<bool>("adbLags");
    QTest::newRow("adb no longer lists it") << false;
    // adb still lists the phone and takes its time to answer while the phone goes.
    QTest::newRow("adb lags behind udev") << true;
}

void PhoneRoadTest::unplugDuringTheLoadsEndsTheSessionAtOnce()
{
    QFETCH(bool, adbLags);
    unplugCurrent();
    const BulkPacing pacing = bulkPacing();
    setBulkPacing(testsupport::patientBulkPacing());   // only the fault may end the loads
    testsupport::answerHalfMessagesThenSilence(m_agent);
    longConnectionOn = false;
    m_agent.clearRecord();

    const QString serial = QStringLiteral("UNPLUGGED%1").arg(++serialCount);
    connectPhone(serial);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("new_getSms"), 1, 30000));
    QVERIFY(BusinessMonitor::instance()->loading());
    QVERIFY(m_agent.openConnectionCount() >= 1);

    m_notes.clear();
    m_env->adb().setRules({});
    if (adbLags)
        m_env->adb().setRules({FakeAdb::devicesAfter({qMakePair(serial, QStringLiteral("device"))}, 15000)});
    QElapsedTimer sinceUnplug;
    sinceUnplug.start();
    m_env->usb().unplug(serial);
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(TRADE_VL_RESPONSE_ALL_CANCEL) >= 0, 20000);
    // Not after adb's answer: at once.
    QVERIFY2(sinceUnplug.elapsed() < 10000, qPrintable(QString::number(sinceUnplug.elapsed())));
    QVERIFY(indexOf(USB_DISCONECTED) >= 0);
    QVERIFY(!hasCurrentDevice());
    QVERIFY(!BusinessMonitor::instance()->loading());
    QTRY_COMPARE_WITH_TIMEOUT(m_agent.openConnectionCount(), 0, 20000);
    // Nothing of the vanished phone's loads is reported afterwards.
    QCOMPARE(indexOf(TRADE_VL_RESPONSE_ALL_FINISH), -1);
    setBulkPacing(pacing);
    testsupport::serveMirrorPhone(m_agent);
    // The lagging listing ends without bringing the phone back.
    QTRY_VERIFY_WITH_TIMEOUT(!DeviceManager::instance()->deviceKeys().contains(serial), 30000);
    if (adbLags)
        QTRY_VERIFY_WITH_TIMEOUT(m_env->adb().calls().size() > 0 && indexOf(APP_UI_USB_LIST) >= 0, 30000);
    QVERIFY(!DeviceManager::instance()->deviceKeys().contains(serial));
}

// Done when: a database that cannot be made ends the attempt as a failure the window shows (7001
// "3"), the phone is never announced as connected and nothing is loaded.
void PhoneRoadTest::databaseThatCannotBeMadeFailsTheConnection()
{
    unplugCurrent();
    // A folder where the phone's database file belongs: no database can be made there, by anyone.
    const QString serial = QStringLiteral("NOROOM%1").arg(++serialCount);
    QVERIFY(QDir().mkpath(sysInfoPaths().dbDir + QLatin1Char('/') + serial + QStringLiteral("/taken")));
    const QStringList loads = m_loads;
    // Standard error names the file and why, for the user to act on.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^marlo: the phone's database cannot be made: .*/%1 \\(something "
                                                           "that is not a file is in its place\\)$").arg(serial)));
    connectPhone(serial);
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(TRADE_VL_REQUEST_MAINUI) >= 0, 20000);
    const Note &answer = m_notes.at(indexOf(TRADE_VL_REQUEST_MAINUI));
    QVERIFY(answer.response);
    QVERIFY(!answer.error);
    QCOMPARE(answer.data, QStringList{"3"});
    QTest::qWait(200);
    QCOMPARE(indexOf(USB_CONECT_SUCESS), -1);
    QCOMPARE(m_loads, loads);
    QVERIFY(phoneDatabasePath().isEmpty());
}

// Done when: the forward is made but nothing answers behind it: the connection ends as failed
// ("phone Connect error"), never as a connected page.
void PhoneRoadTest::unreachableAgentEndsInFailurePage()
{
    unplugCurrent();
    const QStringList loads = m_loads;
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "AGENTPROBEMS", QStringLiteral("300")), 0);
    m_agent.setRefusing(true);
    connectPhone(QStringLiteral("REFUSED%1").arg(++serialCount));
    auto failed = [this] {
        for (const Note &note : m_notes) {
            if (note.code == INSTALL_ANDRIOD_APK_FINISHED && note.data == QStringList{"phone Connect error"})
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(failed(), 30000);
    m_agent.setRefusing(false);
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "AGENTPROBEMS", QStringLiteral("10000")), 0);
    QCOMPARE(indexOf(USB_CONECT_SUCESS), -1);
    QCOMPARE(m_loads, loads);
}

QTEST_MAIN(PhoneRoadTest)
#include "tst_phoneroad.moc"
