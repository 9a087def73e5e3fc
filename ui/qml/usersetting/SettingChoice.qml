// A round choice of a group (the settings' ISettingCheckBtn look): selected, or not. A click only
// says it was chosen: the owner's binding of `selected` decides, so a restored default shows at once.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: choice
    property bool selected: false
    property string text: ""
    signal chosen()
    width: 140
    height: 24
    Rectangle {
        id: ring
        x: 2
        anchors.verticalCenter: parent.verticalCenter
        width: 14; height: 14; radius: 7
        border.color: area.containsMouse ? "#4FAEDB" : "#a9b6c2"
        Rectangle {
            anchors.centerIn: parent
            width: 8; height: 8; radius: 4
            color: "#139AC7"
            visible: choice.selected
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: ring.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
        text: choice.text
        color: "#2b2b2b"
        font { family: Txt.textType; pixelSize: 12 }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: choice.chosen()
    }
}
