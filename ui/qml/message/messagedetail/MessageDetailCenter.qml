// The single conversation's messages.
import QtQuick 2.15
import "../messagesend"

Rectangle {
    property alias list: messageList
    color: "#ffffff"
    MessageList {
        id: messageList
        objectName: "detailList"
        anchors.fill: parent
    }
}
