// The updatable-apps page of the market screen ("softUpdate"): the toolbar, the apps the market
// offers an update for (MyMarketCanUpModel), or the no-update page when there is none, and the
// details of the chosen update on the right.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt
import "../icontrol/OperateOutcomes.js" as Outcomes

Rectangle {
    id: upSoftPage
    objectName: "upSoftPage"
    readonly property string pageName: Cmd.MarketPageNameSoftUpdate
    property string marketPageName: pageName
    property var listModel: MyMarketCanUpModel
    // The market screen's count of updatable apps; -1 until it has said one.
    property int updateCount: -1
    readonly property bool noUpdate: updateCount === 0 || (updateCount < 0 && list.view.count === 0)
    property alias list: list
    property alias toolbar: toolbar
    property alias noUpdatePage: noUpdatePage
    property alias detailsPane: detailsPane
    property alias pool: dataPool
    color: "white"

    function sendState(name, value) {
        if (typeof mainObj !== "undefined" && mainObj)
            mainObj.emitSignal("state", name, value);
    }
    function playDownload(x, y) {
        if (typeof mainPage !== "undefined" && mainPage && mainPage.createObj)
            mainPage.createObj(x, y);
    }
    function request(code, args) { dataPool.slotRequestData(code, args); }
    function notify(code, args) { dataPool.slotResponseNotifyUI(false, code, args); }

    function install() { notify(Cmd.MARKET_APP_IMPORT, ["0"]); }
    function refresh() { request(Cmd.TRADE_VL_REQUEST_SOFT, []); }
    function uninstall() {
        var ids = listModel.getAllCheckedId();
        if (ids.length === 0) {
            notify(Cmd.MENTIONS_NOSOFT_SELECT, []);
            return;
        }
        sendState("clear_upapp_detail", ids[0]);
        notify(Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL, ids);
    }
    function upgrade() {
        var ids = listModel.getAllCheckedId();
        if (ids.length === 0)
            notify(Cmd.MENTIONS_NOSOFT_SELECT, []);
        else
            request(Cmd.APP_UI_MARKET_MULTIUP_SOFT, ids);
    }
    function moveApps(code) {
        if (listModel.getAllCheckedId().length === 0)
            request(Cmd.MENTIONS_NOSOFT_SELECT_FORSOFTMOVE, []);
        else
            request(code, [pageName, String(code)]);
    }
    function command(name) {
        if (name === "upgrade") upgrade();
        else if (name === "install") install();
        else if (name === "uninstall") uninstall();
        else if (name === "toSdCard") moveApps(Cmd.MOVE_APP_TO_SDCARD);
        else if (name === "toPhone") moveApps(Cmd.MOVE_APP_TO_PHONE);
        else if (name === "refresh") refresh();
    }
    function menuAction(label) {
        if (label === Txt.strSoftInstall) install();
        else if (label === Txt.strSoftUpgrade) upgrade();
        else if (label === Txt.strSoftUninstall) uninstall();
        else if (label === Txt.strSoftRefresh) refresh();
    }
    function rowAction(row) {
        var app = Fmt.rowValues(listModel, row);
        sendState("can_app_detail", app.packageName);
        request(Cmd.TRADE_TARN_MARKET_SINGLE_UPDATE, [app.packageName, app.versionName, app.versionCode]);
        request(Cmd.TRADE_TARN_MARKET_GUESS_FAV, [app.appId, "29", app.packageName]);
        detailsPane.currentVersion = app.versionName;
    }
    function rowButton(row, x, y) {
        var pkg = Fmt.rowValues(listModel, row).packageName;
        sendState("clear_upapp_detail", pkg);
        request(Cmd.APP_UI_MARKET_MULTIUP_SOFT, [pkg]);
        playDownload(x, y);
    }
    function cancelMove(row) {
        request(Cmd.CANCEL_MOVE_APP, [pageName, Fmt.rowValues(listModel, row).packageName]);
    }
    function searchPostion(packageName) {
        return list.searchPostion(packageName);
    }

    DataPool {
        id: dataPool
        onSignalResponseDataReady: {
            var unread = Outcomes.pageLoadFailed(error, code, data, Cmd.TRADE_VL_REQUEST_SOFT);
            if (unread !== null)
                noUpdatePage.loadFailed = unread;
        }
    }
    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === "CanUpdateNum") {
                var n = parseInt(signalValue, 10);
                upSoftPage.updateCount = isNaN(n) ? 0 : n;
            } else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                upSoftPage.listModel.clear();
                list.header.headerChecked = false;
                list.closeMenu();
                upSoftPage.updateCount = 0;
                noUpdatePage.loadFailed = false;
            }
        }
    }

    IMarketUpSoftControlMenu {
        id: toolbar
        width: parent.width
        onSignalCommand: upSoftPage.command(command)
    }
    MarketListPage {
        id: list
        anchors { left: parent.left; right: detailsPane.left; top: toolbar.bottom; bottom: parent.bottom }
        visible: !upSoftPage.noUpdate
        listModel: upSoftPage.listModel
        updatePage: true
        menuItems: [Txt.strSoftInstall, Txt.strSoftUpgrade, Txt.strSoftUninstall, Txt.strSoftRefresh]
        onSignalRowAction: upSoftPage.rowAction(row)
        onSignalRowButton: upSoftPage.rowButton(row, mx, my)
        onSignalCancelMove: upSoftPage.cancelMove(row)
        onSignalMenuAction: upSoftPage.menuAction(action)
    }
    NoUpdateAppUi {
        id: noUpdatePage
        anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        visible: upSoftPage.noUpdate
    }
    MarketRightUpSoftDetails {
        id: detailsPane
        anchors { right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        marketPageName: upSoftPage.marketPageName
        visible: !upSoftPage.noUpdate
    }
}
