// The wallpaper recommendations end to end: the home page's 20013 goes through MARLO::requestData,
// its builder and the web facade to a fake wallpaper service on loopback, and the body comes back
// to the screens as the answer 20013. The market's cookie travels only to the market's own host;
// a service that stays silent past the time limit gives an answer with the error flag.
#include "agent/request/webrequest.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "fakes/fakewebservice.h"
#include "market/hmanager.h"
#include "market/marketweb.h"
#include "market/tarncookie.h"
#include "market/wallpaperrecommend.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace CommandCode;

namespace {

// One emission of signalResponseDataReady. The members stand in the order of the signal's
// arguments, because the recording lambda fills them by position.
struct Answer
{
    bool error = false;
    int code = 0;
    QStringList data;
};

// marketCookie is a global guarded by marketCookieMutex, so the tests write it under the same
// lock.
void setCookie(const QString &value)
{
    QMutexLocker lock(&marketCookieMutex);
    marketCookie = value;
}

// The service's reply: two items under data.result. The titles are not ASCII, so the comparison at
// the screens' end also checks the decoding.
const QByteArray recommendations =
    R"({"status":"1","data":{"result":[{"id":"501","title":"海","thumb":"http://127.0.0.1:9/501.jpg"},)"
    R"({"id":"502","title":"山","thumb":"http://127.0.0.1:9/502.jpg"}]}})";

} // namespace

class WallpaperRecommendTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void builderWritesTheRequest_data();
    void builderWritesTheRequest();
    void recommendationsReachTheScreens();
    void cookieOnlyForTheMarketsHost_data();
    void cookieOnlyForTheMarketsHost();
    void silentServiceAnswersWithTheErrorFlag();

private:
    // The recorded answers with this code, in order of arrival. The window's signal carries other
    // codes too, so the tests count through this filter.
    QList<Answer> answersOf(int code) const;

    testsupport::AppFolder m_folder;
    FakeWebService m_market;
    FakeWebService m_wallpaper;
    MARLO *m_window = nullptr;
    QList<Answer> m_answers;
};

// Runs once. The application folder is set before the window is first obtained. The facade from
// installMarketWeb() is then handed out through the seam, so requestData() reaches the same
// HManager whose replies connectMarketWeb() brings back to the window.
void WallpaperRecommendTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    MARLO::setApplicationFolder(m_folder.path());
    m_window = MARLO::instance();
    QVERIFY(m_market.listen() != 0);
    QVERIFY(m_wallpaper.listen() != 0);
    HManager *web = installMarketWeb();
    shellSeams().webRequests = [web]() -> WebRequestSink * { return web; };
    connectMarketWeb(m_window);
    connect(m_window, &MARLO::signalResponseDataReady, this,
            [this](bool error, int code, const QStringList &data) { m_answers << Answer{error, code, data}; });
}

// Runs before each test and each data row, and undoes what they change: the added silent route,
// the shared host, the cookie and the shortened time limit.
void WallpaperRecommendTest::init()
{
    m_answers.clear();
    m_market.clearRequests();
    m_wallpaper.clearRequests();
    m_wallpaper.clearRoutes();
    m_wallpaper.addRoute(FakeWebRoute::json("/api/index", "\"request\":\"recommend\"", recommendations));
    applyWebEndpoints(m_market.hostAndPort(), m_wallpaper.hostAndPort(), QString());
    setCookie(QString());
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "WEBTIMEOUT", QStringLiteral("10000")), 0);
}

// The seams go back to their defaults first, which drops the lambda holding the raw HManager
// pointer; then the window is deleted.
void WallpaperRecommendTest::cleanupTestCase()
{
    shellSeams() = ShellSeams();
    delete m_window;
}

QList<Answer> WallpaperRecommendTest::answersOf(int code) const
{
    QList<Answer> out;
    for (const Answer &answer : m_answers)
        if (answer.code == code)
            out << answer;
    return out;
}

// The first argument becomes limit and the second offset, both written as JSON strings. An
// argument that is not given leaves its key in place with an empty string, so {"103"} gives
// "limit":"103","offset":"".
void WallpaperRecommendTest::builderWritesTheRequest_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("body");
    QTest::newRow("home page: 103 from 0") << QStringList{"103", "0"}
                                           << R"({"request":"recommend","params":{"limit":"103","offset":"0"}})";
    QTest::newRow("another page") << QStringList{"20", "40"}
                                  << R"({"request":"recommend","params":{"limit":"20","offset":"40"}})";
    QTest::newRow("missing offset") << QStringList{"103"}
                                    << R"({"request":"recommend","params":{"limit":"103","offset":""}})";
    QTest::newRow("no arguments") << QStringList() << R"({"request":"recommend","params":{"limit":"","offset":""}})";
}

// Calls the builder directly, without sending. Each build takes the next number of the global
// counter: if it stands at 7, first gets 7 and second gets 8, although they come from two separate
// builder objects.
void WallpaperRecommendTest::builderWritesTheRequest()
{
    QFETCH(QStringList, args);
    QFETCH(QString, body);
    const qint64 sequence = httpRequestSeq.load();
    const STUHTTPREQ first = ReqhLovebizhiRecommend().makeWallpaperRecommendRequest(args);
    const STUHTTPREQ second = ReqhLovebizhiRecommend().makeWallpaperRecommendRequest(args);
    QCOMPARE(first.body, body);
    QCOMPARE(first.type, 2003);
    // The cast is needed because QCOMPARE wants both sides to have the same type.
    QCOMPARE(first.code, int(TRADE_LOVEBIZHI_MARKET_RECOMMEND));
    QCOMPARE(first.url, QStringLiteral("http://") + m_wallpaper.hostAndPort() + QStringLiteral("/api/index"));
    QVERIFY(first.extra.isEmpty());
    QCOMPARE(first.sequence, sequence);
    QCOMPARE(second.sequence, sequence + 1);
}

// The market has a cookie and its own running service here, so the test can also show that the
// request does not go to the market.
void WallpaperRecommendTest::recommendationsReachTheScreens()
{
    setCookie(QStringLiteral("ck-1"));
    m_window->requestData(TRADE_LOVEBIZHI_MARKET_RECOMMEND, {QStringLiteral("103"), QStringLiteral("0")});
    QVERIFY(m_wallpaper.waitForRequests(1));
    const FakeWebRequest request = m_wallpaper.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/api/index"));
    QCOMPARE(request.header("Host"), m_wallpaper.hostAndPort().toUtf8());
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, QByteArray(R"({"request":"recommend","params":{"limit":"103","offset":"0"}})"));
    QVERIFY(m_market.requests().isEmpty());

    // Keeps the event loop running until the answer arrives. The service having received the
    // request does not mean that the reply has come back yet.
    QTRY_COMPARE(answersOf(TRADE_LOVEBIZHI_MARKET_RECOMMEND).size(), 1);
    const Answer answer = answersOf(TRADE_LOVEBIZHI_MARKET_RECOMMEND).first();
    QCOMPARE(answer.error, false);
    // The screens get the whole JSON body as one string, not one entry per wallpaper.
    QCOMPARE(answer.data.size(), 1);
    const QJsonArray items = QJsonDocument::fromJson(answer.data.first().toUtf8())
                                 .object()
                                 .value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("result"))
                                 .toArray();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("海"));
}

// The cookie header is expected in each row. What changes is its value: it is filled when the
// target is the market's host and a cookie is set, and empty otherwise.
void WallpaperRecommendTest::cookieOnlyForTheMarketsHost_data()
{
    QTest::addColumn<bool>("sameHost");
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("other host: empty") << false << "ck-secret" << QByteArray("");
    QTest::newRow("market's host: the cookie") << true << "ck-secret" << QByteArray("ck-secret");
    QTest::newRow("no cookie yet: empty") << true << "" << QByteArray("");
}

void WallpaperRecommendTest::cookieOnlyForTheMarketsHost()
{
    QFETCH(bool, sameHost);
    QFETCH(QString, cookie);
    QFETCH(QByteArray, sent);
    // Giving both endpoints the same host and port makes the wallpaper service count as the
    // market's host. init() separates them again before the next row.
    if (sameHost)
        applyWebEndpoints(m_wallpaper.hostAndPort(), m_wallpaper.hostAndPort(), QString());
    setCookie(cookie);
    m_window->requestData(TRADE_LOVEBIZHI_MARKET_RECOMMEND, {QStringLiteral("103"), QStringLiteral("0")});
    QVERIFY(m_wallpaper.waitForRequests(1));
    const FakeWebRequest request = m_wallpaper.requests().first();
    // An empty value is expected in two rows, so the header's presence is checked on its own
    // before its value.
    QVERIFY(request.hasHeader("cookie"));
    QCOMPARE(request.header("cookie"), sent);
    // Waits for the answer so that it cannot arrive during the next row and be counted there.
    QTRY_COMPARE(answersOf(TRADE_LOVEBIZHI_MARKET_RECOMMEND).size(), 1);
}

// The limit has to be shortened before the request leaves. The silent route has the same path and
// match as the one from init(), so the test relies on the route added later being the one used.
void WallpaperRecommendTest::silentServiceAnswersWithTheErrorFlag()
{
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "WEBTIMEOUT", QStringLiteral("300")), 0);
    FakeWebRoute silent = FakeWebRoute::json("/api/index", "\"request\":\"recommend\"", recommendations);
    silent.silent = true;
    m_wallpaper.addRoute(silent);
    m_window->requestData(TRADE_LOVEBIZHI_MARKET_RECOMMEND, {QStringLiteral("103"), QStringLiteral("0")});
    QTRY_COMPARE(answersOf(TRADE_LOVEBIZHI_MARKET_RECOMMEND).size(), 1);
    QCOMPARE(answersOf(TRADE_LOVEBIZHI_MARKET_RECOMMEND).first().error, true);
    // Leaves time for a second answer to show up: a request that times out must be reported once.
    QTest::qWait(50);
    QCOMPARE(answersOf(TRADE_LOVEBIZHI_MARKET_RECOMMEND).size(), 1);
}

// The moc output is included at the end because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(WallpaperRecommendTest)
#include "tst_wallpaperrecommend.moc"
