// The task list's open/close control: the number of tasks in progress on a round icon, a turning
// ring behind it while any task is going, the new-task flash and the arrow that points down while
// the band is closed and up while it is open. The header sets the pointer over it.
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/Layout.js" as Lay
import "../icontrol"

Item {
    id: pulldown
    width: Lay.TaskManger_PULLDOWN_WIDTH
    height: Lay.TaskManger_PULLDOWN_HEIGHT

    property int goingNum: 0
    property bool isOpenShow: false
    property string arrowSource: Txt.img_task_pulldown_s
    readonly property bool hovered: area.containsMouse
    signal clicked()

    function startTaskNewAnimation() { taskNew.startTaskNewAnimation() }

    AnimatedImage {
        id: runningImage
        objectName: "taskRunning"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top }
        width: 38
        height: 38
        source: Txt.img_task_running
        visible: pulldown.goingNum > 0
        playing: visible && pulldown.Window.visibility !== Window.Hidden && pulldown.Window.visibility !== Window.Minimized
    }
    Image {
        id: countText
        anchors.centerIn: runningImage
        width: 32
        height: 32
        source: Txt.img_task_count
        Text {
            objectName: "taskCount"
            anchors.centerIn: parent
            text: pulldown.goingNum
            textFormat: Text.PlainText
            color: "white"
            font { family: Txt.textType; pixelSize: pulldown.goingNum > 99 ? 10 : 13; bold: true }
        }
    }
    ITaskNew {
        id: taskNew
        anchors.centerIn: runningImage
    }
    Image {
        objectName: "taskArrow"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
        source: pulldown.arrowSource
        rotation: pulldown.isOpenShow ? 180 : 0
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: pulldown.clicked()
    }
}
