// The task list under the top bar: a header that is always there (the status strip at the left; at
// the right the open/close control and, while the band is open, the two tabs and the buttons) and
// the band with the tiles of the tab chosen. Opening and closing is asked of the top bar, which
// passes it to the root's taskOpenHeight.
import QtQuick 2.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/Layout.js" as Lay
import "../icontrol"

Item {
    id: taskManger
    height: Lay.TaskManger_HEADER_HEIGHT + taskOpenHeight

    property var rootObject: null            // the root's mainObj, for the status strip
    property int taskOpenHeight: 0           // the root's band height: 0 closed, 120 open
    property bool isOpenShow: false
    readonly property bool bandOpen: taskOpenHeight > 0
    property alias statusTip: statusTip
    property alias taskModel: taskModel
    property alias pulldown: pulldown

    signal signalisOpenShowToTopMenuControl(bool isOpenShow)

    function controlTaskModelOpen() {
        isOpenShow = !(taskOpenHeight > 0);
        signalisOpenShowToTopMenuControl(isOpenShow);
    }
    function showTab(done) {
        taskModel.isSuccessList = done;
    }

    // ---- header ----------------------------------------------------------------------------
    Item {
        id: taskHeader
        objectName: "taskHeader"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Lay.TaskManger_HEADER_HEIGHT
        z: 1                                    // the open/close control reaches into the band

        Image {
            anchors.fill: parent
            source: statusTip.taskBg
            fillMode: Image.TileHorizontally
        }
        MouseArea {
            id: headerArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: taskManger.controlTaskModelOpen()
        }
        // The pointing hand over the header and the open/close control, which reaches past it; a
        // move from one to the other passes through "neither", so the cursor is set once it settles.
        readonly property bool pointed: headerArea.containsMouse || pulldown.hovered
        property bool cursorPointing: false
        function settleCursor() {
            if (pointed === cursorPointing)
                return;
            cursorPointing = pointed;
            taskModel.pool.slotChangeCursor(pointed ? Cmd.PointingHandCursor : Cmd.ArrowCursor);
        }
        onPointedChanged: Qt.callLater(settleCursor)

        IoperateStatusTip {
            id: statusTip
            objectName: "statusTip"
            width: Lay.TaskManger_TIP_WIDTH
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            rootObject: taskManger.rootObject
        }

        TaskMangerPulldownModel {
            id: pulldown
            objectName: "taskPulldown"
            anchors { right: parent.right; rightMargin: Lay.TaskManger_PULLDOWN_RIGHT }
            y: Math.round((Lay.TaskManger_HEADER_HEIGHT - height) / 2)
            goingNum: taskModel.going_Num
            isOpenShow: taskManger.isOpenShow
            arrowSource: statusTip.taskArrowSmall
            onClicked: taskManger.controlTaskModelOpen()
        }

        Row {
            id: tabs
            objectName: "taskTabs"
            anchors { right: pulldown.left; rightMargin: Lay.TaskManger_TAB_GAP; verticalCenter: parent.verticalCenter }
            visible: taskManger.bandOpen
            Repeater {
                model: [ { text: Txt.strTaskGoing, done: false }, { text: Txt.strTaskDone, done: true } ]
                delegate: Item {
                    readonly property bool selected: taskModel.isSuccessList === modelData.done
                    objectName: modelData.done ? "taskTabDone" : "taskTabGoing"
                    width: Lay.TaskManger_TAB_WIDTH
                    height: Lay.TaskManger_TAB_HEIGHT
                    z: selected ? 1 : 0
                    Image {
                        anchors.fill: parent
                        source: parent.selected ? Txt.img_task_tab_p : Txt.img_task_tab_n
                    }
                    Text {
                        x: Lay.TaskManger_TAB_TEXT_X
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        textFormat: Text.PlainText
                        color: parent.selected ? Txt.colorTaskTabOn : Txt.colorTaskTabOff
                        font { family: Txt.textType; pixelSize: 13; bold: parent.selected }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: taskManger.showTab(modelData.done)
                    }
                    NumMention {
                        anchors { right: parent.right; rightMargin: -6; top: parent.top; topMargin: -9 }
                        count: modelData.done ? taskModel.success_Num : taskModel.going_Num
                    }
                }
            }
        }

        Row {
            id: buttons
            objectName: "taskButtons"
            anchors { right: tabs.left; rightMargin: Lay.TaskManger_BUTTON_GAP; verticalCenter: parent.verticalCenter }
            spacing: Lay.TaskManger_BUTTON_SPACING
            visible: taskManger.bandOpen
            CustomButton {
                objectName: "taskRetryAll"
                visible: !taskModel.isSuccessList
                img_n: Txt.img_task_btn_n
                img_h: Txt.img_task_btn_h
                img_p: Txt.img_task_btn_p
                btntext: Txt.strTaskRetryAll
                textcolor: Txt.TEXT_COLOR
                text_bold: false
                onSignalonclicked: taskModel.retryAll()
            }
            CustomButton {
                objectName: "taskDeleteAll"
                img_n: Txt.img_task_btn_n
                img_h: Txt.img_task_btn_h
                img_p: Txt.img_task_btn_p
                btntext: Txt.strTaskDeleteAll
                textcolor: Txt.TEXT_COLOR
                text_bold: false
                onSignalonclicked: taskModel.deleteAll()
            }
            CustomButton {
                objectName: "taskOpenFolder"
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                img_n: Txt.img_task_folder_n
                img_h: Txt.img_task_folder_h
                img_p: Txt.img_task_folder_h
                onSignalonclicked: taskModel.pool.slotdownloadOpenFile()
            }
        }
    }

    // ---- band ------------------------------------------------------------------------------
    Rectangle {
        id: band
        objectName: "taskBand"
        anchors { left: parent.left; right: parent.right; top: taskHeader.bottom }
        height: Math.max(0, taskManger.height - Lay.TaskManger_HEADER_HEIGHT)
        color: Txt.colorTaskBand
        clip: true
        visible: height > 0

        TaskMangerModel {
            id: taskModel
            objectName: "taskModel"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: Lay.TaskManger_OPEN_HEIGHT
            isTaskManagerOpen: taskManger.bandOpen
            onSignalNotfiyTaskNew: pulldown.startTaskNewAnimation()
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Txt.colorTaskBandLine
        }
    }
}
