// A web view of the partner market's PC start page that catches the market's download links
// itself instead of following them.
#pragma once

#include <QGraphicsWebView>
#include <QString>
#include <QUrl>
#include <QWebPage>

class QNetworkRequest;
class QWebFrame;

// Hands a clicked or submitted "/apk/download/" address to signalDownloadFileRequest instead of
// navigating to it; everything else navigates as usual.
class MarketPage : public QWebPage
{
    Q_OBJECT
public:
    explicit MarketPage(QObject *parent = nullptr);

signals:
    void signalDownloadFileRequest(QString url);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
};

class Market : public QGraphicsWebView
{
    Q_OBJECT
public:
    Market();

    void setUpPage();
    void loadUrl(const QString &url);
    void connectPage();

signals:
    void myLinkedClicked(QUrl url);

public slots:
    // A caught download address; what it should start is not settled yet.
    void slotDownloadFileRequest(QString url);

private:
    MarketPage *m_page = nullptr;  // child of the view
};
