// The yellow hint over a market page while the phone is connected over the WLAN: big downloads
// want the USB cable. Its button switches the connection kind, its close icon hides every hint.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Rectangle {
    id: tips
    signal switchToUsb()
    signal closeTips()
    height: 28
    color: "#fff6d5"
    border.color: "#ead48a"

    Row {
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 6
        Image { anchors.verticalCenter: parent.verticalCenter; source: Txt.img_wlan_tip }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: Txt.strWlanTipTitle + Txt.strWlanTipText
            color: "#7a5a00"
            font { family: Txt.textType; pixelSize: 12 }
        }
        Text {
            objectName: "wlanTipSwitch"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: Txt.strWlanTipSwitch
            color: switchArea.containsMouse ? "#1a5f9c" : "#2b86d1"
            font { family: Txt.textType; pixelSize: 12; underline: true }
            MouseArea {
                id: switchArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: tips.switchToUsb()
            }
        }
    }
    Image {
        objectName: "wlanTipClose"
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        source: Txt.img_wlan_close
        MouseArea {
            anchors { fill: parent; margins: -4 }
            cursorShape: Qt.PointingHandCursor
            onClicked: tips.closeTips()
        }
    }
}
