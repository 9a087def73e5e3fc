// The general operation tip window: an icon, a text and a progress bar with done/total.
import QtQuick 2.15
import MyDataPool 1.1
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/res/Text.js" as Txt

CustomPopUpWindows {
    id: operateTips
    width: 366
    height: 220
    title: strTitle

    property string tipIconPath: "qrc:/Image/backup/backup_mentions_icon.png"
    property string strTipText: ""
    property string strTitle: ""
    property string donePro: "5"
    property string totalPro: "5"
    readonly property int percent: {
        var done = Number(donePro), total = Number(totalPro);
        return total > 0 ? Math.max(0, Math.min(100, Math.floor(100 * done / total))) : 0;
    }

    DataPool { id: dataPool }

    onSignalWindowMove: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_OPERATEPOPUPTIPS_MOVE,
                                                      [String(Math.round(mPos[0])), String(Math.round(mPos[1]))])
    onSignalClose: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_OPERATEPOPUPTIPS_CLOSE, [])

    Item {
        anchors { fill: parent; leftMargin: 15; rightMargin: 15; topMargin: 12 }
        Row {
            id: tipRow
            height: 50
            spacing: 12
            Image { anchors.verticalCenter: parent.verticalCenter; source: operateTips.tipIconPath }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: 260
                wrapMode: Text.Wrap
                text: operateTips.strTipText
                color: "#027CA3"
                font { family: Txt.textType; pixelSize: 15 }
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors { right: bar.right; bottom: bar.top; bottomMargin: 4 }
            text: operateTips.donePro + "/" + operateTips.totalPro
            color: Txt.TEXT_COLOR
            font { family: Txt.textType; pixelSize: 12 }
        }
        IDownloadProgressbar {
            id: bar
            y: 80
            width: parent.width
            height: 9
            iradius: 5
            value: operateTips.percent
        }
    }
}
