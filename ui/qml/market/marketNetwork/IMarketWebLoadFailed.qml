// Covers a web page that could not be reached; "刷新" in the bar above tries again.
import QtQuick 2.15
import "../../../res/Text.js" as Txt

Rectangle {
    objectName: "loadFailed"
    color: "#ffffff"
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: Txt.strWebLoadFailed
        color: "#8a98a6"
        font { family: Txt.textType; pixelSize: 14 }
    }
}
