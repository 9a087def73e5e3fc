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
    height: label.height
    clip: true
    Text {
        textFormat: Text.PlainText
        id: label
        x: marquee.offset
        text: marquee.text
        color: marquee.textColor
        font { family: Txt.textType; pixelSize: marquee.fontSize }
    }
    Timer {
        interval: marquee.interval
        repeat: true
        running: area.containsMouse && label.width > marquee.width && marquee.visible && marquee.Window.visibility !== Window.Hidden && marquee.Window.visibility !== Window.Minimized
        onTriggered: label.x = label.x - 10 < -label.width ? marquee.width : label.x - 10
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onExited: label.x = marquee.offset
    }
}
