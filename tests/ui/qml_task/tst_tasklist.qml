import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/qml/topMenuControl"

// The task list as the top bar holds it: the host keeps the root's band height and answers the
// list's open/close requests the way the root does. The list is 450 pixels wide: 5 tiles a page.
Item {
    id: host
    width: 528
    height: 200
    property int openHeight: 0

    TaskManger {
        id: tm
        width: 528
        taskOpenHeight: host.openHeight
        onSignalisOpenShowToTopMenuControl: function (isOpenShow) { host.openHeight = isOpenShow ? 120 : 0 }
    }

    Component {
        id: tileComponent
        TaskMangerModelItem {}
    }

    SignalSpy {
        id: newTasks
        target: tm.taskModel
        signalName: "signalNotfiyTaskNew"
    }

    TestCase {
        id: tc
        name: "TaskList"
        when: windowShown
        readonly property var m: tm.taskModel
        readonly property string sep: "--- \tvellumar\t---"

        // ---- helpers ------------------------------------------------------------------------
        function taskText(fields) {
            var t = { softid: "7", iconurl: "", appurl: "http://m.example/7.apk", appname: "App 7", isize: 1024,
                      packagename: "com.seven", version: "1.0", status: 21, process: 0, currentsize: 0,
                      totailsize: 0, imarkettype: 2000, idownloadtype: 2, isbig: 0, onlyId: "o7" };
            for (var k in fields)
                t[k] = fields[k];
            return JSON.stringify(t);
        }
        function status(fields) {
            poolHub.notify(false, Cmd.APP_UI_TASK_MANAGER_STATUS, [taskText(fields)]);
        }
        function app(softid, st, more) {
            var f = { softid: softid, status: st, appname: "App " + softid, packagename: "com.app" + softid };
            for (var k in more)
                f[k] = more[k];
            status(f);
        }
        function uninstall(pkg, st) {
            status({ softid: "-1", iconurl: "", appurl: "", appname: pkg, isize: 0,
                     packagename: pkg, version: "", status: st, imarkettype: -1, idownloadtype: -1, onlyId: "" });
        }
        function progress(key, percent, current, total) {
            poolHub.notify(false, Cmd.APP_UI_TASK_MANAGER_PROCESS,
                           [JSON.stringify({ softid: key, process: percent, currentsize: current, totailsize: total })]);
        }
        function rows(model) {
            var out = [];
            for (var i = 0; i < model.count; ++i) {
                var r = model.get(i);
                out.push(r.imarkettype + ":" + r.softid + ":" + r.status);
            }
            return out;
        }
        function sent(kind, code) {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === kind && (code === undefined || all[i].code === code))
                    found.push(all[i]);
            }
            return found;
        }
        function openBand() {
            if (host.openHeight === 0)
                tm.controlTaskModelOpen();
            compare(host.openHeight, 120);
            m.goingList.forceLayout();
            m.successList.forceLayout();
            layoutHeader();
        }
        // The header's rows place their buttons when they are next drawn; a click comes sooner.
        function layoutHeader() {
            findChild(tm, "taskTabs").forceLayout();
            findChild(tm, "taskButtons").forceLayout();
        }
        function showTab(done) {
            tm.showTab(done);
            layoutHeader();
        }
        function tileAt(list, index) {
            list.forceLayout();
            return list.itemAtIndex(index);
        }

        function init() {
            m.downloadTipListModel.clear();
            m.downloadTiplistSuccessModel.clear();
            m.download_Num_Now = m.download_Num_All = 0;
            m.install_Num_Now = m.install_Num_All = 0;
            m.uninstall_Num_Now = m.uninstall_Num_All = 0;
            m.isSuccessList = false;
            m.listPageNum_now = 1;
            m.succes_listPageNum_now = 1;
            host.openHeight = 0;
            tm.isOpenShow = false;
            newTasks.clear();
            poolHub.clear();
        }

        // ---- the status table -----------------------------------------------------------------
        // Steps: ["app", softid, status, {more}], ["un", package, status], ["raw", text].
        function test_statusTable_data() {
            return [
                { tag: "21 twice updates the one row", steps: [["app", "7", 21], ["app", "7", 21]],
                  going: ["2000:7:21"], done: [], news: 1, counts: { download_Num_Now: 1, download_Num_All: 1 } },
                { tag: "download, install, done", steps: [["app", "7", 21], ["app", "7", 23], ["app", "7", 24],
                                                          ["app", "7", 31], ["app", "7", 32], ["app", "7", 33]],
                  going: [], done: ["2000:7:33"], news: 1 },
                { tag: "the same app finished twice is one done row",
                  steps: [["app", "7", 21], ["app", "7", 33], ["app", "7", 21], ["app", "7", 33]],
                  going: [], done: ["2000:7:33"], news: 2 },
                { tag: "a data package is another done row than its apk",
                  steps: [["app", "7", 21], ["app", "7", 33], ["app", "7", 21, { isbig: 1 }], ["app", "7", 33, { isbig: 1 }]],
                  going: [], done: ["2000:7:33", "2000:7:33"], news: 2 },
                { tag: "25 removes a download", steps: [["app", "7", 21], ["app", "8", 21], ["app", "7", 25]],
                  going: ["2000:8:21"], done: [], news: 2, counts: { download_Num_Now: 1, download_Num_All: 2 } },
                { tag: "37 removes a failed install", steps: [["app", "7", 21], ["app", "7", 35], ["app", "7", 37]],
                  going: [], done: [], news: 1 },
                { tag: "a local file first shows at 24", steps: [["app", "1", 24, { imarkettype: 1 }]],
                  going: ["1:1:24"], done: [], news: 1, counts: { download_Num_Now: 0 } },
                { tag: "a status of a task not in the list adds nothing",
                  steps: [["app", "9", 23], ["app", "9", 33], ["app", "9", 35]], going: [], done: [], news: 0 },
                { tag: "36 moves a count to the installs", steps: [["app", "7", 21], ["app", "7", 36]],
                  going: ["2000:7:36"], done: [], news: 1,
                  counts: { download_Num_Now: 0, install_Num_Now: 1, install_Num_All: 1 } },
                { tag: "the same softid in another market is another task",
                  steps: [["app", "7", 21], ["app", "7", 21, { imarkettype: 2001 }], ["app", "7", 25]],
                  going: ["2001:7:21"], done: [], news: 2 },
                { tag: "uninstall: 43 keeps 41 until 44, then done",
                  steps: [["un", "com.a", 41], ["un", "com.a", 43], ["check", "-1:-1:41"], ["un", "com.a", 44],
                          ["check", "-1:-1:44"], ["un", "com.a", 45]],
                  going: [], done: ["-1:-1:45"], news: 1, counts: { uninstall_Num_Now: 0, uninstall_Num_All: 1 } },
                { tag: "a retried uninstall turns its row back to 41",
                  steps: [["un", "com.a", 41], ["un", "com.b", 41], ["un", "com.a", 42], ["un", "com.a", 41]],
                  going: ["-1:-1:41", "-1:-1:41"], done: [], news: 2, counts: { uninstall_Num_Now: 2, uninstall_Num_All: 2 } },
                { tag: "a deleted uninstall leaves", steps: [["un", "com.a", 41], ["un", "com.a", 46]],
                  going: [], done: [], news: 1, counts: { uninstall_Num_Now: 0 } },
                { tag: "texts that are not a task's JSON object change nothing",
                  steps: [["raw", "not json"], ["raw", "{softid:\"7\",status:21,imarkettype:2000}"], ["raw", "[1,2]"],
                          ["raw", "{\"softid\":\"7\",\"imarkettype\":2000}"], ["raw", "{\"softid\":\"7\",\"status\":\"x\"}"],
                          ["raw", ""], ["raw", "null"], ["raw", "21"]],
                  going: [], done: [], news: 0 }
            ];
        }
        function test_statusTable(row) {
            for (var i = 0; i < row.steps.length; ++i) {
                var s = row.steps[i];
                if (s[0] === "app")
                    app(s[1], s[2], s[3]);
                else if (s[0] === "un")
                    uninstall(s[1], s[2]);
                else if (s[0] === "raw")
                    poolHub.notify(false, Cmd.APP_UI_TASK_MANAGER_STATUS, [s[1]]);
                else if (s[0] === "check")
                    compare(rows(m.downloadTipListModel), [s[1]], "after step " + (i - 1));
            }
            compare(rows(m.downloadTipListModel), row.going);
            compare(rows(m.downloadTiplistSuccessModel), row.done);
            compare(m.going_Num, row.going.length);
            compare(m.success_Num, row.done.length);
            compare(newTasks.count, row.news);
            for (var name in row.counts)
                compare(m[name], row.counts[name], name);
        }

        function test_rowKeepsTheTaskTexts() {
            status({ softid: "57", appname: "名字 <b>x</b>", packagename: "", imarkettype: 2003, idownloadtype: 3,
                     isbig: 1, isize: 5242880, onlyId: "p57" });
            var r = m.downloadTipListModel.get(0);
            compare(r.appname, "名字 <b>x</b>");
            compare(r.isize, "5242880");
            compare(r.isbig, "1");
            compare(r.idownloadtype, "3");
            compare(r.status, 21);
        }

        function test_progressFillsTheMatchingDownload() {
            app("7", 21);
            app("7", 21, { imarkettype: 2001 });
            app("7", 23);
            app("7", 23, { imarkettype: 2001 });
            progress("20007", 40, "2.00", "5.00");
            progress("20037", 90, "9.00", "10.00");      // no such task
            var r = m.downloadTipListModel.get(1);
            compare(r.imarkettype + r.softid, "20007");
            compare(r.process, 40);
            compare(r.currentsize, "2.00");
            compare(r.totailsize, "5.00");
            compare(m.downloadTipListModel.get(0).process, 0);
            poolHub.notify(false, Cmd.APP_UI_TASK_MANAGER_PROCESS, ["{softid:\"20007\",process:99}"]);
            compare(m.downloadTipListModel.get(1).process, 40);
            openBand();
            var bar = findChild(tileAt(m.goingList, 1), "taskTileBar");
            compare(bar.visible, true);
            compare(bar.value, 40);
        }

        // ---- one tile ---------------------------------------------------------------------------
        function test_tile_data() {
            return [
                { tag: "21 waiting", status: 21, text: "等待下载", retry: false, del: true },
                { tag: "22 start", status: 22, bar: "#65b240", value: 30, retry: false, del: true },
                { tag: "23 downloading", status: 23, bar: "#65b240", value: 30, retry: false, del: true },
                { tag: "24 downloaded", status: 24, bar: "#65b240", value: 100, retry: false, del: true },
                { tag: "26 download failed", status: 26, error: "下载失败", retry: true, del: true },
                { tag: "31 install started", status: 31, loading: true, retry: false, del: true },
                { tag: "32 installing", status: 32, loading: true, retry: false, del: false },
                { tag: "33 installed", status: 33, text: "App 7", finished: true },
                { tag: "35 install failed", status: 35, error: "安装失败", retry: true, del: true },
                { tag: "36 install waiting", status: 36, retry: true, del: true },
                { tag: "41 uninstall waiting", status: 41, bar: "#f58505", value: 100, retry: false, del: true },
                { tag: "42 uninstall failed", status: 42, error: "卸载失败", retry: true, del: true },
                { tag: "44 uninstalling", status: 44, loading: true, retry: false, del: false },
                { tag: "45 uninstalled", status: 45, text: "App 7", finished: true }
            ];
        }
        function test_tile(row) {
            var tile = createTemporaryObject(tileComponent, host, {
                pool: m.pool, softid: "7", iconurl: "", appurl: "http://m.example/7.apk", appname: "App 7",
                isize: "1024", packagename: "com.seven", version: "1.0", status: row.status, process: 30,
                imarkettype: "2000", idownloadtype: "2", isbig: "0", onlyId: "o7", y: 100 });
            verify(tile);
            var text = findChild(tile, "taskTileText");
            compare(text.visible, row.text !== undefined);
            if (row.text !== undefined)
                compare(text.text, row.text);
            var error = findChild(tile, "taskTileError");
            compare(error.visible, row.error !== undefined);
            if (row.error !== undefined)
                compare(tile.errorText, row.error);
            var bar = findChild(tile, "taskTileBar");
            compare(bar.visible, row.bar !== undefined);
            if (row.bar !== undefined) {
                compare(String(bar.processbarNor), row.bar);
                compare(bar.value, row.value);
            }
            compare(findChild(tile, "taskTileLoading").visible, row.loading === true);
            compare(findChild(tile, "taskTileFinished").visible, row.finished === true);
            var retry = findChild(tile, "taskTileRetry");
            var del = findChild(tile, "taskTileDelete");
            compare(retry.visible && del.visible, row.finished !== true);
            if (row.finished)
                return;
            mouseClick(retry);
            var retries = sent("request", Cmd.APP_UI_TASK_MANAGER_RETRY);
            compare(retries.length, row.retry ? 1 : 0);
            if (row.retry)
                compare(retries[0].data, ["7", "", "http://m.example/7.apk", "App 7", "1024", "com.seven", "1.0",
                                          String(row.status), "2000", "2", "0", "o7"]);
            mouseClick(del);
            var deletes = sent("window", Cmd.MENTIONS_UI_DEL_DOWNLOAD_SIGNAL);
            compare(deletes.length, row.del ? 1 : 0);
            if (row.del) {
                compare(deletes[0].error, false);
                compare(deletes[0].data, ["7", "2000", "2", "com.seven"]);
            }
        }

        // ---- retries and deletions ----------------------------------------------------------------
        function test_retryAllSendsEveryFailedGoingTask() {
            app("1", 21);
            app("2", 21);
            app("2", 26);
            app("3", 21, { isbig: 1 });
            app("3", 35, { isbig: 1 });
            uninstall("com.u", 41);
            uninstall("com.u", 42);
            app("4", 21);
            app("4", 33);
            openBand();
            mouseClick(findChild(tm, "taskRetryAll"));
            var retries = sent("request", Cmd.APP_UI_TASK_MANAGER_RETRY);
            compare(retries.length, 3);
            compare(retries[0].data, ["-1", "", "", "com.u", "0", "com.u", "", "42", "-1", "-1", "0", ""]);
            compare(retries[1].data[0], "3");
            compare(retries[1].data[7], "35");
            compare(retries[1].data[10], "1");
            compare(retries[2].data[0], "2");
        }

        function test_deleteAllAsksForTheShownListOnly() {
            openBand();
            mouseClick(findChild(tm, "taskDeleteAll"));
            showTab(true);
            mouseClick(findChild(tm, "taskDeleteAll"));
            compare(poolHub.requests().length, 0);
            app("1", 21);
            showTab(false);
            mouseClick(findChild(tm, "taskDeleteAll"));
            showTab(true);
            mouseClick(findChild(tm, "taskDeleteAll"));      // the done list is still empty
            var asked = sent("window");
            compare(asked.length, 1);
            compare(asked[0].code, Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING);
            compare(asked[0].error, false);
            compare(asked[0].data, []);
            app("1", 33);
            poolHub.clear();
            mouseClick(findChild(tm, "taskDeleteAll"));
            compare(sent("window", Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL).length, 1);
        }

        function test_singleDeletionAnswersWithTheNamedTask_data() {
            return [
                { tag: "one task", code: Cmd.MENTIONS_UI_DEL_DOWNLOAD_SIGNAL },
                { tag: "one task and its file", code: Cmd.MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL }
            ];
        }
        function test_singleDeletionAnswersWithTheNamedTask(row) {
            app("7", 21);
            app("7", 26);
            app("8", 21);
            app("8", 32);
            uninstall("com.u", 41);
            poolHub.notify(false, row.code, ["7", "2000", "2", "com.app7"]);
            poolHub.notify(false, row.code, ["8", "2000", "2", "com.app8"]);      // installing: not deletable
            poolHub.notify(false, row.code, ["7", "2001", "2", "com.app7"]);      // no such task
            poolHub.notify(false, row.code, ["-1", "-1", "-1", "com.u"]);
            poolHub.notify(true, row.code, ["7", "2000", "2", "com.app7"]);       // an echo: not an answer
            var answers = sent("window", row.code);
            compare(answers.length, 2);
            compare(answers[0].error, true);
            compare(answers[0].data, ["7", "", "http://m.example/7.apk", "App 7", "1024", "com.app7", "1.0", "26",
                                      "2000", "2", "0", "o7"]);
            compare(answers[1].data[0], "-1");
            compare(answers[1].data[7], "41");
            // the rows stay until the task manager reports them deleted
            compare(m.going_Num, 3);
            app("7", 25);
            uninstall("com.u", 46);
            compare(rows(m.downloadTipListModel), ["2000:8:32"]);
        }

        function test_goingDeletionSendsTheDeletableRows_data() {
            return [
                { tag: "tasks", code: Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING },
                { tag: "tasks and their files", code: Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL_GOING }
            ];
        }
        function test_goingDeletionSendsTheDeletableRows(row) {
            poolHub.notify(false, row.code, []);
            compare(poolHub.requests().length, 0);             // nothing to delete: no answer
            app("1", 21);
            app("2", 21);
            app("2", 31);
            app("3", 21);
            app("3", 35);
            uninstall("com.u", 41);
            uninstall("com.u", 44);
            uninstall("com.v", 41);
            uninstall("com.v", 42);
            poolHub.notify(false, row.code, []);
            var answers = sent("window", row.code);
            compare(answers.length, 1);
            compare(answers[0].error, true);
            compare(answers[0].data, [
                ["-1", "", "", "com.v", "0", "com.v", "", "42", "-1", "-1", "0", ""].join(sep),
                ["3", "", "http://m.example/7.apk", "App 3", "1024", "com.app3", "1.0", "35", "2000", "2", "0", "o7"].join(sep),
                ["1", "", "http://m.example/7.apk", "App 1", "1024", "com.app1", "1.0", "21", "2000", "2", "0", "o7"].join(sep)
            ]);
        }

        function test_doneDeletion() {
            app("1", 21);
            app("1", 33);
            app("57", 21, { imarkettype: 2003, idownloadtype: 3, packagename: "" });
            app("57", 33, { imarkettype: 2003, idownloadtype: 3, packagename: "" });
            app("9", 21, { isbig: 1 });
            app("9", 33, { isbig: 1 });
            uninstall("com.u", 41);
            uninstall("com.u", 45);
            app("5", 21);
            app("5", 23);

            poolHub.notify(false, Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL, []);
            var keys = sent("window", Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL);
            compare(keys.length, 1);
            compare(keys[0].error, true);
            compare(keys[0].data, ["-1" + sep + "-1-1", "2" + sep + "20009", "3" + sep + "200357", "2" + sep + "20001"]);

            poolHub.notify(false, Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL, []);
            var files = sent("window", Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL);
            compare(files.length, 1);
            compare(files[0].data, ["-1" + sep + "-1-1" + sep + "0", "2" + sep + "com.app9_20009" + sep + "1",
                                    "3" + sep + "200357" + sep + "0", "2" + sep + "com.app1_20001" + sep + "0"]);

            // with the files: only the rows the main window names go
            poolHub.notify(true, Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL, ["2" + sep + "com.app9_20009" + sep + "1"]);
            compare(rows(m.downloadTiplistSuccessModel), ["-1:-1:45", "2003:57:33", "2000:1:33"]);
            // without: every finished row goes; the going list stays
            poolHub.notify(true, Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL, []);
            compare(m.success_Num, 0);
            compare(rows(m.downloadTipListModel), ["2000:5:23"]);
            poolHub.clear();
            poolHub.notify(false, Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL, []);
            compare(poolHub.requests().length, 0);
        }

        // ---- paging -------------------------------------------------------------------------------
        function test_pagingTwelveTasks() {
            compare(m.indexLineCount, 5);
            compare(m.listPageNum, 1);
            for (var i = 1; i <= 12; ++i)
                app(String(i), 21);
            compare(m.listPageNum, 3);
            openBand();
            var left = findChild(tm, "taskPageLeft");
            var right = findChild(tm, "taskPageRight");
            compare(left.visible, true);
            compare(findChild(tm, "taskPageText").text, "1/3");
            mouseClick(left);
            compare(m.listPageNum_now, 1);
            mouseClick(right);
            mouseClick(right);
            mouseClick(right);
            compare(m.listPageNum_now, 3);
            compare(findChild(tm, "taskPageText").text, "3/3");
            m.goingList.forceLayout();
            // the last page ends with the twelfth tile
            compare(m.goingList.indexAt(m.goingList.contentX + m.goingList.width - 1, 10), 11);
            app("12", 25);
            compare(m.listPageNum_now, 3);
            app("11", 25);
            compare(m.going_Num, 10);
            compare(m.listPageNum, 2);
            compare(m.listPageNum_now, 2);
            compare(findChild(tm, "taskPageText").text, "2/2");
            m.goingList.forceLayout();
            compare(m.goingList.indexAt(m.goingList.contentX + 1, 10), 5);      // page 2 starts with the sixth
            mouseClick(left);
            compare(m.listPageNum_now, 1);
            m.goingList.forceLayout();
            compare(m.goingList.indexAt(m.goingList.contentX + 1, 10), 0);
            // the done list pages on its own
            showTab(true);
            compare(findChild(tm, "taskPageText").text, "1/1");
            compare(left.visible, false);      // nothing finished yet
        }

        // ---- header, band and tabs ----------------------------------------------------------------
        function test_openAndClose() {
            var tabs = findChild(tm, "taskTabs");
            var arrow = findChild(tm, "taskArrow");
            compare(tabs.visible, false);
            compare(findChild(tm, "taskBand").visible, false);
            compare(m.isTaskManagerOpen, false);
            mouseClick(tm.pulldown);
            compare(host.openHeight, 120);
            compare(tm.isOpenShow, true);
            compare(arrow.rotation, 180);
            compare(tabs.visible, true);
            compare(findChild(tm, "taskButtons").visible, true);
            compare(findChild(tm, "taskBand").height, 120);
            compare(m.isTaskManagerOpen, true);
            compare(findChild(tm, "taskNone").visible, true);            // "暂无任务"
            app("1", 21);
            compare(findChild(tm, "taskNone").visible, false);
            mouseClick(findChild(tm, "taskHeader"), 30, 17);           // the header outside its buttons
            compare(host.openHeight, 0);
            compare(tm.isOpenShow, false);
            compare(arrow.rotation, 0);
            compare(tabs.visible, false);
        }

        function test_tabsAndButtons() {
            openBand();
            app("1", 21);
            app("2", 21);
            app("2", 33);
            var going = findChild(tm, "taskTabGoing");
            var done = findChild(tm, "taskTabDone");
            compare(going.selected, true);
            compare(findChild(tm, "taskRetryAll").visible, true);
            mouseClick(done);
            compare(m.isSuccessList, true);
            compare(done.selected, true);
            compare(done.z > going.z, true);
            compare(findChild(tm, "taskRetryAll").visible, false);
            compare(m.successList.visible, true);
            compare(m.goingList.visible, false);
            mouseClick(findChild(tm, "taskOpenFolder"));
            compare(sent("openDownloads").length, 1);
            mouseClick(going);
            compare(m.isSuccessList, false);
        }

        function test_runningAnimationWhileTasksGo() {
            var running = findChild(tm, "taskRunning");
            compare(running.visible, false);
            compare(findChild(tm, "taskCount").text, "0");
            app("1", 21);
            compare(running.visible, true);
            compare(findChild(tm, "taskCount").text, "1");
            tryCompare(running, "status", AnimatedImage.Ready);
            compare(running.frameCount, 12);
            compare(running.sourceSize.width, 38);
            app("1", 25);
            compare(running.visible, false);
        }
    }
}
