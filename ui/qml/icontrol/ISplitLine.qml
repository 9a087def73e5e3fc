// A one-pixel divider that can be dragged sideways within offset of its position.
import QtQuick 2.15
import MyDataPool 1.1

Rectangle {
    id: line
    property real postion: 180
    property real offset: 80
    width: 1
    x: postion
    color: "#dfdfdf"
    DataPool { id: dataPool }
    MouseArea {
        anchors { fill: parent; leftMargin: -3; rightMargin: -3 }
        hoverEnabled: true
        drag { target: line; axis: Drag.XAxis; minimumX: line.postion - line.offset; maximumX: line.postion + line.offset }
        onEntered: dataPool.slotChangeCursor(2)
        onExited: dataPool.slotChangeCursor(0)
    }
}
