// The home page's bottom bar while connected: the phone and SD card gauges and the SD card,
// backup and restore buttons.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../../res/Layout.js" as Lay
import "../../res/CmFunction.js" as Fn
import "../icontrol"

Item {
    id: bottomBar
    property var phoneGauge: Fn.storageGauge(0, 0)
    property var sdGauge: Fn.storageGauge(0, 0)
    property bool sdPresent: false
    property bool ftpReady: false
    property bool loadsFinished: false

    function clear() {
        phoneGauge = Fn.storageGauge(0, 0);
        sdGauge = Fn.storageGauge(0, 0);
        sdPresent = false;
        ftpReady = false;
    }

    // The windows and the tips these buttons open are the UI requests' (slotResponseNotifyUI).
    function sdCardClicked() {
        if (ftpReady && sdPresent)
            dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_SDCARD_MANAGER_OPEN, ["0"]);
        else if (!sdPresent)
            dataPool.slotResponseNotifyUI(false, Cmd.TRADE_MENTIONSDIALOG, [Txt.strNoSdCard]);
        else
            dataPool.slotResponseNotifyUI(false, Cmd.TRADE_MENTIONSDCARDIALOG, [Txt.strNoSdCard]);
    }
    // The windows and the tips are the native window's own business, not requests to the phone.
    function backupClicked(code) {
        if (loadsFinished)
            dataPool.slotResponseNotifyUI(false, code, ["0"]);
        else
            dataPool.slotResponseNotifyUI(false, Cmd.MENTIONS_BACKUP_IMPORT_OPTION, ["0"]);
    }

    DataPool {
        id: dataPool
        onSignalNotifyUI: bottomBar.handle(error, code, data)
        onSignalResponseDataReady: bottomBar.handle(error, code, data)
    }
    function handle(error, code, data) {
        if (code === Cmd.TRADE_VL_RESPONSE_ALL_FINISH) {
            loadsFinished = true;
        } else if (code === Cmd.TRADE_VL_RESPONSE_ALL_INIT) {
            loadsFinished = false;
        } else if (code === Cmd.TRADE_PHONE_ANDROID_FTP_INFO) {
            if (!error)
                ftpReady = true;
        } else if (code === Cmd.TRADE_PHONE_ANDROID_GET_MEMORY_INFO && !error) {
            var m;
            try {
                m = JSON.parse(data[0]);
            } catch (e) {
                return;
            }
            if (m === null || typeof m !== "object")
                return;
            phoneGauge = Fn.storageGauge(m.self_total, m.self_available);
            sdGauge = Fn.storageGauge(m.sd_total, m.sd_available);
            sdPresent = sdGauge.present;
        }
    }
    Connections {
        target: mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE)
                bottomBar.clear();
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#f4f7fa" }
            GradientStop { position: 1.0; color: "#e9eef3" }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: "#d9e1e8" }
    }

    Row {
        anchors { left: parent.left; leftMargin: 36; verticalCenter: parent.verticalCenter }
        spacing: 40
        Row {
            spacing: 12
            Image { source: Txt.img_home_storage_phone; anchors.verticalCenter: parent.verticalCenter }
            IProgressbar {
                objectName: "phoneGaugeBar"
                anchors.verticalCenter: parent.verticalCenter
                topText: Txt.strGaugePhone
                rightText: bottomBar.phoneGauge.text
                value: bottomBar.phoneGauge.percent
            }
        }
        Row {
            spacing: 12
            Image { source: Txt.img_home_storage_sd; anchors.verticalCenter: parent.verticalCenter }
            IProgressbar {
                objectName: "sdGaugeBar"
                anchors.verticalCenter: parent.verticalCenter
                topText: Txt.strGaugeSd
                rightText: bottomBar.sdGauge.text
                value: bottomBar.sdGauge.percent
            }
        }
    }

    Row {
        anchors { right: parent.right; rightMargin: 30; verticalCenter: parent.verticalCenter }
        spacing: 12
        IHomeBackButton { objectName: "sdCardButton"; buttonText: Txt.strBtnSdManager; onSignalButtonClicked: bottomBar.sdCardClicked() }
        IHomeBackButton { objectName: "backupButton"; buttonText: Txt.strBtnBackup; onSignalButtonClicked: bottomBar.backupClicked(Cmd.TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE) }
        IHomeBackButton { objectName: "restoreButton"; buttonText: Txt.strBtnRestore; onSignalButtonClicked: bottomBar.backupClicked(Cmd.TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE) }
    }
}
