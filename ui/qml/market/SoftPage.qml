// The installed-apps page of the market screen ("softTotal"): the toolbar, the list of the
// phone's apps (MyMarketModel) and, on the right, the market's details of the chosen app or, when
// it has none, the row's own values.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt

Rectangle {
    id: softPage
    objectName: "softPage"
    readonly property string pageName: Cmd.MarketPageNameSoftTotal
    // The market screen's current page; the details pane takes the guess-you-like answers only
    // while it names this page.
    property string marketPageName: pageName
    property var listModel: MyMarketModel
    property bool detailsVisible: false
    property alias list: list
    property alias toolbar: toolbar
    property alias detailsPane: detailsPane
    property alias noDetailsPane: noDetailsPane
    property alias pool: dataPool
    color: "white"

    function sendState(name, value) {
        if (typeof mainObj !== "undefined" && mainObj)
            mainObj.emitSignal("state", name, value);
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
        sendState("clear_app_detail", ids[0]);
        notify(Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL, ids);
    }
    function moveApps(code) {
        if (listModel.getAllCheckedId().length === 0)
            request(Cmd.MENTIONS_NOSOFT_SELECT_FORSOFTMOVE, []);
        else
            request(code, [pageName, String(code)]);
    }
    function command(name) {
        if (name === "install") install();
        else if (name === "uninstall") uninstall();
        else if (name === "toSdCard") moveApps(Cmd.MOVE_APP_TO_SDCARD);
        else if (name === "toPhone") moveApps(Cmd.MOVE_APP_TO_PHONE);
        else if (name === "refresh") refresh();
    }
    function menuAction(label) {
        if (label === Txt.strSoftInstall) install();
        else if (label === Txt.strSoftUninstall) uninstall();
        else if (label === Txt.strSoftRefresh) refresh();
    }
    // A row was clicked or its check flipped: the market's details and suggestions of that app.
    function rowAction(row) {
        var app = Fmt.rowValues(listModel, row);
        detailsPane.showRow(app);
        sendState("installed_app_detail", app.packageName);
        request(Cmd.TRADE_TARN_MARKET_DETAIL, [app.appId, "all", app.packageName]);
        request(Cmd.TRADE_TARN_MARKET_GUESS_FAV, [app.appId, "29", app.packageName]);
        detailsVisible = true;
    }
    function leftClicked(row) {
        var app = Fmt.rowValues(listModel, row);
        sendState("installed_app_details", [app.appName, app.appSize, app.iconUrl, app.packageName].join(";"));
    }
    function rowButton(row) {
        var pkg = Fmt.rowValues(listModel, row).packageName;
        sendState("clear_app_detail", pkg);
        notify(Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL, [pkg]);
    }
    function cancelMove(row) {
        request(Cmd.CANCEL_MOVE_APP, [pageName, Fmt.rowValues(listModel, row).packageName]);
    }
    // The search's way to a package of this page.
    function searchPostion(packageName) {
        return list.searchPostion(packageName);
    }

    DataPool { id: dataPool }
    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === "nodetails") {
                softPage.detailsVisible = String(signalValue) === "true";
            } else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                softPage.listModel.clear();
                list.header.headerChecked = false;
                list.closeMenu();
                softPage.detailsVisible = false;
            }
        }
    }

    IMarketInstalledContorlMenu {
        id: toolbar
        width: parent.width
        onSignalCommand: softPage.command(command)
    }
    MarketListPage {
        id: list
        anchors { left: parent.left; right: detailsPane.left; top: toolbar.bottom; bottom: parent.bottom }
        listModel: softPage.listModel
        updatePage: false
        menuItems: [Txt.strSoftInstall, Txt.strSoftUninstall, Txt.strSoftRefresh]
        onSignalRowAction: softPage.rowAction(row)
        onSignalLeftClicked: softPage.leftClicked(row)
        onSignalRowButton: softPage.rowButton(row)
        onSignalCancelMove: softPage.cancelMove(row)
        onSignalMenuAction: softPage.menuAction(action)
    }
    MarketRightInstallSofts {
        id: detailsPane
        anchors { right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
        marketPageName: softPage.marketPageName
        visible: softPage.detailsVisible
    }
    MarketRightNoDetailsUi {
        id: noDetailsPane
        anchors.fill: detailsPane
        visible: !softPage.detailsVisible
    }
}
