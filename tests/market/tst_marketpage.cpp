// The partner's PC page catches its download links: a clicked or submitted "/apk/download/"
// address is handed on and not followed; detail links, redirects and typed addresses are followed.
#include "core/constants.h"
#include "market/marketpage.h"

#include <QNetworkRequest>
#include <QWebFrame>
#include <QSignalSpy>
#include <QtTest>

namespace {

class ProbePage : public MarketPage
{
public:
    using MarketPage::acceptNavigationRequest;
};

} // namespace

class MarketPageTest : public QObject
{
    Q_OBJECT
private slots:
    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("followed");
        const QString download = QStringLiteral("http://market.example/apk/download/515262?from=pc");
        QTest::newRow("download link clicked") << download << int(QWebPage::NavigationTypeLinkClicked) << false;
        QTest::newRow("download form submitted") << download << int(QWebPage::NavigationTypeFormSubmitted) << false;
        QTest::newRow("detail link") << QStringLiteral("http://market.example/apk/detail/515262")
                                     << int(QWebPage::NavigationTypeLinkClicked) << true;
        QTest::newRow("download reached by redirect") << download << int(QWebPage::NavigationTypeOther) << true;
        QTest::newRow("download typed in") << download << int(QWebPage::NavigationTypeReload) << true;
        QTest::newRow("only in the query") << QStringLiteral("http://market.example/go?to=/apk/download/1")
                                           << int(QWebPage::NavigationTypeLinkClicked) << true;
        QTest::newRow("other case") << QStringLiteral("http://market.example/APK/Download/1")
                                    << int(QWebPage::NavigationTypeLinkClicked) << true;
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, followed);
        ProbePage page;
        QSignalSpy caught(&page, &MarketPage::signalDownloadFileRequest);
        const bool accepted = page.acceptNavigationRequest(page.mainFrame(), QNetworkRequest(QUrl(url)),
                                                           QWebPage::NavigationType(type));
        QCOMPARE(accepted, followed);
        QCOMPARE(caught.size(), followed ? 0 : 1);
        if (!followed)
            QCOMPARE(caught.at(0).at(0).toString(), url);
    }

    // The view keeps its page and hands the caught addresses to its own slot.
    void viewOwnsItsPage()
    {
        // The start page stays on this machine: nothing listens on port 1.
        applyMarketPageUrls(QString(), QStringLiteral("http://127.0.0.1:1/pc"));
        QPointer<Market> view = new Market;
        QCOMPARE(view->page()->mainFrame()->requestedUrl(), QUrl(QStringLiteral("http://127.0.0.1:1/pc")));
        QPointer<QWebPage> page = view->page();
        QVERIFY(qobject_cast<MarketPage *>(page.data()));
        delete view;
        QVERIFY(page.isNull());
    }
};

QTEST_MAIN(MarketPageTest)
#include "tst_marketpage.moc"
