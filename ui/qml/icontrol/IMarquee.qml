// A text that scrolls 10 pixels left every interval while the pointer is over it, when it is
// wider than the control; leaving puts it back.
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: marquee
    property string text: ""
    property int fontSize: 12
    property int interval: 150
    property color textColor: Txt.TEXT_COLOR
    property real offset: 0
    width: 120
    height: marqueeLabel.height
    clip: true
    Text {
        textFormat: Text.PlainText
        id: marqueeLabel
        x: marquee.offset
        text: marquee.text
        color: marquee.textColor
        font { family: Txt.textType; pixelSize: marquee.fontSize }
    }
    Timer {
        interval: marquee.interval
        repeat: true
        running: area.containsMouse && marqueeLabel.width > marquee.width && marquee.visible && marquee.Window.visibility !== Window.Hidden && marquee.Window.visibility !== Window.Minimized
        onTriggered: marqueeLabel.x = marqueeLabel.x - 10 < -marqueeLabel.width ? marquee.width : marqueeLabel.x - 10
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onExited: marqueeLabel.x = marquee.offset
    }
}
