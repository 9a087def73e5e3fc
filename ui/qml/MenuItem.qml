// One row of a Menu.
import QtQuick 2.15
import "../res/Text.js" as Txt

Rectangle {
    id: row
    property string text: ""
    signal clicked()
    height: 31
    color: area.containsMouse ? "#1498C4" : "transparent"
    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        text: row.text
        color: area.containsMouse ? "white" : "#2b2b2b"
        font { family: Txt.textType; pixelSize: 13 }
    }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: row.clicked() }
}
