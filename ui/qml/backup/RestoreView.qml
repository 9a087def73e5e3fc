// The restore window's body: the chosen folder, the backup files found there and the main button.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: view
    property var pool
    property string restorePath: ""
    property var backupFiles: []
    property bool running: false
    property bool done: false
    readonly property var rows: [contactsRow, messagesRow, callsRow]
    readonly property bool anyShown: contactsRow.shown || messagesRow.shown || callsRow.shown

    function notify(code, args) { pool.slotResponseNotifyUI(false, code, args); }
    function rowOf(code) {
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].code === code)
                return rows[i];
        return null;
    }
    function showFiles(files) {
        backupFiles = files;
        for (var i = 0; i < rows.length; ++i) {
            rows[i].clear();
            rows[i].shown = files.indexOf(rows[i].fileName) >= 0;
            rows[i].checked = rows[i].shown;
        }
        running = false;
        done = false;
    }
    function start() {
        var any = false;
        for (var i = 0; i < rows.length; ++i)
            any = any || rows[i].takesPart;
        if (!any)
            return;
        running = true;
        done = false;
        for (var j = 0; j < rows.length; ++j) {
            if (!rows[j].takesPart) {
                rows[j].checkEnabled = false;
                continue;
            }
            rows[j].start();
            pool.slotRequestData(rows[j].code, rows[j].requestArgs);
        }
        pool.slotRequestData(Cmd.TRADE_VL_REQUEST_START_RESTORE, [""]);
    }
    function finishIfDone() {
        if (!running)
            return;
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].running)
                return;
        running = false;
        done = true;
    }
    function cancel() {
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].running) {
                notify(Cmd.TRADE_VL_BACKUP_CANCEL, ["1"]);
                rows[i].running = false;
            }
        }
        running = false;
        done = true;
    }
    function clearRows() {
        for (var i = 0; i < rows.length; ++i)
            rows[i].clear();
        running = false;
        done = false;
    }
    function mainClicked() {
        if (running) {
            cancel();
        } else if (done) {
            clearRows();
            notify(Cmd.TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE, ["0"]);
            pool.slotRequestData(Cmd.TRADE_VL_REQUEST_ALL_REFRESH, [""]);
        } else {
            start();
        }
    }

    Connections {
        target: view.pool
        function onSignalResponseDataReady(error, code, data) {
            var row = view.rowOf(code);
            if (!row)
                return;
            row.progress(error, data);
            view.finishIfDone();
        }
        function onSignalNotifyUI(error, code, data) {
            if (error)
                return;
            if (code === Cmd.TRADE_VL_IMPORT_SETIMPORT_PATH)
                view.restorePath = data[0];
            else if (code === Cmd.TRADE_UIREQUEST_GETBACUP_RECORD)
                view.showFiles(data);
            else if (code === Cmd.MENTIONS_UI_AFTER_RESTORE)
                view.pool.slotRequestData(Cmd.TRADE_VL_REQUEST_ALL_REFRESH, [""]);
            else if (code === Cmd.TRADE_BACKUPINIT)
                view.clearRows();
        }
    }

    Column {
        anchors.fill: parent
        spacing: 8
        Row {
            spacing: 6
            height: 26
            Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: "请选择数据包:"; color: "#33414e"; font { family: "微软雅黑"; pixelSize: 13 } }
            Text {
                objectName: "restorePath"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: 190
                text: view.restorePath
                elide: Text.ElideMiddle
                color: "#5b6b7b"
                font { family: "微软雅黑"; pixelSize: 12 }
            }
            FrameButton {
                objectName: "folderButton"
                width: 60; height: 24
                text: "浏览"
                enabled: !view.running
                onClicked: view.notify(Cmd.TRADE_VL_IMPORT_SETIMPORT_PATH, ["0"])
            }
        }
        RestoreViewItem {
            id: contactsRow; objectName: "contactsRow"; title: "联系人"; fileName: "contact.bak"
            code: Cmd.TRADE_PHONE_ANDROID_CONTACT_IMPORT; requestArgs: ["true"]
        }
        RestoreViewItem {
            id: messagesRow; objectName: "messagesRow"; title: "短信"; fileName: "msg.bak"
            code: Cmd.TRADE_PHONE_ANDROID_SMS_IMPORT; requestArgs: ["200"]
        }
        RestoreViewItem {
            id: callsRow; objectName: "callsRow"; title: "通话记录"; fileName: "calllog.bak"
            code: Cmd.TRADE_PHONE_ANDROID_CALLLOGS_IMPORT; requestArgs: ["0"]
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: "友情提示: 还原时不会删除手机里现有的各项数据！"
            color: "#8a96a3"
            font { family: "微软雅黑"; pixelSize: 12 }
        }
        FrameButton {
            objectName: "mainButton"
            anchors.horizontalCenter: parent.horizontalCenter
            enabled: view.anyShown || view.running || view.done
            text: view.running ? "取消" : (view.done ? "完成" : "开始还原")
            onClicked: view.mainClicked()
        }
    }
}
