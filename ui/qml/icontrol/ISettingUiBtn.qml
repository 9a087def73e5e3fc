// A picture button with a text: hover, pressed, normal again on release.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: button
    property string buttonText: ""
    property int fontPixSize: 12
    property color txtColor: "#3c4650"
    property string img_n: "qrc:/Image/backup/backup_btn_cancle_n.png"
    property string img_h: "qrc:/Image/backup/backup_btn_cancle_h.png"
    property string img_p: "qrc:/Image/backup/backup_btn_cancle_p.png"
    signal signalButtonClicked()
    width: 107
    height: 28

    Image {
        anchors.fill: parent
        source: area.pressed ? button.img_p : (area.containsMouse ? button.img_h : button.img_n)
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.buttonText
        color: button.txtColor
        font { family: Txt.textType; pixelSize: button.fontPixSize }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.signalButtonClicked()
    }
}
