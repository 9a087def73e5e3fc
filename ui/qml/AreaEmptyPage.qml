// The page of an area whose screens are not part of this build: without a phone the
// "not connected" placeholder, with one an empty page that names the area.
import QtQuick 2.15
import "../res/Text.js" as Txt

Item {
    id: page
    property string areaName: ""
    property string areaIcon: ""
    property bool needsPhone: true
    property bool connected: false
    signal signalClickConnectToPhone(bool clicked)

    UnconnectPhoneUi {
        anchors.centerIn: parent
        visible: page.needsPhone && !page.connected
        onSignalClickConnectToPhone: page.signalClickConnectToPhone(clicked)
    }

    Column {
        anchors.centerIn: parent
        spacing: 14
        visible: !page.needsPhone || page.connected
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: page.areaIcon.replace(".png", "_p.png")
            width: 72
            height: 72
            opacity: 0.45
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.areaName
            color: "#4a5a6a"
            font { family: Txt.textType; pixelSize: 18; bold: true }
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "暂无内容"
            color: "#8a98a6"
            font { family: Txt.textType; pixelSize: 13 }
        }
    }
}
