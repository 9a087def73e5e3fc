// The start-up loads end to end with the real processors: the fake phone agent serves a phone with
// apps and icons, pictures, songs and its device facts over the bulk channel; the apps and icons land
// in the phone's database and the temporary folder, the pictures, songs and facts reach the screens,
// and the FTP forwards are asked of the fake adb.
#include "agent/reply/resultstores.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/chandlerecvdata.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "agent/request/phonedatarequester.h"
#include "app/businessmonitor.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "bulktestsupport.h"
#include "dbtestsupport.h"
#include "device/xmloperation.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "screenlistener.h"
#include "processors/bulkprocessors.h"
#include "processors/startuphandlers.h"
#include "processors/startupseams.h"
#include "processors/storedatabasehooks.h"
#include "store/appdatabase.h"
#include "store/dbstatement.h"
#include "store/phonedatabase.h"
#include "store/sqlfile.h"
#include "store/sqliteadmin.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::ScreenMessage;
using testsupport::withCode;

namespace {

// Gives the encoded bytes of a 3 by 3 picture in one colour. They have to be a real PNG, because
// the app page test decodes the stored icon files again.
QByteArray png(QRgb colour)
{
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Keeps the order of the array, since the tests check sorting: [{"id":3},{"id":1}] gives "3", "1".
// Text that is no JSON array gives an empty list, and an id that is not a JSON number becomes "0",
// so either shows up as a mismatch.
QStringList idsOf(const QString &json)
{
    QStringList ids;
    for (const QJsonValue &picture : QJsonDocument::fromJson(json.toUtf8()).array())
        ids << QString::number(picture.toObject().value("id").toInt());
    return ids;
}

} // namespace

// One phone, one database and one set of running threads serve both slots. The second slot loads
// the app page again over the rows the first one left, so their order matters.
class StartupPagesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    QTemporaryDir m_dbDir;
    QString m_dbPath;
    FakePhoneAgent m_agent;
    // Guards m_localQueries, which the hooks may fill from a worker thread while a test counts or
    // clears it.
    QMutex m_mutex;
    QList<int> m_localQueries;
    // Needs no lock: the connection made in initTestCase names this object as its context, so the
    // entries are added in the test's own thread.
    QList<QPair<int, QStringList>> m_dispatched;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPageThroughItsProcessor();
    void missingIconsStillCompleteTheAppPage();
};

// Sets everything up before a thread runs: processors, database, current device, agent and hooks
// first, and the threads last, since they may use any of these as soon as they start.
void StartupPagesTest::initTestCase()
{
    installBulkProcessors();
    registerSessionMetaTypes();
    registerReplyMetaTypes();
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    // A single rule that matches any command and gives empty output, so no adb call is left
    // without an answer. The calls are still logged, which the forward check relies on.
    m_env->adb().setRules(QJsonArray{testsupport::FakeAdb::rule({"**"}, QString(), 0)});

    m_dbPath = m_dbDir.filePath(QStringLiteral("SER1"));
    // Runs the program's own createdb script, so the tests meet the real tables. The file must
    // exist before its path is handed to the program.
    QCOMPARE(g_execSqlFile(m_dbPath, QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/createdb")), 0);
    setPhoneDatabasePath(m_dbPath);
    installStoreDatabaseHooks();

    CurrentDevice device;
    device.selected = true;
    device.info.vid = QStringLiteral("04E8");
    device.info.pid = QStringLiteral("6860");
    device.info.device = QStringLiteral("SER1");
    // Deliberately not what the phone reports: the home page load must replace it with "samsung
    // GT-I9300", here and in the XML cache.
    device.info.model = QStringLiteral("Galaxy S3");
    setCurrentDevice(device);
    XmlOperation cache;
    // The cache entry has to exist under the same pid, vid and serial for the later deviceModel
    // lookup to find the updated name. Both calls take the pid before the vid.
    QVERIFY(cache.addDevice(device.info.pid, device.info.vid, device.info.device, QString(), "AndroidXml"));

    setBulkPacing(testsupport::fastBulkPacing());

    QVERIFY(m_agent.listen() != 0);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = m_agent.port();
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("startupphone"))) > 0);
    // Each icon is keyed by a JSON text with package and version, and there is one for each of the
    // three apps the database must end up with.
    m_agent.setAppIcons({{R"({"packageName":"com.example.camera","versionCode":"3"})", png(qRgb(255, 0, 0))},
                         {R"({"packageName":"com.example.notes","versionCode":"7"})", png(qRgb(0, 255, 0))},
                         {R"({"packageName":"com.example.clock","versionCode":"9"})", png(qRgb(0, 0, 255))}});

    // Requests to the phone take the real road to the fake agent; local queries are only recorded
    // and never run.
    StartupSessionHooks hooks;
    hooks.requestPhoneData = [](int code, const QStringList &args) { PhoneDataRequester().requestPhoneData(code, args); };
    hooks.queueLocalQuery = [this](int code, const QStringList &) {
        QMutexLocker lock(&m_mutex);
        m_localQueries << code;
    };
    setStartupSessionHooks(hooks);   // adb: the configured client, the fake one

    connect(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toDispatcher, this,
            [this](int code, const QStringList &args) { m_dispatched << qMakePair(code, args); });

    BusinessMonitor *monitor = BusinessMonitor::instance();
    monitor->setPushStarter([] {});
    // Writes into the same list as the hook above, so the counts in the tests cover both ways a
    // local query can be asked for.
    monitor->setLocalQuerySink([this](int code, const QStringList &) {
        QMutexLocker lock(&m_mutex);
        m_localQueries << code;
    });
    // Reports success with no ids and no rows, so these readers give the monitor nothing to work
    // on.
    monitor->setLoaderIdReaders([](QStringList *ids) { ids->clear(); return true; },
                                [](const QString &) { return QStringList(); });
    // The receiving and requesting sides run before the monitor, which is the one that starts the
    // loads.
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    monitor->start();
}

// Stops the monitor first, so that it asks for nothing more while the two managers go down. Every
// stop comes before the first wait, which lets the threads finish side by side.
void StartupPagesTest::cleanupTestCase()
{
    waitForFtpForwards();
    BusinessMonitor::instance()->stop();
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    QVERIFY(BusinessMonitor::instance()->wait(5000));
    QVERIFY(CRequestPhoneDataManager::instance()->waitAll(5000));
    QVERIFY(CRecvPhoneDataManager::instance()->waitAll(5000));
    // The pointer may be null, so it is checked before the wait.
    if (initContactTask *task = BusinessMonitor::instance()->contactTask())
        task->wait(5000);
    // Comes last because the old hooks capture this object, and a thread still running could call
    // them until the waits above are over.
    setStartupSessionHooks(StartupSessionHooks());
}

void StartupPagesTest::everyPageThroughItsProcessor()
{
    testsupport::ScreenListener screens;
    // Cleared here so that the wait near the end sees the flag set by this run.
    ftpReady = false;
    BusinessMonitor::instance()->startLoads();
    QTRY_VERIFY_WITH_TIMEOUT(!withCode(screens.answers, TRADE_VL_RESPONSE_ALL_FINISH).isEmpty(), 15000);
    // The finish message alone proves little, because a failed load completes its page too; the
    // lists of failed codes must also be empty.
    for (int page : StartupLoadTable::pageOrder())
        QCOMPARE(BusinessMonitor::instance()->failedCodes(page), QList<int>());

    // The home page: the phone's facts, its storage and its state.
    const QList<ScreenMessage> model = withCode(screens.notices, WIFI_GET_MODEL);
    QCOMPARE(model.size(), 1);
    QCOMPARE(model.first().data, QStringList({"samsung", "GT-I9300"}));
    QCOMPARE(currentDeviceInfo().info.model, QStringLiteral("samsung GT-I9300"));
    QCOMPARE(XmlOperation().deviceModel("6860", "04E8", "SER1", "AndroidXml"), QStringLiteral("samsung GT-I9300"));
    QCOMPARE(phoneCommonInfo().networkType, QStringLiteral("HSDPA"));
    // Exactly one answer for each code: a repeated answer fails just as a missing one does.
    for (int code : {TRADE_PHONE_ANDROID_GET_COMMON_INFO, TRADE_PHONE_ANDROID_GET_MEMORY_INFO,
                     TRADE_PHONE_ANDROID_BATTERY_QUERY, TRADE_PHONE_ANDROID_WHETHERROOT, TRADE_PHONE_ANDROID_SIM_GEMINI})
        QVERIFY2(withCode(screens.answers, code).size() == 1, qPrintable(QString::number(code)));
    const QString battery = withCode(screens.answers, TRADE_PHONE_ANDROID_BATTERY_QUERY).first().data.first();
    QCOMPARE(QJsonDocument::fromJson(battery.toUtf8()).object().value("level").toString(), QStringLiteral("85"));
    QVERIFY(phoneRooted);
    QVERIFY(sdCardPresent);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("new_createFolder"), 3, 5000));

    // The apps page: three apps (the blank package dropped), their icons as files and rows.
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::columnValues(m_dbPath, "select packagename from apps_icons").size(), 3, 5000);
    // Sorted by package, camera, clock, notes, and not by name. The $ and # in the last name must
    // come through unchanged.
    QCOMPARE(testsupport::columnValues(m_dbPath, "select appname from apps order by packagename"),
             QStringList({"Camera", "Clock", "Notes $1 #2"}));
    QList<STUAPPDETAILSINFO> apps;
    QCOMPARE(g_getAllApps(m_dbPath, &apps), 0);
    // An icon file is named after serial, model and package, as in
    // SER1_samsungGT-I9300_com.example.camera. The model is the one learned by the home page load,
    // without its space, and not the one set in initTestCase.
    for (const STUAPPDETAILSINFO &app : apps) {
        QCOMPARE(QFileInfo(app.iconUrl).absolutePath(), m_env->tmpDir());
        QVERIFY2(QFileInfo(app.iconUrl).fileName().startsWith("SER1_samsungGT-I9300_" + app.packageName),
                 qPrintable(app.iconUrl));
        // Decoding the file shows that a usable picture was written, and not just a path stored in
        // the row.
        QVERIFY(!QImage(app.iconUrl).isNull());
    }
    QCOMPARE(pendingAppIconCount(), 0);
    // Entries arrive through the event loop, which runs during the wait. The whole list is
    // searched because other dispatched requests may stand before this one.
    QTRY_VERIFY(std::any_of(m_dispatched.cbegin(), m_dispatched.cend(),
                            [](const QPair<int, QStringList> &d) { return d.first == TRADE_TARN_MARKET_MULTI_UPDATE; }));
    {
        // The lock lives only in this small block, so it is not held during later waits, when a
        // worker may need to record a query.
        QMutexLocker lock(&m_mutex);
        QCOMPARE(m_localQueries.count(QUERY_GET_ALL_APPS_DATA), 2);   // after the list and after the icons
    }

    // The picture page: camera pictures first, newest first, then the others; the song list.
    const QList<ScreenMessage> batches = withCode(screens.answers, TRADE_PHONE_ANDROID_IMAGE_DATA);
    QCOMPARE(batches.size(), 2);
    QCOMPARE(batches.at(0).data.at(0), QStringLiteral("/CAMERA/DCIM/"));
    QCOMPARE(idsOf(batches.at(0).data.at(1)), QStringList({"3", "1"}));
    QCOMPARE(idsOf(batches.at(1).data.at(1)), QStringList({"2"}));
    // The second picture of the camera batch, id 1. Its title holds quotes and backslashes, which
    // must survive being written into JSON and read back.
    const QJsonObject camera = QJsonDocument::fromJson(batches.at(0).data.at(1).toUtf8()).array().at(1).toObject();
    QCOMPARE(camera.value("title").toString(), QStringLiteral("say \"cheese\" \\o/"));
    QCOMPARE(withCode(screens.answers, TRADE_IMAGE_GETORIGINALIMG).size(), 1);
    QCOMPARE(pictureList.snapshot().at(2).path, QStringLiteral("/storage/sdcard0/DCIM/Camera/c$#.jpg"));
    QCOMPARE(songsById.snapshot().keys(), QStringList({"11", "12", "13"}));
    QCOMPARE(songsById.snapshot().value("11").title, QStringLiteral("Back\\slash \"quoted\""));
    QVERIFY(std::any_of(m_dispatched.cbegin(), m_dispatched.cend(),
                        [](const QPair<int, QStringList> &d) { return d.first == QUERY_LOACAL_ADUIO_TOTAL; }));
    QCOMPARE(mediaLoadStates[MediaPictures].load(), 2);

    // After the loads the monitor asks for the FTP server; its forwards go to the fake adb.
    QVERIFY(m_agent.waitForCommand(QStringLiteral("ftp_info"), 1, 5000));
    // The adb log is read only after this flag is set, so that both forwards are in it.
    QTRY_VERIFY_WITH_TIMEOUT(ftpReady, 5000);
    QList<QStringList> forwards;
    // The log also holds calls made for other reasons, so only the forwards are kept. Comparing
    // the full list then checks their order, 2121 before 2120, and that there is no third.
    for (const QStringList &call : m_env->adb().calls()) {
        if (call.contains(QStringLiteral("forward")))
            forwards << call;
    }
    QCOMPARE(forwards, (QList<QStringList>{{"-s", "SER1", "forward", "tcp:2121", "tcp:2121"},
                                           {"-s", "SER1", "forward", "tcp:2120", "tcp:2120"}}));
}

void StartupPagesTest::missingIconsStillCompleteTheAppPage()
{
    // The app page loaded again while the phone gives one icon for three apps.
    m_agent.setAppIcons({{R"({"packageName":"com.example.clock","versionCode":"9"})", png(qRgb(1, 2, 3))}});
    {
        QMutexLocker lock(&m_mutex);
        // The first test left two of these queries in the list; without clearing them the wait
        // below would be satisfied at once.
        m_localQueries.clear();
    }
    // Asks for this page alone, without going through the monitor's start-up loads.
    PhoneDataRequester().requestPhoneData(TRADE_PHONE_ANDROID_APP_QUERY, {QStringLiteral("0"), QStringLiteral("-1")});
    // The lambda is called anew at each retry and gives up the lock in between, so the recording
    // side is not blocked. The second query is the one made after the icons, so reaching 2 shows
    // that two missing icons do not hold up the page.
    QTRY_COMPARE_WITH_TIMEOUT(
        [this] {
            QMutexLocker lock(&m_mutex);
            return m_localQueries.count(QUERY_GET_ALL_APPS_DATA);
        }(),
        2, 5000);
    // Nothing may stay behind waiting for the icons that never came, neither a pending app nor a
    // partly received chunk.
    QCOMPARE(pendingAppIconCount(), 0);
    QCOMPARE(appIconChunkCount(), 0);
    // Pulled again: still one row per app and per icon.
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps").size(), 3);
    // Three rows, although this time only the clock's icon was sent.
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps_icons").size(), 3);
}

QTEST_MAIN(StartupPagesTest)
#include "tst_startuppages.moc"
