// Download tasks from what the market pages hand over, and the texts the pages and the task list
// read back: every text parses as JSON data and gives back what went in, whatever a page put into it.
#include "app/tasknotices.h"
#include "core/commandcode.h"
#include "market/marketmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJSEngine>
#include <QtTest>

using namespace CommandCode;


namespace {

// Builds a task of download type 2 whose onlyId is the softid with "_a" added, so softid "7" gives
// "7_a". Fields not set here keep the defaults of STUDOWNLOAD.
STUDOWNLOAD task(const QString &softid, const QString &packagename, const QString &appname, qint64 kind,
                 const QString &status = QStringLiteral("23"))
{
    STUDOWNLOAD t;
    t.softid = softid;
    t.packagename = packagename;
    t.appname = appname;
    t.imarkettype = kind;
    t.idownloadtype = 2;
    t.status = status;
    t.onlyId = softid + QStringLiteral("_a");
    return t;
}

// A text that is not JSON gives a warning and an empty object instead of stopping the test, so
// callers notice the failure through the values they then miss. A JSON array also ends as an empty
// object, without the warning.
QJsonObject parsed(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", qPrintable(text));
    return document.object();
}

} // namespace

// The MarketManager functions used here are static and work on texts and STUDOWNLOAD values alone,
// so no manager object, window or network is needed and the tests do not depend on each other.
class MarketTasksTest : public QObject
{
    Q_OBJECT
private slots:
    void appRequest_data();
    void appRequest();
    void pictureRequest_data();
    void pictureRequest();
    void lastItemWins();
    void fixedLists_data();
    void fixedLists();
    void updateTasksFollowTheApps();

    void statusCallback_data();
    void statusCallback();
    void taskTextRoundTrip();
    void taskTextStatus_data();
    void taskTextStatus();
    void taskTextByUrl_data();
    void taskTextByUrl();
    void progressText();
    void notices_data();
    void notices();
};

void MarketTasksTest::appRequest_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("appurl");
    QTest::addColumn<bool>("isbig");
    QTest::addColumn<QString>("iconurl");
    QTest::addColumn<qint64>("size");

    // The fields common to the rows, without the enclosing braces. Each row appends its own fields
    // and appRequest() adds the braces and the item's key.
    const QString base = QStringLiteral("\"aid\":\"7\",\"softname\":\"Game\",\"version\":\"3\",\"packageName\":\"com.game\"");
    // An empty packeturl counts as missing: url is used and isbig stays false. The size arrives as
    // text, "1024", and becomes the number 1024.
    QTest::newRow("2000 url when packeturl empty")
        << 2000 << base + ",\"packeturl\":\"\",\"url\":\"U\",\"size\":\"1024\"" << "U" << false << "" << qint64(1024);
    // With both addresses filled, packeturl wins over url and sets isbig. An item without a size
    // gives 0.
    QTest::newRow("2000 packeturl makes a package")
        << 2000 << base + ",\"packeturl\":\"P\",\"url\":\"U\"" << "P" << true << "" << qint64(0);
    // For kind 2000 an empty iconUrl is replaced by the lower-case iconurl.
    QTest::newRow("2000 iconurl fallback")
        << 2000 << base + ",\"url\":\"U\",\"iconUrl\":\"\",\"iconurl\":\"I\"" << "U" << false << "I" << qint64(0);
    // The same item as in the row above, but kind 2002 reads iconUrl alone, so the icon stays
    // empty.
    QTest::newRow("2002 no iconurl fallback")
        << 2002 << base + ",\"url\":\"U\",\"iconUrl\":\"\",\"iconurl\":\"I\"" << "U" << false << "" << qint64(0);
    // Kind 2001 takes url although packeturl is filled, and so isbig stays false.
    QTest::newRow("2001 ignores packeturl")
        << 2001 << base + ",\"packeturl\":\"P\",\"url\":\"U\",\"iconUrl\":\"J\"" << "U" << false << "J" << qint64(0);
    // The item has no url at all, so the address can only have come from packeturl.
    QTest::newRow("2008 packeturl") << 2008 << base + ",\"packeturl\":\"P\"" << "P" << true << "" << qint64(0);
    // A size that is not a whole number becomes 0; "1.5" is not cut to 1.
    QTest::newRow("size with a fraction") << 2005 << base + ",\"url\":\"U\",\"size\":\"1.5\"" << "U" << false << ""
                                          << qint64(0);
    // The size may also come without quotes and must give the same kind of result as the text
    // form.
    QTest::newRow("size as a JSON number") << 2006 << base + ",\"url\":\"U\",\"size\":4096" << "U" << false << ""
                                           << qint64(4096);
}

void MarketTasksTest::appRequest()
{
    QFETCH(int, kind);
    QFETCH(QString, item);
    // The key around the item has to come back as onlyId, while the aid inside it becomes the
    // softid. The two ids must not be mixed up.
    const STUDOWNLOAD t = MarketManager::parseAppDownloadInfo(kind, "{\"515262_a\":{" + item + "}}");
    // QTEST compares with the current row's column of that name, so these four values need no
    // QFETCH.
    QTEST(t.appurl, "appurl");
    QTEST(t.isbig, "isbig");
    QTEST(t.iconurl, "iconurl");
    QTEST(t.isize, "size");
    QCOMPARE(t.softid, QStringLiteral("7"));
    QCOMPARE(t.onlyId, QStringLiteral("515262_a"));
    QCOMPARE(t.packagename, QStringLiteral("com.game"));
    QCOMPARE(t.imarkettype, qint64(kind));
    QCOMPARE(t.idownloadtype, qint64(2));
    // A fresh app request has status "21", note "0" and download type 2, whatever its kind.
    QCOMPARE(t.status, QStringLiteral("21"));
    QCOMPARE(t.note, QStringLiteral("0"));
}

void MarketTasksTest::pictureRequest_data()
{
    QTest::addColumn<bool>("asApp");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("softid");
    QTest::addColumn<QString>("onlyId");
    QTest::addColumn<qint64>("downloadType");
    // For kind 2003 the item's key becomes the softid only and onlyId stays empty. For 2004 in the
    // next row the key fills both.
    QTest::newRow("2003 picture") << false << 2003 << "10114198" << "" << qint64(3);
    QTest::newRow("2004 picture") << false << 2004 << "10114198" << "10114198" << qint64(3);
    // The app parser accepts kind 2003 too and must give the same picture task as the picture
    // parser.
    QTest::newRow("2003 through the app parse") << true << 2003 << "10114198" << "" << qint64(3);
    // Kind 2004 has no such way through the app parser: the result is the empty task with download
    // type 0.
    QTest::newRow("2004 not an app kind") << true << 2004 << "" << "" << qint64(0);
    QTest::newRow("2000 not a picture kind") << false << 2000 << "" << "" << qint64(0);
    QTest::newRow("unknown kind") << true << 1999 << "" << "" << qint64(0);
}

void MarketTasksTest::pictureRequest()
{
    QFETCH(bool, asApp);
    QFETCH(int, kind);
    // The key is the picture's id. The task has no picture fields of its own here: picurl arrives
    // in appurl and picname in appname.
    const QString text = QStringLiteral("{\"10114198\":{\"iconurl\":\"I\",\"picname\":\"Sky\",\"picurl\":\"P\"}}");
    const STUDOWNLOAD t = asApp ? MarketManager::parseAppDownloadInfo(kind, text)
                                : MarketManager::parsePictureDownloadInfo(kind, text);
    QTEST(t.softid, "softid");
    QTEST(t.onlyId, "onlyId");
    QTEST(t.idownloadtype, "downloadType");
    // Download type 3 marks an accepted picture. The refused rows have type 0 and must not carry a
    // status either.
    if (t.idownloadtype == 3) {
        QCOMPARE(t.appurl, QStringLiteral("P"));
        QCOMPARE(t.appname, QStringLiteral("Sky"));
        QCOMPARE(t.iconurl, QStringLiteral("I"));
        QCOMPARE(t.imarkettype, qint64(kind));
    } else {
        QVERIFY(t.status.isEmpty());
    }
}

void MarketTasksTest::lastItemWins()
{
    // Text order, not key order: "b" comes first and "a" last.
    const STUDOWNLOAD t = MarketManager::parseAppDownloadInfo(
        2000, QStringLiteral("{\"b\":{\"aid\":\"2\",\"url\":\"U2\"},\"a\":{\"aid\":\"1\",\"url\":\"U1\"}}"));
    // The item written last supplies the task. A QJsonObject keeps its keys sorted, so walking one
    // would end at "b" and give softid "2" instead.
    QCOMPARE(t.onlyId, QStringLiteral("a"));
    QCOMPARE(t.softid, QStringLiteral("1"));
    // Not JSON, or an empty object: the empty waiting task, which the manager ignores.
    for (const QString &text : {QStringLiteral("alert(1)"), QStringLiteral("{}")}) {
        // Both texts have to come back as a default task rather than as a half-filled one.
        const STUDOWNLOAD empty = MarketManager::parseAppDownloadInfo(2000, text);
        QCOMPARE(empty.idownloadtype, qint64(0));
        QVERIFY(empty.softid.isEmpty());
    }
}

void MarketTasksTest::fixedLists_data()
{
    QTest::addColumn<bool>("fromList");
    // Only makeDownloadTask() receives the kind. The rows for downloadTaskFromList() pass 0 here,
    // because that function finds the kind in the list.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("softid");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("marketKind");
    QTest::addColumn<QString>("status");

    // A one-click list leaves the size at index 4 empty and the status at index 7 blank; the
    // expected task still has size 0 and status "21".
    const QStringList oneClick{"9", "I", "U", "Game", "", "com.game", "3", " ", " ", "2000"};
    QTest::newRow("one-click") << false << 2000 << oneClick << "9" << qint64(0) << qint64(2000) << "21";
    // The list itself names kind 2000, but makeDownloadTask() is called with 2002 and returns an
    // empty task.
    QTest::newRow("one-click of another kind") << false << 2002 << oneClick << "" << qint64(0) << qint64(0) << "";
    // Six of the ten entries: a short list is refused as a whole, not filled as far as it goes.
    QTest::newRow("one-click too short") << false << 2000 << QStringList(oneClick.mid(0, 6)) << "" << qint64(0) << qint64(0) << "";
    // In a rebuilt list index 4 is the size, index 7 the status and index 9 the kind. The size
    // "-5" is taken over as it is, sign included.
    const QStringList rebuilt{"9", "I", "U", "Game", "-5", "com.game", "3", "35", "x", "2005"};
    QTest::newRow("rebuilt") << true << 0 << rebuilt << "9" << qint64(-5) << qint64(2005) << "35";
    // The exponent form is not read as 1000: a size that is not plain digits becomes 0, and the
    // rest of the task is still filled.
    QTest::newRow("rebuilt, size not a number")
        << true << 0 << QStringList{"9", "I", "U", "Game", "1e3", "com.game", "3", "24", "x", "2000"} << "9"
        << qint64(0) << qint64(2000) << "24";
    // Nine entries end at index 8, so the kind at index 9 is missing and nothing is taken from the
    // list.
    QTest::newRow("rebuilt too short") << true << 0 << QStringList(rebuilt.mid(0, 9)) << "" << qint64(0) << qint64(0) << "";
}

void MarketTasksTest::fixedLists()
{
    QFETCH(bool, fromList);
    QFETCH(int, kind);
    QFETCH(QStringList, list);
    const STUDOWNLOAD t = fromList ? MarketManager::downloadTaskFromList(list)
                                   : MarketManager::makeDownloadTask(kind, list);
    QTEST(t.softid, "softid");
    QTEST(t.isize, "size");
    QTEST(t.imarkettype, "marketKind");
    QTEST(t.status, "status");
    // Neither list form carries an onlyId or the package mark, so both stay at their defaults.
    QVERIFY(t.onlyId.isEmpty());
    QVERIFY(!t.isbig);
}

void MarketTasksTest::updateTasksFollowTheApps()
{
    // The id is part of the address, so a task's appurl shows which app it was made from.
    auto app = [](const QString &package, const QString &id, const QString &size) {
        STUAPPDETAILSINFO a;
        a.packageName = package;
        a.appId = id;
        a.appSize = size;
        a.updateUrl = QStringLiteral("http://u/") + id;
        a.versionCode = QStringLiteral("5");
        return a;
    };
    // The wanted packages and the known apps overlap in two names. "com.none" has no app and
    // "com.c" was not asked for, so neither gives a task.
    const QList<STUDOWNLOAD> tasks = MarketManager::makeUpdateTasks(
        {"com.b", "com.a", "com.none"}, {app("com.a", "1", "100"), app("com.c", "3", "1"), app("com.b", "2", "x")});
    QCOMPARE(tasks.size(), 2);
    // The tasks follow the order of the app list, where com.a stands before com.b, and not the
    // order of the wanted names.
    QCOMPARE(tasks.at(0).packagename, QStringLiteral("com.a"));
    QCOMPARE(tasks.at(0).isize, qint64(100));
    QCOMPARE(tasks.at(1).packagename, QStringLiteral("com.b"));
    // The size "x" is not a number and becomes 0; the update is still offered.
    QCOMPARE(tasks.at(1).isize, qint64(0));
    QCOMPARE(tasks.at(1).appurl, QStringLiteral("http://u/2"));
    QCOMPARE(tasks.at(1).imarkettype, qint64(2000));
    QCOMPARE(tasks.at(1).status, QStringLiteral("21"));
}

void MarketTasksTest::statusCallback_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("onlyId");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("expected");
    // The callback's second argument is a JSON text in single quotes, keyed by onlyId. Its first
    // argument depends on the status: 2 for "23" here, 1 for the installed "1" in the next row.
    QTest::newRow("plain id") << qint64(2000) << "515262_a" << "23"
                              << "vl_callback(2,'{\"515262_a\":{\"status\":\"23\"}}')";
    QTest::newRow("installed state") << qint64(2008) << "x" << "1" << "vl_callback(1,'{\"x\":{\"status\":\"1\"}}')";
    // This kind and the two below have no page callback, so the list of texts must be empty.
    QTest::newRow("picture kind") << qint64(2003) << "x" << "23" << "";
    QTest::newRow("wallpaper kind") << qint64(2004) << "x" << "23" << "";
    QTest::newRow("local file") << qint64(1) << "x" << "23" << "";
}

void MarketTasksTest::statusCallback()
{
    QFETCH(qint64, kind);
    QFETCH(QString, onlyId);
    QFETCH(QString, status);
    QFETCH(QString, expected);
    STUDOWNLOAD t = task(QStringLiteral("1"), QStringLiteral("com.a"), QStringLiteral("A"), kind, status);
    // Replaces the "1_a" that task() derived from the softid.
    t.onlyId = onlyId;
    const QStringList texts = MarketManager::statusCallbacks(t);
    QCOMPARE(texts.join(QString()), expected);
    // Joining an empty list and joining a list with one empty text both give an empty string, so
    // the number of texts is checked separately.
    QCOMPARE(texts.size(), expected.isEmpty() ? 0 : 1);
}

void MarketTasksTest::taskTextRoundTrip()
{
    // What a page may put into a name comes back unchanged, in the task text and in the page's
    // callback, which the page evaluates as a script.
    const QString hostile = QStringLiteral("a\"b\\c'd\ne\u2028</script>");
    STUDOWNLOAD t = task(QStringLiteral("7"), QStringLiteral("com.a"), hostile, 2000);
    // In the callback the onlyId is an object key, so the same text is tried both as a value and
    // as a key.
    t.onlyId = hostile;
    t.isbig = true;
    t.isize = 5242880;
    // value(0) gives an empty string for an empty list, so a missing text shows up as a failed
    // parse and not as an access out of range.
    const QJsonObject o = parsed(MarketManager::downloadTaskToJson(t).value(0));
    QCOMPARE(o.value("appname").toString(), hostile);
    QCOMPARE(o.value("onlyId").toString(), hostile);
    QCOMPARE(o.value("isize").toDouble(), 5242880.0);
    QCOMPARE(o.value("status").toInt(), 23);
    // toInt() gives 0 for a JSON true, so the flag has to be written as the number 1.
    QCOMPARE(o.value("isbig").toInt(), 1);
    QCOMPARE(o.value("totailsize").toInt(), 0);
    QCOMPARE(o.keys().size(), 15);
    // A parsed QJsonObject has lost the order of the fields, so the order is checked on the raw
    // text.
    QVERIFY(MarketManager::downloadTaskToJson(t).value(0).startsWith("{\"softid\":\"7\",\"iconurl\":\"\",\"appurl\":"));

    QJSEngine engine;
    // The text is decoded twice, first as a script string and then by JSON.parse. The quote,
    // backslash, apostrophe and line breaks have to survive both steps.
    engine.evaluate(QStringLiteral("var got; function vl_callback(type, text) { got = JSON.parse(text); }"));
    const QJSValue result = engine.evaluate(MarketManager::statusCallbacks(t).value(0));
    // A name that broke out of the string would show here as a script error.
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    const QJSValue got = engine.globalObject().property("got");
    // The lookup by the full name succeeds only if the key came through both decodings unchanged.
    QCOMPARE(got.property(hostile).property("status").toString(), QStringLiteral("23"));
}

void MarketTasksTest::taskTextStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("isNumber");
    // A status that is a valid JSON number is written bare. The others must be quoted: an empty
    // one would leave a gap after the colon, and "021" is not a JSON number because of its leading
    // zero.
    QTest::newRow("number") << "35" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("text") << "x);alert(1" << false;
    QTest::newRow("leading zero") << "021" << false;
}

void MarketTasksTest::taskTextStatus()
{
    QFETCH(QString, status);
    QFETCH(bool, isNumber);
    const QJsonObject o = parsed(MarketManager::downloadTaskToJson(task("1", "com.a", "A", 2000, status)).value(0));
    // Needed for the row with the empty status: after a failed parse the object is empty and both
    // later checks would pass on it.
    QVERIFY(!o.isEmpty());
    QCOMPARE(o.value("status").isDouble(), isNumber);
    if (!isNumber)
        QCOMPARE(o.value("status").toString(), status);
}

void MarketTasksTest::taskTextByUrl_data()
{
    QTest::addColumn<QString>("appurl");
    QTest::addColumn<QString>("softid");
    // The first run of digits is taken, 2000345, and not the later 9 in the file name.
    QTest::newRow("first digits") << "http://m.example/apk/download/2000345/a9.apk" << "2000345";
    // Without digits the softid is empty; the task's own "7" is not used in its place.
    QTest::newRow("no digits") << "http://m.example/apk/download/a.apk" << "";
    QTest::newRow("empty") << "" << "";
}

void MarketTasksTest::taskTextByUrl()
{
    QFETCH(QString, appurl);
    QFETCH(QString, softid);
    STUDOWNLOAD t = task(QStringLiteral("7"), QStringLiteral("com.a"), QStringLiteral("A"), 2000);
    t.appurl = appurl;
    const QJsonObject byUrl = parsed(MarketManager::downloadTaskToJsonByUrl(t).value(0));
    QCOMPARE(byUrl.value("softid").toString(), softid);
    QJsonObject byKey = parsed(MarketManager::downloadTaskToJson(t).value(0));
    // insert() replaces the "7" from the task. After that the objects must be equal, so the softid
    // is the only difference between the two forms.
    byKey.insert("softid", softid);
    QCOMPARE(byUrl, byKey);
}

void MarketTasksTest::progressText()
{
    const QString text = MarketManager::progressToJson(QStringLiteral("2000345"), 20, QStringLiteral("1.00"),
                                                       QStringLiteral("5.00")).value(0);
    // Compared as raw text, which fixes the order of the fields and shows the progress as a number
    // beside sizes that stay strings.
    QCOMPARE(text, QStringLiteral("{\"softid\":\"2000345\",\"process\":20,\"currentsize\":\"1.00\",\"totailsize\":\"5.00\"}"));
    // A quote and a lone backslash would break the JSON if they were pasted in without escaping.
    QCOMPARE(parsed(MarketManager::progressToJson("a\"b", 1, "\\", "")[0]).value("softid").toString(),
             QStringLiteral("a\"b"));
}

void MarketTasksTest::notices_data()
{
    QTest::addColumn<qint64>("kind");
    // The expected codes in sending order: the notice for the market's page first, the one for the
    // task list last.
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("pageListEmpty");
    QTest::newRow("2000") << qint64(2000) << QList<int>{APP_UI_TARNMARKET_STATUS, APP_UI_TASK_MANAGER_STATUS} << false;
    QTest::newRow("2001") << qint64(2001) << QList<int>{APP_UI_WOWSEARCHMARKET_STATUS, APP_UI_TASK_MANAGER_STATUS} << false;
    QTest::newRow("2002") << qint64(2002) << QList<int>{APP_UI_FPWAPMARKET_STATUS, APP_UI_TASK_MANAGER_STATUS} << false;
    // The page of kind 2003 is notified without any text; the task list still gets the full one.
    QTest::newRow("2003 empty list") << qint64(2003) << QList<int>{APP_UI_AIBIZHIMARKET_STATUS, APP_UI_TASK_MANAGER_STATUS} << true;
    // Kind 2004 has no page notice, so the task list's notice is both the first and the last.
    QTest::newRow("2004 task list only") << qint64(2004) << QList<int>{APP_UI_TASK_MANAGER_STATUS} << false;
    QTest::newRow("2005") << qint64(2005) << QList<int>{APP_UI_BORPO_MARKET_STATUS, APP_UI_TASK_MANAGER_STATUS} << false;
    QTest::newRow("2006") << qint64(2006) << QList<int>{APP_UI_APKOL_MARKET_STATUS, APP_UI_TASK_MANAGER_STATUS} << false;
    QTest::newRow("2007") << qint64(2007) << QList<int>{APP_UI_SEVENXZ_MARKET_STATUS, APP_UI_TASK_MANAGER_STATUS} << false;
    QTest::newRow("2008 is 40100") << qint64(2008) << QList<int>{40100, APP_UI_TASK_MANAGER_STATUS} << false;
    QTest::newRow("local file") << qint64(1) << QList<int>{APP_UI_TASK_MANAGER_STATUS} << false;
}

void MarketTasksTest::notices()
{
    QFETCH(qint64, kind);
    QFETCH(QList<int>, codes);
    QFETCH(bool, pageListEmpty);
    const STUDOWNLOAD t = task("7", "com.a", "A", kind);
    const auto notices = taskStatusNotices(t);
    QList<int> sent;
    for (const auto &notice : notices)
        sent << notice.first;
    QCOMPARE(sent, codes);
    // With a single code first() is the task list's own notice, and there is no page list to look
    // at.
    if (codes.size() == 2)
        QCOMPARE(notices.first().second.isEmpty(), pageListEmpty);
    // Whatever the kind, the last notice carries the same text that downloadTaskToJson() gives for
    // the task.
    QCOMPARE(notices.last().second, MarketManager::downloadTaskToJson(t));
    const auto progress = taskProgressNotice("20007", 5, "0.25", "5.00");
    QCOMPARE(progress.first, int(APP_UI_TASK_MANAGER_PROCESS));
}

// A core application is enough: nothing here shows a window.
QTEST_GUILESS_MAIN(MarketTasksTest)
#include "tst_markettasks.moc"
