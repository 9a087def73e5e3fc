// The connection panel: a USB card with the detected phones and a WLAN card for the pairing
// code; the connecting view covers both while a connection is under way.
import QtQuick 2.15
import QtQuick.Window 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../../res/Layout.js" as Lay
import "../icontrol"
import "ConnectRules.js" as Rules

Item {
    id: panel
    property bool usbSelected: true
    property bool listOpen: false
    readonly property bool usbPhonesPresent: deviceModel.count > 0
    property string currentName: "init"
    property string currentId: ""
    property string currentState: ""
    readonly property var stateLabels: ({ offline: Txt.strOffline, unauthorized: Txt.strUnauthorized,
                                          noPermission: Txt.strNoPermission })
    property bool offlineShown: false
    property bool connectingShown: false
    property color codeBorder: "#A1CDDB"
    property alias deviceModel: deviceModel
    property alias codeField: codeField

    ListModel { id: deviceModel }

    function replaceDeviceList(text) {
        offlineShown = false;
        var r = Rules.replaceDeviceList(text, currentId, currentName);
        if (!r.ok)
            return;
        deviceModel.clear();
        for (var i = 0; i < r.rows.length; ++i)
            deviceModel.append(r.rows[i]);
        currentId = r.currentId;
        currentName = r.currentName;
        currentState = r.currentState;
        if (deviceModel.count === 0)
            listOpen = false;
    }

    function chooseRow(index) {
        var row = deviceModel.get(index);
        currentId = row.instanceId;
        currentName = Rules.displayName(row.phoneModel);
        currentState = row.state;
        listOpen = false;
    }

    function connectUsb() {
        if (deviceModel.count === 0)
            return;
        mainPage.connectFailure = "";
        mainPage.connectingTips = Txt.strMainConnecting;
        connectingShown = true;
        dlg.currentDevice = currentName === "init" ? Txt.strAndroidPhoneTitle : currentName;
        dataPool.slotRequestData(Cmd.OPEN_USB_CONNECTTION, [currentId]);
        mainObj.emitSignal("userDefined", Cmd.MENTIONS_UI_SCREENSHOOTINUSBMODEL, "");
    }

    function commitCode() {
        var code = codeField.text;
        if (!Rules.isValidWlanCode(code)) {
            codeField.focus = false;
            codeField.text = Txt.strCodeError;
            return;
        }
        dlg.currentDevice = Txt.strAndroidPhone;
        mainPage.connectFailure = "";
        dataPool.slotRequestData(Cmd.OPEN_WIFI_CONNECTTION, [code]);
        mainObj.emitSignal("userDefined", Cmd.MENTIONS_UI_SCREENSHOOTINWIFIMODEL, "");
    }

    function showUsbGuide() {
        mainObj.emitSignal("state", Cmd.CHANGE_TO_OPEN_USB_BUTTON_HIDE, "hide");
        mainObj.emitSignal("state", Cmd.CHANGE_TO_OPEN_USB_MODEL_PAGE, "openDebug");
    }

    DataPool {
        id: dataPool
        onSignalResponseDataReady: {
            if (!error && code === Cmd.APP_UI_USB_LIST)
                panel.replaceDeviceList(data.length > 0 ? data[0] : "");
        }
        onSignalNotifyUI: {
            if (error || code !== Cmd.CHECK_PHONE_OFFLINE)
                return;
            if (data.length > 0 && data[0] === "offline") {
                panel.offlineShown = true;
                panel.connectingShown = false;
            } else {
                panel.offlineShown = false;
            }
        }
    }

    Connections {
        target: mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd !== Cmd.CHANGE_TO_NO_DEVICE_PAGE)
                return;
            codeField.text = "";
            codeField.focus = false;
            panel.connectingShown = false;
            dlg.currentDevice = Txt.strAndroidPhoneTitle;
        }
    }

    // A click on the background drops the focus and closes the list and the offline label.
    MouseArea {
        anchors.fill: parent
        onClicked: {
            codeField.focus = false;
            panel.codeBorder = "#cacaca";
            panel.listOpen = false;
            panel.offlineShown = false;
        }
    }

    Row {
        id: cards
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 40 }
        spacing: Lay.CONNECT_CARD_SPACING
        visible: !panel.connectingShown

        // ---- USB card ----
        Item {
            id: usbCard
            width: Lay.CONNECT_CARD_WIDTH
            height: Lay.CONNECT_CARD_HEIGHT
            Rectangle {
                width: Lay.CONNECT_CARD_WIDTH
                height: Lay.CONNECT_CARD_FRAME_HEIGHT
                color: "#FDFDFD"
                border.color: "#E5E5E5"
                radius: 3
                visible: panel.usbSelected
            }
            Column {
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 20 }
                spacing: 8
                Image {
                    objectName: "usbIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: usbIconArea.containsMouse ? Txt.img_usb_icon_p : Txt.img_usb_icon
                    MouseArea {
                        id: usbIconArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: { panel.usbSelected = true; codeField.focus = false }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Txt.strUsbTitle
                    color: "#555555"
                    font { family: Txt.textType; pointSize: 11; bold: true }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Txt.strUsbLine
                    color: "#8a8a8a"
                    font { family: Txt.textType; pointSize: 9 }
                }
                Item { width: 1; height: 4 }
                Rectangle {
                    id: phoneField
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Lay.CONNECT_FIELD_WIDTH
                    height: Lay.CONNECT_FIELD_HEIGHT
                    radius: 2
                    border.color: "#A1CDDB"
                    visible: panel.usbPhonesPresent && panel.usbSelected
                    Text {
                        textFormat: Text.PlainText
                        anchors { left: parent.left; leftMargin: 8; right: arrow.left; verticalCenter: parent.verticalCenter }
                        elide: Text.ElideRight
                        text: panel.currentName === "init" ? Txt.strAndroidPhone : panel.currentName
                        color: "#3c4650"
                        font { family: Txt.textType; pixelSize: 12 }
                    }
                    Image {
                        id: arrow
                        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                        source: Txt.img_arrow_down
                        visible: deviceModel.count > 1
                        rotation: panel.listOpen ? 180 : 0
                        Behavior on rotation { NumberAnimation { duration: 250 } }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: deviceModel.count > 1
                        onClicked: panel.listOpen = !panel.listOpen
                    }
                    Text {
                        objectName: "phoneStateLabel"
                        textFormat: Text.PlainText
                        anchors { left: parent.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
                        readonly property string stateText: Rules.stateLabel(panel.currentState, panel.stateLabels)
                        text: panel.offlineShown ? Txt.strOffline : stateText
                        color: "#e0523a"
                        visible: panel.offlineShown || stateText !== ""
                        font { family: Txt.textType; pixelSize: 12; bold: true }
                    }
                }
                Item { width: 1; height: 4 }
                CustomButton {
                    id: usbConnect
                    objectName: "usbConnectButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Lay.CONNECT_FIELD_WIDTH
                    height: 36
                    visible: panel.usbSelected
                    img_n: panel.usbPhonesPresent ? Txt.img_connect_btn_n : Txt.img_connect_btn_d
                    img_h: panel.usbPhonesPresent ? Txt.img_connect_btn_h : Txt.img_connect_btn_d
                    img_p: panel.usbPhonesPresent ? Txt.img_connect_btn_p : Txt.img_connect_btn_d
                    btntext: Txt.strConnectBtn
                    text_size: 18
                    textcolor: panel.usbPhonesPresent ? "white" : "#B3B3B3"
                    onSignalonclicked: panel.connectUsb()
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 30 }
                text: Txt.strUsbHowTo
                color: usbLink.containsMouse ? Txt.colorLinkHover : Txt.colorLink
                font { family: Txt.textType; pixelSize: 12; underline: usbLink.containsMouse }
                MouseArea {
                    id: usbLink
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: dataPool.slotChangeCursor(1)
                    onExited: dataPool.slotChangeCursor(0)
                    onClicked: panel.showUsbGuide()
                }
            }
        }

        // ---- WLAN card ----
        Item {
            id: wifiCard
            width: Lay.CONNECT_CARD_WIDTH
            height: Lay.CONNECT_CARD_HEIGHT
            Rectangle {
                width: Lay.CONNECT_CARD_WIDTH
                height: Lay.CONNECT_CARD_FRAME_HEIGHT
                color: "#FDFDFD"
                border.color: "#E5E5E5"
                radius: 3
                visible: !panel.usbSelected
            }
            Column {
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 20 }
                spacing: 8
                Image {
                    objectName: "wifiIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: wifiIconArea.containsMouse ? Txt.img_wifi_icon_p : Txt.img_wifi_icon
                    MouseArea {
                        id: wifiIconArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: { panel.usbSelected = false; panel.listOpen = false; codeField.forceActiveFocus() }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Txt.strWifiTitle
                    color: "#555555"
                    font { family: Txt.textType; pointSize: 11; bold: true }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Txt.strWifiLine
                    color: "#8a8a8a"
                    font { family: Txt.textType; pointSize: 9 }
                }
                Item { width: 1; height: 4 }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Lay.CONNECT_FIELD_WIDTH
                    height: Lay.CONNECT_FIELD_HEIGHT
                    radius: 2
                    color: "white"
                    border.color: codeField.activeFocus ? "#4FAEDB" : panel.codeBorder
                    TextInput {
                        id: codeField
                        anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
                        verticalAlignment: TextInput.AlignVCenter
                        color: text === Txt.strCodeError ? "#e0523a" : (activeFocus ? "#3c4650" : "#9a9a9a")
                        font { family: Txt.textType; pixelSize: 13; letterSpacing: text === Txt.strCodeError ? 0 : 2 }
                        clip: true
                        onActiveFocusChanged: {
                            if (activeFocus) {
                                panel.usbSelected = false;
                                panel.codeBorder = "#A1CDDB";
                                if (text === Txt.strCodeError)
                                    text = "";
                            }
                        }
                        onAccepted: panel.commitCode()
                        Keys.onEnterPressed: panel.commitCode()
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors { fill: parent; leftMargin: 8 }
                        verticalAlignment: Text.AlignVCenter
                        visible: codeField.text.length === 0 && !codeField.activeFocus
                        text: Txt.strCodeHolder
                        color: "#b0b8c0"
                        font { family: Txt.textType; pixelSize: 12 }
                    }
                }
                Item { width: 1; height: 4 }
                CustomButton {
                    objectName: "wifiConnectButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Lay.CONNECT_FIELD_WIDTH
                    height: 36
                    readonly property bool active: codeField.text.length === 4
                    img_n: active ? Txt.img_connect_btn_n : Txt.img_connect_btn_d
                    img_h: active ? Txt.img_connect_btn_h : Txt.img_connect_btn_d
                    img_p: active ? Txt.img_connect_btn_p : Txt.img_connect_btn_d
                    btntext: Txt.strConnectBtn
                    text_size: 18
                    textcolor: active ? "white" : "#B3B3B3"
                    onSignalonclicked: if (active) panel.commitCode()
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "wifiHowToLink"
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 30 }
                text: Txt.strWifiHowTo
                color: wifiLink.containsMouse ? Txt.colorLinkHover : Txt.colorLink
                font { family: Txt.textType; pixelSize: 12; underline: wifiLink.containsMouse }
                MouseArea {
                    id: wifiLink
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: dataPool.slotChangeCursor(1)
                    onExited: dataPool.slotChangeCursor(0)
                    onClicked: dataPool.slotRequestData(Cmd.HOWTOGETWLANAPK_OPEN, [])
                }
            }
        }
    }

    // The drop-down list of the USB phones, over the cards.
    Rectangle {
        id: dropDown
        x: cards.x + (Lay.CONNECT_CARD_WIDTH - Lay.CONNECT_FIELD_WIDTH) / 2
        y: cards.y + phoneField.y + phoneField.parent.y + phoneField.height
        width: Lay.CONNECT_FIELD_WIDTH
        height: panel.listOpen ? Lay.CONNECT_LIST_HEIGHT : 0
        visible: height > 0
        clip: true
        color: "white"
        border.color: "#A1CDDB"
        z: 5
        Behavior on height { NumberAnimation { duration: 250 } }
        ListView {
            id: list
            anchors { fill: parent; margins: 1 }
            model: deviceModel
            boundsBehavior: Flickable.StopAtBounds
            delegate: Rectangle {
                width: list.width
                height: Lay.CONNECT_LIST_ROW
                color: rowArea.containsMouse ? "#e6e9ec" : "white"
                Text {
                    textFormat: Text.PlainText
                    anchors { left: parent.left; leftMargin: 8; right: rowState.left; rightMargin: 4
                              verticalCenter: parent.verticalCenter }
                    elide: Text.ElideRight
                    text: phoneModel
                    color: "#3c4650"
                    font { family: Txt.textType; pixelSize: 12 }
                }
                Text {
                    id: rowState
                    textFormat: Text.PlainText
                    anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: Rules.stateLabel(model.state, panel.stateLabels)
                    color: "#e0523a"
                    font { family: Txt.textType; pixelSize: 12 }
                }
                MouseArea { id: rowArea; anchors.fill: parent; hoverEnabled: true; onClicked: panel.chooseRow(index) }
            }
        }
    }

    // Why the last attempt failed, until the next one.
    Text {
        objectName: "connectFailureText"
        textFormat: Text.PlainText
        anchors { horizontalCenter: parent.horizontalCenter; top: cards.bottom; topMargin: 16 }
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: cards.visible && text !== ""
        text: mainPage.connectFailure
        color: "#e0523a"
        font { family: Txt.textType; pixelSize: 14 }
    }

    // The connecting view.
    Item {
        id: connectingView
        anchors.fill: parent
        visible: panel.connectingShown
        MouseArea { anchors.fill: parent }
        Column {
            anchors.centerIn: parent
            spacing: 26
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: mainPage.connectingTips
                color: "#858585"
                font { family: Txt.textType; pixelSize: 20; bold: true }
            }
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
                Image {
                    id: ring
                    anchors.centerIn: parent
                    source: Txt.img_home_connecting
                    RotationAnimation on rotation {
                        running: connectingView.visible && ring.Window.visibility !== Window.Hidden && ring.Window.visibility !== Window.Minimized
                        from: 0; to: 360; duration: 1000; loops: Animation.Infinite
                    }
                }
                Image {
                    anchors.centerIn: parent
                    source: "qrc:/Image/logo.png"
                    width: 28; height: 28
                }
            }
        }
    }
}
