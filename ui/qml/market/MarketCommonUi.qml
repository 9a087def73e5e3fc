// A picture with a line of text under it, centred in the page.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: common
    property string picture: ""
    property string text: ""

    Column {
        anchors.centerIn: parent
        spacing: 14
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: common.picture
        }
        Text {
            objectName: "commonText"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: common.text
            color: "#646464"
            font { family: Txt.textType; pixelSize: 14 }
        }
    }
}
