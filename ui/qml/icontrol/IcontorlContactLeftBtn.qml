// A group entry of the contact screen's navigation: title and count; a double click renames,
// the cross deletes (not for the entry of the contacts without a group).
import QtQuick 2.15

Rectangle {
    id: entry
    property string groupId: ""
    property string text: ""
    property string count: "0"
    property bool current: false
    signal signalChangeCurrentPage(string text)
    signal signalDoubleClicked()
    signal signalDelete()
    height: 30
    color: current ? "#139AC7" : (mouse.containsMouse ? "#e3eef5" : "transparent")
    clip: true
    Text {
        x: 36
        width: parent.width - x - 22
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        font.family: "微软雅黑"
        font.pixelSize: 12
        color: entry.current ? "white" : "#333333"
        textFormat: Text.PlainText
        text: entry.text + "(" + entry.count + ")"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: entry.signalChangeCurrentPage(entry.text)
        onDoubleClicked: entry.signalDoubleClicked()
    }
    Text {
        textFormat: Text.PlainText
        objectName: "groupDelete"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        visible: mouse.containsMouse && entry.groupId !== "-1"
        text: "\u2715"
        color: entry.current ? "white" : "#9aa5b1"
        MouseArea { anchors.fill: parent; onClicked: entry.signalDelete() }
    }
}
