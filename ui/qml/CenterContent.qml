// The page area: one page per area in a tab group, and the status bar below it with the
// battery, the root state and the product line.
import QtQuick 2.15
import MyDataPool 1.1
import "../res/Cmd.js" as Cmd
import "../res/Text.js" as Txt
import "../res/Layout.js" as Lay
import "../res/CmFunction.js" as Fn
import "home"
import "contact"
import "icontrol"
import "message"
import "market"
import "audio"
import "wallpaper"

Item {
    id: center
    objectName: "centerContent"
    property var rootObject: null
    property var pool: null
    property var mainRoot: null
    property string versionText: ""
    property bool connected: false
    property bool wlan: false
    property string rootText: ""
    property real batteryLevel: 0
    readonly property int currentIndex: tabGroup.currentIndex
    property alias homePage: homeUi
    signal signalClickConnectToPhone(bool clicked)

    function showPage(index) {
        var page = pageAt(index);
        if (page)
            tabGroup.currentTab = page;
    }
    function pageAt(index) {
        return index >= 0 && index < tabGroup.children.length ? tabGroup.children[index] : null;
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: statusBar.top }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: tabGroup.height
        interactive: false

        TabGroup {
            id: tabGroup
            width: flick.width
            height: Lay.MAIN_CENTER_HEIGHT
            currentTab: homeUi

            HomeUi {
                id: homeUi
                width: parent.width
                height: parent.height
            }
        }
    }

    // The pages after the home page, in the order of the navigation. They are made once, right after
    // the window's first frame (makePages), hidden until the user goes to them; the notices sent
    // meanwhile reach them as if they had been there from the start (the window holds them).
    Component {
        id: contactPage
        ContactUi {
            width: parent.width; height: parent.height
            connected: center.connected
            onSignalClickConnectToPhone: center.signalClickConnectToPhone(clicked)
        }
    }

    Component {
        id: messagesPage
        MessageUI {
            width: parent.width; height: parent.height
            connected: center.connected
            onSignalClickConnectToPhone: center.signalClickConnectToPhone(clicked)
        }
    }

    Component {
        id: marketPage
        MarketUI {
            width: parent.width; height: parent.height
            rootObject: center.rootObject
            mainRoot: center.mainRoot
            onSignalClickConnectToPhone: center.signalClickConnectToPhone(clicked)
        }
    }

    Component {
        id: videoPage
        AreaEmptyPage {
            width: parent.width; height: parent.height
            areaName: Txt.strNavVideo; areaIcon: Txt.videoSourceN; connected: center.connected
            onSignalClickConnectToPhone: center.signalClickConnectToPhone(clicked)
        }
    }

    Component {
        id: picturesPage
        WallPaper {
            width: parent.width; height: parent.height
            rootObject: center.rootObject
            onSignalClickConnectToPhone: center.signalClickConnectToPhone(clicked)
        }
    }

    Component {
        id: musicPage
        Audio {
            width: parent.width; height: parent.height
            connected: center.connected
            onSignalClickConnectToPhone: center.signalClickConnectToPhone(clicked)
        }
    }

    function makePages() {
        if (tabGroup.children.length > 1)
            return;
        homeUi.makeParts();
        var pages = [contactPage, messagesPage, marketPage, videoPage, picturesPage, musicPage];
        for (var i = 0; i < pages.length; ++i) {
            if (!pages[i].createObject(tabGroup, { visible: false }))
                console.error("CenterContent: page " + (i + 1) + " could not be made: " + pages[i].errorString());
        }
    }

    // Status bar.
    Item {
        id: statusBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Lay.MAIN_STATUSBAR_HEIGHT
        Image {
            anchors.fill: parent
            source: Txt.img_statusBar
            fillMode: Image.TileHorizontally
        }
        Row {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 10
            visible: center.connected
            IbatteryQuery {
                id: battery
                objectName: "battery"
                anchors.verticalCenter: parent.verticalCenter
                visible: !center.wlan
            }
            Image {
                objectName: "statusWlanMark"
                anchors.verticalCenter: parent.verticalCenter
                source: Txt.img_battery_wlan
                visible: center.wlan
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: center.rootText
                color: "#5b6b7b"
                font { family: Txt.textType; pixelSize: 12 }
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: Lay.MAIN_PRODUCT_WIDTH
            horizontalAlignment: Text.AlignRight
            text: Txt.strProductLine + " " + center.versionText + " " + Txt.strBeta
            color: "#5b6b7b"
            font { family: Txt.textType; pixelSize: 12 }
        }
    }

    DataPool {
        id: dataPool
        onSignalNotifyUI: center.handle(error, code, data)
        onSignalResponseDataReady: center.handle(error, code, data)
    }

    function handle(error, code, data) {
        if (code === Cmd.TRADE_PHONE_ANDROID_BATTERY_QUERY) {
            if (error)
                return;
            var level = 0;
            try {
                level = Fn.batteryLevel(JSON.parse(data[0]).level);
            } catch (e) {
                return;
            }
            connected = true;
            batteryLevel = level;
            battery.setBetteryValue(level >= 100 ? 100 : level);
        } else if (code === Cmd.TRADE_PHONE_ANDROID_WHETHERROOT) {
            var rooted = false;
            if (!error) {
                try {
                    rooted = String(JSON.parse(data[0]).root) === "1";
                } catch (e) {
                    rooted = false;
                }
            }
            rootText = rooted ? Txt.strRootYes : Txt.strRootNo;
        }
    }

    Connections {
        target: center.rootObject
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                center.connected = false;
                center.rootText = "";
            } else if (signalCmd === Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE) {
                center.connected = true;
                // The connection's kind ("1" USB, "2" WLAN), whichever way the user tried last.
                if (String(signalValue) === "1" || String(signalValue) === "2")
                    center.wlan = String(signalValue) === "2";
            }
        }
        function onSignalMainUserDefined(signalCmd, signalValue) {
            if (signalCmd === Cmd.MENTIONS_UI_SCREENSHOOTINUSBMODEL)
                center.wlan = false;
            else if (signalCmd === Cmd.MENTIONS_UI_SCREENSHOOTINWIFIMODEL)
                center.wlan = true;
        }
    }
}
