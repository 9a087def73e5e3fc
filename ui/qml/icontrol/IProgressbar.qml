// A memory bar: a text row (topText left, rightText and the value with "%" right) above a bar
// whose filled part carries a three-stop gradient.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/Layout.js" as Lay
import "qrc:/UI/res/CmFunction.js" as Fn

Item {
    id: bar
    property real value: 0
    property string topText: ""
    property string rightText: ""
    property var bgColors: Txt.colorSpaceBarBg
    property var barColors: value >= 90 ? Txt.colorSpaceBarFillFull : Txt.colorSpaceBarFill
    width: Lay.HOME_BOTTOM_SPACEBAR_WIDTH
    height: Lay.HOME_BOTTOM_SPACEBAR_TEXTHEIGHT + Lay.HOME_BOTTOM_SPACEBAR_BARHEIGHT + 4

    Text {
        textFormat: Text.PlainText
        id: topLine
        anchors { left: parent.left; top: parent.top }
        text: bar.topText
        color: "#3c4650"
        font { family: Txt.textType; pixelSize: 13; bold: true }
    }
    Text {
        textFormat: Text.PlainText
        id: percent
        anchors { right: parent.right; top: parent.top }
        text: Math.round(bar.value) + "%"
        color: "#2b86d1"
        font { family: Txt.textType; pixelSize: 12; bold: true }
    }
    Text {
        textFormat: Text.PlainText
        anchors { right: percent.left; rightMargin: 8; top: parent.top }
        text: bar.rightText
        color: Txt.TEXT_COLOR
        font { family: Txt.textType; pixelSize: 12 }
    }
    Rectangle {
        id: track
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Lay.HOME_BOTTOM_SPACEBAR_BARHEIGHT
        radius: height / 2
        border { width: 1; color: "#d5dde5" }
        gradient: Gradient {
            GradientStop { position: 0.0; color: bar.bgColors[0] }
            GradientStop { position: 0.5; color: bar.bgColors[1] }
            GradientStop { position: 1.0; color: bar.bgColors[2] }
        }
        Rectangle {
            x: 1
            anchors.verticalCenter: parent.verticalCenter
            height: parent.height - 2
            width: Math.max(0, Fn.progressWidth(track.width, bar.value) - 1)
            radius: height / 2
            visible: width > 0
            gradient: Gradient {
                GradientStop { position: 0.0; color: bar.barColors[0] }
                GradientStop { position: 0.5; color: bar.barColors[1] }
                GradientStop { position: 1.0; color: bar.barColors[2] }
            }
            Behavior on width { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
        }
    }
}
