// The label pull-down of a contact editor row: the category's labels, one 23-pixel line each.
import QtQuick 2.15

Rectangle {
    id: pulldown
    property int category: 0
    property int row: -1
    property var entries: []
    property bool opened: false
    property real fullHeight: 0
    signal chosen(int category, int row, int position)

    color: "#F9F9F9"
    border { width: 1; color: "#b5b5b5" }
    clip: true
    visible: height > 0
    height: opened ? fullHeight : 0
    Behavior on height { NumberAnimation { duration: 400 } }

    // Opens below (x, y) as wide as the field, cut off at room pixels.
    function show(cat, atRow, list, x, y, w, room) {
        category = cat;
        row = atRow;
        entries = list;
        pulldown.x = x;
        pulldown.y = y;
        width = w;
        fullHeight = Math.min(list.length * 23, room);
        opened = true;
    }
    function close() { opened = false; }

    Column {
        width: parent.width
        Repeater {
            model: pulldown.entries
            Rectangle {
                width: pulldown.width
                height: 23
                color: area.containsMouse ? "#1498C4" : "transparent"
                Text {
                    textFormat: Text.PlainText
                    anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
                    text: modelData
                    color: area.containsMouse ? "white" : "black"
                    font { family: "微软雅黑"; pixelSize: 12 }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: pulldown.chosen(pulldown.category, pulldown.row, index + 1)
                }
            }
        }
    }
}
