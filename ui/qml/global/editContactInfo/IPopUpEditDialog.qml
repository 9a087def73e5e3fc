// The small edit dialog of the contact screens: its frame and its close.
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import ".."

Item {
    id: editDialog
    width: 380
    height: 144

    DataPool { id: dataPool }

    WindowFrame {
        title: "编辑"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_POPUPEDIT_DIALOG_MOVE
        onCloseClicked: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_POPUPEDIT_DIALOG_CLOSE, [])
    }
}
