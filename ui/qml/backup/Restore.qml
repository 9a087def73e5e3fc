// The restore window: the backup files of a chosen folder back onto the phone.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: restore
    width: 408
    height: 318
    property alias restorePath: restoreView.restorePath
    property alias backupFiles: restoreView.backupFiles

    DataPool { id: dataPool }

    WindowFrame {
        title: "还原数据"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_Restore_MOVE
        closeEnabled: !restoreView.running
        onCloseClicked: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE, ["0"])

        RestoreView {
            id: restoreView
            objectName: "restoreView"
            anchors.fill: parent
            pool: dataPool
        }
    }
}
