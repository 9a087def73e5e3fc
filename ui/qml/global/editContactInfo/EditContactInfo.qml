// The contact editor window: its frame and its close; the editor itself comes with the contacts.
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import ".."

Item {
    id: editContact
    width: 413
    height: 425

    DataPool { id: dataPool }

    WindowFrame {
        title: "编辑联系人"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_MOVE
        onCloseClicked: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_CLOSE, [])
    }
}
