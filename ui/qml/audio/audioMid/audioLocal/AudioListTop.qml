// The song list's header: select all, and the name and artist columns' sort arrows.
import QtQuick 2.15
import "../../../../res/Text.js" as Txt

Rectangle {
    id: listTop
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
            width: listTop.width * 0.25; height: parent.height
            Rectangle {
                id: box
                objectName: "selectAllBox"
                width: 14; height: 14
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                border.color: "#7a8896"
                color: listTop.selectAll ? "#2b86d1" : "white"
                MouseArea {
                    anchors.fill: parent
                    enabled: typeof MyAudioDataModel !== "undefined" && !!MyAudioDataModel && MyAudioDataModel.getModelCount() > 0
                    onClicked: { listTop.selectAll = !listTop.selectAll; MyAudioDataModel.setAudioDataTotalChecked(listTop.selectAll); }
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors { left: box.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
                text: "名称 " + (listTop.nameUp ? "▲" : "▼")
                font { family: Txt.textType; pixelSize: 12 }
                MouseArea { anchors.fill: parent; onClicked: listTop.sortByName() }
            }
        }
        Text {
            textFormat: Text.PlainText
            width: listTop.width * 0.25
            anchors.verticalCenter: parent.verticalCenter
            text: "歌手 " + (listTop.artistUp ? "▲" : "▼")
            font { family: Txt.textType; pixelSize: 12 }
            MouseArea { anchors.fill: parent; onClicked: listTop.sortByArtist() }
        }
        Text { textFormat: Text.PlainText; width: listTop.width * 0.25; anchors.verticalCenter: parent.verticalCenter; text: "专辑"; font { family: Txt.textType; pixelSize: 12 } }
        Text { textFormat: Text.PlainText; width: listTop.width * 0.25; anchors.verticalCenter: parent.verticalCenter; text: "时长"; font { family: Txt.textType; pixelSize: 12 } }
    }
}
