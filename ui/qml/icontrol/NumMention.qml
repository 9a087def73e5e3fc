// A count badge: hidden at 0, the wide picture above 9, "N" from 100 on.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/CmFunction.js" as Fn

Item {
    id: mention
    property int count: 0
    readonly property var look: Fn.badge(count)
    width: 26
    height: 26
    visible: look.visible

    Image {
        anchors.centerIn: parent
        source: mention.look.wide ? Txt.img_numMention_wide : Txt.img_numMention
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: mention.look.text
        color: "white"
        font { family: Txt.textType; pixelSize: 11; bold: true }
    }
}
