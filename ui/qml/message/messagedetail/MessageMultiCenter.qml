// The messages of a conversation with several recipients.
import QtQuick 2.15
import "../messagesend"

Rectangle {
    property alias list: messageList
    color: "#ffffff"
    MessageMultiList {
        id: messageList
        objectName: "multiDetailList"
        anchors.fill: parent
    }
}
