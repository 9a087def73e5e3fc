// Walk-through of the market's web pages with mouse and keys only: the top bar opens the market,
// the menu the partner's page (served by the fake web service), and a click on an app's link there
// makes a task that the task band shows: the package is fetched from the web service, installed
// with adb on the phone, and the page marks the app installed; a link whose package the service
// does not have ends in a failed task with its retry.
#include "partnermarket.h"
#include "walktestsupport.h"

using testsupport::clickAt;
using testsupport::FakeAdb;
using testsupport::PartnerMarket;

class WalkMarketTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void partnerPageFromTheTopBar();
    void downloadLinkInstallsTheApp();
    void missingPackageFailsInTheBand();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    MarketWebView *partnerView() { return PartnerMarket::view(m_program.root()); }
    QString pageState(const QString &item) { return PartnerMarket::shownState(partnerView(), item); }
    void clickLink(const QPointF &at) { clickAt(partnerView(), at); }
    QStringList installCalls()
    {
        QStringList found;
        for (const QStringList &call : m_program.env().adb().calls()) {
            if (call.contains(QStringLiteral("install")))
                found << call.join(QLatin1Char(' '));
        }
        return found;
    }

    testsupport::WalkProgram m_program;
    PartnerMarket m_market;
};

void WalkMarketTest::initTestCase()
{
    m_market.setUp(m_program.env());
    if (QTest::currentTestFailed())
        return;
    m_program.start();
    m_program.connectByClick();
    m_program.env().adb().addRule(FakeAdb::installSucceeds());
}

void WalkMarketTest::cleanupTestCase()
{
    m_program.stop();
}

void WalkMarketTest::partnerPageFromTheTopBar()
{
    WALK_CLICK(m_program.text(QStringLiteral("软件")));
    QTRY_VERIFY(shown("marketUI"));
    WALK_CLICK(shown("entry_tarn"));
    QTRY_VERIFY(partnerView());
    QTRY_COMPARE_WITH_TIMEOUT(partnerView()->loadState(), int(MarketWebView::Ready), 30000);
    QCOMPARE(partnerView()->title(), QStringLiteral("partner"));
    QVERIFY(m_market.web().targets().contains(QStringLiteral("/1")));
    m_program.shoot(m_program.root(), QStringLiteral("walk-market-1-partner"));
}

void WalkMarketTest::downloadLinkInstallsTheApp()
{
    m_market.web().clearRequests();
    m_program.env().adb().clearCalls();
    clickLink(PartnerMarket::goodLink);
    // The download's icon flies from the link to the task list's button, and goes.
    QTRY_VERIFY(shown("downloadAnimation"));
    // The package comes from the web service, adb installs the downloaded file on the phone.
    QTRY_VERIFY_WITH_TIMEOUT(m_market.requestsFor(PartnerMarket::goodPackagePath) > 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!installCalls().isEmpty(), 60000);
    const QString call = installCalls().first();
    QVERIFY2(call.contains(testsupport::WalkProgram::serial), qPrintable(call));
    const QString file = call.section(QLatin1Char(' '), -1);
    QCOMPARE(testsupport::TaskTestEnv::readAll(file), m_market.package());
    // The page marks the app installed.
    QTRY_COMPARE_WITH_TIMEOUT(pageState(PartnerMarket::goodItem), QStringLiteral("33"), 30000);
    QTRY_VERIFY(!shown("downloadAnimation"));

    // The task band: the task is done, named on the done tab.
    WALK_CLICK(shown("taskHeader"));
    QQuickItem *band = nullptr;
    QTRY_VERIFY((band = shown("taskBand")) != nullptr);
    WALK_CLICK(shown("taskTabDone"));
    QTRY_VERIFY_WITH_TIMEOUT(m_program.text(QStringLiteral("Walk Game"), band), 10000);
    QVERIFY(shown("taskTileFinished", band));
    // The tile shows the app's icon from the market.
    QTRY_VERIFY([&] {
        for (QQuickItem *image : testsupport::shownNamed(band, QStringLiteral("taskTileIcon"))) {
            if (image->property("source").toString().endsWith(QLatin1String("/icons/walkgame.png"))
                && image->property("status").toInt() == 1)  // Image.Ready
                return true;
        }
        return false;
    }());
    m_program.shoot(m_program.root(), QStringLiteral("walk-market-2-installed"));
    WALK_CLICK(shown("taskHeader"));
    QTRY_VERIFY(!shown("taskBand"));
}

void WalkMarketTest::missingPackageFailsInTheBand()
{
    m_market.web().clearRequests();
    m_program.env().adb().clearCalls();
    clickLink(PartnerMarket::missingLink);
    QTRY_VERIFY_WITH_TIMEOUT(m_market.requestsFor(PartnerMarket::missingPackagePath) > 0, 30000);
    // The band shows the failed task with its retry; nothing was installed.
    WALK_CLICK(shown("taskHeader"));
    QQuickItem *band = nullptr;
    QTRY_VERIFY((band = shown("taskBand")) != nullptr);
    WALK_CLICK(shown("taskTabGoing"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("taskTileError", band), 30000);
    QVERIFY(shown("taskTileRetry", band));
    QVERIFY(installCalls().isEmpty());
    m_program.shoot(m_program.root(), QStringLiteral("walk-market-3-failed"));
    // The retry asks the web service again.
    const int before = m_market.requestsFor(PartnerMarket::missingPackagePath);
    WALK_CLICK(shown("taskTileRetry", band));
    QTRY_VERIFY_WITH_TIMEOUT(m_market.requestsFor(PartnerMarket::missingPackagePath) > before, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(shown("taskTileError", band), 30000);
    QVERIFY(installCalls().isEmpty());
}

QTEST_MAIN(WalkMarketTest)
#include "walk_market.moc"
