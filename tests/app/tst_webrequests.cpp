// The web requests end to end: the screens' commands go through MARLO::requestData, the builders
// and the web facade to the fake web service on loopback, which checks what arrives byte for byte;
// the replies come back to the window's slotHMRecive with their sequence and extra. Failures of
// every kind give one reply with the error flag, and the home page shows the failure.
#include "agent/request/webrequest.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "fakes/fakewebservice.h"
#include "market/hmanager.h"
#include "market/marketweb.h"
#include "market/tarncookie.h"
#include "market/tarnrequests.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

using namespace CommandCode;

namespace {

// One emission of HManager::signalRecieveMsg: the facade's reply with its code, sequence, body and
// extra, before the window turns it into answers for the screens.
struct Reply
{
    bool error = false;
    STUHTTPRES record;
};

// What the window passes on to the screens. One reply can be followed by an answer here, so the
// tests look at both lists when a failure has to be visible to the user.
struct Answer
{
    bool error = false;
    int code = 0;
    QStringList data;
};

// Takes the lock that guards the global cookie. The tests set the cookie before sending, since its
// value at that moment decides the header.
void setCookie(const QString &value)
{
    QMutexLocker lock(&marketCookieMutex);
    marketCookie = value;
}

} // namespace

// All tests share one service, one window and the fixtures' routes loaded at the start. init()
// clears what was recorded but leaves routes, endpoints and the selected device alone, so a test
// that changes one of these has to put it back itself.
class WebRequestsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void requestsReachTheService_data();
    void requestsReachTheService();
    void commentTextSurvivesTheTrip();
    void refusedArgumentsSendNothing();
    void perRequestWorkersRunSideBySide();
    void longLivedRequestKeepsTheLatest();
    void failures_data();
    void failures();
    void connectDescribesThePhone_data();
    void connectDescribesThePhone();
    void connectReplyThatIsNoJson();
    void multiUpdateWaitsForTheCookie();
    void multiUpdateWithoutCookieFails();

private:
    // The recorded replies with this code, in order of arrival. It is needed where one event sets
    // off requests of different codes.
    QList<Reply> repliesOf(int code) const;
    // Back to the fixtures' routes, after a test added its own.
    void restoreRoutes();
    // Two requests of one code with the first answered late.
    void sendTwoWithTheFirstSlow(int code, const QByteArray &slowMatch, const QStringList &first,
                                 const QStringList &second);
    // Makes a fixed phone the current device. The test that calls it resets the device at its end.
    void selectPhone();

    testsupport::AppFolder m_folder;
    FakeWebService m_web;
    MARLO *m_window = nullptr;
    // Filled from the facade's signal, in order of arrival. The tests of parallel and superseded
    // requests depend on that order.
    QList<Reply> m_replies;
    QList<Answer> m_answers;
};

// Runs once and wires the whole chain: the fake service, the facade, the seam through which
// requestData() finds the facade, and the window that receives the replies. The recorders are
// connected last, before any test sends something.
void WebRequestsTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    MARLO::setApplicationFolder(m_folder.path());
    m_window = MARLO::instance();
    QVERIFY(m_web.listen() != 0);
    // Fails at once if no fixture was loaded; otherwise each later test would fail for want of a
    // route.
    QVERIFY(m_web.loadFixtures(testsupport::fixturePath(QStringLiteral("web"))) > 0);
    applyWebEndpoints(m_web.hostAndPort(), QString(), QString());

    HManager *web = installMarketWeb();
    shellSeams().webRequests = [web]() -> WebRequestSink * { return web; };
    connectMarketWeb(m_window);
    // What slotHMRecive is given, in the order it is given.
    connect(web, &HManager::signalRecieveMsg, this,
            [this](bool error, const STUHTTPRES &reply) { m_replies << Reply{error, reply}; });
    connect(m_window, &MARLO::signalResponseDataReady, this,
            [this](bool error, int code, const QStringList &data) { m_answers << Answer{error, code, data}; });
    // Fixes the system version and bitness. Rows 20017 and 20020 expect "10.0" and "64" in their
    // bodies, whatever machine the tests run on.
    setOsVersion(QStringLiteral("10.0"), QStringLiteral("64"));
}

// Runs before each test and each data row. Starting without a cookie matters for the multi update,
// which waits for one, and the time limit is put back because some tests shorten it.
void WebRequestsTest::init()
{
    m_web.clearRequests();
    m_replies.clear();
    m_answers.clear();
    setCookie(QString());
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "WEBTIMEOUT", QStringLiteral("10000")), 0);
}

// The seams are reset first, since their lambda holds the raw HManager pointer. The current device
// is global state as well and goes back to the default before the window is deleted.
void WebRequestsTest::cleanupTestCase()
{
    shellSeams() = ShellSeams();
    setCurrentDevice(CurrentDevice());
    delete m_window;
}

QList<Reply> WebRequestsTest::repliesOf(int code) const
{
    QList<Reply> out;
    for (const Reply &reply : m_replies)
        if (reply.record.code == code)
            out << reply;
    return out;
}

// Clears before loading: the routes a test added would otherwise stay beside the fixtures and go
// on answering later requests.
void WebRequestsTest::restoreRoutes()
{
    m_web.clearRoutes();
    QVERIFY(m_web.loadFixtures(testsupport::fixturePath(QStringLiteral("web"))) > 0);
}

// Adds a route that answers 300 ms late and sends both requests without waiting in between, so the
// second leaves while the first is still open. The caller has to call restoreRoutes() once the
// late answer no longer matters.
void WebRequestsTest::sendTwoWithTheFirstSlow(int code, const QByteArray &slowMatch, const QStringList &first,
                                              const QStringList &second)
{
    FakeWebRoute slow = FakeWebRoute::json("/pc/api", slowMatch, "{\"issucc\":\"1\",\"data\":[]}");
    slow.delayMs = 300;
    m_web.addRoute(slow);
    m_window->requestData(code, first);
    m_window->requestData(code, second);
}

void WebRequestsTest::selectPhone()
{
    CurrentDevice device;
    device.selected = true;
    device.info.pid = QStringLiteral("6860");
    device.info.vid = QStringLiteral("04E8");
    device.info.device = QStringLiteral("SER1");
    device.info.model = QStringLiteral("GT-I9300");
    setCurrentDevice(device);
}

// Each row gives a command, its arguments and the exact bytes expected at the service. sendsCookie
// is about the header being there at all: with true and an empty cookie, an empty header is
// expected; with false, none, even if a cookie is set as in the first row.
void WebRequestsTest::requestsReachTheService_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("cookie");      // the market's cookie when the request leaves
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("sendsCookie");
    QTest::addColumn<QByteArray>("body");     // "@STAMP@" stands for the one time stamp
    QTest::addColumn<QString>("extra");

    const QString none;
    QTest::newRow("20000 drivers") << int(TRADE_TARN_MARKET_DRIVERS) << QStringList{"4EE7", "18D1", "6.1", "64"} << "ck"
        << QByteArray("/pc/api") << false
        << QByteArray(R"({"request":"drivers","params":{"pid":"4EE7","vid":"18D1","os":"6.1","bit":"64"}})") << none;
    // The package name is not part of the body. It travels as extra and comes back with the reply,
    // which is how the receiver can tell which app the detail belongs to.
    QTest::newRow("20002 detail") << int(TRADE_TARN_MARKET_DETAIL) << QStringList{"77", "all", "com.example.maps"} << ""
        << QByteArray("/pc/api") << true << QByteArray(R"({"request":"detail","params":{"id":"77","type":"all"}})")
        << "com.example.maps";
    // Here the package goes both into the body and into extra. A fourth argument is accepted and
    // dropped, unlike 20002, which refuses one.
    QTest::newRow("20003 single update") << int(TRADE_TARN_MARKET_SINGLE_UPDATE)
        << QStringList{"com.example.maps", "1.2", "12", "ignored"} << "" << QByteArray("/pc/api") << true
        << QByteArray(R"({"request":"single_update","params":{"package":"com.example.maps","version_name":"1.2","version_code":"12"}})")
        << "com.example.maps";
    // The argument is already the complete body and is sent unchanged. The row needs a cookie,
    // because without one this command waits instead of sending.
    const QByteArray multi = R"({"request":"multi_update","params":[{"package":"a.b","version_name":"1","version_code":"1"}]})";
    QTest::newRow("20004 multi update") << int(TRADE_TARN_MARKET_MULTI_UPDATE) << QStringList{QString::fromUtf8(multi)}
        << "ck-1" << QByteArray("/pc/api") << true << multi << none;
    QTest::newRow("20005 guess fav") << int(TRADE_TARN_MARKET_GUESS_FAV) << QStringList{"77", "29", "com.example.maps"}
        << "" << QByteArray("/pc/api") << true << QByteArray(R"({"request":"guess_fav","params":{"id":"77","limit":"29"}})")
        << "com.example.maps";
    QTest::newRow("20006 comment") << int(TRADE_TARN_MARKET_COMMENT) << QStringList{"77", "w1", "0"} << ""
        << QByteArray("/pc/api") << true
        << QByteArray(R"({"request":"comment","params":{"id":"77","w":"w1","offset":"0"}})") << none;
    QTest::newRow("20007 commit comment, Chinese") << int(TRADE_TARN_MARKET_COMMIT_COMMENT)
        << QStringList{"77", QStringLiteral("很好用"), "5"} << "ck-2" << QByteArray("/pc/api") << true
        << QStringLiteral(R"({"request":"commit_comment","params":{"id":"77","content":"很好用","stars":"5"}})").toUtf8()
        << none;
    // The argument does not reach the body, whose keyword is fixed. limit and offset are JSON
    // numbers here, while the other rows write theirs as strings.
    QTest::newRow("20008 search soft") << int(TRADE_TARN_MARKET_SEARCH_SOFT) << QStringList{"whatever"} << ""
        << QByteArray("/pc/api") << true
        << QByteArray(R"({"request":"search_soft","params":{"keyword":"tarna","type":"all","limit":1,"offset":0}})")
        << none;
    QTest::newRow("20009 device info") << int(TRADE_TARN_MARKET_MOB_DEVICE_INFO) << QStringList{"Xiaomi", "MI 2", "phone"}
        << "" << QByteArray("/pc/api") << true
        << QByteArray(R"({"request":"mob_device_info","params":{"manufacturer":"Xiaomi","model":"MI 2","device_type":"phone"}})")
        << none;
    QTest::newRow("20010 commit comment reply") << int(TRADE_TARN_MARKET_COMMIT_COMMENT_REPLY)
        << QStringList{"c9", QStringLiteral("谢谢")} << "" << QByteArray("/pc/api") << true
        << QStringLiteral(R"({"request":"commit_comment_reply","params":{"cid":"c9","content":"谢谢"}})").toUtf8() << none;
    QTest::newRow("20011 comment reply") << int(TRADE_TARN_MARKET_COMMENT_REPLY) << QStringList{"c9", "10", "0"} << ""
        << QByteArray("/pc/api") << true
        << QByteArray(R"({"request":"comment_reply","params":{"cid":"c9","limit":"10","offset":"0"}})") << none;
    QTest::newRow("20012 recommend") << int(TRADE_TARN_MARKET_RECOMMEND) << QStringList{"54521", "101", "2"} << "ck-3"
        << QByteArray("/pc/api") << true
        << QByteArray(R"({"request":"recommend","params":{"cid":"54521","limit":"101","offset":"2"}})") << none;

    // Arguments are fields joined by "#". The entry with two fields does not appear in the body,
    // the one with three does, and its third field is not sent.
    QTest::newRow("20016 device type") << int(TRADE_BACKEND_PHONE_TYPE_SEARCH) << QStringList{"4EE7#18D1", "4EE8#18D1#x"}
        << "" << QByteArray("/pc/api/api") << false
        << QByteArray(R"({"request":"devicetype","params":[{"pid":"4EE8","vid":"18D1"}]})") << none;
    // Each argument becomes one object built from its first three fields; the fourth stays out of
    // the body. extra is the arguments joined by "$", so it still has that fourth field. The "$"
    // inside the model is sent as it is.
    QTest::newRow("20017 unknown device, $ unchanged") << int(TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT)
        << QStringList{"4EE7#18D1#M$1#inst", "4EE8#18D1#Nexus 5#inst2"} << "" << QByteArray("/pc/api/pcClient") << false
        << QByteArray(R"({"request":"deviceinfo","params":[)"
                      R"({"os":"10.0","bit":"64","pid":"4EE7","vid":"18D1","model":"M$1","datatime":"@STAMP@"},)"
                      R"({"os":"10.0","bit":"64","pid":"4EE8","vid":"18D1","model":"Nexus 5","datatime":"@STAMP@"}]})")
        << "4EE7#18D1#M$1#inst$4EE8#18D1#Nexus 5#inst2";
    QTest::newRow("20018 picture") << int(TRADE_BACKEND_PHONE_PICTURE_SEARCH) << QStringList{"4EE7", "18D1", "Nexus 5"}
        << "" << QByteArray("/pc/api/pcClient") << false
        << QByteArray(R"({"request":"picture","params":{"pid":"4EE7","vid":"18D1","model":"Nexus 5"}})") << none;
    // "$" becomes "#@" and "#" becomes "#&", so M$1#2 turns into M#@1#&2. Both replacements begin
    // with "#", so the order matters: replacing "$" first and then every "#" would give M#&@1#&2.
    QTest::newRow("20020 driver, $ and # escaped") << int(TRADE_BACKEND_DRIVER_SEARCH)
        << QStringList{"4EE7", "18D1", "M$1#2"} << "" << QByteArray("/pc/api/pcClient") << false
        << QByteArray(R"({"request":"driver","params":{"pid":"4EE7","vid":"18D1","model":"M#@1#&2","os":"10.0","bit":"64"}})")
        << none;
    // The system version and bitness come from the arguments, 6.1 and 32, not from the values set
    // in initTestCase() as in the driver row.
    QTest::newRow("20021 device fill") << int(TRADE_BACKEND_DEVICE_INFO_COLLECT)
        << QStringList{"4EE7", "18D1", "Nexus 5", "6.1", "32"} << "" << QByteArray("/pc/api/pcClient") << false
        << QByteArray(R"({"request":"devicefill","params":{"pid":"4EE7","vid":"18D1","model":"Nexus 5","os":"6.1","bit":"32"}})")
        << none;
    // Without arguments the body has no params key at all, rather than an empty one.
    QTest::newRow("20022 market") << int(TRADE_BACKEND_CP_MARKET) << QStringList() << "" << QByteArray("/pc/api/pcClient")
        << false << QByteArray(R"({"request":"market"})") << none;
}

// Follows one request both ways: first the bytes at the service, then the reply, which has to
// bring back the code, sequence and extra of its request.
void WebRequestsTest::requestsReachTheService()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(QString, cookie);
    QFETCH(QByteArray, path);
    QFETCH(bool, sendsCookie);
    QFETCH(QByteArray, body);
    QFETCH(QString, extra);

    setCookie(cookie);
    // Read before sending: the request takes this number and leaves the counter one higher, which
    // the last check confirms.
    const qint64 sequence = httpRequestSeq.load();
    m_window->requestData(code, args);
    QVERIFY(m_web.waitForRequests(1));
    const FakeWebRequest request = m_web.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, path);
    QCOMPARE(request.header("Host"), m_web.hostAndPort().toUtf8());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // Presence and value are checked apart, because an empty cookie header and no header are
    // different results.
    QCOMPARE(request.hasHeader("cookie"), sendsCookie);
    if (sendsCookie)
        QCOMPARE(request.header("cookie"), cookie.toUtf8());
    QByteArray received = request.body;
    // The time of sending cannot be known beforehand, so the 14 digits are taken from the first
    // object received and put in for every placeholder. Both objects in row 20017 must therefore
    // carry the same stamp, or the byte comparison fails.
    if (body.contains("@STAMP@")) {
        const QRegularExpression stamp(QStringLiteral("\"datatime\":\"(\\d{14})\""));
        const QRegularExpressionMatch found = stamp.match(QString::fromUtf8(received));
        QVERIFY(found.hasMatch());
        body.replace("@STAMP@", found.captured(1).toUtf8());
    }
    QCOMPARE(received, body);
    // fromJson() gives a null document when parsing fails, so this shows that the expected text is
    // itself valid JSON.
    QVERIFY(!QJsonDocument::fromJson(received).isNull());

    QTRY_COMPARE(m_replies.size(), 1);
    QCOMPARE(m_replies.first().error, false);
    QCOMPARE(m_replies.first().record.code, code);
    QCOMPARE(m_replies.first().record.sequence, sequence);
    QCOMPARE(m_replies.first().record.extra, extra);
    QVERIFY(!m_replies.first().record.body.isEmpty());
    QCOMPARE(httpRequestSeq.load(), sequence + 1);
}

// The text holds quotes, backslashes and a tab, each of which would break or change the JSON
// string if written unescaped. The parsed value is compared instead of the bytes, since JSON
// allows more than one way to escape the same character.
void WebRequestsTest::commentTextSurvivesTheTrip()
{
    const QString content = QStringLiteral("他说 \"好\" C:\\path\\ 和\tend");
    m_window->requestData(TRADE_TARN_MARKET_COMMIT_COMMENT, {QStringLiteral("77"), content, QStringLiteral("4")});
    QVERIFY(m_web.waitForRequests(1));
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(m_web.requests().first().body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject params = parsed.object().value(QStringLiteral("params")).toObject();
    QCOMPARE(params.value(QStringLiteral("content")).toString(), content);
    QCOMPARE(params.value(QStringLiteral("stars")).toString(), QStringLiteral("4"));
    QCOMPARE(parsed.object().value(QStringLiteral("request")).toString(), QStringLiteral("commit_comment"));
    // Takes in the reply before the test ends, so that it is not recorded in the next one.
    QTRY_COMPARE(m_replies.size(), 1);
}

// Wrong argument counts are refused before a number is taken: four instead of three for the
// detail, two instead of three for guess fav, four instead of five for the device fill. The
// unchanged counter shows that no record was built for any of these calls.
void WebRequestsTest::refusedArgumentsSendNothing()
{
    const qint64 sequence = httpRequestSeq.load();
    m_window->requestData(TRADE_TARN_MARKET_DETAIL, {"77", "all", "com.example.maps", "fourth"});
    m_window->requestData(TRADE_TARN_MARKET_GUESS_FAV, {"77", "29"});
    m_window->requestData(TRADE_BACKEND_DEVICE_INFO_COLLECT, {"4EE7", "18D1", "Nexus 5", "6.1"});
    m_window->requestData(TRADE_TARN_MARKET_RECOMMEND_REPEAT, {"54521", "101", "2"});
    m_window->requestData(20019, {"x"});
    QCOMPARE(httpRequestSeq.load(), sequence);
    // A record of another type is dropped by the facade even with a valid code.
    STUHTTPREQ foreign = ReqhTarnRecomment().build({"1", "2", "3"});
    foreign.type = 2001;
    HManager::instance()->send(foreign);
    // The next valid request takes the number after the foreign record's, and is all that arrives.
    m_window->requestData(TRADE_TARN_MARKET_DETAIL, {"78", "all", "com.example.notes"});
    QVERIFY(m_web.waitForRequests(1));
    QTRY_COMPARE(m_replies.size(), 1);
    QCOMPARE(m_replies.first().record.sequence, sequence + 1);
    // Checked after the valid request was answered. The id 78 tells it apart from the refused
    // ones, which used 77.
    QCOMPARE(m_web.requests().size(), 1);
    QVERIFY(m_web.requests().first().body.contains("\"78\""));
}

// The slow route matches the id "slow", which is in the first body and not in the second. Two
// replies must come: a command that dropped its older request would give one and let the wait run
// out.
void WebRequestsTest::perRequestWorkersRunSideBySide()
{
    const qint64 first = httpRequestSeq.load();
    sendTwoWithTheFirstSlow(TRADE_TARN_MARKET_DETAIL, "\"id\":\"slow\"", {"slow", "all", "com.first"},
                            {"fast", "all", "com.second"});
    QTRY_COMPARE(m_replies.size(), 2);
    // Done before the comparisons, because a failing QCOMPARE leaves the function and the slow
    // route would stay for the tests after it.
    restoreRoutes();
    // The quick one answers first; each reply keeps its own sequence and extra.
    QCOMPARE(m_replies.at(0).record.sequence, first + 1);
    QCOMPARE(m_replies.at(0).record.extra, QStringLiteral("com.second"));
    QCOMPARE(m_replies.at(1).record.sequence, first);
    QCOMPARE(m_replies.at(1).record.extra, QStringLiteral("com.first"));
}

// The counterpart to the side by side test: a second comment request replaces the one still open.
// With the counter at 7, the reply must carry 8, and none may come for 7.
void WebRequestsTest::longLivedRequestKeepsTheLatest()
{
    const qint64 first = httpRequestSeq.load();
    sendTwoWithTheFirstSlow(TRADE_TARN_MARKET_COMMENT, "\"request\":\"comment\"", {"77", "w1", "0"},
                            {"77", "w1", "10"});
    QTRY_COMPARE(m_replies.size(), 1);
    QCOMPARE(m_replies.first().record.sequence, first + 1);
    QCOMPARE(m_replies.first().error, false);
    // Nothing more comes for the superseded one, even after the service answers it.
    QTest::qWait(500);
    QCOMPARE(m_replies.size(), 1);
    restoreRoutes();
}

// The names steer the branches in failures(). "404" and "500" are also converted to the number
// used as the HTTP status.
void WebRequestsTest::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("refused connection") << "refused";
    QTest::newRow("silent past the limit") << "silent";
    QTest::newRow("404") << "404";
    QTest::newRow("500") << "500";
    QTest::newRow("cut mid-body") << "cut";
}

// Each kind must end in one reply with the error flag and in failed recommendations at the
// screens. The endpoints, routes and device changed here are not covered by init(), so they are
// put back at the end.
void WebRequestsTest::failures()
{
    QFETCH(QString, kind);
    selectPhone();
    QTcpServer closedPort;   // a port nothing listens on once closed
    const QByteArray body = testsupport::readFixture(QStringLiteral("web/recommend.body"));
    FakeWebRoute route = FakeWebRoute::json("/pc/api", "\"request\":\"recommend\"", body);
    if (kind == QLatin1String("refused")) {
        // Listening lets the system choose a free port. Closing it again leaves a port number
        // where a connection is refused at once.
        QVERIFY(closedPort.listen(QHostAddress::LocalHost));
        const quint16 port = closedPort.serverPort();
        closedPort.close();
        applyWebEndpoints(QStringLiteral("127.0.0.1:%1").arg(port), QString(), QString());
    } else if (kind == QLatin1String("silent")) {
        QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "WEBTIMEOUT", QStringLiteral("300")), 0);
        route.silent = true;
    } else if (kind == QLatin1String("cut")) {
        // The service stops halfway: of a 400 byte body, 200 bytes would arrive. A body cut short
        // must count as a failure and not as a short success.
        route.cutAfter = body.size() / 2;
    } else {
        route.status = kind.toInt();
        route.body = "{\"error\":\"" + kind.toUtf8() + "\"}";
    }
    // Matches the same request as the recommend fixture, so the test relies on the route added
    // last being used. In the refused case the request never gets as far as this service.
    m_web.addRoute(route);

    m_window->requestData(TRADE_TARN_MARKET_RECOMMEND, {"54521", "101", "2"});
    QTRY_COMPARE(m_replies.size(), 1);
    QCOMPARE(m_replies.first().error, true);
    QCOMPARE(m_replies.first().record.code, int(TRADE_TARN_MARKET_RECOMMEND));
    if (kind == QLatin1String("404") || kind == QLatin1String("500"))
        QCOMPARE(m_replies.first().record.body, route.body);   // the body still travels
    // The home page hears that its recommendations failed.
    QTRY_VERIFY(std::any_of(m_answers.cbegin(), m_answers.cend(),
                            [](const Answer &a) { return a.code == TRADE_TARN_MARKET_RECOMMEND; }));
    for (const Answer &answer : m_answers)
        if (answer.code == TRADE_TARN_MARKET_RECOMMEND)
            QCOMPARE(answer.error, true);
    // Gives a second reply the time to appear, for example one for the error and one for the end
    // of the same request.
    QTest::qWait(50);
    QCOMPARE(m_replies.size(), 1);

    applyWebEndpoints(m_web.hostAndPort(), QString(), QString());
    restoreRoutes();
    setCurrentDevice(CurrentDevice());
}

// An empty model is replaced by a default. The density is width, space, height: with both empty
// the pair "400 300" is used, but with a width alone the height stays empty, giving "720 " with
// the space at the end.
void WebRequestsTest::connectDescribesThePhone_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("nothing known: the defaults") << "" << "" << ""
        << QByteArray(R"({"request":"connect","params":{"imei":"A1000007956033","manufacturer":"VellumarDefault",)"
                      R"("model":"G7","device_type":"USB","sdk":"10","network":"6","density":"400 300","client":"tarna"}})");
    QTest::newRow("width only, a quoted model") << "720" << "" << "X \"9\""
        << QByteArray(R"({"request":"connect","params":{"imei":"A1000007956033","manufacturer":"VellumarDefault",)"
                      R"("model":"X \"9\"","device_type":"USB","sdk":"10","network":"6","density":"720 ","client":"tarna"}})");
}

// Builds the record without sending it. Only the three fields under test are set, so the rest of
// the body shows the defaults in both rows.
void WebRequestsTest::connectDescribesThePhone()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, model);
    QFETCH(QByteArray, body);
    PhoneCommonInfo phone;
    phone.screenWidth = width;
    phone.screenHeight = height;
    phone.model = model;
    const qint64 sequence = httpRequestSeq.load();
    const STUHTTPREQ request = makeConnectRequest(phone);
    QCOMPARE(request.body.toUtf8(), body);
    QCOMPARE(request.code, int(TRADE_TARN_MARKET_CONNECT));
    QCOMPARE(request.type, 2000);
    QCOMPARE(request.sequence, sequence);
    QCOMPARE(request.url, marketApiUrl);
    QCOMPARE(httpRequestSeq.load(), sequence + 1);
}

// A reply with a good HTTP status can still be unusable. Such a reply must leave the old cookie in
// place, report the failure through signalGetCookie and not set off the request for
// recommendations that follows a successful connect.
void WebRequestsTest::connectReplyThatIsNoJson()
{
    setCookie(QStringLiteral("ck-before"));
    m_web.addRoute(FakeWebRoute::json("/pc/api", "\"request\":\"connect\"", "<html>maintenance</html>"));
    TarnChangeHttpCookie *cookie = TarnChangeHttpCookie::instance();
    // The spy is set up before start(), so that the signal cannot be missed.
    QSignalSpy got(cookie, &TarnChangeHttpCookie::signalGetCookie);
    cookie->start();
    QVERIFY(got.wait(5000));
    QCOMPARE(got.size(), 1);
    // The signal's first argument is true for the unusable reply, so here it marks the failure.
    QCOMPARE(got.first().first().toBool(), true);
    QCOMPARE(currentMarketCookie(), QStringLiteral("ck-before"));
    // "connect" goes without a cookie header.
    QCOMPARE(m_web.requests().size(), 1);
    QVERIFY(m_web.requests().first().body.startsWith("{\"request\":\"connect\""));
    QVERIFY(!m_web.requests().first().hasHeader("cookie"));
    // The screens hear that the recommendations failed, and no recommendation is asked for.
    QTRY_VERIFY(std::any_of(m_answers.cbegin(), m_answers.cend(), [](const Answer &a) {
        return a.code == TRADE_TARN_MARKET_RECOMMEND && a.error;
    }));
    // Counted again once the screens have heard of the failure, when a follow-up request would
    // already have been set off.
    QCOMPARE(m_web.requests().size(), 1);
    restoreRoutes();
}

// init() left the cookie empty, so the update is held back. The limit of 10000 set there keeps it
// from giving up during the 100 ms in which nothing may be sent.
void WebRequestsTest::multiUpdateWaitsForTheCookie()
{
    const QString body = QStringLiteral(R"({"request":"multi_update","params":[]})");
    m_window->requestData(TRADE_TARN_MARKET_MULTI_UPDATE, {body});
    QTest::qWait(100);
    QCOMPARE(m_web.requests().size(), 0);
    // The cookie's reply arrives: the update leaves at once, carrying it (and the window asks for
    // the recommendations).
    TarnChangeHttpCookie::instance()->slotRecieveMsg(
        false, STUHTTPRES{0, TRADE_TARN_MARKET_CONNECT, R"({"result":true,"data":{"cookie":"ck-now"}})", QString()});
    QVERIFY(m_web.waitForRequests(2, 1000));
    // The update and the recommendations leave together and may arrive in either order, so the
    // update is looked up by its body and not by its position.
    const auto update = std::find_if(m_web.requests().cbegin(), m_web.requests().cend(),
                                     [](const FakeWebRequest &r) { return r.body.contains("multi_update"); });
    QVERIFY(update != m_web.requests().cend());
    QCOMPARE(update->header("cookie"), QByteArray("ck-now"));
    QCOMPARE(update->body, body.toUtf8());
    // One reply for each of the two requests. Both are awaited here so that neither is left over
    // for the next test.
    QTRY_COMPARE(m_replies.size(), 2);
    QCOMPARE(repliesOf(TRADE_TARN_MARKET_MULTI_UPDATE).size(), 1);
    QCOMPARE(repliesOf(TRADE_TARN_MARKET_MULTI_UPDATE).first().error, false);
    QCOMPARE(repliesOf(TRADE_TARN_MARKET_RECOMMEND).size(), 1);
}

// The wait for a cookie is bound by the same WEBTIMEOUT as a request. When it runs out, the sender
// gets one reply with the error flag and its code, and nothing has reached the service.
void WebRequestsTest::multiUpdateWithoutCookieFails()
{
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "WEBTIMEOUT", QStringLiteral("200")), 0);
    m_window->requestData(TRADE_TARN_MARKET_MULTI_UPDATE, {QStringLiteral(R"({"request":"multi_update","params":[]})")});
    QTRY_COMPARE(m_replies.size(), 1);
    QCOMPARE(m_replies.first().error, true);
    QCOMPARE(m_replies.first().record.code, int(TRADE_TARN_MARKET_MULTI_UPDATE));
    QCOMPARE(m_web.requests().size(), 0);
}

// The moc output has to be included after the class, because the Q_OBJECT class is defined in this
// source file.
QTEST_MAIN(WebRequestsTest)
#include "tst_webrequests.moc"
