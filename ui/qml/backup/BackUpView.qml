// The backup window's body: the folder, the three kinds of data and the main button.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: view
    property var pool
    property string backupPath: ""
    property bool running: false
    property bool done: false
    property string stateText: "请选择需要备份的项目"
    readonly property var rows: [contactsRow, messagesRow, callsRow]

    function notify(code, args) { pool.slotResponseNotifyUI(false, code, args); }
    function rowOf(code) {
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].code === code)
                return rows[i];
        return null;
    }
    function setTotal(row, total) {
        row.total = String(total);
        if (row.total !== "0")
            row.checked = true;
    }
    function anyTakesPart() {
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].takesPart)
                return true;
        return false;
    }
    function start() {
        if (!anyTakesPart())
            return;
        running = true;
        done = false;
        stateText = "正在备份...";
        notify(Cmd.TRADE_UIREQUEST_MAKEBACKUP_DIR, ["0"]);
        for (var i = 0; i < rows.length; ++i) {
            if (!rows[i].takesPart) {
                rows[i].checkEnabled = false;
                continue;
            }
            rows[i].start();
            pool.slotRequestData(rows[i].code, ["0"]);
        }
    }
    function finishIfDone() {
        if (!running)
            return;
        var errors = 0;
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].running)
                return;
            if (rows[i].error)
                ++errors;
        }
        end(errors === rows.length);
    }
    function end(allFailed) {
        running = false;
        done = true;
        stateText = allFailed ? "出错啦！" : "完成";
    }
    // The rows still under way stop and keep nothing; the rows done before stay as they ended.
    function cancel() {
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].running) {
                notify(Cmd.TRADE_VL_BACKUP_CANCEL, ["0"]);
                rows[i].stop();
            }
        }
        running = false;
        done = true;
        stateText = "备份已取消";
    }
    function clearRows() {
        for (var i = 0; i < rows.length; ++i)
            rows[i].clear();
        running = false;
        done = false;
        stateText = "请选择需要备份的项目";
    }
    function reset() {
        clearRows();
        for (var i = 0; i < rows.length; ++i)
            rows[i].total = "0";
    }
    function mainClicked() {
        if (running) {
            cancel();
        } else if (done) {
            clearRows();
            notify(Cmd.TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE, ["0"]);
        } else {
            start();
        }
    }

    Connections {
        target: view.pool
        function onSignalResponseDataReady(error, code, data) {
            var row = view.rowOf(code);
            if (row) {
                row.progress(error, data.length > 0 ? data[0] : "");
                view.finishIfDone();
                return;
            }
            if (error)
                return;
            if (code === Cmd.ALL_GROUPS_NUMBER_CHANGED)
                view.setTotal(contactsRow, Number(data[0]) || 0);
            else if (code === Cmd.SET_SMS_THREAD_TOTAL_COUNT)
                view.setTotal(messagesRow, Number(data[0]) || 0);
            else if (code === Cmd.CALLS_GROUPS_DATA_CHANGED)
                view.setTotal(callsRow, (Number(data[0]) || 0) + (Number(data[1]) || 0) + (Number(data[2]) || 0));
        }
        function onSignalNotifyUI(error, code, data) {
            if (error)
                return;
            if (code === Cmd.TRADE_VL_BACKUP_SETBACUP_PATH)
                view.backupPath = data[0];
            else if (code === Cmd.TRADE_BACKUPINIT)
                view.reset();
        }
    }

    Column {
        anchors.fill: parent
        spacing: 10
        Row {
            spacing: 6
            height: 26
            Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: "备份到:"; color: "#33414e"; font { family: "微软雅黑"; pixelSize: 13 } }
            Text {
                objectName: "backupPath"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: 220
                text: view.backupPath
                elide: Text.ElideMiddle
                color: "#5b6b7b"
                font { family: "微软雅黑"; pixelSize: 12 }
            }
            FrameButton {
                objectName: "folderButton"
                width: 60; height: 24
                text: "浏览"
                enabled: !view.running
                onClicked: view.notify(Cmd.TRADE_VL_BACKUP_SETBACUP_PATH, ["0"])
            }
        }
        BackUpViewItem { id: contactsRow; objectName: "contactsRow"; title: "联系人"; code: Cmd.TRADE_PHONE_ANDROID_CONTACT_BACKUP }
        BackUpViewItem { id: messagesRow; objectName: "messagesRow"; title: "短信"; code: Cmd.TRADE_PHONE_ANDROID_SMS_BACKUP }
        BackUpViewItem { id: callsRow; objectName: "callsRow"; title: "通话记录"; code: Cmd.TRADE_PHONE_ANDROID_CALLLOGS_BACKUP }
        Text {
            objectName: "stateLine"
            textFormat: Text.PlainText
            text: view.stateText
            color: view.stateText === "出错啦！" ? "#d93a2b" : "#33414e"
            font { family: "微软雅黑"; pixelSize: 13 }
        }
        FrameButton {
            objectName: "mainButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.running ? "取消" : (view.done ? "完成" : "开始备份")
            onClicked: view.mainClicked()
        }
    }
}
