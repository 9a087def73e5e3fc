// The close prompt: minimise to the tray or quit, and whether to ask again.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: closeTips
    width: 354
    height: 214

    property bool minimiseToTray: true
    property bool dontAskAgain: false

    signal signalCloseVLapp()
    signal signalConfirm(var answer)

    // SYSCLOSE "0" minimises, "1" quits; MENTIONS "0" asks, "1" does not.
    function setDefault(sysClose, mentions) {
        minimiseToTray = (sysClose !== "1")
        dontAskAgain = (mentions === "1")
    }

    DataPool { id: dataPool }

    WindowFrame {
        title: "关闭提示"
        pool: dataPool
        moveCode: Cmd.APP_UI_VL_CLOSE_MOVE
        onCloseClicked: closeTips.signalCloseVLapp()

        Column {
            anchors.fill: parent
            spacing: 10
            Repeater {
                model: [ { label: "最小化到系统托盘", tray: true }, { label: "退出程序", tray: false } ]
                delegate: Row {
                    spacing: 8
                    Rectangle {
                        width: 14; height: 14; radius: 7
                        border.color: "#2b86d1"
                        Rectangle {
                            anchors.centerIn: parent
                            width: 8; height: 8; radius: 4
                            color: "#2b86d1"
                            visible: closeTips.minimiseToTray === modelData.tray
                        }
                        MouseArea { anchors.fill: parent; onClicked: closeTips.minimiseToTray = modelData.tray }
                    }
                    Text { textFormat: Text.PlainText; text: modelData.label; color: "#33414e"; font { family: "微软雅黑"; pixelSize: 13 } }
                }
            }
            Row {
                spacing: 8
                Rectangle {
                    width: 14; height: 14
                    border.color: "#2b86d1"
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: closeTips.dontAskAgain ? "✓" : ""; color: "#2b86d1" }
                    MouseArea { anchors.fill: parent; onClicked: closeTips.dontAskAgain = !closeTips.dontAskAgain }
                }
                Text { textFormat: Text.PlainText; text: "不再提醒"; color: "#33414e"; font { family: "微软雅黑"; pixelSize: 13 } }
            }
            FrameButton {
                text: "确定"
                onClicked: {
                    closeTips.signalCloseVLapp()
                    closeTips.signalConfirm(String(closeTips.minimiseToTray) + "," + String(closeTips.dontAskAgain))
                }
            }
        }
    }
}
