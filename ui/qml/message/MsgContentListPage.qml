// The list of conversations or messages, with its scroll bar.
import QtQuick 2.15
import "../icontrol"

Item {
    id: page
    property var msgModel: null
    property int divider: width * 0.6
    property alias list: listView
    signal signalCheckClicked()
    signal signalLeftClicked()
    // In this item's coordinates.
    signal signalRightClicked(real mx, real my)
    signal signalShow(string msgId, string threadId, var numbers, var contactIds, var contactNames,
                      var contactPhotos, var contactPinyins)
    signal signalMovementStarted()

    ListView {
        id: listView
        objectName: "msgList"
        anchors.fill: parent
        clip: true
        model: page.msgModel
        onMovementStarted: page.signalMovementStarted()
        delegate: MsgContentListItem {
            width: listView.width
            divider: page.divider
            onSignalCheckClicked: page.signalCheckClicked()
            onSignalLeftClicked: page.signalLeftClicked()
            onSignalRightClicked: page.signalRightClicked(mx, my)
            onSignalShow: page.signalShow(msgId, threadId, address, contactId, contactName, photoUrl, contactPinyin)
        }
    }
    ScrollBar { flickableItem: listView; visible: listView.count > 0 && listView.contentHeight > listView.height }
}
