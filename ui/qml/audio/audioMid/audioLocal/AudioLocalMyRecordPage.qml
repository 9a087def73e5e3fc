// The recordings page, not open yet.
import QtQuick 2.15
import "../../../../res/Text.js" as Txt

Item {
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "我的录音即将开放..."
        font { family: Txt.textType; pixelSize: 14 }
    }
}
