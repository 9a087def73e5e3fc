// What a page shows in place of its empty list when the phone's data for it could not be read:
// the error picture and the page's own words, centred.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: note
    objectName: "pageLoadFailed"
    property string text: ""

    Column {
        anchors.centerIn: parent
        spacing: 14
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: Txt.img_task_error
        }
        Text {
            objectName: "pageLoadFailedText"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: note.text
            color: "#646464"
            font { family: Txt.textType; pixelSize: 14 }
        }
    }
}
