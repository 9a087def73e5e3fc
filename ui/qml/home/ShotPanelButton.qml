// A button of the screenshot panel.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Rectangle {
    id: pb
    property string label: ""
    property bool enabledLook: true
    signal clicked()
    height: 28
    radius: 4
    border.color: pbArea.containsMouse && pb.enabledLook ? "#4FAEDB" : "#c3ccd5"
    gradient: Gradient {
        GradientStop { position: 0; color: pbArea.pressed ? "#dfe8f1" : "#ffffff" }
        GradientStop { position: 1; color: pbArea.pressed ? "#d3dee9" : (pbArea.containsMouse ? "#eaf4fb" : "#f1f4f7") }
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: pb.label
        color: pb.enabledLook ? "#2b2b2b" : "#9aa4ad"
        font { family: Txt.textType; pixelSize: 12 }
    }
    MouseArea {
        id: pbArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: pb.clicked()
    }
}
