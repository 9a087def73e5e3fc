// The partner PC page and its download-link catcher.
#include "market/marketpage.h"

#include "core/constants.h"

#include <QNetworkRequest>

MarketPage::MarketPage(QObject *parent)
    : QWebPage(parent)
{
}

bool MarketPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    // Other navigation, such as reloads or going back, passes to the base class even for a
    // download address.
    const bool userAction = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted;
    // Only the path is tested, so the same text in a query string does not match.
    if (userAction && request.url().path().contains(QLatin1String("/apk/download/"))) {
        emit signalDownloadFileRequest(request.url().toString());
        // Returning false cancels the navigation, so the page stays where it is.
        return false;
    }
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

Market::Market()
{
    setUpPage();
}

void Market::setUpPage()
{
    // The view owns its page (the page goes with the view).
    m_page = new MarketPage(this);
    // The page must be set before loadUrl, or the load would go to another page.
    setPage(m_page);
    loadUrl(partnerPcStartUrl);
    connectPage();
}

void Market::loadUrl(const QString &url)
{
    load(QUrl(url));
}

void Market::connectPage()
{
    // The unique connection lets this run again for the same page without doubling the slot calls.
    connect(m_page, &MarketPage::signalDownloadFileRequest, this, &Market::slotDownloadFileRequest,
            Qt::UniqueConnection);
}

void Market::slotDownloadFileRequest(QString url)
{
    Q_UNUSED(url);
}
