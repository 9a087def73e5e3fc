// The player panel: the current song, its progress and the transport.
import QtQuick 2.15

Rectangle {
    id: audioRight
    property var page: null
    color: "#f7f9fb"
    AudioRightTop { id: topPart; anchors { left: parent.left; right: parent.right; top: parent.top } }
    AudioRightMid { id: midPart; page: audioRight.page; anchors { left: parent.left; right: parent.right; top: topPart.bottom } }
    AudioRightBottom { page: audioRight.page; anchors { left: parent.left; right: parent.right; bottom: parent.bottom } }
}
