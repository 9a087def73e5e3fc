// The music page's left menu: the phone's songs, all of them with their number.
import QtQuick 2.15
import "../../../res/Text.js" as Txt

Rectangle {
    id: audioLeft
    property int count: 0
    // The songs could not be read: the badge says so.
    property bool loadFailed: false
    signal signalShowAll()
    color: "#f3f6f9"
    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 12 }
        spacing: 4
        Text {
            textFormat: Text.PlainText
            x: 16
            text: "手机上的音乐"
            color: "#9aa6b2"
            font { family: Txt.textType; pixelSize: 13 }
        }
        Rectangle {
            objectName: "allMusicEntry"
            width: parent.width; height: 34
            color: "#dce9f5"
            Text {
                textFormat: Text.PlainText
                anchors { left: parent.left; leftMargin: 28; verticalCenter: parent.verticalCenter }
                text: "全部音乐"
                font { family: Txt.textType; pixelSize: 13 }
            }
            Rectangle {
                objectName: "allMusicBadge"
                visible: audioLeft.count > 0 || audioLeft.loadFailed
                anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                width: badge.width + 12; height: 18; radius: 9
                color: audioLeft.loadFailed ? "#d54242" : "#2b86d1"
                Text {
                    id: badge
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: audioLeft.loadFailed ? Txt.strLoadFailedValue : String(audioLeft.count)
                    color: "white"
                    font { family: Txt.textType; pixelSize: 11 }
                }
            }
            MouseArea { anchors.fill: parent; onClicked: audioLeft.signalShowAll() }
        }
    }
}
