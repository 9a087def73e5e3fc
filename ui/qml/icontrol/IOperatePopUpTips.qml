// The general operation tip window: its frame and its close.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: operateTips
    width: 366
    height: 220

    DataPool { id: dataPool }

    WindowFrame {
        title: "提示"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_OPERATEPOPUPTIPS_MOVE
        onCloseClicked: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_OPERATEPOPUPTIPS_CLOSE, [])
    }
}
