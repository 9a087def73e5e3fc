// A small call or SMS button of a phone-number line.
import QtQuick 2.15

Rectangle {
    id: btn
    property string text: ""
    signal signalBtnClicked()
    width: 36
    height: 20
    radius: 3
    color: mouse.containsMouse ? "#2b86d1" : "#e3eef5"
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: btn.text
        font.pixelSize: 11
        color: mouse.containsMouse ? "white" : "#1a5f9c"
    }
    MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: btn.signalBtnClicked() }
}
