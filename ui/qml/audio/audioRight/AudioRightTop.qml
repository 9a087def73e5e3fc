// The panel's heading.
import QtQuick 2.15
import "../../../res/Text.js" as Txt

Item {
    height: 36
    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        text: "正在播放"
        color: "#5b6b7b"
        font { family: Txt.textType; pixelSize: 13 }
    }
}
