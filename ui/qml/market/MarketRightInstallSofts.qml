// The details pane of the installed-apps page: what the partner market says of the chosen app
// (its details, permissions and the apps its users also like). It shows the answers for the
// package it waits for and drops the others (an answer for an app the user has left).
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt
import "../icontrol"

Rectangle {
    id: pane
    objectName: "installedDetailsPane"
    property string marketPageName: Cmd.MarketPageNameSoftTotal
    // The package the pane waits for, and 1 while it waits (0 after the clear message).
    property string awaitedPackage: ""
    property int waiting: 0
    property bool hasDetails: false
    property string packageName: ""
    property string label: ""
    property string version: ""
    property string stars: ""
    property string description: ""
    property string icon: ""
    property string size: ""
    // The chosen row's own version and size: shown while the market's answer is on its way, and
    // kept where the answer lacks them.
    property string rowVersion: ""
    property string rowSize: ""
    property var permissions: []
    property alias guess: guess
    property alias pool: dataPool
    width: 280
    color: "white"

    function sendState(name, value) {
        if (typeof mainObj !== "undefined" && mainObj)
            mainObj.emitSignal("state", name, value);
    }
    function playDownload(x, y) {
        if (typeof mainPage !== "undefined" && mainPage && mainPage.createObj)
            mainPage.createObj(x, y);
    }
    function accepts(pkg) {
        return (waiting === 1 && pkg === awaitedPackage) || (waiting === 0 && pkg !== awaitedPackage);
    }
    function clearDetails() {
        hasDetails = false;
        packageName = "";
        label = "";
        version = "";
        stars = "";
        description = "";
        icon = "";
        size = "";
        permissions = [];
        guess.setSuggestions([]);
        descriptionBlock.expanded = false;
        permissionBlock.opened = false;
    }
    function showRow(app) {
        label = app.appName;
        icon = app.iconUrl;
        rowVersion = app.versionName;
        rowSize = app.appSize;
        version = rowVersion;
        size = rowSize;
        stars = "";
        description = "";
        permissions = [];
    }
    function showDetails(data) {
        var pkg = data.length >= 9 ? data[8] : null;
        if (data.length < 9 || data[0] === "") {
            // An answer without details: the pane gives way to the row's own values.
            if (pkg === null ? waiting !== 1 : !accepts(pkg))
                return;
            hasDetails = false;
            sendState("nodetails", "false");
            return;
        }
        if (!accepts(pkg))
            return;
        packageName = pkg;
        label = Fmt.noBlanks(data[0]);
        version = data[1] !== "" ? data[1] : rowVersion;
        stars = data[2];
        description = data[3];
        icon = data[4];
        size = Fmt.kilobytes(data[5]) > 0 ? data[5] : rowSize;
        permissions = Fmt.permissions(data[7]);
        hasDetails = true;
        sendState("nodetails", "true");
    }
    function showSuggestions(data) {
        if (marketPageName !== Cmd.MarketPageNameSoftTotal || data.length < 2 || !accepts(data[1]))
            return;
        guess.setSuggestions(Fmt.suggestions(data[0]));
    }
    function uninstall() {
        if (packageName === "")
            return;
        sendState("clear_app_detail", packageName);
        dataPool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL, [packageName]);
    }
    function install(app, x, y) {
        dataPool.slotRequestData(Cmd.APP_UI_TARNMARKET_RECOMMAND_SETUP, Fmt.installArgs(app, Cmd.TARN_MARKET));
        playDownload(x, y);
    }

    DataPool {
        id: dataPool
        onSignalResponseDataReady: {
            if (error)
                return;
            if (code === Cmd.TRADE_TARN_MARKET_DETAIL)
                pane.showDetails(data);
            else if (code === Cmd.TRADE_TARN_MARKET_GUESS_FAV)
                pane.showSuggestions(data);
        }
    }
    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === "installed_app_detail") {
                pane.awaitedPackage = signalValue;
                pane.waiting = 1;
            } else if (signalCmd === "clear_app_detail") {
                pane.waiting = 0;
            } else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                pane.waiting = 0;
                pane.awaitedPackage = "";
                pane.clearDetails();
            }
        }
    }

    Rectangle { width: 1; height: parent.height; color: "#d5dde5" }
    Flickable {
        id: flick
        anchors { fill: parent; leftMargin: 6; topMargin: 6 }
        contentHeight: column.height + 12
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: flick.width - 12
            spacing: 8
            MarketUpPageDetails {
                width: column.width
                icon: pane.icon
                label: pane.label
                version: pane.version
                size: pane.size
                onSignalUninstall: pane.uninstall()
            }
            Rectangle { width: column.width; height: 1; color: "#edf0f3" }
            MarketRightInstalledDetail {
                id: descriptionBlock
                width: column.width
                description: pane.description
            }
            MarketRightInstalledDesc {
                id: permissionBlock
                width: column.width
                permissions: pane.permissions
            }
            Rectangle { width: column.width; height: 1; color: "#edf0f3" }
            MarketDownPageDetails {
                id: guess
                width: column.width
                onSignalInstall: pane.install(app, mx, my)
            }
        }
    }
    ScrollBar { flickableItem: flick }
}
