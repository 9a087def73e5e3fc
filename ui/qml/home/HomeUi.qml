// The home page: the left third, the right part and the bottom bar, whose contents follow the
// page state: no device, driver or agent installation, installation error, USB-debugging guide,
// connected.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../../res/Layout.js" as Lay

Item {
    id: home
    objectName: "homeUi"
    width: Lay.MAIN_WIDGET_WIDTH
    height: Lay.MAIN_HOME_HEIGHT
    state: "noDevices"
    property string phoneName: ""

    property string blockedVendor: ""   // the vendor id of a phone this user may not open
    // The parts shown only in a step of a connection or with a phone are made with the other pages,
    // right after the window's first frame (makeParts).
    property bool partsMade: false

    function makeParts() {
        partsMade = true;
    }

    // The driver step: a driver (on Linux, access to the phone) being prepared, the agent being
    // installed, or access missing, with the way to grant it.
    function handleDriverStep(code, data) {
        if (code === Cmd.DOWNLOAD_ANDRIOD_DRIVER_START) {
            home.state = "installDriver";
        } else if (code === Cmd.INSTALL_ANDRIOD_APK_START) {
            home.state = "installDemon";
        } else if (code === Cmd.INSTALL_ANDRIOD_DRIVER_ERROR && data.length > 1 && data[0] === "noPermissions") {
            home.blockedVendor = data[1];
            home.state = "installError";
        }
    }

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (!error)
                home.handleDriverStep(code, data);
        }
    }

    Connections {
        target: mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                home.state = "noDevices";
            } else if (signalCmd === Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE) {
                // 161100 carries the phone's name: the current-phone strip shows it.
                if (signalValue !== "") {
                    home.phoneName = signalValue;
                    dlg.currentDevice = signalValue;
                }
                home.state = "connected";
            } else if (signalCmd === Cmd.CHANGE_TO_OPEN_USB_MODEL_PAGE) {
                home.state = "openDebug";
            }
        }
    }

    Item {
        id: homeLeft
        anchors { left: parent.left; top: parent.top; bottom: bottomBar.visible ? bottomBar.top : parent.bottom }
        width: Math.floor(home.width * Lay.HOMELEFT_WIDTH_PERCENT)
        HomeLeft_NOConnect {
            id: leftNoConnect
            anchors.fill: parent
            visible: home.state === "noDevices" || home.state === "installDriver" || home.state === "installDemon"
                     || home.state === "installError"
            failed: home.state === "installError"
        }
        Loader {
            id: leftConnect
            anchors.fill: parent
            active: home.partsMade
            visible: home.state === "connected"
            sourceComponent: Component { HomeLeft_Connect {} }
        }
    }

    // A soft divider between the two halves.
    Rectangle {
        anchors { left: homeLeft.right; top: parent.top; topMargin: 30; bottom: homeLeft.bottom; bottomMargin: 30 }
        width: 1
        visible: homeLeft.visible && home.state !== "openDebug"
        color: "#dde4ea"
    }

    Item {
        id: homeRight
        anchors { left: homeLeft.right; right: parent.right; top: parent.top; bottom: homeLeft.bottom }
        IConnectModelSelect {
            id: connectSelect
            objectName: "connectSelect"
            anchors.fill: parent
            visible: home.state === "noDevices"
        }
        Loader {
            anchors.centerIn: parent
            active: home.partsMade
            visible: home.state === "installDriver" || home.state === "installDemon" || home.state === "installError"
            sourceComponent: Component {
                ISystemInitTip {
                    objectName: "initTip"
                    phoneName: home.phoneName
                    failed: home.state === "installError"
                    blockedVendor: home.blockedVendor
                }
            }
        }
        Loader {
            anchors.fill: parent
            active: home.partsMade
            visible: home.state === "connected"
            sourceComponent: Component { HomeRight { objectName: "homeRight" } }
        }
    }

    Loader {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Lay.HOME_BOTTOM_HEIGHT
        active: home.partsMade
        visible: home.state === "connected"
        sourceComponent: Component { HomeBottomUI { objectName: "homeBottom" } }
    }

    Loader {
        anchors.centerIn: parent
        active: home.partsMade
        visible: home.state === "openDebug"
        sourceComponent: Component {
            IUsbOperateGuide {
                objectName: "usbGuide"
                onSignalReturnBtnClicked: {
                    home.state = "noDevices";
                    mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
                }
                onSignalUsbHasOpenBtnClicked: dataPool.slotRequestData(Cmd.USB_MODEL_OPEN_CLICKED, ["openusbmodel"])
            }
        }
    }
}
