// The start-up pages' processors fed with fixture replies: device facts to the home page, the FTP
// forwards through the fake adb, apps and icons into a real phone database and icon files,
// pictures, songs and media folders to the screens.
#include "agent/reply/replydatabase.h"
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "dbtestsupport.h"
#include "device/xmloperation.h"
#include "fakes/phonetestenv.h"
#include "screenlistener.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"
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
#include <QPointer>
#include <QtTest>

#include <memory>

using testsupport::ScreenMessage;
using testsupport::withCode;

namespace {

// One recorded request, whichever way it was sent: by a route signal to the load monitor or
// dispatcher, or through a session hook to the phone or the local queries.
struct Request
{
    int code;
    QStringList args;
};

// Builds the record that handlers receive. Tests that go through runThreadProcessor() pass 0 as
// the code, because it is overwritten there.
STUSKTRES replyOf(int code, const QByteArray &bytes, const QStringList &args = QStringList())
{
    STUSKTRES reply;
    reply.code = code;
    reply.reply = bytes;
    reply.args = args;
    return reply;
}

// As the agent sends a file's bytes: "#" -> "#&", then "$" -> "#@", then the closing "$".
QByteArray agentEscaped(QByteArray bytes)
{
    // PNG bytes can contain either character. If "$" were replaced first, its "#@" would be caught
    // by the "#" step and become "#&@", which no longer decodes to "$".
    bytes.replace("#", "#&");
    bytes.replace("$", "#@");
    return bytes + '$';
}

// One flat colour per icon lets a test recognise a stored file by a single pixel. Passing 0 gives
// a fully transparent image, used where the content does not matter.
QByteArray smallPng(QRgb colour)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

STUSKTRES iconItem(const QString &package, const QByteArray &png)
{
    STUSKTRES item = replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, agentEscaped(png));
    // An icon record has two parts: the JSON header with the package name goes into data, the
    // escaped picture into reply. Both end with "$".
    item.data = QStringLiteral("{\"packageName\":\"%1\"}$").arg(package).toUtf8();
    return item;
}

// The stream's closing record: no header, the number of icons the stream brought.
STUSKTRES iconStreamEnd(int icons)
{
    STUSKTRES end = replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, R"({"state":"success"})");
    end.text = QString::number(icons);
    return end;
}

// Runs a handler in the calling thread, so in most tests its effects can be checked on the next
// line; the FTP forwards have to be waited for. A new handler is made for each reply, so whatever
// must last between replies, such as the icons collected so far, lives outside the handler.
void runHandler(int code, const STUSKTRES &reply, bool error = false)
{
    std::unique_ptr<CHandleRecvData> handler(createStartupPageHandler(code));
    QVERIFY(handler);
    handler->handle(error, reply);
}

} // namespace

class StartupProcessorsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    std::unique_ptr<testsupport::ScreenListener> m_screens;
    // One directory for the whole class; init() puts a separate database file for each test
    // function into it.
    QTemporaryDir m_dbDir;
    QString m_dbPath;
    // This list and the next are filled by the signals connected in initTestCase(), the two after
    // them by the session hooks set in init(). All four are cleared before each test.
    QList<Request> m_toMonitor;
    QList<Request> m_toDispatcher;
    QList<Request> m_phoneRequests;
    QList<Request> m_localQueries;
    // The cookie start and the phone info share one list, so their order can be checked.
    QStringList m_events;
    // The appMovesPending hook reads this at the moment of the call, so a test can switch it
    // between two replies.
    bool m_movesPending = false;

    // Runs a processor that works in its own thread. The given code replaces the one in the
    // record, and the factory picks the processor by it.
    void runThreadProcessor(int code, const STUSKTRES &reply, bool error = false)
    {
        STUSKTRES record = reply;
        record.code = code;
        // The processor deletes itself when it is done. A QPointer turns null at that point, so
        // waiting for null is waiting for the end of the work without touching a deleted object.
        QPointer<AbstractDataManager> processor = AbstractDataManagerFactory::createDataManager(error, record);
        QVERIFY(processor);
        processor->start();
        QTRY_VERIFY(processor.isNull());   // deleted once it has finished
        // What the thread queued for this thread is delivered here, before the caller looks at its
        // lists.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // The routes object is a single instance, so it is connected once for the class.
        // Connecting in init() would add a further receiver per test and record each request
        // several times.
        QObject *routes = ProcessorRequestRoutes::instance();
        connect(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toLoadMonitor, this,
                [this](int code, const QStringList &args) { m_toMonitor << Request{code, args}; });
        connect(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toDispatcher, this,
                [this](int code, const QStringList &args) { m_toDispatcher << Request{code, args}; });
        Q_UNUSED(routes);
    }

    void init()
    {
        // The environment comes first because it brings the fake adb and the temporary folder for
        // icon files, which later steps and the tests rely on.
        m_env = std::make_unique<testsupport::PhoneTestEnv>();
        m_screens = std::make_unique<testsupport::ScreenListener>();
        m_toMonitor.clear();
        m_toDispatcher.clear();
        m_phoneRequests.clear();
        m_localQueries.clear();
        m_events.clear();
        // What an earlier test left in the session goes first; the media tag and the backup queue
        // that mediaPaths() starts from are set after it.
        resetSessionValues();
        m_movesPending = false;
        setMediaPathsTag(QStringLiteral("music"));
        setBackupQueue({QStringLiteral("music"), QStringLiteral("video")});

        // All data rows of a function share this name, so the file of the previous row is removed
        // before the schema script builds a new one.
        m_dbPath = m_dbDir.filePath(QStringLiteral("PHONE%1").arg(QTest::currentTestFunction()));
        QFile::remove(m_dbPath);
        QCOMPARE(g_execSqlFile(m_dbPath, QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/createdb")), 0);
        setPhoneDatabasePath(m_dbPath);
        ReplyDatabase database;
        // The path is asked for on each call instead of being copied, so the functions follow the
        // phone database path that is current.
        database.phoneDbPath = [] { return phoneDatabasePath(); };
        // Real database functions are installed, so app and icon replies end in SQLite and the
        // tests read them back from the file. failedIconInsertDropsItsItems() swaps one of them.
        addAppDatabaseFunctions(&database);
        setReplyDatabase(database);

        StartupSessionHooks hooks;
        // The hooks capture this test object, which is why cleanup() replaces them with empty
        // ones.
        hooks.appMovesPending = [this] { return m_movesPending; };
        hooks.startMarketCookie = [this] { m_events << QStringLiteral("cookie"); };
        hooks.sendPhoneInfo = [this](const QString &text) { m_events << QStringLiteral("info:") + text; };
        hooks.requestPhoneData = [this](int code, const QStringList &args) { m_phoneRequests << Request{code, args}; };
        hooks.queueLocalQuery = [this](int code, const QStringList &args) { m_localQueries << Request{code, args}; };
        setStartupSessionHooks(hooks);   // adb: the configured client, here the fake one

        clearPhoneResultStores();
        // The count of awaited icons and the collected icons belong together. A leftover of either
        // would shift the point at which the next load counts as complete.
        setPendingAppIconCount(0);
        clearAppIconChunks();
        setPhoneCommonInfo(PhoneCommonInfo());
        CurrentDevice device;
        device.selected = true;
        // The serial number turns up in the adb arguments and in the icon file names. The blank in
        // the model is deliberate test material: it has to vanish from those names, giving
        // "SER1_GalaxyNexus_".
        device.info.device = QStringLiteral("SER1");
        device.info.model = QStringLiteral("Galaxy Nexus");
        device.info.vid = QStringLiteral("04E8");
        device.info.pid = QStringLiteral("6860");
        setCurrentDevice(device);
        // The loopback address stands for a phone reached through adb forwards;
        // ftpOverWlanNeedsNoForward() replaces it with a network address.
        setAgentHost(QStringLiteral("127.0.0.1"));
    }

    void cleanup()
    {
        // Forwards may still be running when a test ends. They must be over before the hooks and
        // the fake adb are taken away.
        waitForFtpForwards();
        setStartupSessionHooks(StartupSessionHooks());
        setReplyDatabase(ReplyDatabase());
        m_screens.reset();
        m_env.reset();
    }

    void rootFlag_data();
    void rootFlag();
    void simGemini();
    void memoryInfoCreatesMediaFolders_data();
    void memoryInfoCreatesMediaFolders();
    void commonInfoReachesTheHomePage();
    void ftpForwards_data();
    void ftpForwards();
    void ftpOverWlanNeedsNoForward();

    void appListThenIcons();
    void appListPulledTwiceStaysOnce();
    void iconStreamEndFinishesAShortLoad();
    void iconStreamEndBeforeItsIcons();
    void iconWithoutLoadIsCollected();
    void failedIconInsertDropsItsItems();
    void emptyAppList();
    void iconOfOnePackage();
    void appDetails();

    void pictureBatchesOfTheRequest();
    void pictureBatchesOfTheBulkChannel();
    void songsRefreshTheMusicList();
    void mediaPaths_data();
    void mediaPaths();
    void passedOnReplies();
    void tablesKnowTheirCodes();
};

void StartupProcessorsTest::rootFlag_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    // The value before is the opposite of the expected one in the first two rows, so a reply that
    // was ignored would show. In the error row the reply says "0" but the flag must stay true.
    QTest::newRow("rooted") << QByteArray(R"({"root":"1"}$)") << false << false << true;
    QTest::newRow("not rooted") << QByteArray(R"({"root":"0"}$)") << false << true << false;
    QTest::newRow("error keeps the flag") << QByteArray(R"({"root":"0"}$)") << true << true << true;
}

void StartupProcessorsTest::rootFlag()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, error);
    QFETCH(bool, before);
    phoneRooted = before;
    runHandler(CommandCode::TRADE_PHONE_ANDROID_WHETHERROOT, replyOf(CommandCode::TRADE_PHONE_ANDROID_WHETHERROOT, reply),
               error);
    // QTEST compares with the "after" column of the current row.
    QTEST(phoneRooted.load(), "after");
    const QList<ScreenMessage> answers = withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_WHETHERROOT);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().error, error);
    // The screens get the text without its closing "$", in the error row too.
    QCOMPARE(answers.first().data, QStringList{QString::fromUtf8(reply.chopped(1))});
}

void StartupProcessorsTest::simGemini()
{
    runHandler(CommandCode::TRADE_PHONE_ANDROID_SIM_GEMINI,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_SIM_GEMINI, R"({"sim_gemini":"true","simOne":"A#&1"}$)"));
    // The escape "A#&1" comes out as "A#1", and the shared text and the screens' answer have to be
    // the same string.
    QCOMPARE(simGeminiText.snapshot(), QStringLiteral(R"({"sim_gemini":"true","simOne":"A#1"})"));
    QCOMPARE(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_SIM_GEMINI).first().data,
             QStringList{simGeminiText.snapshot()});
}

void StartupProcessorsTest::memoryInfoCreatesMediaFolders_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("sdCard");
    // A total of -1 means no card: the flag drops to false and the folders are created under "/".
    // With 2000 the flag is true and the root is "/sdcard/". The error row repeats the -1, which
    // must not be believed.
    QTest::newRow("no SD card") << QByteArray(R"({"sd_total":-1,"rom_total":100}$)") << false << "/" << false;
    QTest::newRow("SD card") << QByteArray(R"({"sd_total":2000,"double_sdcard":false}$)") << false << "/sdcard/" << true;
    QTest::newRow("error") << QByteArray(R"({"sd_total":-1}$)") << true << "" << true;
}

void StartupProcessorsTest::memoryInfoCreatesMediaFolders()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, error);
    QFETCH(QString, root);
    // Starting from true makes the loss of the card visible in the first row and the untouched
    // flag visible in the error row.
    sdCardPresent = true;
    runHandler(CommandCode::TRADE_PHONE_ANDROID_GET_MEMORY_INFO,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_GET_MEMORY_INFO, reply), error);
    QTEST(sdCardPresent.load(), "sdCard");
    QStringList folders;
    for (const Request &r : m_phoneRequests) {
        QCOMPARE(r.code, int(CommandCode::TRADE_PHONE_ANDROID_CREATEFOLDER));
        // Root and folder name arrive as two arguments; joined, they read "/sdcard/|music".
        folders << r.args.join(QLatin1Char('|'));
    }
    // An empty root marks the row in which no folder may be requested. The list comparison
    // otherwise also fixes the order: music, picture, video.
    if (root.isEmpty())
        QVERIFY(folders.isEmpty());
    else
        QCOMPARE(folders, QStringList({root + "|music", root + "|picture", root + "|video"}));
    // The screens are answered once in all three rows, even when the reply was an error.
    QCOMPARE(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_GET_MEMORY_INFO).size(), 1);
}

void StartupProcessorsTest::commonInfoReachesTheHomePage()
{
    // The device is entered under the serial "ser1" and read back under "SER1" at the end, so the
    // match must not depend on case. The model found there is the one that came with this reply.
    XmlOperation cache;
    QVERIFY(cache.addDevice("6860", "04E8", "ser1", QString(), "AndroidXml"));
    runHandler(CommandCode::TRADE_PHONE_ANDROID_GET_COMMON_INFO,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_GET_COMMON_INFO,
                       testsupport::readFixture("startup/common_info_unknown.txt")));

    const QList<ScreenMessage> model = withCode(m_screens->notices, CommandCode::WIFI_GET_MODEL);
    QCOMPARE(model.size(), 1);
    QCOMPARE(model.first().data, QStringList({"", "Android Device"}));
    const QList<ScreenMessage> wallpaper = withCode(m_screens->notices, CommandCode::APP_UI_WALLPAPER_URL);
    QCOMPARE(wallpaper.size(), 1);
    // The query text keeps keys with empty values, such as brand, and encodes the blank in the
    // model as %20.
    QCOMPARE(wallpaper.first().data.first(),
             QStringLiteral("platform=Android&brand=&model=Android%20Device&screen_width=720&screen_height=1280"
                            "&android_apilevel=&android_screenlayout=2"));
    QCOMPARE(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_GET_COMMON_INFO).size(), 1);
    QCOMPARE(m_events.size(), 2);
    // Two events and no more: the cookie is started first, then the phone info is sent. The info
    // is tab-separated, with an empty second field between the long number and the model.
    QCOMPARE(m_events.at(0), QStringLiteral("cookie"));
    QVERIFY2(m_events.at(1).startsWith("info:860000000000001\t\tAndroid Device\t"), qPrintable(m_events.at(1)));
    // init() had set "Galaxy Nexus"; the reply replaces it in the current device.
    QCOMPARE(currentDeviceInfo().info.model, QStringLiteral("Android Device"));
    QCOMPARE(cache.deviceModel("6860", "04E8", "SER1", "AndroidXml"), QStringLiteral("Android Device"));
    QCOMPARE(phoneCommonInfo().networkType, QStringLiteral("HSPA"));
}

void StartupProcessorsTest::ftpForwards_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("adbExit");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("ready");
    // runs is the number of adb calls expected. Success needs two forwards. If adb fails on the
    // first, the second is not tried and FTP is not ready. A "fail" state turns ready off without
    // calling adb, and an error reply leaves both alone.
    QTest::newRow("started") << QByteArray(R"({"state":"success"}$)") << false << 0 << 2 << true;
    QTest::newRow("adb fails") << QByteArray(R"({"state":"success"}$)") << false << 1 << 1 << false;
    QTest::newRow("not started") << QByteArray(R"({"state":"fail"}$)") << false << 0 << 0 << false;
    QTest::newRow("error reply") << QByteArray(R"({"state":"success"}$)") << true << 0 << 0 << true;
}

void StartupProcessorsTest::ftpForwards()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, error);
    QFETCH(int, adbExit);
    // A single rule gives every adb call of the row the same exit code.
    m_env->adb().setRules(QJsonArray{testsupport::FakeAdb::rule({"**"}, QString(), adbExit)});
    // Starting from true shows the two rows that must turn it off and the error row that must not
    // touch it. The WLAN test starts from false and covers the other direction.
    ftpReady = true;
    runHandler(CommandCode::TRADE_PHONE_ANDROID_FTP_INFO, replyOf(CommandCode::TRADE_PHONE_ANDROID_FTP_INFO, reply),
               error);
    // The handler may return before the forwards have run, so the flag and the adb calls are read
    // after this wait.
    waitForFtpForwards();
    QTEST(ftpReady.load(), "ready");
    QFETCH(int, runs);
    const QList<QStringList> calls = m_env->adb().calls();
    QCOMPARE(calls.size(), runs);
    // Port 2121 is forwarded before 2120, both for the serial of the current device. With one run,
    // as when adb fails, the first is all there is to check.
    if (runs > 0)
        QCOMPARE(calls.at(0), QStringList({"-s", "SER1", "forward", "tcp:2121", "tcp:2121"}));
    if (runs > 1)
        QCOMPARE(calls.at(1), QStringList({"-s", "SER1", "forward", "tcp:2120", "tcp:2120"}));
    const QList<ScreenMessage> answers = withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_FTP_INFO);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().error, error);
}

void StartupProcessorsTest::ftpOverWlanNeedsNoForward()
{
    // An address on the network is reached directly, so the flag turns true without any adb call.
    setAgentHost(QStringLiteral("192.168.1.20"));
    ftpReady = false;
    runHandler(CommandCode::TRADE_PHONE_ANDROID_FTP_INFO,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_FTP_INFO, R"({"state":"success"}$)"));
    waitForFtpForwards();
    QVERIFY(ftpReady);
    QVERIFY(m_env->adb().calls().isEmpty());
}

void StartupProcessorsTest::appListThenIcons()
{
    // One app list sets off the whole chain: the apps are stored, two icons become pending, the
    // load monitor is asked for the icons, the dispatcher for the market's update check, and the
    // app page is refilled once.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, testsupport::readFixture("startup/app_query.txt")));
    QCOMPARE(pendingAppIconCount(), 2);
    QCOMPARE(m_toMonitor.size(), 1);
    QCOMPARE(m_toMonitor.first().code, int(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS));
    // The argument is one empty string, not an empty list: no particular package is named.
    QCOMPARE(m_toMonitor.first().args, QStringList{QString()});
    QCOMPARE(m_toDispatcher.size(), 1);
    QCOMPARE(m_toDispatcher.first().code, int(CommandCode::TRADE_TARN_MARKET_MULTI_UPDATE));
    // The request travels as JSON text in the first argument, so it is parsed again to reach its
    // parameters.
    const QJsonArray params =
        QJsonDocument::fromJson(m_toDispatcher.first().args.first().toUtf8()).object().value("params").toArray();
    QCOMPARE(params.size(), 2);
    QCOMPARE(params.at(0).toObject().value("package").toString(), QStringLiteral("com.example.camera"));
    // Quotes inside a version name have to survive being written into JSON and read back.
    QCOMPARE(params.at(1).toObject().value("version_name").toString(), QStringLiteral("2.0 \"beta\""));
    QCOMPARE(m_localQueries.size(), 1);
    QCOMPARE(m_localQueries.first().code, int(CommandCode::QUERY_GET_ALL_APPS_DATA));
    QCOMPARE(testsupport::columnValues(m_dbPath, "select appname from apps order by packagename"), QStringList({"Camera", "Notes"}));

    const QByteArray red = smallPng(qRgb(255, 0, 0));
    const QByteArray blue = smallPng(qRgb(0, 0, 255));
    // The first of two icons is merely collected: one chunk is held, no icon row is written and no
    // further refill is queued.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.camera", red));
    QCOMPARE(appIconChunkCount(), 1);
    QCOMPARE(m_localQueries.size(), 1);
    QVERIFY(testsupport::columnValues(m_dbPath, "select photourl from apps_icons").isEmpty());

    // The second icon makes the collected number equal to the pending 2. That finishes the load:
    // the rows are written together, both counters return to 0 and the app page is refilled a
    // second time.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.notes", blue));
    QCOMPARE(appIconChunkCount(), 0);
    QCOMPARE(pendingAppIconCount(), 0);
    QCOMPARE(m_localQueries.size(), 2);
    QCOMPARE(m_localQueries.last().code, int(CommandCode::QUERY_GET_ALL_APPS_DATA));

    QList<STUAPPDETAILSINFO> apps;
    QCOMPARE(g_getAllApps(m_dbPath, &apps), 0);
    QCOMPARE(apps.size(), 2);
    for (const STUAPPDETAILSINFO &app : apps) {
        // File names start with serial, model without blanks and package, each followed by "_".
        // The rest of the name is left open.
        QVERIFY2(QFileInfo(app.iconUrl).fileName().startsWith("SER1_GalaxyNexus_" + app.packageName + "_"),
                 qPrintable(app.iconUrl));
        QCOMPARE(QFileInfo(app.iconUrl).absolutePath(), m_env->tmpDir());
        QImage icon(app.iconUrl);
        QVERIFY(!icon.isNull());
        // The pixel proves that each package got its own picture, which the row count alone would
        // not show.
        QCOMPARE(icon.pixel(0, 0), app.packageName.endsWith("camera") ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
}

void StartupProcessorsTest::appListPulledTwiceStaysOnce()
{
    const QByteArray list = testsupport::readFixture("startup/app_query.txt");
    // Each round is a complete load: a list of two apps, then both icons. The second must replace
    // the rows of the first, so both tables end with two rows and not four.
    for (int round = 0; round < 2; ++round) {
        runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, list));
        runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.camera", smallPng(0)));
        runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.notes", smallPng(0)));
    }
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps order by packagename"),
             QStringList({"com.example.camera", "com.example.notes"}));
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps_icons order by packagename"),
             QStringList({"com.example.camera", "com.example.notes"}));
    QList<STUAPPDETAILSINFO> apps;
    QCOMPARE(g_getAllApps(m_dbPath, &apps), 0);
    QCOMPARE(apps.size(), 2);
}

void StartupProcessorsTest::iconStreamEndFinishesAShortLoad()
{
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, testsupport::readFixture("startup/app_query.txt")));
    // One of two icons has come, so the load stays open and the single refill is the one from the
    // app list.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.notes", smallPng(0)));
    QCOMPARE(m_localQueries.size(), 1);
    // The stream's closing record: one app had no icon, the stream brought one.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconStreamEnd(1));
    QCOMPARE(pendingAppIconCount(), 0);
    QCOMPARE(appIconChunkCount(), 0);
    QCOMPARE(m_localQueries.size(), 2);
    // The closing record lowers the target from 2 to 1. One icon is already collected, so the load
    // finishes with it and the package without an icon simply has no row.
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps_icons"), QStringList{"com.example.notes"});

    // A closing record after a finished load changes nothing.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconStreamEnd(1));
    // Nothing is pending any more, so a repeated closing record must not queue another refill.
    QCOMPARE(m_localQueries.size(), 2);
}

void StartupProcessorsTest::iconStreamEndBeforeItsIcons()
{
    // The workers handle the records in any order: the closing record may come first.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, testsupport::readFixture("startup/app_query.txt")));
    // With no icon collected yet, the announced 1 is noted as the new target but finishes nothing.
    // The next icon reaches it and queues the second refill.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconStreamEnd(1));
    QCOMPARE(m_localQueries.size(), 1);
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.camera", smallPng(0)));
    QCOMPARE(m_localQueries.size(), 2);
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps_icons"), QStringList{"com.example.camera"});

    // All icons sent: the closing record first, then both icons, one load finished once.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, testsupport::readFixture("startup/app_query.txt")));
    // Here the record confirms the 2 already pending. The counts run on from above: 2 refills so
    // far, the new app list makes 3, the first icon changes nothing, and the second makes 4.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconStreamEnd(2));
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.camera", smallPng(0)));
    QCOMPARE(m_localQueries.size(), 3);
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.notes", smallPng(0)));
    QCOMPARE(m_localQueries.size(), 4);
    QCOMPARE(pendingAppIconCount(), 0);
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps_icons order by packagename"),
             QStringList({"com.example.camera", "com.example.notes"}));
}

void StartupProcessorsTest::iconWithoutLoadIsCollected()
{
    // No app list came before, so the pending count goes from 0 to -1. The icon is kept, but
    // nothing is finished or queued until a load gives it a target.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.x", smallPng(0)));
    QCOMPARE(pendingAppIconCount(), -1);
    QCOMPARE(appIconChunkCount(), 1);
    QVERIFY(m_localQueries.isEmpty());
    clearAppIconChunks();
    QCOMPARE(appIconChunkCount(), 0);
}

void StartupProcessorsTest::failedIconInsertDropsItsItems()
{
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, testsupport::readFixture("startup/app_query.txt")));
    // A copy of the installed functions with the icon insert replaced by one that reports failure;
    // storing apps keeps working.
    ReplyDatabase failing = replyDatabase();
    failing.insertAppIcons = [](const QString &, const QMap<QString, QString> &) { return -1; };
    setReplyDatabase(failing);
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.camera", smallPng(0)));
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, iconItem("com.example.notes", smallPng(0)));
    // The files stay, the items are not kept for a later load, and the app page still completes.
    QCOMPARE(appIconChunkCount(), 0);
    QCOMPARE(m_localQueries.size(), 2);
    // Both icon files are on disk although the insert failed, while the icon table checked next
    // stays empty.
    QCOMPARE(QDir(m_env->tmpDir()).entryList(QDir::Files).size(), 2);
    QVERIFY(testsupport::columnValues(m_dbPath, "select packagename from apps_icons").isEmpty());
}

void StartupProcessorsTest::emptyAppList()
{
    // An empty list leaves nothing pending, yet the icon request and the page refill still go out.
    // The update check is left out, as there is no app to ask about.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, "[]$"));
    QCOMPARE(pendingAppIconCount(), 0);
    QCOMPARE(m_toMonitor.size(), 1);
    QVERIFY(m_toDispatcher.isEmpty());
    QCOMPARE(m_localQueries.size(), 1);
}

void StartupProcessorsTest::iconOfOnePackage()
{
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, testsupport::readFixture("startup/app_query.txt")));
    // This reply holds bare picture bytes, and the package name comes from the arguments of the
    // request. Without that argument the picture cannot be assigned, so no row is written.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME, agentEscaped(smallPng(0))));
    QVERIFY(testsupport::columnValues(m_dbPath, "select packagename from apps_icons").isEmpty());   // no package argument

    // While moves are pending the icon is stored, but the shared app list is not reloaded.
    m_movesPending = true;
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME, agentEscaped(smallPng(0)),
                       {"com.example.notes"}));
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps_icons"), QStringList{"com.example.notes"});
    QVERIFY(allApps.snapshot().isEmpty());   // moves pending: no reload

    m_movesPending = false;
    // The same package again with another picture: the row is replaced, not added. With no moves
    // pending the shared list is now reloaded with both apps, and the screens are told the count.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME, agentEscaped(smallPng(qRgb(9, 9, 9))),
                       {"com.example.notes"}));
    QCOMPARE(testsupport::columnValues(m_dbPath, "select packagename from apps_icons"), QStringList{"com.example.notes"});
    QCOMPARE(allApps.snapshot().size(), 2);
    QVERIFY(!withCode(m_screens->notices, CommandCode::LOCAL_SOFT_COUNT).isEmpty());
}

void StartupProcessorsTest::appDetails()
{
    runHandler(CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME,
                       R"({"packageName":"com.new","appName":"New","versionName":"1\"","versionCode":"4"}$)"),
               true);
    QVERIFY(m_toDispatcher.isEmpty());   // an error reply is dropped

    // Pending moves hold back the local query alone. The app is still stored and its update check
    // still sent.
    m_movesPending = true;
    runHandler(CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME,
                       R"({"packageName":"com.new","appName":"New","versionName":"1\"","versionCode":"4"}$)"));
    QCOMPARE(m_toDispatcher.size(), 1);
    // Compared as whole text, so the key order and the escaped quote in the version name are fixed
    // as well.
    QCOMPARE(m_toDispatcher.first().args.first(),
             QStringLiteral(R"({"request":"multi_update","params":[{"package":"com.new","version_name":"1\"","version_code":"4"}]})"));
    QVERIFY(m_localQueries.isEmpty());
    QCOMPARE(testsupport::columnValues(m_dbPath, "select appname from apps"), QStringList{"New"});

    m_movesPending = false;
    // A second reply for the same package, this time without version fields, renames the one row
    // from "New" to "N2". With no moves pending, the update query is queued and the shared list
    // reloaded.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME, R"({"packageName":"com.new","appName":"N2"}$)"));
    QCOMPARE(m_localQueries.size(), 1);
    QCOMPARE(m_localQueries.first().code, int(CommandCode::QUERY_GET_ALL_UPDATE_APPS_DATA));
    QCOMPARE(testsupport::columnValues(m_dbPath, "select appname from apps"), QStringList{"N2"});
    QCOMPARE(allApps.snapshot().size(), 1);
}

void StartupProcessorsTest::pictureBatchesOfTheRequest()
{
    // The reply passes through the threaded processor here; the next test sends the same fixture
    // through the bulk channel, where the pictures are grouped differently.
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA,
                       replyOf(0, testsupport::readFixture("startup/image_data.txt")));
    // This answer is waited for as the sign that the page is served; the batches are counted after
    // it.
    QTRY_COMPARE(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_GET_PICTURE_FILE).size(), 1);
    const QList<ScreenMessage> batches = withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA);
    QCOMPARE(batches.size(), 2);
    // The first batch holds the camera pictures and names their folder. The second holds the
    // others and has an empty folder name.
    QCOMPARE(batches.at(0).data.at(0), QStringLiteral("/sdcard/DCIM/"));
    const QJsonArray camera = QJsonDocument::fromJson(batches.at(0).data.at(1).toUtf8()).array();
    QCOMPARE(camera.size(), 1);
    // Quotes and backslashes in a title have to come through the reply and the batch's own JSON
    // unchanged.
    QCOMPARE(camera.at(0).toObject().value("title").toString(), QStringLiteral("say \"cheese\" \\o/"));
    QCOMPARE(batches.at(1).data.at(0), QString());
    const QJsonArray others = QJsonDocument::fromJson(batches.at(1).data.at(1).toUtf8()).array();
    QCOMPARE(others.size(), 2);   // the one under /storage/sdcard0/DCIM is not a camera picture here
    QCOMPARE(withCode(m_screens->answers, CommandCode::TRADE_IMAGE_GETORIGINALIMG).size(), 1);
    QCOMPARE(mediaLoadStates[MediaPictures].load(), 2);

    // The page loaded again: the same pictures, not twice as many.
    m_screens->answers.clear();
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA,
                       replyOf(0, testsupport::readFixture("startup/image_data.txt")));
    QTRY_COMPARE(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_GET_PICTURE_FILE).size(), 1);
    // The list holds four pictures while the batches above carried three, 1 and 2: a picture can
    // be stored without being sent. Adding instead of replacing on the second load would give
    // eight.
    QCOMPARE(pictureList.snapshot().size(), 4);

    // An error reply is stored but sends no batch.
    m_screens->answers.clear();
    // For an error, one closing answer is all the screens get: neither a batch nor the request for
    // original pictures.
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA, replyOf(0, "[]$"), true);
    QTRY_COMPARE(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_GET_PICTURE_FILE).size(), 1);
    QVERIFY(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA).isEmpty());
    QVERIFY(withCode(m_screens->answers, CommandCode::TRADE_IMAGE_GETORIGINALIMG).isEmpty());
}

void StartupProcessorsTest::pictureBatchesOfTheBulkChannel()
{
    // The bulk handler works in the calling thread, so the answers are read without waiting.
    runHandler(CommandCode::TRADE_PHONE_ANDROID_TRAVERSE,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_TRAVERSE, testsupport::readFixture("startup/image_data.txt")));
    const QList<ScreenMessage> batches = withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA);
    QCOMPARE(batches.size(), 2);
    // On this channel the camera batch carries a different folder name and holds two pictures, ids
    // 3 and 1, where the threaded processor put one.
    QCOMPARE(batches.at(0).data.at(0), QStringLiteral("/CAMERA/DCIM/"));
    QStringList ids;
    for (const QJsonValue &v : QJsonDocument::fromJson(batches.at(0).data.at(1).toUtf8()).array())
        ids << QString::number(v.toObject().value("id").toInt());
    QCOMPARE(ids, QStringList({"3", "1"}));   // newest first
    ids.clear();
    for (const QJsonValue &v : QJsonDocument::fromJson(batches.at(1).data.at(1).toUtf8()).array())
        ids << QString::number(v.toObject().value("id").toInt());
    QCOMPARE(ids, QStringList({"2"}));   // the picture without a folder is never sent
    QCOMPARE(withCode(m_screens->answers, CommandCode::TRADE_IMAGE_GETORIGINALIMG).size(), 1);
    QCOMPARE(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_GET_PICTURE_FILE).size(), 1);
}

void StartupProcessorsTest::songsRefreshTheMusicList()
{
    runHandler(CommandCode::TRADE_PHONE_ANDROID_AUDIO_DATA,
               replyOf(CommandCode::TRADE_PHONE_ANDROID_AUDIO_DATA, testsupport::readFixture("startup/audio_data.txt")));
    const QMap<QString, STUTASONGITEM> songs = songsById.snapshot();
    // Songs are kept in a map by id, whose keys come sorted, so the expected order does not depend
    // on the reply.
    QCOMPARE(songs.keys(), QStringList({"11", "12"}));
    QCOMPARE(songs.value("11").title, QStringLiteral("Back\\slash \"quoted\""));
    QVERIFY(songs.value("11").canPlay);
    QVERIFY(!songs.value("12").canPlay);
    QCOMPARE(songs.value("12").album, QStringLiteral("Unknown"));
    QCOMPARE(m_toDispatcher.size(), 1);
    QCOMPARE(m_toDispatcher.first().code, int(CommandCode::QUERY_LOACAL_ADUIO_TOTAL));
    // The list came: the music page's refresh asks the phone again from now on.
    QCOMPARE(mediaLoadStates[MediaMusic].load(), 2);

    // The arguments are the paths that were deleted on the phone. The first is that of song 11,
    // which leaves the map; the second matches no song and is passed over.
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_DELETEMUSICFILE,
                       replyOf(0, R"({"state":"success"}$)", {"/sdcard/Music/a.mp3", "/nowhere.mp3"}));
    QTRY_COMPARE(withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_DELETEMUSICFILE).size(), 1);
    QCOMPARE(songsById.snapshot().keys(), QStringList{"12"});
    QCOMPARE(withCode(m_screens->notices, CommandCode::AUDIO_MODEL_DATA_CHANGED).size(), 1);
}

void StartupProcessorsTest::mediaPaths_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("done");
    // With folders to back up, the job goes on: no answer, and the queue stays as it was. No
    // folder or an error both end the music part, even though the error row does contain a path.
    QTest::newRow("folders") << QByteArray(R"([{"path":"/sdcard/Music","name":"Music","size":"2"}]$)") << false << false;
    QTest::newRow("no folder") << QByteArray("[]$") << false << true;
    QTest::newRow("error") << QByteArray(R"([{"path":"/p"}]$)") << true << true;
}

void StartupProcessorsTest::mediaPaths()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, error);
    QFETCH(bool, done);
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_MEDIA_PATHS, replyOf(0, reply), error);
    // One more turn of the event loop, so that the count of zero in the first row means no answer
    // was sent, not that it was still queued.
    QTest::qWait(0);
    const QList<ScreenMessage> answers = withCode(m_screens->answers, CommandCode::TRADE_PHONE_ANDROID_MEDIA_BACKUP);
    QCOMPARE(answers.size(), done ? 1 : 0);
    // init() queued music and video with music as the current tag. Finishing takes music off and
    // leaves video.
    QCOMPARE(backupQueue(), done ? QStringList{"video"} : QStringList({"music", "video"}));
    if (done) {
        // The closing answer carries the error mark in both finished rows, including the one where
        // the phone simply had no folder.
        QVERIFY(answers.first().error);
        QCOMPARE(answers.first().data, QStringList({"done", "music"}));
    }
}

void StartupProcessorsTest::passedOnReplies()
{
    // Four replies handled one after the other; each call waits for its thread, so the answers can
    // be checked by position.
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_SETWALLPAPER, replyOf(0, R"({"state":"success"}$)"));
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_CALL, replyOf(0, "{}$"), true);
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_DELETEPICFILE, replyOf(0, "{}$", {"/a.jpg", "/b.jpg"}));
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_SCREEN_ON, replyOf(0, R"({"on":"1"}$)"));
    QTRY_COMPARE(m_screens->answers.size(), 4);
    // The wallpaper reply is handed on as it came, with the closing "$". The screen reply further
    // down has it removed.
    QCOMPARE(m_screens->answers.at(0).data, QStringList{R"({"state":"success"}$)"});
    QVERIFY(!m_screens->answers.at(0).error);
    QCOMPARE(m_screens->answers.at(1).code, int(CommandCode::TRADE_PHONE_ANDROID_CALL));
    QVERIFY(m_screens->answers.at(1).error);
    // For deleted pictures the screens get the requested paths, not the text of the reply.
    QCOMPARE(m_screens->answers.at(2).data, QStringList({"/a.jpg", "/b.jpg"}));
    QCOMPARE(m_screens->answers.at(3).data, QStringList{R"({"on":"1"})"});

    // The entry with an empty id is dropped, so the map holds video 3 alone.
    runThreadProcessor(CommandCode::TRADE_PHONE_ANDROID_VIDEO_DATA,
                       replyOf(0, R"([{"id":"3","title":"v","path":"/sdcard/v.mp4"},{"id":""}]$)"));
    QCOMPARE(videosById.snapshot().keys(), QStringList{"3"});
    QCOMPARE(mediaLoadStates[MediaVideos].load(), 2);
}

void StartupProcessorsTest::tablesKnowTheirCodes()
{
    // Written as plain numbers, so the table is checked against the codes themselves and a changed
    // constant would be noticed.
    const QList<int> bulk{30058, 30051, 30061, 30040, 30057, 30053, 30045, 30044,
                          30050, 30081, 30041, 30042, 30078, 30077, 30062, 30069};
    for (int code : bulk) {
        std::unique_ptr<CHandleRecvData> handler(createStartupPageHandler(code));
        QVERIFY2(handler, qPrintable(QString::number(code)));
    }
    // 30064 must not be known to the start-up page table; it belongs to the threaded processors,
    // whose list below contains it.
    QVERIFY(!createStartupPageHandler(30064));
    for (int code : {30055, 30054, 30046, 30082, 30064, 30063, 30066, 30067, 30086, 30087, 30052})
        QVERIFY2(AbstractDataManagerFactory::agentTable().contains(code), qPrintable(QString::number(code)));
}

// Supplies main() and the event loop that the threaded processors and waiting checks depend on.
// The moc output is included after it because the class is declared in this source file.
QTEST_MAIN(StartupProcessorsTest)
#include "tst_startupprocessors.moc"
