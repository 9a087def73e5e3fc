import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd

Item {
    id: testRoot
    width: 840
    height: 340

    Loader { id: backupLoader; source: "qrc:/UI/qml/backup/BackUp.qml" }
    Loader { id: restoreLoader; x: 420; source: "qrc:/UI/qml/backup/Restore.qml" }

    TestCase {
        name: "BackupWindows"
        when: windowShown
        property var backup: findChild(backupLoader.item, "backupView")
        property var restore: findChild(restoreLoader.item, "restoreView")

        function sentBy(kinds) {
            var out = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (kinds.indexOf(all[i].kind) >= 0 && all[i].code !== Cmd.TRADE_VL_BACKUP_MOVE)
                    out.push([all[i].kind, all[i].code, all[i].data]);
            }
            return out;
        }
        function row(view, name) { return findChild(view, name); }
        function outcome(view, name) { return findChild(row(view, name), "outcomeText"); }
        function setTotals(contacts, messages, calls) {
            poolHub.respond(false, Cmd.ALL_GROUPS_NUMBER_CHANGED, [String(contacts), "0"]);
            poolHub.respond(false, Cmd.SET_SMS_THREAD_TOTAL_COUNT, [String(messages)]);
            poolHub.respond(false, Cmd.CALLS_GROUPS_DATA_CHANGED, calls);
        }

        function init() {
            poolHub.notify(false, Cmd.TRADE_BACKUPINIT, [""]);
            poolHub.notify(false, Cmd.TRADE_UIREQUEST_GETBACUP_RECORD, []);
            poolHub.clear();
        }

        function test_backupRunsTheCheckedRows() {
            setTotals(3, 5, ["1", "2", "3"]);
            compare(row(backup, "callsRow").total, "6");
            verify(row(backup, "contactsRow").checked && row(backup, "messagesRow").checked);
            mouseClick(findChild(backup, "mainButton"));
            compare(sentBy(["window", "request"]), [
                ["window", Cmd.TRADE_UIREQUEST_MAKEBACKUP_DIR, ["0"]],
                ["request", Cmd.TRADE_PHONE_ANDROID_CONTACT_BACKUP, ["0"]],
                ["request", Cmd.TRADE_PHONE_ANDROID_SMS_BACKUP, ["0"]],
                ["request", Cmd.TRADE_PHONE_ANDROID_CALLLOGS_BACKUP, ["0"]]]);
            compare(findChild(backup, "stateLine").text, "正在备份...");
            verify(!findChild(backupLoader.item, "closeButton").enabled);
            verify(!findChild(backup, "folderButton").enabled);

            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_BACKUP, ["2"]);
            compare(findChild(row(backup, "messagesRow"), "counter").text, "2/5");
            compare(row(backup, "messagesRow").percent, 40);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_BACKUP, [""]);         // ignored
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_BACKUP, ["9"]);        // above the total
            compare(findChild(row(backup, "messagesRow"), "counter").text, "5/5");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_BACKUP, ["3"]);        // an older count, late
            compare(findChild(row(backup, "messagesRow"), "counter").text, "5/5");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_BACKUP, ["-1"]);
            verify(findChild(row(backup, "contactsRow"), "outcome").visible);
            verify(!findChild(row(backup, "contactsRow"), "progressBar").visible);
            compare(outcome(backup, "contactsRow").text, "成功3个,失败0个");
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_SMS_BACKUP, ["-1"]);
            compare(outcome(backup, "messagesRow").text, "成功0个,失败5个");
            compare(findChild(backup, "mainButton").text, "取消");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CALLLOGS_BACKUP, ["-1"]);
            compare(findChild(backup, "stateLine").text, "完成");
            compare(findChild(backup, "mainButton").text, "完成");
            verify(findChild(backupLoader.item, "closeButton").enabled);

            poolHub.clear();
            mouseClick(findChild(backup, "mainButton"));
            compare(sentBy(["window", "request"]), [["window", Cmd.TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE, ["0"]]]);
            compare(findChild(backup, "mainButton").text, "开始备份");
            compare(findChild(backup, "stateLine").text, "请选择需要备份的项目");
            verify(!findChild(row(backup, "contactsRow"), "outcome").visible);
        }

        function test_onlyContacts() {
            setTotals(4, 0, ["0", "0", "0"]);
            mouseClick(findChild(backup, "mainButton"));
            compare(sentBy(["window", "request"]), [
                ["window", Cmd.TRADE_UIREQUEST_MAKEBACKUP_DIR, ["0"]],
                ["request", Cmd.TRADE_PHONE_ANDROID_CONTACT_BACKUP, ["0"]]]);
            // A lone failed row is no "all failed".
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_CONTACT_BACKUP, ["-1"]);
            compare(findChild(backup, "stateLine").text, "完成");
        }

        function test_allFailedAndCancel() {
            setTotals(1, 1, ["1", "0", "0"]);
            mouseClick(findChild(backup, "mainButton"));
            for (var c of [Cmd.TRADE_PHONE_ANDROID_CONTACT_BACKUP, Cmd.TRADE_PHONE_ANDROID_SMS_BACKUP,
                           Cmd.TRADE_PHONE_ANDROID_CALLLOGS_BACKUP])
                poolHub.respond(true, c, ["-1"]);
            compare(findChild(backup, "stateLine").text, "出错啦！");
            mouseClick(findChild(backup, "mainButton"));

            mouseClick(findChild(backup, "mainButton"));
            poolHub.clear();
            mouseClick(findChild(backup, "mainButton"));   // cancel while all three run
            var cancels = sentBy(["window"]).filter(function(m) { return m[1] === Cmd.TRADE_VL_BACKUP_CANCEL; });
            compare(cancels, [["window", Cmd.TRADE_VL_BACKUP_CANCEL, ["0"]], ["window", Cmd.TRADE_VL_BACKUP_CANCEL, ["0"]],
                              ["window", Cmd.TRADE_VL_BACKUP_CANCEL, ["0"]]]);
            compare(findChild(backup, "mainButton").text, "完成");
        }

        function test_restoreShowsTheFoundFiles() {
            verify(!findChild(restore, "mainButton").enabled);    // a folder without backups
            poolHub.notify(false, Cmd.TRADE_UIREQUEST_GETBACUP_RECORD, ["msg.bak"]);
            verify(row(restore, "messagesRow").visible);
            verify(!row(restore, "contactsRow").visible && !row(restore, "callsRow").visible);
            verify(findChild(restore, "mainButton").enabled);
        }

        function test_restoreRunsAndReportsEachRow() {
            poolHub.notify(false, Cmd.TRADE_UIREQUEST_GETBACUP_RECORD, ["contact.bak", "msg.bak", "calllog.bak"]);
            mouseClick(findChild(restore, "mainButton"));
            compare(sentBy(["window", "request"]), [
                ["request", Cmd.TRADE_PHONE_ANDROID_CONTACT_IMPORT, ["true"]],
                ["request", Cmd.TRADE_PHONE_ANDROID_SMS_IMPORT, ["200"]],
                ["request", Cmd.TRADE_PHONE_ANDROID_CALLLOGS_IMPORT, ["0"]],
                ["request", Cmd.TRADE_VL_REQUEST_START_RESTORE, [""]]]);
            verify(findChild(row(restore, "messagesRow"), "stateBar").visible);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_IMPORT, ["1"]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_IMPORT, ["3"]);
            // Each answer has a processor of its own: an older count may come after a newer one.
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_IMPORT, ["2"]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_IMPORT, ["-1"]);
            compare(outcome(restore, "messagesRow").text, "成功导入3个");
            // A count that its processor hands on after the end still shows.
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_IMPORT, ["4"]);
            compare(outcome(restore, "messagesRow").text, "成功导入4个");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_IMPORT, ["2"]);
            compare(outcome(restore, "messagesRow").text, "成功导入4个");
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_CONTACT_IMPORT, ["damaged"]);
            compare(outcome(restore, "contactsRow").text, "备份文件已损坏");
            compare(findChild(restore, "mainButton").text, "取消");
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_CALLLOGS_IMPORT, ["{\"state\":\"error\"}$"]);
            compare(outcome(restore, "callsRow").text, "还原失败");
            compare(findChild(restore, "mainButton").text, "完成");
            poolHub.clear();
            mouseClick(findChild(restore, "mainButton"));
            compare(sentBy(["window", "request"]), [
                ["window", Cmd.TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE, ["0"]],
                ["request", Cmd.TRADE_VL_REQUEST_ALL_REFRESH, [""]]]);
            compare(findChild(restore, "mainButton").text, "开始还原");
        }

        function test_restoreCancel() {
            poolHub.notify(false, Cmd.TRADE_UIREQUEST_GETBACUP_RECORD, ["contact.bak", "msg.bak"]);
            mouseClick(findChild(restore, "mainButton"));
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_IMPORT, ["-1"]);
            poolHub.clear();
            mouseClick(findChild(restore, "mainButton"));
            compare(sentBy(["window"]), [["window", Cmd.TRADE_VL_BACKUP_CANCEL, ["1"]]]);
            poolHub.clear();
            poolHub.notify(false, Cmd.MENTIONS_UI_AFTER_RESTORE, []);
            compare(sentBy(["request"]), [["request", Cmd.TRADE_VL_REQUEST_ALL_REFRESH, [""]]]);
        }
    }
}
