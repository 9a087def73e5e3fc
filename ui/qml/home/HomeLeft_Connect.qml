// The left of the home page while a phone is connected: the current-phone strip, the phone's
// latest screenshot in its housing, and the screenshot buttons.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt

Item {
    id: connectLeft
    property alias screenShotPanel: panel

    Item {
        id: panel
        anchors.fill: parent
        function hidePopScreenShotRec() { shotButtons.isShotShow = false; }

        ConnectCurrrent {
            id: current
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 14 }
        }
        ScreenShot {
            id: screenShot
            anchors { horizontalCenter: parent.horizontalCenter; top: current.bottom; topMargin: 8 }
            height: Math.min(380, connectLeft.height - current.height - shotButtons.height - 40)
            width: height * 196 / 380
        }
        ShotRefreshShareBtn {
            id: shotButtons
            shotView: screenShot
            anchors { horizontalCenter: parent.horizontalCenter; top: screenShot.bottom; topMargin: 8 }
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
