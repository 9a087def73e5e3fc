// A wallpaper web site inside the wallpaper page: its navigation bar (home, back, forward, refresh
// and the left menu's expand) and the page. The page talks to the program through
// vlmarket.vl_connect; the program's status answers (40006) are run in it.
import QtQuick 2.15
import MyDataPool 1.1
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt
import "../../market/marketNetwork"

Item {
    id: webPage
    property string pageName: ""
    property string baseUrl: ""
    property string query: ""
    property int downloadCode: 0            // itype 3: a wallpaper to download
    property bool answersStatusQuery: false // itype 1 goes to the program
    property bool menuShown: true
    property alias webView: webView
    signal expandToggled()

    function homeUrl() { return baseUrl + query; }
    function goHome() {
        if (homeUrl() === "")
            return;
        webView.url = homeUrl();   // setting the address loads it
    }

    // vlmarket.vl_connect(itype, params): what a wallpaper page asks of the program.
    function connectCall(itype, params) {
        var kind = Number(itype);
        if (kind === 1) {
            if (answersStatusQuery)
                pool.slotRequestData(Cmd.APP_UI_TARNMARKET_STATUS, ["1", String(params)]);
        } else if (kind === 2) {
            pool.slotRequestData(Cmd.APP_UI_TARNMARKET_SETUP, ["2", String(params)]);
        } else if (kind === 3 && downloadCode !== 0) {
            pool.slotRequestData(downloadCode, ["3", String(params)]);
        }
        return "";
    }

    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (!error && code === Cmd.APP_UI_TARNMARKET_STATUS && data.length > 0 && webView.url.toString() !== "")
                webView.evaluateJavaScript(data[0]);
        }
    }

    IMarketWebKitNavtionBar {
        id: navBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        namePrefix: webPage.pageName + "_"
        showExpand: true
        expanded: webPage.menuShown
        onHome: webPage.goHome()
        onBack: webView.back()
        onForward: webView.forward()
        onRefresh: webView.reload()
        onExpand: webPage.expandToggled()
    }

    WebView {
        id: webView
        objectName: "webView"
        anchors { left: parent.left; right: parent.right; top: navBar.bottom; bottom: parent.bottom }
        offlineCache: true
        autoLoadImages: true
        connectHandler: webPage.connectCall
    }

    // A page that could not be reached; "刷新" tries again.
    IMarketWebLoadFailed {
        anchors.fill: webView
        visible: webView.loadState === 3
    }
}
