// The placeholder of the phone's pages while no phone is connected.
import QtQuick 2.15
import "../res/Text.js" as Txt
import "icontrol"

Item {
    id: unconnect
    width: 794
    height: 545
    signal signalClickConnectToPhone(bool clicked)

    Column {
        anchors.centerIn: parent
        spacing: 18
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/Image/home/home_empty_page.png"
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: Txt.strUnconnectNoDevice
            color: "#4a5a6a"
            font { family: Txt.textType; pixelSize: 18 }
        }
        CustomButton {
            objectName: "unconnectBackButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140
            height: 34
            img_n: Txt.img_connect_btn_n
            img_h: Txt.img_connect_btn_h
            img_p: Txt.img_connect_btn_p
            btntext: Txt.strUnconnectBack
            text_size: 14
            onSignalonclicked: unconnect.signalClickConnectToPhone(true)
        }
    }
}
