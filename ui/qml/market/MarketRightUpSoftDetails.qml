// The details pane of the updatable-apps page: the update the partner market offers for the
// chosen app and the apps its users also like. Answers for a package the pane no longer waits
// for are dropped.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt

Rectangle {
    id: pane
    objectName: "upDetailsPane"
    property string marketPageName: Cmd.MarketPageNameSoftUpdate
    property string awaitedPackage: ""
    property int waiting: 0
    property bool hasDetails: false
    property string packageName: ""
    // The installed version of the chosen row, set by the page on a row click.
    property string currentVersion: ""
    property var details: null
    property alias body: body
    property alias guess: body.guess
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
        details = null;
        packageName = "";
        currentVersion = "";
        body.guess.setSuggestions([]);
    }
    function showUpdate(data) {
        if (data.length < 2 || !accepts(data[1]))
            return;
        var found = Fmt.updateDetails(data[0]);
        packageName = data[1];
        details = found;
        hasDetails = found !== null;
    }
    function showSuggestions(data) {
        if (marketPageName !== Cmd.MarketPageNameSoftUpdate || data.length < 2 || !accepts(data[1]))
            return;
        body.guess.setSuggestions(Fmt.suggestions(data[0]));
    }
    function upgrade(x, y) {
        if (packageName === "")
            return;
        dataPool.slotRequestData(Cmd.APP_UI_MARKET_MULTIUP_SOFT, [packageName]);
        playDownload(x, y);
    }
    function uninstall() {
        if (packageName !== "")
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
            if (code === Cmd.TRADE_TARN_MARKET_SINGLE_UPDATE)
                pane.showUpdate(data);
            else if (code === Cmd.TRADE_TARN_MARKET_GUESS_FAV)
                pane.showSuggestions(data);
        }
    }
    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === "can_app_detail") {
                pane.awaitedPackage = signalValue;
                pane.waiting = 1;
            } else if (signalCmd === "clear_upapp_detail") {
                pane.waiting = 0;
            } else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                pane.waiting = 0;
                pane.awaitedPackage = "";
                pane.clearDetails();
            }
        }
    }

    Rectangle { width: 1; height: parent.height; color: "#d5dde5" }
    MarketUpGradeUpPage {
        id: body
        anchors.fill: parent
        visible: pane.hasDetails
        description: pane.details ? pane.details.description : ""
        icon: pane.details ? pane.details.icon : ""
        label: pane.details ? pane.details.label : ""
        currentVersion: pane.currentVersion
        newVersion: pane.details ? pane.details.versionName : ""
        size: pane.details ? pane.details.size : ""
        onSignalUpgrade: pane.upgrade(mx, my)
        onSignalUninstall: pane.uninstall()
        onSignalInstall: pane.install(app, mx, my)
    }
    MarketrightUpAppNoDetails {
        anchors.fill: parent
        visible: !pane.hasDetails
    }
}
