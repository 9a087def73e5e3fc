// The group pull-down of the contact editor: a check box per group, then "添加分组".
import QtQuick 2.15

Rectangle {
    id: pulldown
    property var groups: null
    property bool opened: false
    property real fullHeight: 0
    signal toggled(int index)
    signal addGroup()

    color: "#faf9f9"
    border { width: 1; color: "#b5b5b5" }
    clip: true
    visible: height > 0
    height: opened ? fullHeight : 0
    Behavior on height { NumberAnimation { duration: 400 } }

    function show(x, y, w, room) {
        pulldown.x = x;
        pulldown.y = y;
        width = w;
        fullHeight = Math.min(((groups ? groups.count : 0) + 1) * 23, room);
        opened = true;
    }
    function close() { opened = false; }

    Flickable {
        anchors.fill: parent
        contentHeight: lines.height
        clip: true
        Column {
            id: lines
            width: pulldown.width
            Repeater {
                model: pulldown.groups
                Rectangle {
                    width: pulldown.width
                    height: 23
                    color: area.containsMouse ? "#1498C4" : "transparent"
                    Image {
                        id: box
                        anchors { left: parent.left; leftMargin: 5; verticalCenter: parent.verticalCenter }
                        width: 14
                        height: 14
                        source: model.checked ? "qrc:/Image/backup/backup_itemselect_on.png"
                                              : "qrc:/Image/backup/backup_itemselect_nomal.png"
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors { left: box.right; leftMargin: 5; right: parent.right; verticalCenter: parent.verticalCenter }
                        elide: Text.ElideRight
                        text: model.title
                        color: area.containsMouse ? "white" : "black"
                        font { family: "微软雅黑"; pixelSize: 12 }
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: pulldown.toggled(index)
                    }
                }
            }
            Rectangle {
                width: pulldown.width
                height: 23
                color: addArea.containsMouse ? "#1498C4" : "transparent"
                Text {
                    textFormat: Text.PlainText
                    anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
                    text: "添加分组"
                    color: addArea.containsMouse ? "white" : "black"
                    font { family: "微软雅黑"; pixelSize: 12 }
                }
                MouseArea {
                    id: addArea
                    objectName: "addGroupLine"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: pulldown.addGroup()
                }
            }
        }
    }
}
