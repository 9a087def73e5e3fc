// The feedback window: a letter that slides out of an envelope when the window opens and back in
// when it closes or the feedback was taken.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Layout.js" as Layout

Item {
    id: feedBack
    width: Layout.MAIN_FEEDBACK_WIDTH
    height: Layout.MAIN_FEEDBACK_HEIGHT

    signal signalsendFeedBack(string text)

    readonly property int letterClosedY: 379
    property alias letter: letter
    property alias cover: cover
    readonly property bool busy: opening.running || closing.running

    function handle(error, code, data) {
        switch (code) {
        case Cmd.TRADE_VL_FEEDBACK_OPEN_OVER:
            closing.stop();
            letter.initFeedBackInfo();
            opening.restart();
            break;
        case Cmd.TRADE_VL_FEEDBACK_FINISHED:
            if (!error)
                closing.restart();
            break;
        default:
            break;
        }
    }

    DataPool {
        id: dataPool
        onSignalNotifyUI: feedBack.handle(error, code, data)
    }

    // The envelope's inside, behind everything.
    Rectangle {
        id: envelopeBack
        x: 0
        y: feedBack.letterClosedY
        width: feedBack.width
        height: feedBack.height - y
        color: "#d8c59c"
        border.color: "#b59c6a"
        z: 0
    }

    IMainFeedBackItem {
        id: letter
        x: (feedBack.width - width) / 2
        y: feedBack.letterClosedY
        z: 5
        onSignalSendFeedBack: feedBack.signalsendFeedBack(text)
        onSignalEmptyFeedBack: dataPool.slotResponseNotifyUI(false, Cmd.FEEDBACK_ERROR_TIPS, ["0"])
        onSignalClose: closing.restart()
        onSignalMove: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_FEEDBACK_MOVE, [dx, dy])
    }

    // The envelope's pocket, in front of the letter.
    Canvas {
        id: envelopeFront
        x: 0
        y: 460
        width: feedBack.width
        height: feedBack.height - y
        z: 15
        onPaint: {
            var ctx = getContext("2d");
            ctx.reset();
            ctx.fillStyle = "#e9dcc0";
            ctx.fillRect(0, 0, width, height);
            ctx.strokeStyle = "#b59c6a";
            ctx.lineWidth = 1.5;
            ctx.beginPath();
            ctx.moveTo(0, 0); ctx.lineTo(width / 2, height * 0.55); ctx.lineTo(width, 0);
            ctx.moveTo(0, height); ctx.lineTo(width * 0.42, height * 0.45);
            ctx.moveTo(width, height); ctx.lineTo(width * 0.58, height * 0.45);
            ctx.stroke();
        }
    }

    TurningImage {
        id: cover
        x: 0
        y: feedBack.letterClosedY - height
        width: feedBack.width
        height: 150
        angle: -180
        z: 15
    }

    SequentialAnimation {
        id: opening
        NumberAnimation { target: cover; property: "angle"; to: 0; duration: 500 }
        NumberAnimation { target: cover; property: "z"; to: 1; duration: 1 }
        NumberAnimation { target: letter; property: "y"; to: 0; duration: 500 }
    }

    SequentialAnimation {
        id: closing
        NumberAnimation { target: letter; property: "y"; to: feedBack.letterClosedY; duration: 500 }
        NumberAnimation { target: cover; property: "z"; to: 15; duration: 1 }
        NumberAnimation { target: cover; property: "angle"; to: -180; duration: 500 }
        ScriptAction {
            script: {
                letter.initFeedBackInfo();
                dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_SETTING_WINDOW_FEDDBACK_HIDE, ["0"]);
            }
        }
    }
}
