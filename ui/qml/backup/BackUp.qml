// The backup window: contacts, messages and call logs into a fresh backup folder.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: backUp
    width: 408
    height: 318
    property alias backupPath: backupView.backupPath

    DataPool { id: dataPool }

    WindowFrame {
        title: "备份数据"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_BACKUP_MOVE
        closeEnabled: !backupView.running
        onCloseClicked: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE, ["0"])

        BackUpView {
            id: backupView
            objectName: "backupView"
            anchors.fill: parent
            pool: dataPool
        }
    }
}
