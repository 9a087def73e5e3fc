// The current phone's strip: its name, scrolling while hovered, and an arrow that opens the
// change-device dialog below the strip.
import QtQuick 2.15
import QtQuick.Window 2.15
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../../res/Layout.js" as Lay

Item {
    id: current
    width: nameBox.width + 20
    height: Lay.CURRENT_DEVICE_HEIGHT

    Item {
        id: nameBox
        width: Lay.CURRENT_DEVICE_TEXT_WIDTH
        height: parent.height
        clip: true
        Text {
            textFormat: Text.PlainText
            id: phoneName
            objectName: "currentDeviceName"
            property bool scrolling: false
            anchors.verticalCenter: parent.verticalCenter
            x: width <= nameBox.width ? (nameBox.width - width) / 2 : 0
            text: dlg.currentDevice
            color: "#2b2b2b"
            font { family: Txt.textType; pixelSize: Lay.CURRENT_DEVICE_FONT_SIZE; bold: true }
            SequentialAnimation on x {
                running: phoneName.scrolling && phoneName.width > nameBox.width && phoneName.visible && phoneName.Window.visibility !== Window.Hidden && phoneName.Window.visibility !== Window.Minimized
                loops: Animation.Infinite
                NumberAnimation { from: 0; to: nameBox.width - phoneName.width; duration: 1500 }
                PauseAnimation { duration: 400 }
                NumberAnimation { from: nameBox.width - phoneName.width; to: 0; duration: 1500 }
            }
        }
    }
    Image {
        id: arrow
        anchors { left: nameBox.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
        source: Txt.img_current_arrow
        width: 9
        height: 5
        rotation: dlg.visible ? 180 : 0
        Behavior on rotation { NumberAnimation { duration: 300 } }
    }
    MouseArea {
        id: area
        anchors { fill: parent; margins: -2 }
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onEntered: phoneName.scrolling = true
        onExited: { phoneName.scrolling = false; phoneName.x = phoneName.width <= nameBox.width ? (nameBox.width - phoneName.width) / 2 : 0 }
        onClicked: {
            if (dlg.visible) {
                dlg.visible = false;
                return;
            }
            var p = current.mapToItem(dlg.parent, 10, current.height - 10);
            dlg.x = p.x;
            dlg.y = p.y;
            dlg.visible = true;
        }
    }

    Connections {
        target: mainObj
        function onSignalMainMouseClicked(signalCmd, signalValue) {
            if (signalCmd !== Cmd.G_MOUSE_PRESS || !signalValue)
                return;
            var p = current.mapToItem(null, 0, 0);
            var inside = signalValue.x >= p.x - 2 && signalValue.x <= p.x + current.width + 2
                    && signalValue.y >= p.y - 2 && signalValue.y <= p.y + current.height + 2;
            var d = dlg.mapToItem(null, 0, 0);
            var inDialog = dlg.visible && signalValue.x >= d.x && signalValue.x <= d.x + dlg.width
                    && signalValue.y >= d.y && signalValue.y <= d.y + dlg.height;
            if (!inside && !inDialog)
                dlg.visible = false;
        }
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE)
                dlg.visible = false;
        }
    }
}
