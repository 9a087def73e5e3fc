// The task bar's status strip: the outcome of the last operation as a line that slides in from
// below. Going lines stay; outcomes stay 1300 milliseconds and leave upwards.
import QtQuick 2.15
import QtQuick.Window 2.15
import MyDataPool 1.1
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/res/Text.js" as Txt
import "OperateOutcomes.js" as Outcomes

Item {
    id: strip
    width: 250
    height: 25
    clip: true

    property var rootObject: null          // the root's mainObj, for its state broadcasts
    property string tipshowtext: ""
    property color successColor: "green"
    property color goingColor: "#3D9ABF"
    property color errorColor: "red"
    property bool isGoing: false
    property bool isSuccess: false
    property bool isError: false
    property int loadProgress: 0
    property bool shown: false

    property string successIcon: Txt.img_task_success
    property string errorIcon: Txt.img_task_error
    property string goingIcon: Txt.img_task_loading
    // what the task bar reads to colour itself
    readonly property string taskBg: isSuccess && shown ? Txt.img_task_bg_s : (isError && shown ? Txt.img_task_bg_e : Txt.img_task_bg)
    readonly property string taskArrowSmall: isSuccess && shown ? Txt.img_task_pulldown_s_g
                                             : (isError && shown ? Txt.img_task_pulldown_s_r : Txt.img_task_pulldown_s)
    readonly property string taskArrowLarge: isSuccess && shown ? Txt.img_task_pulldown_l_g
                                             : (isError && shown ? Txt.img_task_pulldown_l_r : Txt.img_task_pulldown_l)

    function show(kind, text) {
        stayAndLeave.stop();
        tipshowtext = text;
        isGoing = kind === "going";
        isSuccess = kind === "success";
        isError = kind === "error";
        shown = true;
        visible = true;
        if (isGoing) {
            line.y = 0;
        } else {
            line.y = strip.height;
            stayAndLeave.start();
        }
    }

    function operateGoing(text) { show("going", text) }
    function operateSuccess(text) { show("success", text) }
    function operateError(text) { show("error", text) }

    function leaveNow() {
        stayAndLeave.stop();
        line.y = -strip.height;
        finished();
    }

    function finished() {
        shown = false;
        visible = false;
        isGoing = isSuccess = isError = false;
    }

    // Applies one outcome of OperateOutcomes.js.
    function apply(outcome) {
        if (!outcome)
            return;
        if (outcome.resetProgress)
            loadProgress = 0;
        if (outcome.kind === "leave" || outcome.kind === "hide") {
            leaveNow();
            return;
        }
        var text = outcome.text;
        if (outcome.progressStep) {
            loadProgress = Math.min(100, loadProgress + outcome.progressStep);
            text = text + loadProgress + "%";
        }
        show(outcome.kind, text);
    }

    visible: false

    SequentialAnimation {
        id: stayAndLeave
        NumberAnimation { target: line; property: "y"; to: 0; duration: 100 }
        PauseAnimation { duration: 1300 }
        NumberAnimation { target: line; property: "y"; to: -strip.height; duration: 100 }
        ScriptAction { script: strip.finished() }
    }

    Row {
        id: line
        x: 6
        y: strip.height
        height: strip.height
        spacing: 6
        Image {
            id: statusIcon
            anchors.verticalCenter: parent.verticalCenter
            source: strip.isGoing ? strip.goingIcon : (strip.isError ? strip.errorIcon : strip.successIcon)
            RotationAnimation on rotation {
                running: strip.isGoing && strip.visible && strip.Window.visibility !== Window.Hidden && strip.Window.visibility !== Window.Minimized
                from: 0; to: 360; duration: 900; loops: Animation.Infinite
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: strip.width - 30
            elide: Text.ElideRight
            text: strip.tipshowtext
            color: strip.isGoing ? strip.goingColor : (strip.isError ? strip.errorColor : strip.successColor)
            font { family: Txt.textType; pixelSize: 12 }
        }
    }

    DataPool {
        id: dataPool
        onSignalResponseDataReady: strip.apply(Outcomes.forResponse(error, code, data))
        onSignalNotifyUI: strip.apply(Outcomes.forNotify(error, code, data))
    }

    Connections {
        target: strip.rootObject
        ignoreUnknownSignals: true
        function onSignalMainStateChanged(signalCmd, signalValue) {
            strip.apply(Outcomes.forState(signalCmd, signalValue));
        }
    }
}
