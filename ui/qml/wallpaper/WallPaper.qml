// The wallpaper page: the left menu and the switching area with the phone's camera album, its
// picture library and the wallpaper web sites, and the export pop-up above them.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"
import "leftWallpaper"
import "rightWallpaper"

Item {
    id: wallpaper
    objectName: "wallpaperPage"
    property var rootObject: typeof mainObj === "undefined" ? null : mainObj
    property bool connected: false
    property bool leftMenuShown: true
    property alias leftMenu: leftMenu
    property alias content: content
    property alias exportMention: exportMention
    signal signalClickConnectToPhone(bool clicked)

    function selectPage(name) {
        leftMenu.select(name);
        content.showPage(name);
    }

    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (code === Cmd.TRADE_IMAGE_PHOTOEXPORT && data.length >= 3)
                exportMention.setState(code, data[0], data[1], data[2]);
        }
    }
    Connections {
        target: wallpaper.rootObject
        ignoreUnknownSignals: true
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE) {
                wallpaper.connected = true;
                wallpaper.selectPage("phonePhoto");
            } else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                wallpaper.connected = false;
                wallpaper.selectPage("phonePhoto");
            }
        }
    }

    WallPaperUi {
        id: leftMenu
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: wallpaper.leftMenuShown ? 228 : 0
        visible: wallpaper.leftMenuShown
        onEntryClicked: wallpaper.selectPage(name)
    }
    WallPaperrightcontent {
        id: content
        anchors { left: leftMenu.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        connected: wallpaper.connected
        rootObject: wallpaper.rootObject
        menuShown: wallpaper.leftMenuShown
        onSignalClickConnectToPhone: wallpaper.signalClickConnectToPhone(clicked)
        onExpandToggled: wallpaper.leftMenuShown = !wallpaper.leftMenuShown
    }
    MediaOparationMention {
        id: exportMention
        anchors.fill: parent
    }
}
