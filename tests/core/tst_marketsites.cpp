// Which pages may use the market bridge: http(s) on the partner's host, the outside market's or one of
// the two wallpaper sites', with the configured port; everything else gets nothing.
#include "core/constants.h"

#include <QtTest>

// Applies one set of partner, market and wallpaper addresses, then passes URLs row by row to
// isMarketBridgeUrl and compares its verdict. The addresses are shared state that initTestCase
// must set before the first row runs. Scheme, host and port decide; path and query may differ from
// the configured page.
class MarketSitesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        applyWebEndpoints(QStringLiteral("market.example"), QString(), QString());
        applyMarketPageUrls(QStringLiteral("http://127.0.0.1:8080/start"), QString());
        // A bare host stands for the default port, so port 81 is refused there, while a full
        // address brings its own port: fp.example is accepted on 8090 and refused on 80.
        applyWallpaperPageUrls(QStringLiteral("bizhi.example"), QStringLiteral("http://fp.example:8090/start"));
    }

    void bridgeUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("partner page") << "http://market.example/1" << true;
        QTest::newRow("partner over https") << "https://market.example/search?q=x" << true;
        QTest::newRow("partner host in capitals") << "http://MARKET.example/2" << true;
        QTest::newRow("partner on another port") << "http://market.example:8081/1" << false;
        QTest::newRow("a sub-domain") << "http://evil.market.example/1" << false;
        // The whole host must match. Together with the sub-domain row this rules out comparing
        // just the start or the end of the name.
        QTest::newRow("host as a prefix") << "http://market.example.evil.test/1" << false;
        QTest::newRow("outside market, its port") << "http://127.0.0.1:8080/other" << true;
        QTest::newRow("outside market's host, other port") << "http://127.0.0.1:8081/start" << false;
        QTest::newRow("wallpaper partner's page") << "http://bizhi.example/vellumar.php?brand=x" << true;
        QTest::newRow("wallpaper partner, other port") << "http://bizhi.example:81/vellumar.php" << false;
        QTest::newRow("second wallpaper site, its port") << "http://fp.example:8090/list" << true;
        QTest::newRow("second wallpaper site's host, port 80") << "http://fp.example/start" << false;
        QTest::newRow("local file") << "file:///market.example/1" << false;
        QTest::newRow("other scheme on the host") << "ftp://market.example/1" << false;
        QTest::newRow("no address") << "" << false;
    }
    void bridgeUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isMarketBridgeUrl(QUrl(url)), allowed);
    }
};

QTEST_GUILESS_MAIN(MarketSitesTest)
#include "tst_marketsites.moc"
