// The buttons under the screenshot: refresh, take (to a file or the clipboard) and the options
// menu; over the WLAN a note takes their place.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt

Item {
    id: buttons
    objectName: "shotButtons"
    width: 196
    // The WLAN note takes more room than the buttons: the picture above makes way for it.
    height: wlanMode ? wlanNote.height : 34

    // The picture area the buttons act on.
    property Item shotView: null
    property bool isShotShow: false
    property bool isSaveToLocal: true
    property bool isSaveToClipboard: false
    property bool isSaveToBigSize: true
    property bool isSaveToMiddleSize: false
    property bool isSaveToMinSize: false
    property bool isHaveHousing: true
    property string currentScreenPath: ""
    property bool wlanMode: false

    // The panel's picture and the saved and copied pictures follow the same choice.
    onIsHaveHousingChanged: {
        if (shotView)
            shotView.haveHousing = isHaveHousing;
        dataPool.slotIsHousingSave(isHaveHousing);
    }
    Component.onCompleted: dataPool.slotIsHousingSave(isHaveHousing)

    function refresh() {
        if (shotView)
            shotView.refresh();
    }

    function takeShot() {
        if ((shotView && !shotView.screenshotrflag) || currentScreenPath === "")
            return;
        if (isSaveToLocal)
            dataPool.slotSaveScreen(currentScreenPath);
        else if (isSaveToClipboard)
            dataPool.slotSaveToClipboard(currentScreenPath);
    }

    function chooseTarget(toFile) {
        isSaveToLocal = toFile;
        isSaveToClipboard = !toFile;
        isShotShow = false;
    }

    function chooseSize(size) {
        isSaveToBigSize = size === 1;
        isSaveToMiddleSize = size === 2;
        isSaveToMinSize = size === 3;
        dataPool.slotSetScreenShotSize(size);
        isShotShow = false;
    }

    Row {
        id: row
        objectName: "shotButtonRow"
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        visible: !buttons.wlanMode
        ShotPanelButton {
            objectName: "shotRefresh"
            width: 70
            label: Txt.strShotRefresh
            enabledLook: !buttons.shotView || buttons.shotView.screenshotrflag
            onClicked: buttons.refresh()
        }
        Row {
            ShotPanelButton {
                objectName: "shotTake"
                width: 70
                label: Txt.strShotTake
                enabledLook: buttons.currentScreenPath !== "" && (!buttons.shotView || buttons.shotView.screenshotrflag)
                onClicked: buttons.takeShot()
            }
            ShotPanelButton {
                objectName: "shotMenuArrow"
                width: 20
                label: buttons.isShotShow ? "▴" : "▾"
                onClicked: buttons.isShotShow = !buttons.isShotShow
            }
        }
    }

    Rectangle {
        id: menu
        objectName: "shotMenu"
        visible: buttons.isShotShow && !buttons.wlanMode
        z: 10
        width: 170
        height: menuColumn.height + 8
        anchors { bottom: row.top; bottomMargin: 2; right: row.right }
        color: "#ffffff"
        border.color: "#a9b6c2"
        radius: 3
        // Presses inside the menu stay inside it.
        MouseArea { anchors.fill: parent }
        Column {
            id: menuColumn
            x: 1
            y: 4
            width: parent.width - 2
            ShotMenuEntry { label: Txt.strShotSaveFile; checked: buttons.isSaveToLocal; onClicked: buttons.chooseTarget(true) }
            ShotMenuEntry { label: Txt.strShotToClipboard; checked: buttons.isSaveToClipboard; onClicked: buttons.chooseTarget(false) }
            ShotMenuEntry {
                objectName: "shotMenuHousing"
                label: Txt.strShotWithHousing
                checked: buttons.isHaveHousing
                onClicked: { buttons.isHaveHousing = !buttons.isHaveHousing; buttons.isShotShow = false; }
            }
            Text {
                textFormat: Text.PlainText
                x: 26
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: Txt.strShotSize
                color: "#6b7680"
                font { family: Txt.textType; pixelSize: 12 }
            }
            ShotMenuEntry { label: Txt.strShotSizeBig; radio: true; checked: buttons.isSaveToBigSize; onClicked: buttons.chooseSize(1) }
            ShotMenuEntry { label: Txt.strShotSizeMiddle; radio: true; checked: buttons.isSaveToMiddleSize; onClicked: buttons.chooseSize(2) }
            ShotMenuEntry { label: Txt.strShotSizeSmall; radio: true; checked: buttons.isSaveToMinSize; onClicked: buttons.chooseSize(3) }
            Rectangle { width: parent.width; height: 1; color: "#dde3e8" }
            ShotMenuEntry {
                label: Txt.strShotOpenCurrent
                onClicked: { dataPool.slotOpenFileScreenShot(1); buttons.isShotShow = false; }
            }
            ShotMenuEntry {
                label: Txt.strShotOpenDefault
                onClicked: { dataPool.slotOpenFileScreenShot(2); buttons.isShotShow = false; }
            }
            Rectangle { width: parent.width; height: 1; color: "#dde3e8" }
            ShotMenuEntry {
                label: Txt.strShotSetDefault
                onClicked: { dataPool.slotSetScreenShotDefaultPath(); buttons.isShotShow = false; }
            }
        }
    }

    Rectangle {
        id: wlanNote
        objectName: "shotWlanNote"
        visible: buttons.wlanMode
        anchors.horizontalCenter: parent.horizontalCenter
        width: 196
        height: noteColumn.height + 12
        color: "#FFF9C5"
        border.color: "#AAA69A"
        radius: 3
        Column {
            id: noteColumn
            x: 8
            y: 6
            width: parent.width - 16
            spacing: 2
            Text {
                textFormat: Text.PlainText
                text: Txt.strShotWlanTitle + ":"
                color: "#5E4F16"
                font { family: Txt.textType; pixelSize: 12; bold: true }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: Txt.strShotWlanNote
                color: "#5E4F16"
                font { family: Txt.textType; pixelSize: 12 }
            }
        }
    }

    DataPool {
        id: dataPool
        onSignalResponseDataReady: {
            if (code === Cmd.MENTIONS_UI_GET_SCREEN_SHOT_IMGPATH && data.length > 0)
                buttons.currentScreenPath = data[0];
        }
    }

    Connections {
        target: mainObj
        // The connection's kind ("1" USB, "2" WLAN), whichever way the user tried last.
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE
                    && (String(signalValue) === "1" || String(signalValue) === "2"))
                buttons.wlanMode = String(signalValue) === "2";
        }
        function onSignalMainUserDefined(signalCmd, signalValue) {
            if (signalCmd === Cmd.MENTIONS_UI_SCREENSHOOTINUSBMODEL)
                buttons.wlanMode = false;
            else if (signalCmd === Cmd.MENTIONS_UI_SCREENSHOOTINWIFIMODEL)
                buttons.wlanMode = true;
        }
    }
}
