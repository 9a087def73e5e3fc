// A picture button with a centred text: normal, hover and pressed pictures.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Rectangle {
    id: button
    property string img_n: ""
    property string img_h: ""
    property string img_p: ""
    property string btntext: ""
    property bool text_bold: true
    property int text_size: 12
    property color textcolor: "white"
    property bool enabledLook: true
    signal signalonclicked()
    signal signalDoubleClicked()

    width: face.implicitWidth
    height: face.implicitHeight
    color: "transparent"

    Image {
        id: face
        anchors.fill: parent
        source: area.pressed ? button.img_p : (area.containsMouse ? button.img_h : button.img_n)
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.btntext
        color: button.textcolor
        font { family: Txt.textType; pixelSize: button.text_size; bold: button.text_bold }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.signalonclicked()
        onDoubleClicked: button.signalDoubleClicked()
    }
}
