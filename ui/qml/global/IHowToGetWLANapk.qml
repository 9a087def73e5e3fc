// Help on getting the agent for a WLAN connection: its frame and its close.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd

Item {
    id: howTo
    width: 540
    height: 358

    DataPool { id: dataPool }

    WindowFrame {
        title: "如何获取守护"
        pool: dataPool
        moveCode: Cmd.HOWTOGETWLANAPK_MOVE
        onCloseClicked: dataPool.slotRequestData(Cmd.HOWTOGETWLANAPK_HIDE, [])
    }
}
