// The music market's place, not open yet.
import QtQuick 2.15
import "../../../../res/Text.js" as Txt

Item {
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: "音乐市场即将推出..敬请期待"
        font { family: Txt.textType; pixelSize: 14 }
    }
}
