// One web market page of the market screen: the navigation bar, the WLAN hint, and the page in a
// wheel-scrolled area. The page talks to the program through vlmarket.vl_connect; the program's
// answers for this market come back under statusCode and are run in the page.
import QtQuick 2.15
import MyDataPool 1.1
import MyWheelArea 1.1
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt
import "../../icontrol"

Item {
    id: webPage
    property string pageName: ""
    property string startUrl: ""
    property int requestCode: 0
    property int statusCode: 0
    property bool answersStatusQuery: false   // itype 1 goes to the program under statusCode
    property bool answersScroll: false        // itype 10 answers the scroll position
    property int preferredHeight: 1000
    property bool wlanPage: false
    property bool wlanTipShown: false
    property var mainRoot: null               // the main page, whose createObj starts the download animation
    property real lastScrollTop: 0            // the area's position before the latest wheel step
    property alias webView: webView
    signal wlanSwitchToUsb()
    signal wlanTipsClosed()

    // The start page, unless the page already shows exactly it.
    function goStart() {
        if (startUrl !== "" && webView.url.toString() !== startUrl)
            webView.url = startUrl;
    }
    function goHome() {
        webView.reload();
        webView.url = startUrl;
    }
    function search(url) {
        if (webView.url.toString() === "" && startUrl === "")
            return;
        webView.url = url;
    }

    // vlmarket.vl_connect(itype, params): what a market page asks of the program.
    function connectCall(itype, params) {
        var kind = Number(itype);
        if (kind === 1) {
            if (answersStatusQuery)
                pool.slotRequestData(statusCode, ["1", String(params)]);
        } else if (kind === 2) {
            // The click point comes back as an alert and starts the download animation there.
            webView.evaluateJavaScript("alert('{x:' + window.event.x + ',y:' + window.event.y+ '}')");
            pool.slotRequestData(requestCode, ["2", String(params)]);
        } else if (kind === 10 && answersScroll) {
            return JSON.stringify({ scrollTop: Math.round(lastScrollTop), viewHeight: Math.round(flick.height) });
        }
        return "";
    }

    // Only "{x:<int>,y:<int>}" starts the animation; any other alert text does nothing.
    function alertCall(message) {
        var m = /^\{x:(-?\d{1,6}),y:(-?\d{1,6})\}$/.exec(message);
        if (!m || !mainRoot || !mainRoot.createObj)
            return;
        var p = webView.mapToItem(mainRoot, Number(m[1]), Number(m[2]));
        mainRoot.createObj(p.x, p.y);
    }

    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (!error && code === webPage.statusCode && data.length > 0 && webPage.statusCode !== 0)
                webView.evaluateJavaScript(data[0]);
        }
    }

    IMarketWebKitNavtionBar {
        id: navBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        onHome: webPage.goHome()
        onBack: webView.back()
        onForward: webView.forward()
        onRefresh: webView.reload()
    }

    IMarketModelWlanTips {
        id: wlanTips
        objectName: "wlanTips"
        anchors { left: parent.left; right: parent.right; top: navBar.bottom }
        visible: webPage.wlanPage && webPage.wlanTipShown
        height: visible ? 28 : 0
        onSwitchToUsb: webPage.wlanSwitchToUsb()
        onCloseTips: webPage.wlanTipsClosed()
    }

    // The area scrolls the page: the flickable holds the position and the page's height, the
    // view shows the part at that position.
    MyWheelArea {
        id: wheel
        anchors { left: parent.left; right: parent.right; top: wlanTips.bottom; bottom: parent.bottom }
        scrollSpeed: 7
        verticalMinimumValue: 0
        verticalMaximumValue: Math.max(0, flick.contentHeight - flick.height)
        onVerticalWheelMoved: {
            webPage.lastScrollTop = flick.contentY;
            flick.contentY = Math.max(0, Math.min(verticalValue, flick.contentHeight - flick.height));
        }

        Flickable {
            id: flick
            anchors { fill: parent; rightMargin: 12 }
            interactive: false
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: Math.max(height, webView.contentsHeight)
            onContentYChanged: {
                wheel.verticalValue = contentY;
                webView.scrollY = Math.round(contentY);
            }
        }
        WebView {
            id: webView
            objectName: "webView"
            anchors.fill: flick
            preferredWidth: 760
            preferredHeight: webPage.preferredHeight
            offlineCache: true
            autoLoadImages: true
            connectHandler: webPage.connectCall
            onAlertRequested: webPage.alertCall(message)
            // The page scrolled itself (a link to an anchor, its own script): the area follows.
            onScrollYChanged: {
                if (Math.round(flick.contentY) !== scrollY)
                    flick.contentY = scrollY;
            }
            onLoadFinished: flick.contentY = scrollY
        }
        ScrollBar {
            flickableItem: flick
            anchors.right: parent.right
        }
    }

    // A page that could not be reached; "刷新" tries again.
    IMarketWebLoadFailed {
        anchors.fill: wheel
        visible: webView.loadState === 3
    }
}
