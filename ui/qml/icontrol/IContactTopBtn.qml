// A toolbar button of the list screens: an image that follows the pointer and a text.
import QtQuick 2.15

Item {
    id: btn
    property string text: ""
    property string normalImage: ""
    property string hoverImage: normalImage
    property string pressedImage: hoverImage
    signal signalBtnClicked()
    width: btnLabel.x + btnLabel.implicitWidth + 8
    height: 32

    Image {
        id: btnIcon
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        source: mouse.pressed ? btn.pressedImage : (mouse.containsMouse ? btn.hoverImage : btn.normalImage)
    }
    Text {
        textFormat: Text.PlainText
        id: btnLabel
        x: btnIcon.source != "" ? btnIcon.x + btnIcon.width + 4 : 8
        anchors.verticalCenter: parent.verticalCenter
        text: btn.text
        font.family: "微软雅黑"
        font.pixelSize: 12
        color: mouse.containsMouse ? "#139AC7" : "#333333"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: btn.signalBtnClicked()
    }
}
