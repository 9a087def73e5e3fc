// The message page's navigation: all messages, unread messages and drafts with their counts.
// (Its id is not "left": inside an item that name is the item's own left anchor line.)
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt

Rectangle {
    id: leftPane
    color: "#F9F9F9"
    property string favNum: "0"
    property string callrecordnum: "0"
    property string phonecontactnum: "0"
    property int checkedEntry: 0
    // The messages could not be read: the counts say so instead of zero.
    property bool countsUnread: false
    signal signalMsgItemClicked(string pageType, string pageName)

    function markAll() { checkedEntry = 0; }
    function resetCounts() { favNum = "0"; callrecordnum = "0"; phonecontactnum = "0"; }

    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (error)
                return;
            if (code === Cmd.SET_SMS_THREAD_TOTAL_COUNT || code === Cmd.SET_UNREAD_SMS_TOTAL_COUNT
                    || code === Cmd.SET_DRAFT_SMS_TOTAL_COUNT)
                pool.slotRequestData(code, data);
            else if (code === Cmd.TRADE_VL_REQUEST_MESSAGE)
                leftPane.resetCounts();
        }
        onSignalResponseDataReady: {
            if (error || data.length < 1)
                return;
            if (code === Cmd.SET_SMS_THREAD_TOTAL_COUNT) {
                leftPane.favNum = data[0];
            } else if (code === Cmd.SET_UNREAD_SMS_TOTAL_COUNT) {
                leftPane.callrecordnum = Number(data[0]) - 100 >= 0 ? "N" : data[0];
                if (typeof mainObj !== "undefined")
                    mainObj.emitSignal("state", "unReadNum", data[0]);
            } else if (code === Cmd.SET_DRAFT_SMS_TOTAL_COUNT) {
                leftPane.phonecontactnum = data[0];
            }
        }
    }

    Column {
        y: 6
        width: parent.width
        Item {
            width: parent.width; height: 36
            Image { x: 14; anchors.verticalCenter: parent.verticalCenter; source: "qrc:/Image/message/message_icon.png" }
            Text { x: 44; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText
                   text: "短信"; font { family: Txt.textType; pixelSize: 14; bold: true } color: "#333333" }
        }
        Repeater {
            model: [
                { name: "所有短信", icon: "qrc:/Image/message/message_item_allmsg.png", type: Cmd.MsgPageTypeQuery, page: Cmd.MsgPageNameTotal },
                { name: "未读短信", icon: "qrc:/Image/message/message_item_unread.png", type: Cmd.MsgPageTypeCustom, page: Cmd.MsgPageNameNoRead },
                { name: "草稿箱", icon: "qrc:/Image/message/message_item_draft.png", type: Cmd.MsgPageTypeCustom, page: Cmd.MsgPageNameDraft }
            ]
            delegate: Rectangle {
                objectName: "msgEntry" + index
                width: leftPane.width; height: 36
                color: leftPane.checkedEntry === index ? "#dbe9f5" : (entryArea.containsMouse ? "#eef4fa" : "transparent")
                Image { x: 24; anchors.verticalCenter: parent.verticalCenter; source: modelData.icon }
                Text {
                    x: 54; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText
                    text: modelData.name; font { family: Txt.textType; pixelSize: 13 } color: "#333333"
                    Text {
                        anchors { left: parent.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
                        textFormat: Text.PlainText; color: "#808080"; font.pixelSize: 13
                        text: "(" + (leftPane.countsUnread ? Txt.strLoadFailedValue
                                                           : [leftPane.favNum, leftPane.callrecordnum, leftPane.phonecontactnum][index]) + ")"
                    }
                }
                MouseArea {
                    id: entryArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: { leftPane.checkedEntry = index; leftPane.signalMsgItemClicked(modelData.type, modelData.page); }
                }
            }
        }
    }
}
