// One song of the list: check box, title (red when the PC cannot play it), artist, album, duration
// and the play icon.
import QtQuick 2.15
import "../../../../res/Text.js" as Txt
import "../../../../res/CmFunction.js" as Fn

Rectangle {
    id: row
    objectName: "audioRow"
    property var page: null
    signal signalClicked()
    height: 32
    color: isChecked ? "#dce9f5" : (index % 2 ? "#fbfcfd" : "#ffffff")
    function playRow(setCurrent) {
        if (!canPlay) {
            page.playableRow(index);
            return;
        }
        if (setCurrent)
            MyAudioDataModel.setCurrentMusicIndex(index);
        MyAudioDataModel.setAudioDataSignalCheckedByIndex(index, true);
        page.playControl("index", index);
    }
    MouseArea {
        anchors.fill: parent
        onClicked: { row.signalClicked(); MyAudioDataModel.setAudioDataSignalCheckedByIndex(index, true); }
        onDoubleClicked: row.playRow(false)
    }
    Row {
        anchors.fill: parent
        Item {
            width: row.width * 0.25; height: parent.height
            Rectangle {
                id: check
                objectName: "rowCheck"
                width: 14; height: 14
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                border.color: "#7a8896"
                color: isChecked ? "#2b86d1" : "white"
                MouseArea {
                    anchors.fill: parent
                    onClicked: { row.signalClicked(); MyAudioDataModel.setAudioDataCheckedByIndex(index, !isChecked); }
                }
            }
            Text {
                objectName: "rowTitle"
                textFormat: Text.PlainText
                anchors { left: check.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
                elide: Text.ElideRight
                text: title
                color: canPlay ? "#333333" : "red"
                font { family: Txt.textType; pixelSize: 12 }
            }
        }
        Text {
            textFormat: Text.PlainText
            width: row.width * 0.25; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideRight
            text: artist === "" ? "unknown" : artist
            font { family: Txt.textType; pixelSize: 12 }
        }
        Text {
            textFormat: Text.PlainText
            width: row.width * 0.25; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideRight
            text: album
            font { family: Txt.textType; pixelSize: 12 }
        }
        Item {
            width: row.width * 0.25; height: parent.height
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: Fn.formatSeconds(duration)
                font { family: Txt.textType; pixelSize: 12 }
            }
            Text {
                objectName: "playIcon"
                textFormat: Text.PlainText
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                text: isPlaying ? "♫" : "▶"
                color: isPlaying ? "#2b86d1" : "#7a8896"
                font.pixelSize: 14
                MouseArea { anchors.fill: parent; onClicked: row.playRow(true) }
            }
        }
    }
}
