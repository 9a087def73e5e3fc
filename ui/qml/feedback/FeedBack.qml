// The feedback window: its frame, the text and the send that slides it away.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: feedBack
    width: 507
    height: 580

    signal signalsendFeedBack(string text)

    DataPool { id: dataPool }

    WindowFrame {
        title: "反馈"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_FEEDBACK_MOVE
        onCloseClicked: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_SETTING_WINDOW_FEDDBACK_HIDE, [])

        Column {
            anchors.fill: parent
            spacing: 10
            Rectangle {
                width: parent.width
                height: 420
                border.color: "#c9d1da"
                radius: 3
                TextEdit {
                    id: feedbackText
                    anchors { fill: parent; margins: 8 }
                    wrapMode: TextEdit.Wrap
                    font { family: "微软雅黑"; pixelSize: 13 }
                }
            }
            FrameButton {
                text: "发送"
                anchors.right: parent.right
                onClicked: {
                    feedBack.signalsendFeedBack(feedbackText.text)
                    dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_SETTING_WINDOW_FEDDBACK_HIDE, [])
                }
            }
        }
    }
}
