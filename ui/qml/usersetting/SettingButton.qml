// A picture button of the settings window and the close prompt: 107 by 28 unless made smaller.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: button
    property string text: ""
    property bool small: false
    signal clicked()
    width: small ? 50 : 107
    height: small ? 26 : 28
    Image {
        anchors.fill: parent
        source: "qrc:/Image/setting/" + (button.small ? "small" : "btn")
                + (area.pressed ? "_p.png" : (area.containsMouse ? "_h.png" : "_n.png"))
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.text
        color: "#2b2b2b"
        font { family: Txt.textType; pixelSize: 12 }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
