// The backup window: its frame, its folder and the calls the main window makes.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: backUp
    width: 408
    height: 318
    property string backupPath: ""

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (!error && code === Cmd.TRADE_VL_BACKUP_SETBACUP_PATH)
                backUp.backupPath = data[0]
        }
    }

    WindowFrame {
        title: "备份"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_BACKUP_MOVE
        onCloseClicked: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE, ["0"])

        Column {
            anchors.fill: parent
            spacing: 8
            Text { textFormat: Text.PlainText; text: "备份位置"; color: "#33414e"; font { family: "微软雅黑"; pixelSize: 13 } }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: backUp.backupPath
                elide: Text.ElideMiddle
                color: "#5b6b7b"
                font { family: "微软雅黑"; pixelSize: 12 }
            }
        }
    }
}
