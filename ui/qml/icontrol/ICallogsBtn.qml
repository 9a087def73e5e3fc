// A button of a list row: grey while the row is not hovered.
import QtQuick 2.15

Rectangle {
    id: btn
    property string text: ""
    property bool rowHovered: false
    signal signalBtnClicked()
    width: 36
    height: 20
    radius: 3
    color: mouse.pressed ? "#1a5f9c" : (mouse.containsMouse ? "#2b86d1" : (rowHovered ? "#e3eef5" : "transparent"))
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: btn.text
        font.family: "微软雅黑"
        font.pixelSize: 11
        color: mouse.containsMouse ? "white" : (btn.rowHovered ? "#1a5f9c" : "#b0b8c0")
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: btn.signalBtnClicked()
    }
}
