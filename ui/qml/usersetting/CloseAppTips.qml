// The close prompt: minimise to the tray or quit, and whether to ask again.
import QtQuick 2.15
import MyDataPool 1.1
import "../icontrol"
import "../../res/Cmd.js" as Cmd
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: closeTips
    width: 354
    height: 214

    property bool minimiseToTray: true
    property alias dontAskAgain: noTips.isChecked

    signal signalCloseVLapp()
    signal signalConfirm(var answer)

    // SYSCLOSE "1" quits, anything else minimises; MENTIONS "0" asks, anything else does not.
    function setDefault(sysClose, mentions) {
        minimiseToTray = (sysClose !== "1")
        dontAskAgain = (mentions !== "0")
    }
    function confirm() {
        signalConfirm(String(minimiseToTray) + "," + String(dontAskAgain))
        signalCloseVLapp()
    }

    DataPool { id: dataPool }

    CustomPopUpWindows {
        anchors.fill: parent
        title: "青梧手机助手"
        onSignalClose: closeTips.signalCloseVLapp()
        onSignalWindowMove: dataPool.slotResponseNotifyUI(false, Cmd.APP_UI_VL_CLOSE_MOVE, [String(mPos[0]), String(mPos[1])])

        Row {
            x: 24; y: 14
            spacing: 8
            Image { source: "qrc:/Image/global/info.png"; width: 24; height: 24 }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: "您点击了关闭按钮，您是想："
                color: "#509AB7"
                font { family: Txt.textType; pixelSize: 14 }
            }
        }
        Column {
            x: 56; y: 50
            spacing: 4
            SettingChoice { objectName: "trayChoice"; width: 240; text: "最小化到系统托盘，不退出应用"; selected: closeTips.minimiseToTray; onChosen: closeTips.minimiseToTray = true }
            SettingChoice { objectName: "quitChoice"; width: 240; text: "退出应用"; selected: !closeTips.minimiseToTray; onChosen: closeTips.minimiseToTray = false }
        }
        Row {
            anchors { left: parent.left; leftMargin: 20; right: parent.right; rightMargin: 16; bottom: parent.bottom; bottomMargin: 12 }
            spacing: 6
            ISettingCheckBtn { id: noTips; objectName: "noTips"; width: 150; anchors.verticalCenter: parent.verticalCenter; settingTxt: "不再提醒"; fontSize: 14 }
            SettingButton { objectName: "okButton"; width: 70; text: "确定"; onClicked: closeTips.confirm() }
            SettingButton { objectName: "cancelButton"; width: 70; text: "取消"; onClicked: closeTips.signalCloseVLapp() }
        }
    }
}
