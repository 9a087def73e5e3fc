// A bar on a background picture; the filled part is floor(width x value / 100) with three stops.
import QtQuick 2.15
import "qrc:/UI/res/CmFunction.js" as Fn

Item {
    id: bar
    property real value: 0
    property color stop1: "#7cc3f0"
    property color stop2: "#3a97e0"
    property color stop3: "#2b86d1"
    property string background: "qrc:/Image/main_task/task_bg_gradient.png"
    width: 200
    height: 8
    Image { anchors.fill: parent; source: bar.background }
    Rectangle {
        width: Fn.progressWidth(bar.width, bar.value)
        height: bar.height
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: bar.stop1 }
            GradientStop { position: 0.5; color: bar.stop2 }
            GradientStop { position: 1.0; color: bar.stop3 }
        }
    }
}
