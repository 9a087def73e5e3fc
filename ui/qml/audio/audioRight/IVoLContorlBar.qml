// The vertical volume slider, 0 to 100, starting at 30.
import QtQuick 2.15

Rectangle {
    id: slider
    property int value: 30
    signal signalVolume(int value)
    width: 24; height: 110
    radius: 4
    color: "#ffffff"
    border.color: "#c5cfd8"
    function setValue(v) {
        value = Math.max(0, Math.min(100, Math.round(v)));
        signalVolume(value);
    }
    Rectangle {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 5 }
        width: 4; height: (slider.height - 10) * slider.value / 100
        color: "#2b86d1"
    }
    MouseArea {
        anchors.fill: parent
        onReleased: slider.setValue((slider.height - 5 - mouse.y) * 100 / (slider.height - 10))
    }
}
