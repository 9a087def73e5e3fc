// The left of the home page while a phone is connected: the phone with its current-phone strip.
// The screenshot panel of the media screens takes this place when it is part of the build.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt

Item {
    id: connectLeft
    property alias screenShotPanel: panel

    Item {
        id: panel
        anchors.fill: parent
        function hidePopScreenShotRec() { }

        ConnectCurrrent {
            id: current
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 14 }
        }
        Image {
            id: housing
            anchors { horizontalCenter: parent.horizontalCenter; top: current.bottom; topMargin: 8 }
            source: Txt.img_home_phone_housing
            height: Math.min(380, connectLeft.height - current.height - 30)
            width: height * 196 / 380
            smooth: true
            // The default screen fills the housing's clear screen.
            Image {
                x: parent.width * 14 / 196
                y: parent.height * 49 / 380
                width: parent.width * 168 / 196
                height: parent.height * 270 / 380
                source: Txt.img_home_phone_def
                z: -1
            }
        }
    }

    // A press outside the panel makes it hide its pop-up.
    Connections {
        target: mainObj
        function onSignalMainMouseClicked(signalCmd, signalValue) {
            if (signalCmd !== Cmd.G_MOUSE_PRESS || !signalValue)
                return;
            var p = panel.mapToItem(null, 0, 0);
            var inside = signalValue.x > p.x && signalValue.x < p.x + panel.width
                    && signalValue.y > p.y && signalValue.y < p.y + panel.height;
            if (!inside && panel.hidePopScreenShotRec)
                panel.hidePopScreenShotRec();
        }
    }
}
