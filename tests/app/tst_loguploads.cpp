// The run's and the phone's logs against the fake log service: the start-up and quit "user_info"
// posts of a real window, quitting within the upload limit when the service is silent, and the
// phone's facts from the fake phone agent's common information. Texts holding "&", "+" and "%"
// arrive as written.
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/phonedatarequester.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "app/webservices.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "bulktestsupport.h"
#include "fakes/fakeagent.h"
#include "fakes/fakewebservice.h"
#include "fakes/phonetestenv.h"
#include "market/loguploads.h"
#include "processors/bulkprocessors.h"
#include "processors/startupseams.h"
#include "testsupport.h"
#include "weblogform.h"
#include "qmlerrors.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace CommandCode;

// The tests share one window and run in the order declared: the start-up post is checked first,
// then the phone's, and closing the window comes last. All posts go to /log.php on one fake
// service and are told apart by the form's "type" field.
class LogUploadsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void formBody_data();
    void formBody();
    void startUpPostsTheRun();
    void phoneFactsFromTheAgent();
    void quitPostsTheEnd_data();
    void quitPostsTheEnd();

private:
    QList<FakeWebRequest> logsOf(const QString &type) const;

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    // Holds the altered phone reply; the folder is removed with the test object.
    QTemporaryDir m_phone;
    FakePhoneAgent m_agent;
    FakeWebService m_web;
    MARLO *m_window = nullptr;
};

void LogUploadsTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    // The service has to listen before its host and port can be written to the configuration
    // below.
    QVERIFY(m_web.listen() != 0);
    FakeWebRoute route;
    route.path = "/log.php";
    route.body = "OK";
    m_web.addRoute(route);

    installBulkProcessors();
    registerSessionMetaTypes();
    registerReplyMetaTypes();
    setBulkPacing(testsupport::fastBulkPacing());
    installWebServiceSeams();
    // The folder is set before the first instance() call, because creating the window already
    // reads the configuration.
    MARLO::setApplicationFolder(m_env->home());
    m_window = MARLO::instance();
    // The window's set-up read the configuration: the log host is set now, before the event loop
    // lets the start-up upload go; so are the system's facts, which main reads after the window.
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGHOST", m_web.hostAndPort()), 0);
    // These two values come back as the last two fields of the start-up post.
    setOsVersion(QStringLiteral("6.1"), QStringLiteral("64"));
}

// Runs before every test and every data row, so the 400 ms limit set by a quit row does not carry
// over.
void LogUploadsTest::init()
{
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGHOST", m_web.hostAndPort()), 0);
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGTIMEOUT", QStringLiteral("10000")), 0);
}

void LogUploadsTest::cleanupTestCase()
{
    // Both managers are told to stop before either is waited for.
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    QVERIFY(CRequestPhoneDataManager::instance()->waitAll(5000));
    QVERIFY(CRecvPhoneDataManager::instance()->waitAll(5000));
    // The seams, hooks and device go back to their defaults while the window still exists; it is
    // deleted last.
    shellSeams() = ShellSeams();
    setStartupSessionHooks(StartupSessionHooks());
    setCurrentDevice(CurrentDevice());
    delete m_window;
}

// Decodes the body of each post to /log.php and keeps those whose "type" matches. The list is
// built anew on each call, so it can be polled.
QList<FakeWebRequest> LogUploadsTest::logsOf(const QString &type) const
{
    QList<FakeWebRequest> out;
    for (const FakeWebRequest &request : m_web.requests())
        if (request.path() == "/log.php" && testsupport::logForm(request.body).value("type") == type)
            out << request;
    return out;
}

void LogUploadsTest::formBody_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain fields") << QStringLiteral("20261217120000\t20261217120000\t1366 768");
    // The model contains the form's own field separator and the sign that stands for a space in
    // form data.
    QTest::newRow("ampersand and plus") << QStringLiteral("356938035643809\tACME\tA&B+C\tphone");
    // If the percent sign were not escaped, "%41" would arrive as the letter A.
    QTest::newRow("percent") << QStringLiteral("50% & more %41");
    QTest::newRow("equals and line end") << QStringLiteral("a=b\nc");
    QTest::newRow("Chinese") << QStringLiteral("连接问题");
}

void LogUploadsTest::formBody()
{
    QFETCH(QString, text);
    const QByteArray body = logFormBody(QStringLiteral("user_phone_info"), text, true);
    QVERIFY(body.startsWith("source=android&type=user_phone_info&log="));
    // Two separators join the three fields source, type and log. An unescaped "&" in the text, as
    // in "A&B+C", would make three.
    QCOMPARE(body.count('&'), 2);
    // A form reader takes "+" for a space, so neither character may stand in the body unescaped.
    QVERIFY(!body.contains('+') && !body.contains(' '));
    const QMap<QByteArray, QString> form = testsupport::logForm(body);
    QCOMPARE(form.value("source"), QStringLiteral("android"));
    QCOMPARE(form.value("log"), text);
}

void LogUploadsTest::startUpPostsTheRun()
{
    // The upload needs the event loop, which this macro runs while it waits.
    QTRY_COMPARE(logsOf(QStringLiteral("user_info")).size(), 1);
    const FakeWebRequest request = logsOf(QStringLiteral("user_info")).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.header("Host"), m_web.hostAndPort().toUtf8());
    const QStringList fields = testsupport::logForm(request.body).value("log").split(QLatin1Char('\t'));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The start time stands in both time fields, as the run has not ended yet; the quit test
    // expects a later second field. The screen is written as width, space, height, for example
    // "1366 768".
    const QStringList expected{m_window->startTimeStamp(), m_window->startTimeStamp(),
                               QStringLiteral("%1 %2").arg(screen.width()).arg(screen.height()), macAddress(),
                               QStringLiteral("6.1"), QStringLiteral("64")};
    QCOMPARE(fields, expected);
}

void LogUploadsTest::phoneFactsFromTheAgent()
{
    // A phone whose model holds the form's own separators.
    QByteArray info = testsupport::readFixture(QStringLiteral("fakephone/get_common_infos.reply"));
    // Only the model is changed, so the other facts still come from the shared fixture.
    info.replace("GT-I9300", "A&B+C");
    QFile reply(m_phone.filePath(QStringLiteral("get_common_infos.reply")));
    QVERIFY(reply.open(QIODevice::WriteOnly));
    reply.write(info);
    // Closing writes the buffered data to disk before the agent loads the folder.
    reply.close();
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(m_phone.path()) > 0);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = m_agent.port();
    // The device and the agent's address are in place before the threads start and the request is
    // made.
    CurrentDevice device;
    device.selected = true;
    device.info.vid = QStringLiteral("04E8");
    device.info.pid = QStringLiteral("6860");
    device.info.device = QStringLiteral("SER1");
    setCurrentDevice(device);
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();

    PhoneDataRequester().requestPhoneData(TRADE_PHONE_ANDROID_GET_COMMON_INFO, {});
    // Nothing here posts the facts directly: the post follows from the agent's answer to the
    // request above.
    QTRY_COMPARE_WITH_TIMEOUT(logsOf(QStringLiteral("user_phone_info")).size(), 1, 10000);
    const QString facts = testsupport::logForm(logsOf(QStringLiteral("user_phone_info")).first().body).value("log");
    // The whole line is compared with what the program builds from its stored phone information;
    // the single fields below are then compared with fixed values, so an error shared by both
    // sides still shows.
    QCOMPARE(facts, phoneFactsLine(phoneCommonInfo()));
    const QStringList fields = facts.split(QLatin1Char('\t'));
    // value() gives an empty string for a missing field, so a line that is too short fails the
    // comparison instead of reading past the end.
    QCOMPARE(fields.value(0), QStringLiteral("356938035643809"));
    QCOMPARE(fields.value(1), QStringLiteral("samsung"));
    QCOMPARE(fields.value(2), QStringLiteral("A&B+C"));
    QCOMPARE(fields.value(4), QStringLiteral("android 16"));
    QCOMPARE(fields.value(7), programVersionText());
    // The quit test starts without a selected device.
    setCurrentDevice(CurrentDevice());
}

void LogUploadsTest::quitPostsTheEnd_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("the service answers") << false;
    QTest::newRow("the service is silent") << true;
}

void LogUploadsTest::quitPostsTheEnd()
{
    QFETCH(bool, silent);
    // This row relies on the later route for /log.php taking the place of the answering one.
    if (silent) {
        FakeWebRoute route;
        route.path = "/log.php";
        route.silent = true;
        m_web.addRoute(route);
    }
    // The limit lies between the bounds checked below: the silent row must take at least 350 ms
    // and less than 3000 ms.
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGTIMEOUT", QStringLiteral("400")), 0);
    changeSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("1"));
    // Drops the start-up post, which has the same type and would spoil the count of one below.
    m_web.clearRequests();

    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QElapsedTimer clock;
    clock.start();
    // The close is queued so that it runs inside the event loop started below; a quit requested
    // before the loop runs would not end it.
    QMetaObject::invokeMethod(m_window, [this] { m_window->close(); }, Qt::QueuedConnection);
    if (!silent) {
        // The window quits the application once the upload has reported: the loop ends then.
        // (Once the application has been told to quit, no later event loop runs: this is the
        // first row.)
        QEventLoop loop;
        // Exit code 2 marks the timeout, while quitting the application ends the loop with 0. With
        // the loop as context, the timer cannot fire after the loop is gone.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(2); });
        QCOMPARE(loop.exec(), 0);
    }
    // The tray icon goes just before the application is told to quit.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->trayIcon()->isVisible(), 5000);
    // Taken as soon as the tray icon is gone, so it covers the whole time from the close request,
    // including the wait for the upload.
    const qint64 took = clock.elapsed();
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    if (silent)
        QVERIFY2(took >= 350, qPrintable(QString::number(took)));   // it waited for the limit

    // The silent service still records the request it does not answer, so both rows expect exactly
    // one post.
    QCOMPARE(logsOf(QStringLiteral("user_info")).size(), 1);
    const QStringList fields =
        testsupport::logForm(logsOf(QStringLiteral("user_info")).first().body).value("log").split(QLatin1Char('\t'));
    QCOMPARE(fields.value(0), m_window->startTimeStamp());
    // The stamps have a fixed width with the year first, so comparing them as text is comparing
    // them by time.
    QVERIFY2(fields.value(1) >= before && fields.value(1) <= after, qPrintable(fields.value(1)));

    if (silent)
        m_web.clearRoutes();
    // Puts the answering route back, so the service replies again after either row.
    FakeWebRoute route;
    route.path = "/log.php";
    route.body = "OK";
    m_web.addRoute(route);
    // Without this, the next row would find the icon already hidden, its wait would end at once
    // and the measured time would be too short.
    m_window->trayIcon()->show();
}

// The tests read the primary screen and create a window, so they need the GUI application this
// macro sets up.
QTEST_MAIN(LogUploadsTest)
#include "tst_loguploads.moc"
