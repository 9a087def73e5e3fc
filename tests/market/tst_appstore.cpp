// The app tables and their local queries on a seeded phone database, and the partner market's
// update-information and details replies: what is stored, what the lists and models get, what the
// details pane is told.
#include "agent/reply/marketreplies.h"
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "market/marketdatamodel.h"
#include "processors/marketprocessors.h"
#include "processors/startupseams.h"
#include "processors/storedatabasehooks.h"
#include "store/abstractdbmanager.h"
#include "store/appdatabase.h"
#include "store/appmodelfeed.h"
#include "store/cdbquerythread.h"
#include "store/messagelists.h"

#include "mirrortestdb.h"
#include "screenlistener.h"
#include "testsupport.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::ScreenListener;

namespace {

// Runs the local query for a code on the calling thread. The single null string stands in the
// parameter list for queries that take no argument. A failed QVERIFY2 leaves only this helper, not
// the test that called it, so the test's own compares still run afterwards.
void runQuery(int code)
{
    // The pointer takes ownership, so the query object lives until the helper returns, past the
    // event processing below.
    std::unique_ptr<AbstractDbManager> query(createLocalQuery(code));
    QVERIFY2(query, qPrintable(QString::number(code)));
    query->execute(code, {QString()});
    // Queued signals arrive only while events are processed. Draining them here lets callers
    // compare lists, models and answers right after the call.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Three apps: a.one with update info (updatable) and an icon, b.two with update info that is not
// an update, c.three with neither.
bool seedApps(const testsupport::MirrorTestDb &db)
{
    // The odd values are deliberate test input: c.three has a size that is no number, an empty
    // spelling and sdcard 5, and b.two's stars are written as text. The && stops at the first
    // statement that fails, and the caller then sees false.
    return db.exec("insert into apps(packagename,appname,apppath,versioncode,versionname,size,time,"
                   "appnamefullspelling,isvisiable,sdcard,move,movestatus) values"
                   "('a.one','One','/data/app/a.one.apk','3','1.2','2048','t1','one',1,0,1,0),"
                   "('b.two','Two','/data/app/b.two.apk','1','1.0','300','t2','two',1,1,0,0),"
                   "('c.three','Three','/mnt/asec/c.apk','9','0.9','abc','t3','',0,5,0,2)")
           && db.exec("insert into apps_updateinfo(packagename,isupdate,updateurl,stars,photourl,appid) values"
                      "('a.one',1,'http://m/one.apk',4.5,'http://m/one.png','11'),('b.two',0,'','2','','12')")
           && db.exec("insert into apps_icons(packagename,photourl) values('a.one','/tmp/icons/a.one.png')");
}

// Sorting makes the compare independent of the row order the query returns. Duplicates are kept,
// so a package read twice still fails the compare.
QStringList packagesOf(const QList<STUAPPDETAILSINFO> &apps)
{
    QStringList out;
    for (const STUAPPDETAILSINFO &app : apps)
        out << app.packageName;
    out.sort();
    return out;
}

// Parses and writes the text again in a script engine, so two JSON texts that differ only in
// blanks or escapes compare equal. Key order still counts. The text goes in as a global property
// because pasting it into the script source would need a second round of quoting. Text that does
// not parse, the empty string included, comes back starting with "error: ".
QString scriptStringify(const QString &json)
{
    QJSEngine engine;
    engine.globalObject().setProperty("text", json);
    const QJSValue value = engine.evaluate("JSON.stringify(JSON.parse(text))");
    return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
}

} // namespace

// The models and the feed are shared by the test functions, while each function opens its own
// database. initTestCase installs the hooks and the feed once, init empties the shared lists
// before each function and data row, and cleanupTestCase withdraws the feed.
class AppStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void readersOnSeededTables();
    void readFailingPartWayLeavesListAsItWas();
    void writers();
    void countsAndTheirFlags();
    void modelQueriesFillTheModels();
    void updateInfoStored_data();
    void updateInfoStored();
    void updateInfoProcessorReloadsUnlessMovesQueued();
    void detailsAnswer_data();
    void detailsAnswer();

private:
    MarketDataModel m_installed;
    MarketDataModel m_updatable;
    // Declared after the models it points to. Members are destroyed in reverse order, so the feed
    // goes first and never holds pointers to dead models.
    std::unique_ptr<MarketModelFeed> m_feed;
};

void AppStoreTest::initTestCase()
{
    // Qt can queue a custom type between threads only once it is registered, and the processors
    // tested below run as threads.
    registerReplyMetaTypes();
    installStoreDatabaseHooks();
    UiNotifier::instance();
    m_feed = std::make_unique<MarketModelFeed>(&m_installed, &m_updatable);
    // Only a plain pointer is handed over; m_feed stays the owner.
    setAppModelFeed(m_feed.get());
}

void AppStoreTest::cleanupTestCase()
{
    // The global pointer has to be withdrawn while the feed still exists, since m_feed deletes it
    // together with the test object.
    setAppModelFeed(nullptr);
    // countsAndTheirFlags lowers two of these flags and may stop half way on a failed check, so
    // they are all raised again at the end.
    for (auto &flag : dataReadyFlags)
        flag = true;
}

void AppStoreTest::init()
{
    // These lists are global. Without the reset, rows read by one test would still be there in the
    // next one.
    allApps.replace({});
    updatableApps.replace({});
}

void AppStoreTest::readersOnSeededTables()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    QVERIFY(seedApps(db));

    QList<STUAPPDETAILSINFO> apps;
    QCOMPARE(g_getAllApps(db.path(), &apps), 0);
    QCOMPARE(packagesOf(apps), (QStringList{"a.one", "b.two", "c.three"}));
    // The full list leaves canUpdate false and the update address empty even for a.one, whose
    // isupdate is 1. Only the updatable query fills them. Rating and market id do come from the
    // update info here.
    for (const STUAPPDETAILSINFO &app : apps) {
        QVERIFY(!app.canUpdate);
        QVERIFY(app.updateUrl.isEmpty());
        if (app.packageName == "a.one") {
            QCOMPARE(app.appStars, 4.5);
            QCOMPARE(app.appId, QString("11"));
            QCOMPARE(app.iconUrl, QString("/tmp/icons/a.one.png"));   // the icon file, not the market's
            QCOMPARE(app.appSize, QString("2048"));
            QVERIFY(app.canMove && !app.isSDCard);
        } else if (app.packageName == "c.three") {
            // No update info and no icon: rating 0, no market id, no icon.
            QCOMPARE(app.appStars, 0.0);
            // c.three has no row in the other two tables, so this also shows that the reader does
            // not drop an app for lack of them.
            QVERIFY(app.appId.isEmpty() && app.iconUrl.isEmpty());
            QVERIFY(app.isSDCard);   // any non-zero value
            QCOMPARE(app.moveStates, 2);
        }
    }

    QList<STUAPPDETAILSINFO> updatable;
    QCOMPARE(g_getAllUpdateApps(db.path(), &updatable), 0);
    QCOMPARE(packagesOf(updatable), QStringList{"a.one"});   // b.two's isupdate is 0
    // first() needs a non-empty list; the package compare above has ensured that, because a failed
    // QCOMPARE returns from the test.
    QVERIFY(updatable.first().canUpdate);
    QCOMPARE(updatable.first().updateUrl, QString("http://m/one.apk"));
    QCOMPARE(updatable.first().iconUrl, QString("http://m/one.png"));   // the market's icon here
}

void AppStoreTest::readFailingPartWayLeavesListAsItWas()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    // The apps "table" becomes a view whose second row fails while it is stepped (integer overflow).
    QVERIFY(db.exec("create table apps_rows as select * from apps"));
    QVERIFY(db.exec("insert into apps_rows(packagename,appname,isvisiable,sdcard,move,movestatus) values"
                    "('a.one','One',1,0,1,0),('b.two','Two',1,0,1,0),('c.three','Three',1,0,1,0)"));
    // The name must be free before the view below can take it, and the reader then selects from
    // the view as if it were the table.
    QVERIFY(db.exec("drop table apps"));
    // The expression gives the smallest 64-bit integer, -9223372036854775808. Its absolute value
    // is one more than the largest, 9223372036854775807, so SQLite's abs() raises an error for
    // b.two instead of returning a value. The view lists a.one before it, so a good row precedes
    // the bad one.
    QVERIFY(db.exec("create view apps as select packagename,appname,apppath,versioncode,versionname,size,time,"
                    "appnamefullspelling,isvisiable,sdcard,move,"
                    "case when packagename = 'b.two' then abs(-9223372036854775807 - 1) else movestatus end "
                    "as movestatus from apps_rows order by packagename"));
    // Both packages are marked as updates, so the updatable reader runs into b.two's failing value
    // too.
    QVERIFY(db.exec("insert into apps_updateinfo(packagename,isupdate) values('a.one',1),('b.two',1)"));

    // A marker already in the list. A reader that cleared the list first, or added a.one before it
    // failed, would be caught by the compares below.
    STUAPPDETAILSINFO kept;
    kept.packageName = "kept";
    QList<STUAPPDETAILSINFO> apps{kept};
    QCOMPARE(g_getAllApps(db.path(), &apps), -1);
    QCOMPARE(packagesOf(apps), QStringList{"kept"});
    QList<STUAPPDETAILSINFO> updatable{kept};
    QCOMPARE(g_getAllUpdateApps(db.path(), &updatable), -1);
    QCOMPARE(packagesOf(updatable), QStringList{"kept"});

    // The refill keeps nothing half read either.
    runQuery(QUERY_GET_ALL_APPS_DATA);
    // init emptied this list, so an a.one found here could only come from the failed read.
    QVERIFY(allApps.snapshot().isEmpty());
}

void AppStoreTest::writers()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    QVERIFY(seedApps(db));

    // A replaced app loses its update info until the market is asked again.
    STUAPPDETAILSINFO one;
    one.packageName = "a.one";
    one.appName = "One v2";
    one.canMove = true;
    QCOMPARE(g_replaceApps(db.path(), one), 0);
    // Counts come back from the helper as text, one string list for each row, hence "0" and not a
    // number.
    QCOMPARE(db.rows("select count(*) from apps_updateinfo where packagename='a.one'"), (QList<QStringList>{{"0"}}));
    QCOMPARE(db.rows("select appname from apps where packagename='a.one'"), (QList<QStringList>{{"One v2"}}));

    // Moves: each package's sdcard and movestatus; a package without a row changes nothing.
    QList<STUAPPMOVE> moves;
    // The third value ends up in sdcard and the fourth in movestatus: a.one's 1, 2 is read back
    // below as "1", "2". c.three is not in the list and keeps its 5 and 2. The package without a
    // row does not turn the result into a failure.
    moves << STUAPPMOVE{"a.one", "", 1, 2} << STUAPPMOVE{"b.two", "", 0, 1} << STUAPPMOVE{"gone", "", 1, 2};
    QCOMPARE(g_updateAppMoveStatus(db.path(), moves), 0);
    QCOMPARE(db.rows("select packagename,sdcard,movestatus from apps order by packagename"),
             (QList<QStringList>{{"a.one", "1", "2"}, {"b.two", "0", "1"}, {"c.three", "5", "2"}}));

    // Deleting a package that has no row is a success, while an empty list is refused with -1.
    // Neither removes a row.
    QCOMPARE(g_deleteApps(db.path(), {"nothing.here"}), 0);
    QCOMPARE(g_deleteApps(db.path(), {}), -1);
    QCOMPARE(db.rows("select count(*) from apps"), (QList<QStringList>{{"3"}}));
}

void AppStoreTest::countsAndTheirFlags()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    dataReadyFlags[ReadyUpdateInfo] = false;
    dataReadyFlags[ReadyUpdatableApps] = false;
    {
        // A new listener for each round starts with no answers, so positions 0 and 1 belong to the
        // two queries run next to it.
        ScreenListener screens;
        runQuery(LOCAL_SOFT_COUNT);
        runQuery(UPDATE_SOFT_COUNT);
        QCOMPARE(screens.answers.size(), 2);
        QCOMPARE(screens.answers.at(0).code, int(LOCAL_SOFT_COUNT));
        // Empty tables are a readable count and are answered with "0", unlike the missing tables
        // further down, which give no answer.
        QCOMPARE(screens.answers.at(0).data, QStringList{"0"});
        QCOMPARE(screens.answers.at(1).code, int(UPDATE_SOFT_COUNT));
        QCOMPARE(screens.answers.at(1).data, QStringList{"0"});
    }
    QVERIFY(seedApps(db));
    {
        ScreenListener screens;
        runQuery(LOCAL_SOFT_COUNT);
        runQuery(UPDATE_SOFT_COUNT);
        QCOMPARE(screens.answers.at(0).data, QStringList{"3"});
        // a.one is the only row with isupdate 1. b.two has update info as well but is not counted.
        QCOMPARE(screens.answers.at(1).data, QStringList{"1"});
    }
    // A count that cannot be read is not answered, but the page is not kept waiting for it.
    QVERIFY(db.exec("drop table apps"));
    QVERIFY(db.exec("drop table apps_updateinfo"));
    // Lowered again because the earlier rounds may have raised them. Otherwise the last two checks
    // could pass without the failing queries having done anything.
    dataReadyFlags[ReadyUpdateInfo] = false;
    dataReadyFlags[ReadyUpdatableApps] = false;
    ScreenListener screens;
    runQuery(LOCAL_SOFT_COUNT);
    runQuery(UPDATE_SOFT_COUNT);
    QVERIFY(screens.answers.isEmpty());
    QVERIFY(dataReadyFlags[ReadyUpdateInfo]);
    QVERIFY(dataReadyFlags[ReadyUpdatableApps]);
}

void AppStoreTest::modelQueriesFillTheModels()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    QVERIFY(seedApps(db));
    // The order matters. These two queries read the database into the shared lists, and the next
    // two fill the models from those lists.
    runQuery(QUERY_GET_ALL_APPS_DATA);
    runQuery(QUERY_GET_ALL_UPDATE_APPS_DATA);

    runQuery(QUERY_LOACAL_MARKET_TOTAL);
    runQuery(QUERY_LOACAL_MARKET_UPDATE);
    // Sorted by first letter: the empty one first, then "one", "two".
    QCOMPARE(m_installed.getCount(), 3);
    QCOMPARE(m_installed.searchMarketDataByIndex(0).getPackageName(), QString("c.three"));
    QCOMPARE(m_installed.searchMarketDataByIndex(1).getPackageName(), QString("a.one"));
    QCOMPARE(m_installed.searchMarketDataByIndex(2).getPackageName(), QString("b.two"));
    QCOMPARE(m_updatable.getCount(), 1);
    QCOMPARE(m_updatable.searchMarketDataByIndex(0).getUpdateUrl(), QString("http://m/one.apk"));

    // An empty list gives an empty model.
    allApps.replace({});
    // The database still holds three apps, so a count of 0 shows that the model is filled from the
    // shared list and not from the table.
    runQuery(QUERY_LOACAL_MARKET_TOTAL);
    QCOMPARE(m_installed.getCount(), 0);
}

void AppStoreTest::updateInfoStored_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<QStringList>>("rows");

    // The row that updateInfoStored puts in before the reply is parsed. It must survive every
    // reply here: stored packages are added beside it, and a reply that is not accepted leaves it
    // alone.
    const QList<QStringList> previous{{"old.app", "1", "http://m/old.apk", "1.0", "", "9"}};
    // The rows are compared in package order, and "com..." sorts before "old.app", so the earlier
    // row is expected last.
    QTest::newRow("matched, unmatched, trimmed, no number")
        << testsupport::readFixture("market/multi_update.json")
        << (QList<QStringList>{{"com.app.a00", "1", "http://m.test/a00.apk", "4.5", "http://m.test/a00.png", "501"},
                                 {"com.app.a01", "0", "", "3.0", "http://m.test/a01.png", "502"},
                                 {"com.app.a02", "1", "http://m.test/a02.apk", "2.0", "", "503"},
                                 {"com.app.a03", "0", "", "0.0", "", "504"}}
            + previous);
    // The entry for x.y is well formed, so only issucc can be what keeps it out of the table.
    QTest::newRow("issucc 0") << QByteArray(R"({"issucc":"0","data":[{"package":"x.y","is_updatable":true}]})")
                              << previous;
    QTest::newRow("empty data") << QByteArray(R"({"issucc":"1","data":[]})") << previous;
    QTest::newRow("no data") << QByteArray(R"({"issucc":"1"})") << previous;
    QTest::newRow("no JSON") << QByteArray("<html>busy</html>") << previous;
}

void AppStoreTest::updateInfoStored()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<QStringList>, rows);
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    QVERIFY(db.exec("insert into apps_updateinfo(packagename,isupdate,updateurl,stars,photourl,appid) values"
                    "('old.app',1,'http://m/old.apk',1.0,'','9')"));
    // Called directly on this thread, so the rows can be read as soon as it returns.
    parseUpdateInfoReply(QString::fromUtf8(reply));
    QCOMPARE(db.rows("select packagename,isupdate,updateurl,stars,photourl,appid from apps_updateinfo "
                     "order by packagename"),
             rows);
}

void AppStoreTest::updateInfoProcessorReloadsUnlessMovesQueued()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    // Starts from the hooks in place and changes one member, so the others keep working.
    StartupSessionHooks hooks = startupSessionHooks();
    bool movesQueued = false;
    // Captured by reference, so changing the local variable is enough to change what the next
    // processor is told.
    hooks.appMovesPending = [&] { return movesQueued; };
    setStartupSessionHooks(hooks);

    for (bool queued : {false, true}) {
        movesQueued = queued;
        STUHTTPRES reply;
        reply.code = TRADE_TARN_MARKET_MULTI_UPDATE;
        reply.body = R"({"issucc":"0"})";   // no change, the lists still reload
        ProcessAndroidUpdateInfo processor(false, reply);
        // The spies have to exist before start(), or a signal sent early in the thread would be
        // missed.
        QSignalSpy apps(&processor, &AbstractDataManager::signalGetAllApps);
        QSignalSpy updatable(&processor, &AbstractDataManager::signalGetAllUpdateApps);
        processor.start();
        // The spies record in the thread that emits, so their sizes are read only after the thread
        // has ended.
        QVERIFY(processor.wait(10000));
        // With no moves queued each list is asked for once; with moves queued neither is.
        QCOMPARE(apps.size(), queued ? 0 : 1);
        QCOMPARE(updatable.size(), queued ? 0 : 1);
    }
    // A failed exchange does nothing at all.
    movesQueued = false;
    STUHTTPRES reply;
    reply.code = TRADE_TARN_MARKET_MULTI_UPDATE;
    // The first argument marks the exchange as failed. No moves are pending, so that flag alone
    // accounts for the missing signal.
    ProcessAndroidUpdateInfo failed(true, reply);
    QSignalSpy apps(&failed, &AbstractDataManager::signalGetAllApps);
    failed.start();
    QVERIFY(failed.wait(10000));
    QCOMPARE(apps.size(), 0);
    // The earlier hook refers to a local variable of this test. One without captures takes its
    // place before that variable goes away.
    hooks.appMovesPending = [] { return false; };
    setStartupSessionHooks(hooks);
}

void AppStoreTest::detailsAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("permissions");   // as a script reads it back; "" when not JSON

    QTest::newRow("label without blanks, quoted permissions")
        << testsupport::readFixture("market/detail.json")
        << QStringList{"SkyMapPro", "2.1", "4.5", "<b>Stars</b> at night", "http://m.test/sky.png", "2048",
                       "com.app.sky"}
        << QString(R"([{"flag":"dangrous","limittitle":"Read \"contacts\"","contents":"Reads your \"contacts\"\\path"},)"
                   R"({"flag":"normal","limittitle":"Internet","contents":"Full network access"}])");
    QTest::newRow("no permissions") << testsupport::readFixture("market/detail_nopermission.json")
                                    << QStringList{"Plain", "1.0", "3", "d", "", "10", "com.app.plain"} << QString();
    // An empty expected list means that the reply gives no details; detailsAnswer then expects a
    // single empty string.
    QTest::newRow("issucc 0") << QByteArray(R"({"issucc":"0","data":{"label":"x"}})") << QStringList() << QString();
    QTest::newRow("no data") << QByteArray(R"({"issucc":"1"})") << QStringList() << QString();
    QTest::newRow("no JSON") << QByteArray("oops") << QStringList() << QString();
}

void AppStoreTest::detailsAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, answer);
    QFETCH(QString, permissions);

    STUHTTPRES web;
    web.code = TRADE_TARN_MARKET_DETAIL;
    web.body = reply;
    // Differs from the package in the fixtures, so the last value of the answer shows that it
    // comes from the request and not from the reply.
    web.extra = "com.app.asking";
    ScreenListener screens;
    ProcessAndroidAppDetailsInfo processor(true, web);   // the flag is passed on as it came
    processor.start();
    QVERIFY(processor.wait(10000));
    // The thread has ended, but its answer may still be queued for this one. QTRY_COMPARE runs the
    // event loop until it arrives or the time is up.
    QTRY_COMPARE(screens.answers.size(), 1);
    const testsupport::ScreenMessage sent = screens.answers.first();
    QCOMPARE(sent.code, int(TRADE_TARN_MARKET_DETAIL));
    QVERIFY(sent.error);
    if (answer.isEmpty()) {
        // A reply without details is still answered, so whoever asked is not left without a word.
        QCOMPARE(sent.data, QStringList{QString()});
        return;
    }
    // The layout is seven values from the reply, the permissions text at 7 and the asking package
    // at 8. The size is checked first because at() needs a valid position.
    QCOMPARE(sent.data.size(), 9);
    QCOMPARE(sent.data.mid(0, 7), answer);
    QCOMPARE(sent.data.at(8), QString("com.app.asking"));
    if (permissions.isEmpty()) {
        // Without permissions the text is a lone bracket, which no JSON parser takes, so it is
        // compared as it stands.
        QCOMPARE(sent.data.at(7), QString("]"));
    } else {
        // Both sides pass through the script engine, so only the content has to match, not the
        // blanks or the way quotes are escaped.
        QCOMPARE(scriptStringify(sent.data.at(7)), scriptStringify(permissions));
        // Two texts that both fail to parse could give the same error string and compare equal, so
        // an error is ruled out separately.
        QVERIFY(!scriptStringify(sent.data.at(7)).startsWith("error"));
    }
}

// Needs an event loop but no windows, so a core application is enough. The moc include has to
// follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AppStoreTest)
#include "tst_appstore.moc"
