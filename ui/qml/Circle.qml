// A hover marker: a ring and a two-line tip while the pointer is over it.
import QtQuick 2.15
import "../res/Text.js" as Txt

Item {
    id: circle
    property string tipLine1: ""
    property string tipLine2: ""
    signal signalHover(bool hovered)
    width: 20
    height: 20
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border { width: 2; color: "#2b86d1" }
        visible: area.containsMouse
    }
    Rectangle {
        anchors.centerIn: parent
        width: 8; height: 8; radius: 4
        color: "#2b86d1"
    }
    Rectangle {
        visible: area.containsMouse
        anchors { left: parent.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
        width: Math.max(line1.width, line2.width) + 16
        height: 40
        radius: 3
        color: "#fdfdfd"
        border { width: 1; color: "#c5d2de" }
        Column {
            anchors.centerIn: parent
            Text { textFormat: Text.PlainText; id: line1; text: circle.tipLine1; color: "#2b2b2b"; font { family: Txt.textType; pixelSize: 12 } }
            Text { textFormat: Text.PlainText; id: line2; text: circle.tipLine2; color: Txt.TEXT_COLOR; font { family: Txt.textType; pixelSize: 12 } }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: circle.signalHover(containsMouse)
    }
}
