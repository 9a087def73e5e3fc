// The market page's question which of its apps the phone has, on the whole road: the partner's
// page (a fake web service on loopback) asks through vlmarket.vl_connect(1, ...) in the main
// window's market screen, the real dispatcher compares it with the phone's apps, and the page's
// vl_callback marks the app as installed or updatable.
#include "agent/reply/resultstores.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/marketwebview.h"
#include "fakes/fakewebservice.h"
#include "testsupport.h"
#include "qmlerrors.h"
#include "walktestsupport.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

namespace {

STUAPPDETAILSINFO installed(const QString &package, const QString &versionCode)
{
    STUAPPDETAILSINFO app;
    app.packageName = package;
    app.appName = package;
    app.versionCode = versionCode;
    return app;
}

} // namespace

class MarketStatusRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageLearnsWhatThePhoneHas_data();
    void pageLearnsWhatThePhoneHas();

private:
    MarketWebView *partnerPage() const;

    FakeWebService m_market;
    std::unique_ptr<testsupport::AppFolder> m_folder;
    MARLO *m_window = nullptr;
};

void MarketStatusRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    QVERIFY(m_market.listen() != 0);
    m_market.loadFixtures(QStringLiteral(MARLO_TEST_FIXTURES "/marketweb"));
    // The partner's pages are the fake's.
    QFile shipped(QStringLiteral(MARLO_SOURCE_DIR "/Resources/etc/marlo.cfg"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray config = shipped.readAll();
    config.replace("MARKETHOST = market.vellumar.example", "MARKETHOST = " + m_market.hostAndPort().toLatin1());
    m_folder = std::make_unique<testsupport::AppFolder>(config);
    MARLO::setApplicationFolder(m_folder->path());
    m_window = startMarlo();
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());
    QVERIFY(partnerPage());
    // The partner's page is fetched when the market is first opened.
    QCOMPARE(partnerPage()->loadState(), int(MarketWebView::Null));
    const QList<QQuickItem *> market = testsupport::shownWithText(m_window->mainView()->rootObject(), QStringLiteral("软件"));
    QCOMPARE(market.size(), 1);
    testsupport::clickAt(market.first());
    QTRY_COMPARE_WITH_TIMEOUT(partnerPage()->loadState(), int(MarketWebView::Ready), 20000);
}

void MarketStatusRoadTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

MarketWebView *MarketStatusRoadTest::partnerPage() const
{
    QQuickItem *page = m_window->mainView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("tarnPage"));
    return page ? page->property("webView").value<MarketWebView *>() : nullptr;
}

void MarketStatusRoadTest::pageLearnsWhatThePhoneHas_data()
{
    QTest::addColumn<QList<STUAPPDETAILSINFO>>("apps");
    QTest::addColumn<QString>("shown");
    // The page lists com.a in version 10 under the id 11.
    QTest::newRow("an older version: updatable") << QList<STUAPPDETAILSINFO>{installed("com.a", "9")} << "1:2";
    QTest::newRow("the same version: installed") << QList<STUAPPDETAILSINFO>{installed("com.b", "3"), installed("com.a", "10")}
                                                 << "1:1";
}

void MarketStatusRoadTest::pageLearnsWhatThePhoneHas()
{
    QFETCH(QList<STUAPPDETAILSINFO>, apps);
    QFETCH(QString, shown);
    allApps.replace(apps);
    MarketWebView *page = partnerPage();
    // The page asks again each time it loads.
    page->reload();
    const QString statusText = QStringLiteral("document.getElementById('status-11').textContent");
    QTRY_COMPARE_WITH_TIMEOUT(page->evaluateJavaScript(statusText).toString(), shown, 20000);
    allApps.replace({});
}

QTEST_MAIN(MarketStatusRoadTest)
#include "tst_marketstatusroad.moc"
