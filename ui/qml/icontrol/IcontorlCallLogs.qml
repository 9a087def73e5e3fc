// A call-type entry of the contact screen's navigation.
import QtQuick 2.15

Rectangle {
    id: entry
    property string text: ""
    property string count: "0"
    property bool current: false
    signal signalChangeCurrentPage(string text)
    height: 30
    color: current ? "#139AC7" : (mouse.containsMouse ? "#e3eef5" : "transparent")
    Text {
        x: 36
        anchors.verticalCenter: parent.verticalCenter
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
    }
}
