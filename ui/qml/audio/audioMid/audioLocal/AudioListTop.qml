// The song list's header: select all, and the name and artist columns' sort arrows.
import QtQuick 2.15
import "../../../../res/Text.js" as Txt

Rectangle {
    id: top
    property var page: null
    property bool selectAll: false
    property bool nameUp: true
    property bool artistUp: true
    height: 30
    color: "#eef2f5"
    function sortByName() { nameUp = !nameUp; page.sort(true, !nameUp); }
    function sortByArtist() { artistUp = !artistUp; page.sort(false, !artistUp); }
    Row {
        anchors.fill: parent
        Item {
            width: top.width * 0.25; height: parent.height
            Rectangle {
                id: box
                objectName: "selectAllBox"
                width: 14; height: 14
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                border.color: "#7a8896"
                color: top.selectAll ? "#2b86d1" : "white"
                MouseArea {
                    anchors.fill: parent
                    // The model leaves before the page when the window goes.
                    enabled: typeof MyAudioDataModel !== "undefined" && MyAudioDataModel !== null && MyAudioDataModel.getModelCount() > 0
                    onClicked: { top.selectAll = !top.selectAll; MyAudioDataModel.setAudioDataTotalChecked(top.selectAll); }
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors { left: box.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                text: "名称 " + (top.nameUp ? "▲" : "▼")
                font { family: Txt.textType; pixelSize: 12 }
                MouseArea { anchors.fill: parent; onClicked: top.sortByName() }
            }
        }
        Text {
            textFormat: Text.PlainText
            width: top.width * 0.25
            anchors.verticalCenter: parent.verticalCenter
            text: "歌手 " + (top.artistUp ? "▲" : "▼")
            font { family: Txt.textType; pixelSize: 12 }
            MouseArea { anchors.fill: parent; onClicked: top.sortByArtist() }
        }
        Text { textFormat: Text.PlainText; width: top.width * 0.25; anchors.verticalCenter: parent.verticalCenter; text: "专辑"; font { family: Txt.textType; pixelSize: 12 } }
        Text { textFormat: Text.PlainText; width: top.width * 0.25; anchors.verticalCenter: parent.verticalCenter; text: "时长"; font { family: Txt.textType; pixelSize: 12 } }
    }
}
