// A download icon that flies from where the user clicked to the task list button and goes away.
import QtQuick 2.15
import "../res/Text.js" as Txt

Image {
    id: flying
    objectName: "downloadAnimation"
    property real targetX: 0
    property real targetY: 0
    width: 38
    height: 38
    source: Txt.img_task_new
    z: 50
    ParallelAnimation {
        running: true
        NumberAnimation { target: flying; property: "x"; to: flying.targetX; duration: 600; easing.type: Easing.InQuad }
        NumberAnimation { target: flying; property: "y"; to: flying.targetY; duration: 600; easing.type: Easing.OutQuad }
        NumberAnimation { target: flying; property: "scale"; to: 0.4; duration: 600 }
        onFinished: flying.destroy()
    }
}
