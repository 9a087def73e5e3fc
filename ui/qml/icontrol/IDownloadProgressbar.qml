// A progress bar with a thin border and moving white stripes over the filled part.
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/UI/res/CmFunction.js" as Fn

Rectangle {
    id: bar
    property real value: 0
    property real iradius: 3
    property color processbarNor: "#65B240"
    width: 200
    height: 9
    radius: iradius
    color: "#F2F2F2"
    border { width: 1; color: "#B1B1B1" }
    clip: true

    Rectangle {
        id: fill
        width: Fn.progressWidth(bar.width, bar.value)
        height: bar.height
        radius: bar.iradius
        color: bar.processbarNor
        clip: true
        Item {
            id: stripes
            height: parent.height
            width: parent.width + 8
            x: -2
            opacity: 0.3
            Repeater {
                model: Math.max(0, Math.ceil(stripes.width / 4) + 2)
                Rectangle {
                    x: index * 4 - 2
                    y: -2
                    width: 2
                    height: bar.height + 4
                    color: "white"
                    rotation: 30
                }
            }
            NumberAnimation on x { from: -2; to: 2; duration: 800; loops: Animation.Infinite; running: fill.width > 0 && bar.visible && bar.Window.visibility !== Window.Hidden && bar.Window.visibility !== Window.Minimized }
        }
    }
}
