// The web page item of the market screens and the addresses of their pages.
#include "app/marketwebview.h"

#include "core/constants.h"

#include <QDir>
#include <QFocusEvent>
#include <QHoverEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkRequest>
#include <QPainter>
#include <QStandardPaths>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWheelEvent>

// The page behind the view: navigates over http(s) only, opens no windows and no dialogs, and
// hands alerts of market pages to the view.
class MarketWebPage : public QWebPage
{
public:
    // The view is also the page's QObject parent, so the page is deleted along with it.
    explicit MarketWebPage(MarketWebView *view)
        : QWebPage(view), m_view(view)
    {
    }

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override
    {
        const QUrl url = request.url();
        const QString scheme = url.scheme();
        // Frames may start out blank; anything else that is not the web stays out.
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")
            && url.toString() != QLatin1String("about:blank"))
            return false;
        // Web addresses still go through the base class, so its own handling of links stays in
        // force.
        return QWebPage::acceptNavigationRequest(frame, request, type);
    }
    // With no page returned, a link or script that asks for a new window opens nothing.
    QWebPage *createWindow(WebWindowType) override { return nullptr; }
    QString chooseFile(QWebFrame *, const QString &) override { return QString(); }
    // The script goes on at once, as if the user had cancelled, and no modal dialog holds up the
    // event loop.
    bool javaScriptConfirm(QWebFrame *, const QString &) override { return false; }
    bool javaScriptPrompt(QWebFrame *, const QString &, const QString &, QString *) override { return false; }
    void javaScriptAlert(QWebFrame *frame, const QString &message) override
    {
        // The test is on the frame that raised the alert, not on the main frame: an alert from a
        // foreign frame inside a market page is dropped silently.
        if (frame && isMarketBridgeUrl(frame->url()))
            emit m_view->alertRequested(message);
    }

private:
    MarketWebView *m_view;
};

namespace {

// The offline application cache lives in the user's cache folder, owner only.
void useOfflineCacheFolder()
{
    // The cache path is a setting of the whole web engine, not of one page, so one pass per
    // process serves all the views.
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/webapps");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QWebSettings::setOfflineWebApplicationCachePath(folder);
}

} // namespace

QString MarketSites::outerMarketUrl() const
{
    // The leading :: picks the global constant; without it the name would mean this method.
    return ::outerMarketUrl;
}

// The path follows the host directly, so it has to begin with a slash.
QString MarketSites::partnerUrl(const QString &path) const
{
    return QStringLiteral("http://") + marketHost + path;
}

QString MarketSites::searchUrl(const QString &text) const
{
    // Encoding keeps the text a single query value: "a&b c" becomes "a%26b%20c". The result is
    // plain ASCII, so the Latin-1 conversion loses nothing.
    return partnerUrl(QStringLiteral("/search?q=")) + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The query is appended as it stands; the caller encodes its values.
QString MarketSites::wallpaperPageUrl(const QString &query) const
{
    return QStringLiteral("http://") + wallpaperPageHost + QStringLiteral("/vellumar.php?") + query;
}

QString MarketSites::fpWallpaperUrl() const
{
    return ::fpWallpaperUrl;
}

MarketWebView::MarketWebView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setFlag(ItemAcceptsInputMethod, true);
    // Promises that paint() covers the whole item, which is why paint() fills it with white while
    // there is no page.
    setOpaquePainting(true);
}

// Returns the page, building it on the first call. setUrl() and reload() come through here;
// methods that merely read or adjust test m_page instead, so that they don't load the engine.
MarketWebPage *MarketWebView::page()
{
    if (m_page)
        return m_page;
    // The web engine and its page are made with the first address: a screen that never shows its
    // page never loads them.
    m_page = new MarketWebPage(this);

    // These are the page's own settings, not the global ones, and they are in place before
    // setUrl() starts the first load.
    QWebSettings *settings = m_page->settings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebSettings::JavascriptCanCloseWindows, false);
    settings->setAttribute(QWebSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
    settings->setAttribute(QWebSettings::XSSAuditingEnabled, true);

    QWebFrame *main = m_page->mainFrame();
    // The screen around the view scrolls the page: the frame shows no scroll bars of its own.
    main->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    main->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);
    // The main frame already exists when frameCreated is connected, so it is watched by hand;
    // frames created later arrive through the signal.
    watchFrame(main);
    connect(m_page, &QWebPage::frameCreated, this, &MarketWebView::watchFrame);

    connect(m_page, &QWebPage::repaintRequested, this, [this](const QRect &rect) { update(rect); });
    connect(m_page, &QWebPage::scrollRequested, this, [this] {
        emit scrollYChanged();
        update();
    });
    connect(m_page, &QWebPage::loadStarted, this, [this] {
        setLoadState(Loading);
    });
    connect(m_page, &QWebPage::loadProgress, this, [this](int progress) {
        if (progress != m_loadProgress) {
            m_loadProgress = progress;
            emit loadProgressChanged();
        }
    });
    // A failed load keeps m_pendingUrl, so url() goes on naming the address that failed. Height
    // and state are brought up to date before loadFinished goes out, so its handlers read the
    // final values.
    connect(m_page, &QWebPage::loadFinished, this, [this](bool ok) {
        if (ok)
            m_pendingUrl.clear();
        updateContentsHeight();
        setLoadState(ok ? Ready : Failed);
        emit loadFinished(ok);
        update();
    });
    // The frame now has an address of its own, perhaps after a redirect, and from here on url()
    // reports that one instead of the address asked for.
    connect(main, &QWebFrame::urlChanged, this, [this] {
        m_pendingUrl.clear();
        emit urlChanged();
    });
    connect(main, &QWebFrame::titleChanged, this, &MarketWebView::titleChanged);
    connect(main, &QWebFrame::contentsSizeChanged, this, &MarketWebView::updateContentsHeight);

    // What the screen set before the page existed.
    if (m_offlineCache)
        useOfflineCacheFolder();
    settings->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, m_offlineCache);
    settings->setAttribute(QWebSettings::AutoLoadImages, m_autoLoadImages);
    layOutPage();
    return m_page;
}

MarketWebView::~MarketWebView() = default;

void MarketWebView::watchFrame(QWebFrame *frame)
{
    // The signal comes each time the frame's script window is reset for a new document, which also
    // drops objects added before; the bridge therefore has to be offered anew each time.
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, [this, frame] { offerBridge(frame); });
}

// One bridge, made at the first offer, serves all frames of the view; its handler leads to
// answerConnect().
MarketBridge *MarketWebView::bridge()
{
    if (!m_bridge) {
        m_bridge = new MarketBridge(this);
        m_bridge->handler = [this](int itype, const QString &params) { return answerConnect(itype, params); };
    }
    return m_bridge;
}

void MarketWebView::offerBridge(QWebFrame *frame)
{
    // Checked again for every document the frame gets: a site browsed to or a foreign frame
    // never sees the bridge.
    if (!isMarketBridgeUrl(frame->url()))
        return;
    // A page reaches every public slot, signal and property of an object it is given, QObject's
    // deleteLater among them. So the object is handed over under its name only until the script
    // below has shut it into a closure: the page's "vlmarket" is a frozen plain object whose one
    // function calls the bridge's vl_connect, and the bridge itself stays out of the page's reach.
    // The script runs before any of the page's own.
    static const QString shutIn = QStringLiteral(
        "(function () {"
        "  var bridge = window.vlmarket;"
        "  var page = Object.freeze({ vl_connect: function (itype, params) { return bridge.vl_connect(itype, params); } });"
        "  Object.defineProperty(window, 'vlmarket', { value: page, writable: false, enumerable: true, configurable: false });"
        "})();");
    // The object has to be on the window first, because the script begins by reading
    // window.vlmarket into its closure and then redefines that name.
    frame->addToJavaScriptWindowObject(QStringLiteral("vlmarket"), bridge());
    frame->evaluateJavaScript(shutIn);
}

QString MarketWebView::answerConnect(int itype, const QString &params)
{
    // The page always gets a string: empty when there is no handler, when the handler throws or
    // when it returns undefined or null, and otherwise the converted value, so 5 becomes "5".
    if (!m_connectHandler.isCallable())
        return QString();
    const QJSValue result = m_connectHandler.call({QJSValue(itype), QJSValue(params)});
    if (result.isError() || result.isUndefined() || result.isNull())
        return QString();
    return result.toString();
}

QUrl MarketWebView::url() const
{
    // While an address given to the view loads, or after it failed, the view names that address.
    if (m_pendingUrl.isValid() || !m_page)
        return m_pendingUrl.isValid() ? m_pendingUrl : m_requestedUrl;
    // The frame has no address until its first document arrives; the requested one stands in until
    // then.
    const QUrl shown = m_page->mainFrame()->url();
    return shown.isEmpty() ? m_requestedUrl : shown;
}

void MarketWebView::setUrl(const QUrl &url)
{
    // Any other scheme is ignored: the current page stays and no signal is sent.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return;
    // Both members are set before load(), so a handler run by one of the load's signals already
    // reads the new address from url().
    m_requestedUrl = url;
    m_pendingUrl = url;
    page()->mainFrame()->load(url);
    emit urlChanged();
}

QString MarketWebView::title() const
{
    return m_page ? m_page->mainFrame()->title() : QString();
}

int MarketWebView::scrollY() const
{
    return m_page ? m_page->mainFrame()->scrollPosition().y() : 0;
}

void MarketWebView::setScrollY(int y)
{
    // Without a page scrollY() is 0 and the request is dropped; it is not kept for the page made
    // later.
    if (y == scrollY() || !m_page)
        return;
    m_page->mainFrame()->setScrollPosition(QPoint(m_page->mainFrame()->scrollPosition().x(), y));
    emit scrollYChanged();
    update();
}

void MarketWebView::setPreferredWidth(int width)
{
    if (width == m_preferredWidth)
        return;
    m_preferredWidth = width;
    // The preferred size is just a hint for the layout around the item; the page's viewport
    // follows the real size, through geometryChanged().
    setImplicitWidth(width);
    emit preferredSizeChanged();
}

void MarketWebView::setPreferredHeight(int height)
{
    if (height == m_preferredHeight)
        return;
    m_preferredHeight = height;
    setImplicitHeight(height);
    emit preferredSizeChanged();
}

bool MarketWebView::offlineCache() const
{
    return m_offlineCache;
}

void MarketWebView::setOfflineCache(bool on)
{
    m_offlineCache = on;
    if (m_page) {
        // The folder is set before the attribute, so the cache has its path when it is switched
        // on. Without a page the value is merely stored, and page() applies it.
        if (on)
            useOfflineCacheFolder();
        m_page->settings()->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, on);
    }
    emit settingsChanged();
}

bool MarketWebView::autoLoadImages() const
{
    return m_autoLoadImages;
}

void MarketWebView::setAutoLoadImages(bool on)
{
    m_autoLoadImages = on;
    if (m_page)
        m_page->settings()->setAttribute(QWebSettings::AutoLoadImages, on);
    emit settingsChanged();
}

void MarketWebView::setConnectHandler(const QJSValue &handler)
{
    m_connectHandler = handler;
    emit connectHandlerChanged();
}

void MarketWebView::back()
{
    if (m_page)
        m_page->triggerAction(QWebPage::Back);
}

void MarketWebView::forward()
{
    if (m_page)
        m_page->triggerAction(QWebPage::Forward);
}

void MarketWebView::reload()
{
    // After a failure the frame may still hold an earlier page, which the Reload action would
    // fetch again; so the last address given to the view is loaded instead.
    if (m_loadState == Failed && m_requestedUrl.isValid())
        page()->mainFrame()->load(m_requestedUrl);
    else if (m_page)
        m_page->triggerAction(QWebPage::Reload);
}

void MarketWebView::stop()
{
    if (m_page)
        m_page->triggerAction(QWebPage::Stop);
}

QVariant MarketWebView::evaluateJavaScript(const QString &script)
{
    return m_page ? m_page->mainFrame()->evaluateJavaScript(script) : QVariant();
}

void MarketWebView::paint(QPainter *painter)
{
    if (!m_page) {
        painter->fillRect(QRectF(0, 0, width(), height()), Qt::white);
        return;
    }
    // The frame draws its viewport, which layOutPage() keeps at the item's size; the region limits
    // drawing to the item.
    m_page->mainFrame()->render(painter, QWebFrame::AllLayers, QRegion(0, 0, int(width()), int(height())));
}

void MarketWebView::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // A mere move keeps the layout; a change of size lays the page out again.
    if (newGeometry.size() != oldGeometry.size() && m_page)
        layOutPage();
}

void MarketWebView::layOutPage()
{
    // Items can have no size yet while a screen is being built, so the viewport is held to at
    // least 1 by 1. Fractions are cut off: 320.7 gives 320. Callers make sure that m_page exists.
    const QSize size(qMax(1, int(width())), qMax(1, int(height())));
    m_page->setViewportSize(size);
    update();
}

void MarketWebView::updateContentsHeight()
{
    const int height = m_page->mainFrame()->contentsSize().height();
    // Both the end of a load and contentsSizeChanged lead here; the comparison keeps bindings from
    // being told of the same height twice.
    if (height != m_contentsHeight) {
        m_contentsHeight = height;
        emit contentsHeightChanged();
    }
}

void MarketWebView::setLoadState(LoadState state)
{
    if (state != m_loadState) {
        m_loadState = state;
        emit loadStateChanged();
    }
}

// Hands an event straight to the page; input that comes before the first address is dropped.
bool MarketWebView::sendToPage(QEvent *event)
{
    return m_page && m_page->event(event);
}

void MarketWebView::mousePressEvent(QMouseEvent *event)
{
    // Accepting makes this item the one that receives the moves and the release that follow. Right
    // presses are accepted too, so they don't fall through to items beneath.
    event->accept();
    if (event->button() == Qt::RightButton)
        return;  // no context menu
    // Without the active focus, key and input method events would not reach the page.
    forceActiveFocus(Qt::MouseFocusReason);
    // The page gets a copy, so whatever it does to the accepted flag leaves the item's own
    // acceptance alone.
    QMouseEvent copy(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers());
    sendToPage(&copy);
}

void MarketWebView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // The page is never sent a right press, so that button is masked here: with left and right
    // both held, it sees just the left one.
    QMouseEvent copy(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons() & ~Qt::RightButton, event->modifiers());
    sendToPage(&copy);
}

void MarketWebView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton)
        return;
    QMouseEvent copy(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers());
    sendToPage(&copy);
}

void MarketWebView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton)
        return;
    QMouseEvent copy(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers());
    sendToPage(&copy);
}

void MarketWebView::hoverMoveEvent(QHoverEvent *event)
{
    // Qt Quick reports a pointer moving with no button down as hover, but the page expects mouse
    // moves, for instance to highlight links; hence the translation.
    QMouseEvent move(QEvent::MouseMove, event->posF(), Qt::NoButton, Qt::NoButton, event->modifiers());
    sendToPage(&move);
}

void MarketWebView::hoverLeaveEvent(QHoverEvent *event)
{
    Q_UNUSED(event);
    // Tells the page that the pointer is gone, as no further move will.
    QEvent leave(QEvent::Leave);
    sendToPage(&leave);
}

void MarketWebView::wheelEvent(QWheelEvent *event)
{
    QWheelEvent copy(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                     event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source());
    // Events start out accepted. Clearing the flag first means that, after the call, it is set if
    // the page took the wheel.
    copy.setAccepted(false);
    sendToPage(&copy);
    // What the page did not scroll itself scrolls the screen around it.
    event->setAccepted(copy.isAccepted());
}

void MarketWebView::keyPressEvent(QKeyEvent *event)
{
    // Keys are passed on as the original event, not a copy: one the page leaves unaccepted travels
    // on to the parent items.
    sendToPage(event);
}

void MarketWebView::keyReleaseEvent(QKeyEvent *event)
{
    sendToPage(event);
}

void MarketWebView::inputMethodEvent(QInputMethodEvent *event)
{
    sendToPage(event);
}

QVariant MarketWebView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    return m_page ? m_page->inputMethodQuery(query) : QVariant();
}

void MarketWebView::focusInEvent(QFocusEvent *event)
{
    // The item's own focus handling runs first; the page is told afterwards, so it can update its
    // caret and focused field.
    QQuickPaintedItem::focusInEvent(event);
    sendToPage(event);
}

void MarketWebView::focusOutEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusOutEvent(event);
    sendToPage(event);
}
