// Walk-through of the market's web pages with mouse and keys only: the top bar opens the market,
// the menu the partner's page (served by the fake web service), and a click on an app's link there
// makes a task that the task band shows: the package is fetched from the web service, installed
// with adb on the phone, and the page marks the app installed; a link whose package the service
// does not have ends in a failed task with its retry.
#include "app/marketwebview.h"
#include "fakes/fakewebservice.h"

#include "tasktestsupport.h"
#include "walktestsupport.h"

#include <QBuffer>
#include <QImage>
#include <QStandardPaths>

using testsupport::clickAt;
using testsupport::FakeAdb;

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
    MarketWebView *partnerView()
    {
        QQuickItem *page = shown("tarnPage");
        return page ? page->property("webView").value<MarketWebView *>() : nullptr;
    }
    // The state the page shows beside the app's link (what the program last told it).
    QString pageState(const QString &item)
    {
        return partnerView()->evaluateJavaScript(
                                QStringLiteral("document.getElementById('status-%1').textContent").arg(item))
            .toString();
    }
    // A click on the page's link at (x, y) of the page.
    void clickLink(int x, int y) { clickAt(partnerView(), QPointF(x, y)); }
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
    FakeWebService m_web;
    QByteArray m_package;
};

void WalkMarketTest::initTestCase()
{
    if (!testsupport::TaskTestEnv::haveAapt())
        QSKIP("aapt is not installed");
    // The program reads downloaded packages with the tools beside it.
    for (const QString &tool : {QStringLiteral("aapt"), QStringLiteral("unzip")})
        QVERIFY(QFile::link(QStandardPaths::findExecutable(tool), m_program.env().adbDir() + QLatin1Char('/') + tool));

    // The partner market's pages are the fake web service's: its own page with two links, the
    // package of the first, nothing for the second.
    QVERIFY(m_web.listen() != 0);
    QVERIFY(m_web.loadFixtures(testsupport::fixturePath(QStringLiteral("marketweb"))) > 0);
    QFile page(testsupport::fixturePath(QStringLiteral("marketwalk/partner.html")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    FakeWebRoute partner;
    partner.method = "GET";
    partner.path = "/1";
    partner.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    partner.body = page.readAll().replace("@HOST@", m_web.hostAndPort().toLatin1());
    m_web.addRoute(partner);
    const QString apk = testsupport::TaskTestEnv::buildApkIn(m_program.env().home(),
                                                             m_program.env().home() + QStringLiteral("/web/walkgame.apk"),
                                                             QStringLiteral("com.walk.game"), QStringLiteral("10"));
    QVERIFY(!apk.isEmpty());
    m_package = testsupport::TaskTestEnv::readAll(apk);
    FakeWebRoute package;
    package.method = "GET";
    package.path = "/apps/walkgame.apk";
    package.body = m_package;
    package.ranges = true;
    m_web.addRoute(package);
    QImage iconPicture(48, 48, QImage::Format_ARGB32);
    iconPicture.fill(QColor(40, 160, 60));
    QBuffer iconBytes;
    QVERIFY(iconBytes.open(QIODevice::WriteOnly) && iconPicture.save(&iconBytes, "PNG"));
    FakeWebRoute icon;
    icon.method = "GET";
    icon.path = "/icons/walkgame.png";
    icon.headers = {{"Content-Type", "image/png"}};
    icon.body = iconBytes.data();
    m_web.addRoute(icon);
    QVERIFY(SetSysCfgString("SYSTEM", "SYSINFO", "MARKETHOST", m_web.hostAndPort()) == 0);
    QVERIFY(WriteSysCfg() == 0);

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
    QVERIFY(m_web.targets().contains(QStringLiteral("/1")));
    m_program.shoot(m_program.root(), QStringLiteral("walk-market-1-partner"));
}

void WalkMarketTest::downloadLinkInstallsTheApp()
{
    m_web.clearRequests();
    m_program.env().adb().clearCalls();
    clickLink(120, 75);
    // The download's icon flies from the link to the task list's button, and goes.
    QTRY_VERIFY(shown("downloadAnimation"));
    // The package comes from the web service, adb installs the downloaded file on the phone.
    QTRY_VERIFY_WITH_TIMEOUT(m_web.targets().contains(QStringLiteral("/apps/walkgame.apk")), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!installCalls().isEmpty(), 60000);
    const QString call = installCalls().first();
    QVERIFY2(call.contains(testsupport::WalkProgram::serial), qPrintable(call));
    const QString file = call.section(QLatin1Char(' '), -1);
    QCOMPARE(testsupport::TaskTestEnv::readAll(file), m_package);
    // The page marks the app installed.
    QTRY_COMPARE_WITH_TIMEOUT(pageState(QStringLiteral("777001_a")), QStringLiteral("33"), 30000);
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
    m_web.clearRequests();
    m_program.env().adb().clearCalls();
    clickLink(120, 135);
    QTRY_VERIFY_WITH_TIMEOUT(m_web.targets().contains(QStringLiteral("/apps/gone.apk")), 30000);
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
    const int before = m_web.targets().count(QStringLiteral("/apps/gone.apk"));
    WALK_CLICK(shown("taskTileRetry", band));
    QTRY_VERIFY_WITH_TIMEOUT(m_web.targets().count(QStringLiteral("/apps/gone.apk")) > before, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(shown("taskTileError", band), 30000);
    QVERIFY(installCalls().isEmpty());
}

QTEST_MAIN(WalkMarketTest)
#include "walk_market.moc"
