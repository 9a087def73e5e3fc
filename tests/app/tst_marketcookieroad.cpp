// The market's cookie on the phone's road: the fake phone agent serves the phone's common
// information over the bulk channel; its processor starts the cookie, whose "connect" describes
// that phone to the fake market; the cookie of the reply is stored, the home page's
// recommendations follow with it, and an update request made before the cookie leaves right after
// it. A second phone's "connect" describes the second phone. With the trace at its highest level,
// no trace line holds the cookie.
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/phonedatarequester.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "bulktestsupport.h"
#include "fakes/fakeagent.h"
#include "fakes/fakewebservice.h"
#include "fakes/phonetestenv.h"
#include "market/hmanager.h"
#include "market/marketweb.h"
#include "market/tarncookie.h"
#include "processors/bulkprocessors.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace CommandCode;

namespace {

const QByteArray issuedCookie = "ck-7f3a9c2e";   // what tests/fixtures/web/market.json hands out

QMutex traceMutex;
QStringList traceLines;
QtMessageHandler previousHandler = nullptr;

void collectTrace(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&traceMutex);
        traceLines << message;
    }
    if (type != QtDebugMsg && previousHandler)
        previousHandler(type, context, message);
}

QJsonObject paramsOf(const FakeWebRequest &request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("params")).toObject();
}

bool isRequest(const FakeWebRequest &request, const char *name)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("request")).toString()
           == QLatin1String(name);
}

} // namespace

class MarketCookieRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cookieOnThePhonesRoad();

private:
    QList<FakeWebRequest> requestsNamed(const char *name) const;

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    FakeWebService m_web;
    MARLO *m_window = nullptr;
    QHash<QByteArray, qint64> m_arrivedAt;   // request name -> ms since the start, first arrival
    QElapsedTimer m_clock;
};

void MarketCookieRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    installBulkProcessors();
    registerSessionMetaTypes();
    registerReplyMetaTypes();
    setBulkPacing(testsupport::fastBulkPacing());

    MARLO::setApplicationFolder(m_env->home());
    m_window = MARLO::instance();

    // The trace at its highest level, every line collected.
    QCOMPARE(SetSysCfgString("SYSTEM", "TRACE", "LEVEL", QStringLiteral("9")), 0);
    QCOMPARE(AppTraceInit("tst_marketcookieroad"), 0);
    QCOMPARE(traceLevel(), 9);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    previousHandler = qInstallMessageHandler(collectTrace);

    QVERIFY(m_agent.listen() != 0);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = m_agent.port();
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);

    QVERIFY(m_web.listen() != 0);
    QVERIFY(m_web.loadFixtures(testsupport::fixturePath(QStringLiteral("web"))) > 0);
    applyWebEndpoints(m_web.hostAndPort(), QString(), QString());
    m_clock.start();
    connect(&m_web, &FakeWebService::requestReceived, this, [this](const FakeWebRequest &request) {
        const QByteArray name = QJsonDocument::fromJson(request.body).object().value("request").toString().toUtf8();
        if (!m_arrivedAt.contains(name))
            m_arrivedAt.insert(name, m_clock.elapsed());
    });

    HManager *web = installMarketWeb();
    shellSeams().webRequests = [web]() -> WebRequestSink * { return web; };
    connectMarketWeb(m_window);

    CurrentDevice device;
    device.selected = true;
    device.info.vid = QStringLiteral("04E8");
    device.info.pid = QStringLiteral("6860");
    device.info.device = QStringLiteral("SER1");
    setCurrentDevice(device);

    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
}

void MarketCookieRoadTest::cleanupTestCase()
{
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    QVERIFY(CRequestPhoneDataManager::instance()->waitAll(5000));
    QVERIFY(CRecvPhoneDataManager::instance()->waitAll(5000));
    qInstallMessageHandler(previousHandler);
    shellSeams() = ShellSeams();
    setCurrentDevice(CurrentDevice());
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
    m_window = nullptr;
}

QList<FakeWebRequest> MarketCookieRoadTest::requestsNamed(const char *name) const
{
    QList<FakeWebRequest> out;
    for (const FakeWebRequest &request : m_web.requests())
        if (isRequest(request, name))
            out << request;
    return out;
}

void MarketCookieRoadTest::cookieOnThePhonesRoad()
{
    // The app list asks for update information before any cookie is known: it waits.
    const QString updates = QStringLiteral(R"({"request":"multi_update","params":[{"package":"com.example.notes","version_name":"1.0","version_code":"7"}]})");
    m_window->requestData(TRADE_TARN_MARKET_MULTI_UPDATE, {updates});

    PhoneDataRequester().requestPhoneData(TRADE_PHONE_ANDROID_GET_COMMON_INFO, {});
    QTRY_COMPARE_WITH_TIMEOUT(requestsNamed("connect").size(), 1, 10000);
    QVERIFY(requestsNamed("multi_update").isEmpty() || m_arrivedAt.value("multi_update") >= m_arrivedAt.value("connect"));

    // "connect" describes the phone, without a cookie header.
    const FakeWebRequest connectRequest = requestsNamed("connect").first();
    QVERIFY(!connectRequest.hasHeader("cookie"));
    const QJsonObject phone = paramsOf(connectRequest);
    QCOMPARE(phone.value("imei").toString(), QStringLiteral("356938035643809"));
    QCOMPARE(phone.value("manufacturer").toString(), QStringLiteral("samsung"));
    QCOMPARE(phone.value("model").toString(), QStringLiteral("GT-I9300"));
    QCOMPARE(phone.value("device_type").toString(), QStringLiteral("USB"));
    QCOMPARE(phone.value("sdk").toString(), QStringLiteral("16"));
    QCOMPARE(phone.value("network").toString(), phoneCommonInfo().networkType);
    QCOMPARE(phone.value("density").toString(), QStringLiteral("720 1280"));
    QCOMPARE(phone.value("client").toString(), QStringLiteral("tarna"));

    // The cookie is stored; the recommendations follow with it.
    QTRY_COMPARE(currentMarketCookie().toUtf8(), issuedCookie);
    QTRY_COMPARE(requestsNamed("recommend").size(), 1);
    const FakeWebRequest recommend = requestsNamed("recommend").first();
    QCOMPARE(recommend.header("cookie"), issuedCookie);
    QCOMPARE(paramsOf(recommend).value("cid").toString(), QStringLiteral("54521"));
    QCOMPARE(paramsOf(recommend).value("limit").toString(), QStringLiteral("101"));
    QCOMPARE(paramsOf(recommend).value("offset").toString(), QStringLiteral("2"));

    // The waiting update left within a second of the cookie, with it.
    QTRY_COMPARE(requestsNamed("multi_update").size(), 1);
    QCOMPARE(requestsNamed("multi_update").first().header("cookie"), issuedCookie);
    QCOMPARE(requestsNamed("multi_update").first().body, updates.toUtf8());
    QVERIFY(m_arrivedAt.value("multi_update") - m_arrivedAt.value("connect") < 1000);

    // A second phone: its common information replaces the first's; the next "connect" (the
    // period shortened for the test) describes it.
    QTemporaryDir second;
    QVERIFY(second.isValid());
    QByteArray info = testsupport::readFixture(QStringLiteral("fakephone/get_common_infos.reply"));
    info.replace("GT-I9300", "Nexus 5").replace("samsung", "LGE").replace("356938035643809", "990000862471854");
    QFile reply(second.filePath(QStringLiteral("get_common_infos.reply")));
    QVERIFY(reply.open(QIODevice::WriteOnly));
    reply.write(info);
    reply.close();
    QVERIFY(m_agent.loadCannedPhone(second.path()) > 0);
    PhoneDataRequester().requestPhoneData(TRADE_PHONE_ANDROID_GET_COMMON_INFO, {});
    QTRY_COMPARE_WITH_TIMEOUT(phoneCommonInfo().model, QStringLiteral("Nexus 5"), 10000);
    TarnChangeHttpCookie::instance()->setRefreshIntervalMs(100);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(m_web.requests().cbegin(), m_web.requests().cend(),
                                         [](const FakeWebRequest &r) {
                                             return isRequest(r, "connect")
                                                    && paramsOf(r).value("model").toString() == "Nexus 5";
                                         }),
                             5000);
    TarnChangeHttpCookie::instance()->setRefreshIntervalMs(TarnChangeHttpCookie::cookieRefreshSeconds * 1000);
    for (const FakeWebRequest &r : requestsNamed("connect"))
        if (paramsOf(r).value("model").toString() == QLatin1String("Nexus 5")) {
            QCOMPARE(paramsOf(r).value("manufacturer").toString(), QStringLiteral("LGE"));
            QCOMPARE(paramsOf(r).value("imei").toString(), QStringLiteral("990000862471854"));
        }

    // The trace ran at its highest level and never held the cookie.
    QMutexLocker lock(&traceMutex);
    QVERIFY(std::any_of(traceLines.cbegin(), traceLines.cend(),
                        [](const QString &line) { return line.contains(QLatin1String("web request")); }));
    for (const QString &line : traceLines)
        QVERIFY2(!line.contains(QString::fromUtf8(issuedCookie)), qPrintable(line));
}

QTEST_MAIN(MarketCookieRoadTest)
#include "tst_marketcookieroad.moc"
