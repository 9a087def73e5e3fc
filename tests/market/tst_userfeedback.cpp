// The feedback's log text and its upload's outcome against the fake log service: the box markers
// leave the category fields only, the device part names the phone or stands for none, and only a
// 2xx reply that is the service's "T" counts as sent.
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "fakes/fakewebservice.h"
#include "market/userfeedback.h"
#include "testsupport.h"
#include "weblogform.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

// Checks feedback in two stages: the static text builder is called directly with a fixed stamp,
// then whole uploads run against a local web server and are judged by the signal they end with. Qt
// Test runs the private slots in declared order, calling each _data slot before its test and the
// test once per row. The rows share the configuration, the current device and m_web, so a test
// sets or clears what it depends on before it acts.
class UserFeedbackTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void feedbackLog_data();
    void feedbackLog();
    void devicePart();
    void outcome_data();
    void outcome();

private:
    testsupport::AppFolder m_folder;
    FakeWebService m_web;
};

void UserFeedbackTest::initTestCase()
{
    QCOMPARE(setupAppEnvironment(m_folder.path()), 0);
    QCOMPARE(AppSysInit("tst_userfeedback"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    QVERIFY(m_web.listen() != 0);
    // Kept below the 5000 ms that outcome() waits, so the silent row ends by the upload's own
    // timeout and not by the spy giving up.
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGTIMEOUT", QStringLiteral("2000")), 0);
}

void UserFeedbackTest::feedbackLog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log");   // after the stamp and the device part
    const QString wish = QStringLiteral("需要新功能: ");
    const QString comment = QStringLiteral("详细意见: ");
    QTest::newRow("two boxes of the first row") << wish + "\t" + comment + "\ttrue驱动安装不上true无法识别设备\t"
                                                << wish + "\t" + comment + "\t驱动安装不上无法识别设备\t";
    QTest::newRow("the user's own true stays") << "true story\tit is true & 50% more\t"
                                               << "true story\tit is true & 50% more\t";
    QTest::newRow("three rows") << "a\tb\ttrue资源太少\ttrue更新不及时\ttrue界面不好看true操作不方便"
                                << "a\tb\t资源太少\t更新不及时\t界面不好看操作不方便";
    // The third field keeps its "true y" here, while in "three rows" the third field loses its
    // marker, so counting tabs from the front cannot find the category fields.
    QTest::newRow("a comment with tabs") << "a\tx\ttrue y\t\ttrue连接不稳定\t" << "a\tx\ttrue y\t\t连接不稳定\t";
    QTest::newRow("two tabs") << "\t\t" << "\t\t";
}

void UserFeedbackTest::feedbackLog()
{
    QFETCH(QString, text);
    QFETCH(QString, log);
    setCurrentDevice(CurrentDevice());
    QCOMPARE(UserFeedBack::feedbackLog(QStringLiteral("20261217120000"), text),
             QStringLiteral("20261217120000\t0bbc\t0cd1\t") + log);
}

void UserFeedbackTest::devicePart()
{
    CurrentDevice device;
    device.selected = true;
    device.info.pid = QStringLiteral("6860");
    device.info.vid = QStringLiteral("04E8");
    setCurrentDevice(device);
    QCOMPARE(UserFeedBack::feedbackLog(QStringLiteral("1"), QStringLiteral("a\tb\t")),
             QStringLiteral("1\t6860\t04E8\ta\tb\t"));
    // outcome() sets no device and expects 0bbc and 0cd1 in the log, so the selected one must not
    // outlast this test.
    setCurrentDevice(CurrentDevice());
}

void UserFeedbackTest::outcome_data()
{
    QTest::addColumn<QString>("service");   // "answer", "refused", "silent"
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("error");
    QTest::newRow("taken") << "answer" << 200 << QByteArray("T") << false;
    QTest::newRow("taken, with a line end") << "answer" << 200 << QByteArray("T\r\n") << false;
    // The service's answer is the one letter; a page that merely holds a "T" is something else.
    QTest::newRow("200 page holding T") << "answer" << 200 << QByteArray("<html><title>Temporarily away</title></html>")
                                        << true;
    // Neither this body nor the page above would fail a search for a capital T: "Too" holds one
    // here, so the whole reply has to be compared.
    QTest::newRow("200 false holding T") << "answer" << 200 << QByteArray("FALSE: Too many") << true;
    QTest::newRow("200 without T") << "answer" << 200 << QByteArray("false") << true;
    QTest::newRow("error page holding T") << "answer" << 500 << QByteArray("<html><title>Trouble</title></html>") << true;
    QTest::newRow("refused") << "refused" << 0 << QByteArray() << true;
    QTest::newRow("silent") << "silent" << 0 << QByteArray() << true;
}

void UserFeedbackTest::outcome()
{
    QFETCH(QString, service);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, error);

    QString host = m_web.hostAndPort();
    if (service == QLatin1String("refused")) {
        // Listening without a port number lets the system pick a free one; the server closes at
        // the end of this block, leaving an address that refuses connections.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        host = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    }   // the port is free again: nothing listens there
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGHOST", host), 0);
    m_web.clearRoutes();
    // m_web serves all rows, so requests left from an earlier one would spoil the count of one
    // below.
    m_web.clearRequests();
    FakeWebRoute route;
    route.path = "/log.php";
    route.status = status;
    route.body = body;
    route.silent = service == QLatin1String("silent");
    m_web.addRoute(route);

    UserFeedBack feedback;
    // Despite its name the signal also reports success: its first argument is false for the
    // "taken" rows. The spy must exist before the post, or an early signal would be missed.
    QSignalSpy outcome(&feedback, &UserFeedBack::signalFailedFeedBack);
    feedback.postServer(QStringLiteral("w\t50% & more\t"));
    QVERIFY(outcome.wait(5000));
    QCOMPARE(outcome.size(), 1);
    QCOMPARE(outcome.first().at(0).toBool(), error);
    QCOMPARE(outcome.first().at(1).toInt(), int(CommandCode::TRADE_VL_FEEDBACK_FINISHED));
    // A refused upload never reaches m_web, but a silent one does: its request arrives and is
    // checked although no answer follows.
    if (service != QLatin1String("refused")) {
        QCOMPARE(m_web.requests().size(), 1);
        const QMap<QByteArray, QString> form = testsupport::logForm(m_web.requests().first().body);
        QCOMPARE(form.value("type"), QStringLiteral("user_feedback"));
        // Only the end is compared because postServer() takes no stamp from the test. The % and &
        // must survive form encoding, where a bare & would cut the field short.
        QVERIFY(form.value("log").endsWith(QStringLiteral("\t0bbc\t0cd1\tw\t50% & more\t")));
    }
}

QTEST_MAIN(UserFeedbackTest)
#include "tst_userfeedback.moc"
