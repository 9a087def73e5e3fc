// A battery icon with its level and percentage; charging fills the level bar up to full, a whole
// pixel at a time, then starts again from the level. A step redraws the whole window, which costs
// a software OpenGL renderer tens of milliseconds of CPU, so the steps are slow enough to keep a
// window at rest nearly idle, and they stop while the icon cannot be seen.
import QtQuick 2.15
import QtQuick.Window 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: battery
    property real betteryValue: 100
    property real betteryValueTotal: 100
    // The level bar's full width, and the width it shows now, in whole pixels.
    readonly property int levelSpan: 14
    property int levelPixels: restPixels
    readonly property int restPixels: Math.max(0, Math.min(levelSpan, Math.floor(levelSpan * betteryValue / 100)))
    readonly property bool charging: betteryValue > 0 && betteryValue < 100
    property int stepMs: 2000   // one pixel per step
    width: 53
    height: 14
    onRestPixelsChanged: levelPixels = restPixels

    function setBetteryValue(v) {
        betteryValue = v;
        levelPixels = restPixels;
        if (stepper.running)
            stepper.restart();
    }

    // One tick per pixel from the level up to full, then back to the level.
    Timer {
        id: stepper
        objectName: "batteryStepper"
        interval: battery.stepMs
        repeat: true
        running: battery.charging && battery.visible
                 && battery.Window.visibility !== Window.Hidden && battery.Window.visibility !== Window.Minimized
        onTriggered: battery.levelPixels = battery.levelPixels >= battery.levelSpan ? battery.restPixels
                                                                                    : battery.levelPixels + 1
        onRunningChanged: if (!running) battery.levelPixels = battery.restPixels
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
            objectName: "batteryLevel"
            x: 2; y: 2
            height: parent.height - 4
            width: battery.levelPixels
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
