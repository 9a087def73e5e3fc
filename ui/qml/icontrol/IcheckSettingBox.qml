// A round mark and a text; a click only ever sets it.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: box
    property bool ischecked: true
    property string checkText: ""
    property int fontSize: 14
    width: 140
    height: 25
    Rectangle {
        id: mark
        width: 14; height: 14
        radius: 7
        anchors.verticalCenter: parent.verticalCenter
        color: "white"
        border { width: 1; color: "#8a96a3" }
        Rectangle {
            anchors.centerIn: parent
            width: 8; height: 8; radius: 4
            color: "#139AC7"
            visible: box.ischecked
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: mark.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
        text: box.checkText
        color: Txt.TEXT_COLOR
        font { family: Txt.textType; pixelSize: box.fontSize }
    }
    MouseArea { anchors.fill: parent; onClicked: box.ischecked = true }
}
