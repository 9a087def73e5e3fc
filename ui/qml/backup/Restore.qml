// The restore window: its frame, its folder and the backups found there.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: restore
    width: 408
    height: 318
    property string restorePath: ""
    property var backupFiles: []

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (error)
                return
            if (code === Cmd.TRADE_VL_IMPORT_SETIMPORT_PATH)
                restore.restorePath = data[0]
            else if (code === Cmd.TRADE_UIREQUEST_GETBACUP_RECORD)
                restore.backupFiles = data
        }
    }

    WindowFrame {
        title: "还原"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_Restore_MOVE
        onCloseClicked: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE, ["0"])

        Column {
            anchors.fill: parent
            spacing: 8
            Text { textFormat: Text.PlainText; text: "还原位置"; color: "#33414e"; font { family: "微软雅黑"; pixelSize: 13 } }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: restore.restorePath
                elide: Text.ElideMiddle
                color: "#5b6b7b"
                font { family: "微软雅黑"; pixelSize: 12 }
            }
            Repeater {
                model: restore.backupFiles
                delegate: Text { textFormat: Text.PlainText; text: modelData; color: "#33414e"; font { family: "微软雅黑"; pixelSize: 12 } }
            }
        }
    }
}
