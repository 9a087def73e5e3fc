// The root of the main window: the top bar with the navigation, the pages, the status bar and the
// frame. It owns the root DataPool, turns the connection notifications into the home page's
// states and broadcasts state changes to every item through mainObj.
import QtQuick 2.15
import MyDataPool 1.1
import "../res/Cmd.js" as Cmd
import "../res/Text.js" as Txt
import "../res/Layout.js" as Lay
import "topMenuControl"
import "home"
import "icontrol"
import "search"
import "topMenuControl/Navigation.js" as Nav

Item {
    id: mainPage
    width: Lay.MAIN_WIDGET_WIDTH
    height: Lay.MAIN_WIDGET_HEIGHT

    property int taskOpenHeight: 0
    property string searchcondition: ""
    property bool isRoundShow: true
    property string connectingTips: Txt.strMainConnecting
    // Why the last connection attempt failed, shown on the connection panel until the next one.
    property string connectFailure: ""
    property int connectType: 0
    property string versionText: Txt.strVersionDefault
    property alias timerbackHome: timerbackHome
    property alias topMenu: topMenu
    property alias centerContent: centerContent
    property alias dlg: dlg
    property Item searchResultFrame: null

    // The root broadcast object: every item reaches it by its id.
    QtObject {
        id: mainObj
        signal signalMainStateChanged(string signalCmd, string signalValue)
        signal signalMainMouseClicked(string signalCmd, variant signalValue)
        signal signalMainUserDefined(string signalCmd, string signalValue)

        function emitSignal(signalName, signalCmd, signalValue) {
            if (signalName === "state")
                signalMainStateChanged(signalCmd, signalValue === undefined ? "" : signalValue);
            else if (signalName === "mouse")
                signalMainMouseClicked(signalCmd, signalValue);
            else if (signalName === "userDefined")
                signalMainUserDefined(signalCmd, signalValue === undefined ? "" : signalValue);
        }

        // The call board at x clamped into the root, 15 left of it and 10 below y.
        function mainShowCallBoard(number, x, y) {
            var left = Math.max(0, Math.min(x, mainPage.width - callBoard.width));
            callBoard.x = left - 15;
            callBoard.y = y + 10;
            callBoard.show(number);
        }
        function mainHideCallBoard() {
            callBoard.visible = false;
        }
    }
    property alias mainObj: mainObj

    function toNoDevicePage() {
        mainObj.mainHideCallBoard();
        mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
    }

    // Brings the page named modelName forward and lets it show the found item.
    function searchPostion(modelName, pageName, groupName, itemName, childrenItem) {
        var page = Nav.pageOfModel(modelName);
        if (page < 0)
            return;
        topMenu.selectPage(page);
        topMenu.dropSearchFocus();
        centerContent.showPage(page);
        var focus = Nav.searchFocusOfPage(page);
        if (focus > 0)
            dataPool.slotRequestData(Cmd.CURRENT_FOCUS_CHANGE, [String(focus)]);
        var target = centerContent.pageAt(page);
        if (target && target.searchPostion)
            target.searchPostion(pageName, groupName, itemName, childrenItem);
    }

    // The pages after the home page and the search results; the window calls this once, right after
    // its first frame.
    function makePages() {
        centerContent.makePages();
        if (!searchResultFrame)
            searchResultFrame = searchResultFrameComponent.createObject(mainPage);
    }

    // A download icon that flies from (x, y) to the task list button.
    function createObj(x, y) {
        var component = Qt.createComponent("qrc:/UI/qml/DownloadAnimation.qml");
        if (component.status !== Component.Ready)
            return null;
        return component.createObject(mainPage, { x: x, y: y, targetX: mainPage.width - Lay.MAIN_TOP_TASK_TARGET_RIGHT,
                                                  targetY: Lay.MAIN_TOP_TASK_TARGET_Y });
    }

    // The search box's text: stored, then asked for, broadcast or ignored by page.
    function searchFor(text) {
        var action = Nav.searchAction(centerContent.currentIndex, text);
        if (action === "hide") {
            if (searchResultFrame)
                searchResultFrame.visible = false;
            return;
        }
        searchcondition = text;
        if (action === "search") {
            dataPool.slotRequestData(Cmd.SEARCH_UI_MANAGER_TEXT, ["2012", text]);
            if (searchResultFrame) {
                searchResultFrame.show();
                searchResultFrame.clear();
            }
        } else if (action === "soft") {
            mainObj.emitSignal("state", Cmd.CurrentSoftContents, text);
        }
    }

    // Back to the connection panel from a page without a phone: whatever the home page waited for
    // (a driver search, the way back after a failure) is left, and the device manager stops waiting.
    function backToConnectPanel() {
        if (connectType !== 0)
            return;
        var driverWait = connectingTips === Txt.strMainDownloadDriver;
        timerbackHome.stop();
        connectingTips = Txt.strMainConnecting;
        toNoDevicePage();
        if (driverWait)
            dataPool.slotRequestData(Cmd.CHANGE_CONNECTTION_TYPE, []);
    }

    // reason: what the connection panel keeps saying until the next attempt ("" for none).
    function failAndReturn(reason) {
        connectingTips = Txt.strMainConnectFailed;
        connectFailure = reason === undefined ? "" : reason;
        timerbackHome.restart();
    }

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (error)
                return;
            switch (code) {
            case Cmd.WIFI_GET_MODEL:
                dlg.currentDevice = (data.length > 1 && data[1] !== "unknown") ? data[1] : Txt.strAndroidDevice;
                break;
            case Cmd.WIFI_CONNECTED:
                mainPage.connectType = 2;
                mainObj.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "");
                break;
            case Cmd.USB_DISCONECTED:
                mainPage.connectType = 0;
                mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
                dataPool.slotRequestData(Cmd.CHANGE_CONNECTTION_TYPE, []);
                mainObj.mainHideCallBoard();
                break;
            case Cmd.USB_CONECT_SUCESS:
                mainPage.connectType = 1;
                mainObj.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, data.length > 0 ? data[0] : "");
                break;
            case Cmd.DOWNLOAD_ANDRIOD_DRIVER_START:
                mainPage.connectingTips = Txt.strMainDownloadDriver;
                break;
            case Cmd.INSTALL_ANDRIOD_APK_START:
                mainPage.connectingTips = Txt.strMainInstallDemon;
                break;
            case Cmd.CHECK_USB_MODEL_OPEN:
                mainObj.emitSignal("state", Cmd.CHANGE_TO_OPEN_USB_MODEL_PAGE, "");
                break;
            case Cmd.CHECK_PHONE_OFFLINE:
                if (data.length > 0 && data[0] === "online")
                    mainObj.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "");
                break;
            case Cmd.INSTALL_ANDRIOD_APK_FINISHED: {
                var how = data.length > 0 ? data[0] : "";
                if (how === "finishedSetup" || how === "finishedUpdate") {
                    mainObj.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "");
                } else if (how === "memory not enough") {
                    mainObj.emitSignal("state", "vellumarApkFailed", "");
                    mainPage.failAndReturn();
                } else if (how === "phone Connect error") {
                    mainObj.emitSignal("state", "vellumarApkConnectedFailed", "");
                    mainPage.failAndReturn();
                }
                break;
            }
            case Cmd.WIDGET_MAX:
                if (data.length > 0 && data[0] === "0")
                    mainPage.isRoundShow = true;
                else if (data.length > 0 && data[0] === "1")
                    mainPage.isRoundShow = false;
                break;
            case Cmd.INSTALL_ANDRIOD_DRIVER_ERROR:
                // A phone this user may not open: the home page shows how to grant access.
                if (data.length > 0 && data[0] === "noPermissions")
                    break;
                mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
                break;
            case Cmd.DOWNLOAD_ANDRIOD_DRIVER_ERROR:
            case Cmd.NOT_SUPPORT_THIS_DEVICE:
                mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
                break;
            case Cmd.APP_NEW_VERSION_SHOW:
                if (data.length > 1)
                    mainPage.versionText = data[1].replace("u", "v");
                break;
            }
        }
        onSignalResponseDataReady: {
            if (error)
                return;
            if (code !== Cmd.TRADE_VL_REQUEST_MAINUI || data.length === 0)
                return;
            // The phone offline, its agent's service not started, or no room for its data here.
            var reasons = { "1": Txt.strMainUiOffline_e, "2": Txt.strMainUiService_e, "3": Txt.strMainUiDatabase_e };
            if (reasons.hasOwnProperty(data[0]))
                mainPage.failAndReturn(reasons[data[0]]);
        }
    }

    Timer {
        id: timerbackHome
        interval: 1000
        repeat: false
        onTriggered: {
            mainPage.toNoDevicePage();
            mainPage.connectingTips = Txt.strMainConnecting;
        }
    }

    // The window's face: a soft vertical gradient with its line along the left edge (the others are
    // under the bars). Drawn rather than taken from the face picture: opaque, nothing to decode, and
    // cheap for a renderer that redraws the whole window each frame.
    Item {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Txt.colorFaceTop }
                GradientStop { position: 1.0; color: Txt.colorFaceBottom }
            }
        }
        Rectangle { width: 1; height: parent.height; color: Txt.colorFaceEdge }
    }

    CenterContent {
        id: centerContent
        anchors { left: parent.left; right: parent.right; top: topMenu.bottom; bottom: parent.bottom }
        rootObject: mainObj
        pool: dataPool
        mainRoot: mainPage
        versionText: mainPage.versionText
        onSignalClickConnectToPhone: {
            topMenu.selectPage(0);
            centerContent.showPage(0);
            dataPool.slotRequestData(Cmd.CURRENT_FOCUS_CHANGE, ["0"]);
            mainPage.backToConnectPanel();
        }
    }

    TopMenuControl {
        id: topMenu
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Lay.MAIN_TOP_HEIGHT + mainPage.taskOpenHeight
        Behavior on height { NumberAnimation { duration: Lay.MAIN_TASK_ANIMATION } }
        rootObject: mainObj
        pool: dataPool
        isRoundShow: mainPage.isRoundShow
        onNavigate: function (page) { centerContent.showPage(page) }
        onSearchTextChanged: function (text) { mainPage.searchFor(text) }
        taskOpenHeight: mainPage.taskOpenHeight
        onSignalisOpenShowToMain: function (isOpenShow) { mainPage.taskOpenHeight = isOpenShow ? Lay.TaskManger_OPEN_HEIGHT : 0 }
    }

    // Over the pages: search results (made with the pages, right after the first frame: hidden until
    // a search), the call board, the change-device dialog.
    Component {
        id: searchResultFrameComponent
        SearchMergeFrame {
            objectName: "searchResultFrame"
            x: mainPage.width - Lay.MAIN_SEARCHRESULT_RIGHT
            y: Lay.MAIN_SEARCHRESULT_TOP
            onCallRequested: mainObj.mainShowCallBoard(address, x, y)
            onListScrolled: mainObj.mainHideCallBoard()
            onOpenRequested: mainPage.searchPostion(modelName, pageName, groupName, itemName, childrenItem)
        }
    }

    CallBoard {
        id: callBoard
        z: 20
    }

    ChangeDeviceDlg {
        id: dlg
        y: 15
        z: 18
        onSignalChangeToDisConnectPage: {
            mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            dataPool.slotRequestData(Cmd.CHANGE_CONNECTTION_TYPE, []);
            mainObj.mainHideCallBoard();
        }
    }

    // Every press anywhere is broadcast, then goes on to the item under it.
    MouseArea {
        anchors.fill: parent
        z: 100
        propagateComposedEvents: true
        onPressed: {
            mainObj.emitSignal("mouse", Cmd.G_MOUSE_PRESS, mouse);
            if (callBoard.visible && !callBoard.contains(mouse.x, mouse.y))
                mainObj.mainHideCallBoard();
            if (searchResultFrame && searchResultFrame.visible && topMenu.isOutsideSearch(mouse.x, mouse.y)
                    && !(mouse.x >= searchResultFrame.x && mouse.x <= searchResultFrame.x + searchResultFrame.width
                         && mouse.y >= searchResultFrame.y && mouse.y <= searchResultFrame.y + searchResultFrame.height))
                searchResultFrame.visible = false;
            if (topMenu.isOutsideSearch(mouse.x, mouse.y))
                topMenu.dropSearchFocus();
            mouse.accepted = false;
        }
    }

    // Frame: a one-pixel line along each edge and the rounded corners while not maximised.
    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: Txt.colorFrameLine; z: 30 }
    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Txt.colorFrameLine; z: 30 }
    Rectangle { anchors { left: parent.left; top: parent.top; bottom: parent.bottom } width: 1; color: Txt.colorFrameLine; z: 30 }
    Rectangle { anchors { right: parent.right; top: parent.top; bottom: parent.bottom } width: 1; color: Txt.colorFrameLine; z: 30 }
    Image { z: 31; visible: mainPage.isRoundShow; anchors { left: parent.left; top: parent.top } source: Txt.img_round_l_up }
    Image { z: 31; visible: mainPage.isRoundShow; anchors { right: parent.right; top: parent.top } source: Txt.img_round_r_up }
    Image { z: 31; visible: mainPage.isRoundShow; anchors { left: parent.left; bottom: parent.bottom } source: Txt.img_round_l_down }
    Image { z: 31; visible: mainPage.isRoundShow; anchors { right: parent.right; bottom: parent.bottom } source: Txt.img_round_r_down }
}
