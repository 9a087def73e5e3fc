// The current song's progress; a click or a drag of the knob seeks to that fraction.
import QtQuick 2.15

Item {
    id: bar
    property real value: 0
    signal signalSeek(real fraction)
    height: 12
    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 4; radius: 2; color: "#d6dee6" }
    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width * Math.max(0, Math.min(100, bar.value)) / 100; height: 4; radius: 2; color: "#2b86d1" }
    Rectangle {
        id: knob
        width: 12; height: 12; radius: 6
        color: "#2b86d1"
        x: (bar.width - width) * Math.max(0, Math.min(100, bar.value)) / 100
    }
    MouseArea {
        anchors.fill: parent
        onReleased: bar.signalSeek(Math.max(0, Math.min(1, mouse.x / bar.width)))
    }
}
