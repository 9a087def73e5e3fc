// A wallpaper web site inside the wallpaper page: its navigation bar (home, back, forward, refresh
// and the left menu's expand) and the page. The page talks to the program through
// vlmarket.vl_connect; the program's status answers (40006) are run in it.
import QtQuick 2.15
import MyDataPool 1.1
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt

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
        webView.url = homeUrl();
        webView.reload();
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

    Rectangle {
        id: navBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 32
        color: "#f3f5f8"
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: "#d6dde5" }
        Row {
            x: 10
            spacing: 14
            Repeater {
                model: [
                    { name: "home", label: Txt.strWebHome, icon: Txt.img_web_home },
                    { name: "back", label: Txt.strWebBack, icon: Txt.img_web_back },
                    { name: "forward", label: Txt.strWebForward, icon: Txt.img_web_forward },
                    { name: "refresh", label: Txt.strWebRefresh, icon: Txt.img_web_refresh },
                    { name: "expand", label: "", icon: "" }
                ]
                delegate: Item {
                    objectName: webPage.pageName + "_nav_" + modelData.name
                    width: navRow.width
                    height: navBar.height
                    Row {
                        id: navRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            source: modelData.name !== "expand" ? modelData.icon
                                    : (webPage.menuShown ? "qrc:/Image/market/web_collapse.png" : "qrc:/Image/market/web_expand.png")
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.name !== "expand" ? modelData.label : (webPage.menuShown ? "收起" : "展开")
                            color: area.containsMouse ? "#1a5f9c" : "#4a5a6a"
                            font { family: Txt.textType; pixelSize: 12 }
                        }
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            switch (modelData.name) {
                            case "home": webPage.goHome(); break;
                            case "back": webView.back(); break;
                            case "forward": webView.forward(); break;
                            case "refresh": webView.reload(); break;
                            case "expand": webPage.expandToggled(); break;
                            }
                        }
                    }
                }
            }
        }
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
    Rectangle {
        objectName: "loadFailed"
        anchors.fill: webView
        visible: webView.loadState === 3
        color: "#ffffff"
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Txt.strWebLoadFailed
            color: "#8a98a6"
            font { family: Txt.textType; pixelSize: 14 }
        }
    }
}
