// The left of the home page while no phone is connected: the text and the phone outline.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: noConnect
    property bool failed: false

    Column {
        anchors.centerIn: parent
        spacing: 22
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: Txt.strHomeNoConnect
            color: "#EF7D03"
            font { family: Txt.textType; pixelSize: 20 }
        }
        Image {
            id: housing
            anchors.horizontalCenter: parent.horizontalCenter
            source: Txt.img_home_phone_housing
            // The default screen fills the housing's clear screen.
            Image {
                x: parent.width * 14 / 196
                y: parent.height * 49 / 380
                width: parent.width * 168 / 196
                height: parent.height * 270 / 380
                source: Txt.img_home_phone_def
                z: -1
            }
        }
    }
}
