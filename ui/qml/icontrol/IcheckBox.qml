// A 14 by 14 box with a gradient mark and a text; a click toggles it.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: box
    property bool ischecked: false
    property string checkText: ""
    property int fontSize: 14
    signal signalIsChecked(bool ischecked)
    width: 140
    height: 25
    Rectangle {
        id: mark
        width: 14; height: 14
        anchors.verticalCenter: parent.verticalCenter
        radius: 2
        border { width: 1; color: "#8a96a3" }
        gradient: Gradient {
            GradientStop { position: 0.0; color: box.ischecked ? "#033151" : "#AFB3BD" }
            GradientStop { position: 0.5; color: box.ischecked ? "#64AFD2" : "#C7CBD0" }
            GradientStop { position: 1.0; color: box.ischecked ? "#033151" : "#E6E6EA" }
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: mark.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
        text: box.checkText
        color: Txt.TEXT_COLOR
        font { family: Txt.textType; pixelSize: box.fontSize }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            box.ischecked = !box.ischecked;
            box.signalIsChecked(box.ischecked);
        }
    }
}
