// A centred text that, when too wide, rolls to its end and back while hovered.
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: roll
    property string textdef: ""
    property int ipixsize: 12
    property int durationTime: 1000
    property color textColor: Txt.TEXT_COLOR
    width: 120
    height: rollLabel.height
    clip: true
    readonly property real restX: rollLabel.width <= width ? (width - rollLabel.width) / 2 : 0
    Text {
        textFormat: Text.PlainText
        id: rollLabel
        x: roll.restX
        text: roll.textdef
        color: roll.textColor
        font { family: Txt.textType; pixelSize: roll.ipixsize }
    }
    SequentialAnimation {
        id: rolling
        running: area.containsMouse && rollLabel.width > roll.width && roll.visible && roll.Window.visibility !== Window.Hidden && roll.Window.visibility !== Window.Minimized
        loops: Animation.Infinite
        onRunningChanged: if (!running) rollLabel.x = roll.restX
        NumberAnimation { target: rollLabel; property: "x"; from: 0; to: roll.width - rollLabel.width; duration: roll.durationTime }
        NumberAnimation { target: rollLabel; property: "x"; to: 0; duration: roll.durationTime }
    }
    MouseArea { id: area; anchors.fill: parent; hoverEnabled: true }
}
