// The frame of a separate window: background, title strip that drags the window, close button.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd

Item {
    id: frame
    property string title: ""
    property var pool            // the window's DataPool
    property int moveCode: 0     // the UI-side code that moves this window by [dx, dy]
    property bool closeEnabled: true
    signal closeClicked()
    default property alias content: body.data

    anchors.fill: parent

    BorderImage {
        anchors.fill: parent
        source: "qrc:/Image/global/dialog_bg.png"
        border { left: 8; top: 8; right: 8; bottom: 8 }
    }

    Rectangle {
        id: titleStrip
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 1 }
        height: 34
        radius: 5
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#2b86d1" }
            GradientStop { position: 1.0; color: "#1a5f9c" }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 6; color: "#1a5f9c" }

        MouseArea {
            property int pressX: 0
            property int pressY: 0
            anchors.fill: parent
            onPressed: { pressX = mouse.x; pressY = mouse.y }
            onPositionChanged: {
                if (frame.pool && frame.moveCode !== 0)
                    frame.pool.slotResponseNotifyUI(false, frame.moveCode,
                                                    [String(mouse.x - pressX), String(mouse.y - pressY)])
            }
        }

        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            text: frame.title
            color: "white"
            font { family: "微软雅黑"; pixelSize: 14 }
        }

        Rectangle {
            id: closeButton
            anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
            width: 36
            radius: 4
            objectName: "closeButton"
            enabled: frame.closeEnabled
            opacity: enabled ? 1.0 : 0.4
            color: closeArea.containsMouse ? "#e04343" : "transparent"
            Image { anchors.centerIn: parent; source: "qrc:/Image/main_top/btn_close.png" }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: frame.closeClicked()
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: titleStrip.bottom; bottom: parent.bottom; margins: 12 }
    }
}
