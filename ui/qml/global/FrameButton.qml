// A plain push button of the separate windows.
import QtQuick 2.15

Rectangle {
    id: button
    property string text: ""
    signal clicked()
    width: 88
    height: 30
    radius: 4
    opacity: enabled ? 1.0 : 0.5
    color: area.pressed ? "#1a5f9c" : (area.containsMouse ? "#3a95de" : "#2b86d1")
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.text
        color: "white"
        font { family: "微软雅黑"; pixelSize: 13 }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
