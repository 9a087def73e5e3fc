// One row of the restore window: a backup file found in the folder and what its restore did.
import QtQuick 2.15

Item {
    id: row
    property string title: ""
    property string fileName: ""
    property int code: 0
    property var requestArgs: []
    property bool shown: false
    property bool checked: false
    property bool checkEnabled: true
    property bool running: false
    property bool error: false
    property bool damaged: false
    property bool finished: false
    property string total: "0"
    property string done: "0"
    readonly property bool takesPart: shown && checked

    width: 360
    height: 36
    visible: shown

    function clear() {
        running = false;
        error = false;
        damaged = false;
        finished = false;
        total = "0";
        done = "0";
        checkEnabled = true;
    }
    function start() {
        clear();
        running = true;
        checkEnabled = false;
    }
    // A progress answer of the row's code; the restore's own failure text names a damaged file.
    function progress(isError, data) {
        var value = data.length > 0 ? data[0] : undefined;
        if (!running) {
            // Each answer has a processor thread of its own, so the count may come in just after
            // the end: a finished row still takes a larger count.
            if (finished && !error && !isError && value !== undefined && value !== "" && value !== "-1"
                    && Number(value) > Number(total)) {
                done = String(Number(value));
                total = done;
            }
            return;
        }
        if (isError) {
            error = true;
            damaged = value === "damaged";
        } else if (data.length === 0 || value === "-1") {
            total = done;
        } else if (value === "") {
            return;
        } else {
            // Counts only grow during a restore; an older count handed on late changes nothing.
            var n = Number(value);
            if (isNaN(n) || n <= Number(done))
                return;
            done = String(n);
            total = done;
            return;
        }
        running = false;
        finished = true;
    }

    Rectangle {
        id: box
        objectName: "checkBox"
        width: 14; height: 14
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        border.color: row.checkEnabled ? "#5b6b7b" : "#b8c2cc"
        radius: 2
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: row.checked
            text: "✓"
            color: "#2b86d1"
            font.pixelSize: 12
        }
        MouseArea {
            anchors.fill: parent
            enabled: row.checkEnabled
            onClicked: row.checked = !row.checked
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: box.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
        text: row.title
        color: "#33414e"
        font { family: "微软雅黑"; pixelSize: 13 }
    }
    // The state bar: moving stripes while the phone takes the data.
    Rectangle {
        objectName: "stateBar"
        visible: row.running
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 160; height: 10
        radius: 5
        color: "#dfe6ed"
        clip: true
        Rectangle {
            id: stripe
            width: 40; height: parent.height
            radius: 5
            color: "#2b86d1"
            NumberAnimation on x {
                running: row.running && row.visible
                from: -40; to: 160
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }
    Row {
        objectName: "outcome"
        visible: row.finished
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        spacing: 4
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: row.error ? "qrc:/Image/main_task/task_oprationmentions_f.png"
                              : "qrc:/Image/main_task/task_oprationmentions_s.png"
        }
        Text {
            objectName: "outcomeText"
            textFormat: Text.PlainText
            text: !row.error ? "成功导入" + row.total + "个" : (row.damaged ? "备份文件已损坏" : "还原失败")
            color: row.error ? "#d93a2b" : "#2e9b3c"
            font { family: "微软雅黑"; pixelSize: 12 }
        }
    }
}
