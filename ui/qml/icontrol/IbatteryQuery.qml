// A battery icon with its level and percentage; charging animates the level up to full.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: battery
    property real betteryValue: 100
    property real betteryValueTotal: 100
    property real shownLevel: betteryValue
    width: 53
    height: 14

    function setBetteryValue(v) {
        betteryValue = v;
        if (v > 0 && v < 100) {
            charging.from = v;
            charging.restart();
        } else {
            charging.stop();
            shownLevel = v;
        }
    }

    NumberAnimation {
        id: charging
        target: battery
        property: "shownLevel"
        to: 100
        duration: 1200
        loops: Animation.Infinite
    }

    Rectangle {
        id: body
        width: 22
        height: 12
        anchors.verticalCenter: parent.verticalCenter
        radius: 2
        color: "transparent"
        border { width: 1; color: "#5b6b7b" }
        Rectangle {
            x: 2; y: 2
            height: parent.height - 4
            width: Math.max(0, Math.min(14, 14 * battery.shownLevel / 100))
            radius: 1
            color: battery.betteryValue <= 20 ? "#e0523a" : "#4caf50"
        }
    }
    Rectangle { x: body.width; width: 2; height: 5; anchors.verticalCenter: parent.verticalCenter; color: "#5b6b7b" }
    Text {
        textFormat: Text.PlainText
        anchors { left: body.right; leftMargin: 5; verticalCenter: parent.verticalCenter }
        text: Math.round(battery.betteryValue) + "%"
        color: "#5b6b7b"
        font { family: Txt.textType; pixelSize: 11 }
    }
}
