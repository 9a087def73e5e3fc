// WebView of module MyWebView 1.0: a web page painted into the QML scene, for the market and
// wallpaper screens. The view shows the page's visible part only; the screen scrolls it through
// scrollY and learns its height from contentsHeight. Mouse, wheel and keys reach the page (right clicks are swallowed: no context
// menu). Pages may only navigate over http(s), reach no local files and run no plug-ins. Frames
// on a market host get the window object "vlmarket", a plain script object whose one function
// vl_connect(itype, params) is answered by connectHandler; the page's alerts come out as
// alertRequested.
#pragma once

#include <QJSValue>
#include <functional>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QVariant>

class QWebFrame;
class MarketWebPage;

// What the market pages call: vlmarket.vl_connect(itype, params). A page never holds this object
// itself (it could reach QObject's deleteLater, signals and objectName through it): its "vlmarket"
// is a plain script object whose one function calls vl_connect here.
class MarketBridge : public QObject
{
    Q_OBJECT
public:
    explicit MarketBridge(QObject *parent = nullptr) : QObject(parent) {}
    std::function<QString(int, const QString &)> handler;

public slots:
    // The handler's answer is the call's result (the big-games page reads its scroll position so).
    QString vl_connect(int itype, const QString &params) { return handler ? handler(itype, params) : QString(); }
};

// MarketSites of module MyWebView: where the market screen's pages are, from the configuration.
class MarketSites : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString outerMarketUrl READ outerMarketUrl CONSTANT)
public:
    QString outerMarketUrl() const;
    // "http://" + the partner's host + path.
    Q_INVOKABLE QString partnerUrl(const QString &path) const;
    // The partner's search page for the text, percent-encoded ("a&b#c" stays one query).
    Q_INVOKABLE QString searchUrl(const QString &text) const;
    // The first wallpaper page: "http://" + the wallpaper partner's host + "/vellumar.php?" + query.
    Q_INVOKABLE QString wallpaperPageUrl(const QString &query) const;
    // The second wallpaper site's start page.
    Q_INVOKABLE QString fpWallpaperUrl() const;
};

class MarketWebView : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(int loadState READ loadState NOTIFY loadStateChanged)
    Q_PROPERTY(int loadProgress READ loadProgress NOTIFY loadProgressChanged)
    Q_PROPERTY(int contentsHeight READ contentsHeight NOTIFY contentsHeightChanged)
    Q_PROPERTY(int scrollY READ scrollY WRITE setScrollY NOTIFY scrollYChanged)
    Q_PROPERTY(int preferredWidth READ preferredWidth WRITE setPreferredWidth NOTIFY preferredSizeChanged)
    Q_PROPERTY(int preferredHeight READ preferredHeight WRITE setPreferredHeight NOTIFY preferredSizeChanged)
    Q_PROPERTY(bool offlineCache READ offlineCache WRITE setOfflineCache NOTIFY settingsChanged)
    Q_PROPERTY(bool autoLoadImages READ autoLoadImages WRITE setAutoLoadImages NOTIFY settingsChanged)
    Q_PROPERTY(QJSValue connectHandler READ connectHandler WRITE setConnectHandler NOTIFY connectHandlerChanged)
public:
    enum LoadState { Null = 0, Loading = 1, Ready = 2, Failed = 3 };
    Q_ENUM(LoadState)

    explicit MarketWebView(QQuickItem *parent = nullptr);
    ~MarketWebView() override;

    QUrl url() const;
    void setUrl(const QUrl &url);
    QString title() const;
    int loadState() const { return m_loadState; }
    int loadProgress() const { return m_loadProgress; }
    int contentsHeight() const { return m_contentsHeight; }
    // The page's vertical scroll position; the screen around the view drives it.
    int scrollY() const;
    void setScrollY(int y);
    int preferredWidth() const { return m_preferredWidth; }
    void setPreferredWidth(int width);
    int preferredHeight() const { return m_preferredHeight; }
    void setPreferredHeight(int height);
    bool offlineCache() const;
    void setOfflineCache(bool on);
    bool autoLoadImages() const;
    void setAutoLoadImages(bool on);
    QJSValue connectHandler() const { return m_connectHandler; }
    void setConnectHandler(const QJSValue &handler);

    Q_INVOKABLE void back();
    Q_INVOKABLE void forward();
    // After a failed load the address asked for is loaded again.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void stop();
    // Runs a script in the main frame and returns its result.
    Q_INVOKABLE QVariant evaluateJavaScript(const QString &script);

    void paint(QPainter *painter) override;

signals:
    void urlChanged();
    void titleChanged();
    void loadStateChanged();
    void loadProgressChanged();
    void loadFinished(bool ok);
    void contentsHeightChanged();
    void scrollYChanged();
    void preferredSizeChanged();
    void settingsChanged();
    void connectHandlerChanged();
    // The text a page passed to alert().
    void alertRequested(const QString &message);

protected:
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void watchFrame(QWebFrame *frame);
    void offerBridge(QWebFrame *frame);
    MarketBridge *bridge();
    void setLoadState(LoadState state);
    void updateContentsHeight();
    void layOutPage();
    bool sendToPage(QEvent *event);
    QString answerConnect(int itype, const QString &params);

    // The page, made with the first address (page()); until then the view paints white.
    MarketWebPage *page();
    MarketWebPage *m_page = nullptr;   // child
    bool m_offlineCache = false;
    bool m_autoLoadImages = true;
    QPointer<MarketBridge> m_bridge;   // child; made again should it ever be gone
    QUrl m_requestedUrl;   // the last address given to the view
    QUrl m_pendingUrl;     // that address until the frame shows it
    LoadState m_loadState = Null;
    int m_loadProgress = 0;
    int m_contentsHeight = 0;
    int m_preferredWidth = 0;
    int m_preferredHeight = 0;
    QJSValue m_connectHandler;
};
