// The root of the main window: top bar with the window buttons, the page area, the status bar and
// the frame. The navigation, pages and home page states come with their own screens.
import QtQuick 2.15
import MyDataPool 1.1
import "../res/Cmd.js" as Cmd

Item {
    id: mainPage
    width: 978
    height: 686

    property int taskOpenHeight: 0
    property string searchcondition: ""
    property bool isRoundShow: true
    property string connectingTips: "正在连接……"
    property int connectType: 0
    property string versionText: "1.6.0.1.6509"

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (error)
                return
            if (code === Cmd.WIDGET_MAX)
                mainPage.isRoundShow = (data[0] === "0")
            else if (code === Cmd.APP_NEW_VERSION_SHOW && data.length > 1)
                mainPage.versionText = data[1].replace("u", "v")
        }
    }

    Image {
        anchors.fill: parent
        source: "qrc:/Image/bg.png"
    }

    // Top bar.
    Item {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 126 + mainPage.taskOpenHeight
        Behavior on height { NumberAnimation { duration: 250 } }

        Image {
            anchors.fill: parent
            source: "qrc:/Image/main_top/top_bg.png"
            fillMode: Image.TileHorizontally
        }

        MouseArea {
            property int pressX: 0
            property int pressY: 0
            anchors.fill: parent
            onPressed: { pressX = mouse.x; pressY = mouse.y }
            onPositionChanged: dataPool.slotResponseNotifyUI(false, Cmd.WIDGET_MOVE,
                                                             [String(mouse.x - pressX), String(mouse.y - pressY)])
            onDoubleClicked: dataPool.slotResponseNotifyUI(false, Cmd.WIDGET_MAX, [])
        }

        Row {
            anchors { left: parent.left; leftMargin: 18; top: parent.top; topMargin: 22 }
            spacing: 12
            Image { source: "qrc:/Image/VL.png"; width: 56; height: 56 }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    text: "青梧手机助手"
                    color: "white"
                    font { family: "微软雅黑"; pixelSize: 24; bold: true }
                }
                Text {
                    text: "T岚定制版"
                    color: "#cfe4f6"
                    font { family: "微软雅黑"; pixelSize: 13 }
                }
            }
        }

        Row {
            id: windowButtons
            anchors { right: parent.right; top: parent.top }
            Repeater {
                model: [
                    { icon: "btn_min.png", code: Cmd.WIDGET_MIN },
                    { icon: mainPage.isRoundShow ? "btn_max.png" : "btn_restore.png", code: Cmd.WIDGET_MAX },
                    { icon: "btn_close.png", code: Cmd.WIDGET_CLOSE }
                ]
                delegate: Rectangle {
                    width: 36
                    height: 30
                    color: buttonArea.containsMouse ? (modelData.code === Cmd.WIDGET_CLOSE ? "#e04343" : "#33ffffff")
                                                    : "transparent"
                    Image { anchors.centerIn: parent; source: "qrc:/Image/main_top/" + modelData.icon }
                    MouseArea {
                        id: buttonArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: dataPool.slotResponseNotifyUI(false, modelData.code, [])
                    }
                }
            }
        }

        Row {
            anchors { right: windowButtons.left; rightMargin: 8; top: parent.top }
            Repeater {
                model: [
                    { icon: "btn_feedback.png", label: "反馈", code: Cmd.FEEDBACK_OPEN },
                    { icon: "btn_setting.png", label: "设置", code: Cmd.USER_SETTING }
                ]
                delegate: Rectangle {
                    width: 58
                    height: 30
                    color: toolArea.containsMouse ? "#33ffffff" : "transparent"
                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        Image { anchors.verticalCenter: parent.verticalCenter; source: "qrc:/Image/main_top/" + modelData.icon }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.label
                            color: "white"
                            font { family: "微软雅黑"; pixelSize: 12 }
                        }
                    }
                    MouseArea {
                        id: toolArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: dataPool.slotRequestData(modelData.code, [])
                    }
                }
            }
        }
    }

    // Page area: the home page until the screens of each area arrive.
    Item {
        id: centerContent
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: statusBar.top }
        clip: true

        Column {
            anchors.centerIn: parent
            spacing: 18
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                source: "qrc:/Image/home/home_phone_def.png"
                width: 150
                height: 270
                smooth: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "未检测到移动设备"
                color: "#4a5a6a"
                font { family: "微软雅黑"; pixelSize: 18 }
            }
        }
    }

    // Status bar.
    Item {
        id: statusBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 26
        Image {
            anchors.fill: parent
            source: "qrc:/Image/statusBar.png"
            fillMode: Image.TileHorizontally
        }
        Text {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: 300
            horizontalAlignment: Text.AlignRight
            text: "青梧手机助手(T岚定制版) " + mainPage.versionText + " Beta"
            color: "#5b6b7b"
            font { family: "微软雅黑"; pixelSize: 12 }
        }
    }

    // Frame: a one-pixel line along each edge and the rounded corners while not maximised.
    Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top } height: 1; color: "#66000000" }
    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: "#66000000" }
    Rectangle { anchors { left: parent.left; top: parent.top; bottom: parent.bottom } width: 1; color: "#66000000" }
    Rectangle { anchors { right: parent.right; top: parent.top; bottom: parent.bottom } width: 1; color: "#66000000" }
    Image { visible: mainPage.isRoundShow; anchors { left: parent.left; top: parent.top } source: "qrc:/Image/home/round_l_up.png" }
    Image { visible: mainPage.isRoundShow; anchors { right: parent.right; top: parent.top } source: "qrc:/Image/home/round_r_up.png" }
    Image { visible: mainPage.isRoundShow; anchors { left: parent.left; bottom: parent.bottom } source: "qrc:/Image/home/round_l_down.png" }
    Image { visible: mainPage.isRoundShow; anchors { right: parent.right; bottom: parent.bottom } source: "qrc:/Image/home/round_r_down.png" }
}
