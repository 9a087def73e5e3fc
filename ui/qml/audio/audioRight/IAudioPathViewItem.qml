// One song of the panel: title, album and artist; the current one also its progress and times.
import QtQuick 2.15
import "../../../res/Text.js" as Txt
import "../../../res/CmFunction.js" as Fn

Rectangle {
    id: item
    property bool isCurrent: false
    property var page: null
    signal signalChosen()
    height: 260
    radius: 6
    color: isPlaying ? "#eaf3fb" : "#ffffff"
    border.color: "#c5cfd8"
    MouseArea { anchors.fill: parent; onClicked: item.signalChosen() }
    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 6
        Text { objectName: "panelTitle"; textFormat: Text.PlainText; width: parent.width; elide: Text.ElideRight; text: title; color: canPlay ? "#333333" : "red"; font { family: Txt.textType; pixelSize: 15 } }
        Text { textFormat: Text.PlainText; width: parent.width; elide: Text.ElideRight; text: album; color: "#7a8896"; font { family: Txt.textType; pixelSize: 12 } }
        Text { textFormat: Text.PlainText; width: parent.width; elide: Text.ElideRight; text: artist; color: "#7a8896"; font { family: Txt.textType; pixelSize: 12 } }
        Text { textFormat: Text.PlainText; text: Fn.getappSizeByMB(size); color: "#7a8896"; font { family: Txt.textType; pixelSize: 12 } }
        IMusicProcessBar {
            visible: item.isCurrent
            width: parent.width
            value: musicHavePlayedPercent * 100
            onSignalSeek: item.page.seekTo(duration, fraction)
        }
        Row {
            visible: item.isCurrent
            spacing: 8
            Text { textFormat: Text.PlainText; objectName: "playedTime"; text: musicHavePlayedTime; font { family: Txt.textType; pixelSize: 12 } }
            Text { textFormat: Text.PlainText; text: "/ " + Fn.formatSecondsSimple(duration); font { family: Txt.textType; pixelSize: 12 } }
        }
    }
}
