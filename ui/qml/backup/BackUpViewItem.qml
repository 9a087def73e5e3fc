// One row of the backup window: a kind of data, its count and, while it runs, its progress.
import QtQuick 2.15

Item {
    id: row
    property string title: ""
    property int code: 0
    property string total: "0"
    property string done: "0"
    property bool checked: false
    property bool checkEnabled: true
    property bool running: false
    property bool error: false
    property bool finished: false
    // Stopped by the user before its end: nothing of it was kept.
    property bool cancelled: false
    readonly property bool takesPart: checked && total !== "0"
    readonly property int percent: Number(total) > 0 ? Math.floor(Number(done) * 100 / Number(total)) : 0

    width: 360
    height: 36

    function clear() {
        running = false;
        error = false;
        finished = false;
        cancelled = false;
        done = "0";
        checkEnabled = true;
    }
    function start() {
        done = "0";
        error = false;
        finished = false;
        cancelled = false;
        running = true;
        checkEnabled = false;
    }
    function stop() {
        running = false;
        cancelled = true;
    }
    // A progress answer of the row's code.
    function progress(isError, value) {
        if (!running)
            return;
        if (isError) {
            error = true;
            done = "0";
        } else if (value === "-1") {
            done = total;
        } else if (value === "" || value === undefined) {
            return;
        } else {
            var n = Number(value);
            if (isNaN(n))
                return;
            // An older count handed on late never moves the bar back.
            done = String(Math.max(Number(done), Math.min(n, Number(total))));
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
        width: 80
        text: row.title
        color: "#33414e"
        font { family: "微软雅黑"; pixelSize: 13 }
    }
    Text {
        objectName: "counter"
        textFormat: Text.PlainText
        anchors { left: parent.left; leftMargin: 110; verticalCenter: parent.verticalCenter }
        text: row.done + "/" + row.total
        color: "#5b6b7b"
        font { family: "微软雅黑"; pixelSize: 12 }
    }
    Rectangle {
        objectName: "progressBar"
        visible: row.running
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 160; height: 10
        radius: 5
        color: "#dfe6ed"
        Rectangle {
            objectName: "progressFill"
            width: parent.width * row.percent / 100
            height: parent.height
            radius: 5
            color: "#2b86d1"
        }
    }
    Row {
        objectName: "outcome"
        visible: row.finished || row.cancelled
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        spacing: 4
        Image {
            visible: !row.cancelled
            anchors.verticalCenter: parent.verticalCenter
            source: row.error ? "qrc:/Image/main_task/task_oprationmentions_f.png"
                              : "qrc:/Image/main_task/task_oprationmentions_s.png"
        }
        Text {
            objectName: "outcomeText"
            textFormat: Text.PlainText
            text: row.cancelled ? "已取消" : "成功" + row.done + "个,失败" + (Number(row.total) - Number(row.done)) + "个"
            color: row.cancelled ? "#8a6d3b" : (row.error ? "#d93a2b" : "#2e9b3c")
            font { family: "微软雅黑"; pixelSize: 12 }
        }
    }
}
