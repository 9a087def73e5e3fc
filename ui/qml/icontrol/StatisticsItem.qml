// An icon, a name and a value.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: item
    property string icon: ""
    property string name: ""
    property string value: ""
    signal signalClicked()
    signal signalHoverIn()
    signal signalHoverOut()
    width: 220
    height: 56

    Image { id: pic; anchors.verticalCenter: parent.verticalCenter; source: item.icon }
    Column {
        anchors { left: pic.right; leftMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 4
        Text { textFormat: Text.PlainText; text: item.name; color: Txt.TEXT_COLOR; font { family: Txt.textType; pixelSize: 13 } }
        Text { textFormat: Text.PlainText; text: item.value; color: "#1f6fb5"; font { family: Txt.textType; pixelSize: 22; bold: true } }
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: item.signalClicked()
        onEntered: item.signalHoverIn()
        onExited: item.signalHoverOut()
    }
}
