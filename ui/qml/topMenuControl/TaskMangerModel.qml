// The task list's two rows of tiles, "进行中" and "已完成", with their paging. The screen keeps its
// own copy of every task, built only from the task manager's notifications: a status (40009) adds,
// updates, moves or removes a row, a progress notice (40011) fills a download's bar, and the
// deletion notices (90011-90016) are answered with the rows they name.
import QtQuick 2.15
import MyDataPool 1.1
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/Layout.js" as Lay
import "TaskRow.js" as Row

Item {
    id: taskModel

    // rows of the two lists
    readonly property int going_Num: downloadTipListModel.count
    readonly property int success_Num: downloadTiplistSuccessModel.count
    // kept for the task bar, not shown
    property int download_Num_Now: 0
    property int download_Num_All: 0
    property int install_Num_Now: 0
    property int install_Num_All: 0
    property int uninstall_Num_Now: 0
    property int uninstall_Num_All: 0

    property bool isSuccessList: false
    property bool isTaskManagerOpen: false

    // paging: tiles per page, pages and the page shown, for each list
    readonly property int indexLineCount: Math.floor(goingList.width / Lay.TaskManger_TILE_WIDTH)
    readonly property int listPageNum: pagesFor(going_Num)
    readonly property int success_listPageNum: pagesFor(success_Num)
    property int listPageNum_now: 1
    property int succes_listPageNum_now: 1

    property alias downloadTipListModel: downloadTipListModel
    property alias downloadTiplistSuccessModel: downloadTiplistSuccessModel
    property alias goingList: goingList
    property alias successList: successList
    property alias pool: dataPool

    signal signalNotfiyTaskNew()

    readonly property var deletableStates: [Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_WAITING,
        Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ING, Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END,
        Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR, Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR,
        Cmd.APP_UI_UNINSTALL_ADD, Cmd.APP_UI_UNINSTALL_ERROR]
    readonly property var retryStates: [Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR,
        Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR, Cmd.APP_UI_UNINSTALL_ERROR]

    function pagesFor(rows) {
        if (indexLineCount <= 0)
            return 1;
        var pages = Math.ceil(rows / indexLineCount);
        return pages > 0 ? pages : 1;
    }

    // ---- reading the notices ----------------------------------------------------------------

    // A notice's object, read as JSON data; anything else reads as nothing.
    function parsedObject(data) {
        if (!data || data.length < 1 || typeof data[0] !== "string")
            return null;
        try {
            var value = JSON.parse(data[0]);
            return value !== null && typeof value === "object" && !Array.isArray(value) ? value : null;
        } catch (e) {
            return null;
        }
    }
    function textOf(value) {
        return value === undefined || value === null ? "" : String(value);
    }
    // A row with the same type for every role, whatever the notice wrote.
    function rowOf(task, status) {
        var big = task.isbig;
        return {
            softid: textOf(task.softid), iconurl: textOf(task.iconurl), appurl: textOf(task.appurl),
            appname: textOf(task.appname), isize: textOf(task.isize), packagename: textOf(task.packagename),
            version: textOf(task.version), status: status, process: Number(task.process) || 0,
            currentsize: textOf(task.currentsize), totailsize: textOf(task.totailsize),
            imarkettype: textOf(task.imarkettype), idownloadtype: textOf(task.idownloadtype),
            isbig: (big === true || big === 1 || big === "1" || big === "true") ? "1" : "0",
            onlyId: textOf(task.onlyId)
        };
    }
    // The twelve texts of a row, in the order of the retry request.
    function isUninstallRow(r) {
        return r.softid === "-1";
    }
    function sameTask(r, row) {
        return r.softid === row.softid && r.imarkettype === row.imarkettype;
    }
    function findGoing(matches) {
        for (var i = 0; i < downloadTipListModel.count; ++i) {
            if (matches(downloadTipListModel.get(i)))
                return i;
        }
        return -1;
    }
    function lower(value) {
        return Math.max(0, value - 1);
    }

    // ---- a task's status ----------------------------------------------------------------------

    function applyStatusText(data) {
        var task = parsedObject(data);
        if (!task)
            return;
        var status = Number(task.status);
        if (task.status === undefined || task.status === null || task.status === "" || !isFinite(status))
            return;
        checkStauts(rowOf(task, Math.floor(status)), Math.floor(status));
    }

    function addGoing(row) {
        signalNotfiyTaskNew();
        downloadTipListModel.insert(0, row);
    }

    function checkStauts(row, status) {
        var i;
        if (status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_WAITING) {
            i = findGoing(function (r) { return sameTask(r, row) });
            if (i >= 0) {
                downloadTipListModel.setProperty(i, "status", status);
                return;
            }
            ++download_Num_Now;
            ++download_Num_All;
            addGoing(row);
            return;
        }
        if (status === Cmd.APP_UI_UNINSTALL_ADD) {
            i = findGoing(function (r) { return isUninstallRow(r) && r.packagename === row.packagename });
            if (i >= 0) {
                downloadTipListModel.setProperty(i, "status", status);
                return;
            }
            ++uninstall_Num_Now;
            ++uninstall_Num_All;
            addGoing(row);
            return;
        }
        if (status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END) {
            i = findGoing(function (r) { return sameTask(r, row) });
            if (i >= 0) {
                downloadTipListModel.setProperty(i, "status", status);
                return;
            }
            addGoing(row);   // a local file queued for its install
            return;
        }
        i = 0;
        while (i < downloadTipListModel.count) {
            var r = downloadTipListModel.get(i);
            if (isUninstallRow(r) && r.packagename === row.packagename) {
                if (status === Cmd.APP_UI_UNINSTALL_ING || status === Cmd.APP_UI_UNINSTALL_ERROR) {
                    downloadTipListModel.setProperty(i, "status", status);
                } else if (status === Cmd.APP_UI_UNINSTALL_END) {
                    downloadTipListModel.remove(i);
                    uninstall_Num_Now = lower(uninstall_Num_Now);
                    downloadTiplistSuccessModel.insert(0, row);
                    continue;
                } else if (status === Cmd.APP_UI_UNINSTALL_DEL) {
                    downloadTipListModel.remove(i);
                    uninstall_Num_Now = lower(uninstall_Num_Now);
                    continue;
                }
            } else if (!isUninstallRow(r) && sameTask(r, row)) {
                if (status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL) {
                    downloadTipListModel.remove(i);
                    download_Num_Now = lower(download_Num_Now);
                    continue;
                }
                if (status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_DEL) {
                    downloadTipListModel.remove(i);
                    install_Num_Now = lower(install_Num_Now);
                    continue;
                }
                if (status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END) {
                    downloadTipListModel.remove(i);
                    install_Num_Now = lower(install_Num_Now);
                    if (!hasDone(row))
                        downloadTiplistSuccessModel.insert(0, row);
                    continue;
                }
                if (status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_WAITING) {
                    download_Num_Now = lower(download_Num_Now);
                    ++install_Num_Now;
                    ++install_Num_All;
                }
                downloadTipListModel.setProperty(i, "status", status);
            }
            ++i;
        }
    }

    function hasDone(row) {
        for (var i = 0; i < downloadTiplistSuccessModel.count; ++i) {
            var d = downloadTiplistSuccessModel.get(i);
            if (sameTask(d, row) && d.isbig === row.isbig)
                return true;
        }
        return false;
    }

    // ---- a download's progress ----------------------------------------------------------------

    function applyProgressText(data) {
        var progress = parsedObject(data);
        if (!progress)
            return;
        var key = textOf(progress.softid);
        for (var i = 0; i < downloadTipListModel.count; ++i) {
            var r = downloadTipListModel.get(i);
            if (r.imarkettype + r.softid !== key)
                continue;
            downloadTipListModel.setProperty(i, "process", Number(progress.process) || 0);
            downloadTipListModel.setProperty(i, "currentsize", textOf(progress.currentsize));
            downloadTipListModel.setProperty(i, "totailsize", textOf(progress.totailsize));
        }
    }

    // ---- the user's commands ------------------------------------------------------------------

    // "全部重试": every failed going task once more.
    function retryAll() {
        for (var i = 0; i < downloadTipListModel.count; ++i) {
            var r = downloadTipListModel.get(i);
            if (retryStates.indexOf(r.status) >= 0)
                dataPool.slotRequestData(Cmd.APP_UI_TASK_MANAGER_RETRY, Row.fields(r));
        }
    }
    // "全部删除": asks the main window, for the list that is shown, when it has a row.
    function deleteAll() {
        if (isSuccessList) {
            if (success_Num > 0)
                dataPool.slotResponseNotifyUI(false, Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL, []);
        } else if (going_Num > 0) {
            dataPool.slotResponseNotifyUI(false, Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING, []);
        }
    }

    // ---- answers to the deletions -------------------------------------------------------------

    function doneFileText(r) {
        return r.idownloadtype + Txt.strTaskSeparator + (r.idownloadtype === "2" ? r.packagename + "_" : "")
                + r.imarkettype + r.softid + Txt.strTaskSeparator + r.isbig;
    }

    // One tile's deletion confirmed: the tile named by the four texts answers with its task.
    function answerSingleDeletion(code, data) {
        if (!data || data.length < 4)
            return;
        for (var i = 0; i < downloadTipListModel.count; ++i) {
            var r = downloadTipListModel.get(i);
            if (r.softid === data[0] && r.imarkettype === data[1] && r.idownloadtype === data[2]
                    && r.packagename === data[3] && deletableStates.indexOf(r.status) >= 0)
                dataPool.slotResponseNotifyUI(true, code, Row.fields(r));
        }
    }
    // Every deletable going task, one line each.
    function answerGoingDeletion(code) {
        var lines = [];
        for (var i = 0; i < downloadTipListModel.count; ++i) {
            var r = downloadTipListModel.get(i);
            if (deletableStates.indexOf(r.status) >= 0)
                lines.push(Row.fields(r).join(Txt.strTaskSeparator));
        }
        if (lines.length > 0)
            dataPool.slotResponseNotifyUI(true, code, lines);
    }
    // The finished tasks: their keys, or with their files the names of the files.
    function answerDoneDeletion(code) {
        var lines = [];
        for (var i = 0; i < downloadTiplistSuccessModel.count; ++i) {
            var r = downloadTiplistSuccessModel.get(i);
            if (!Row.isFinished(r.status))
                continue;
            lines.push(code === Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL ? doneFileText(r)
                                                                      : r.idownloadtype + Txt.strTaskSeparator + r.imarkettype + r.softid);
        }
        if (lines.length > 0)
            dataPool.slotResponseNotifyUI(true, code, lines);
    }
    // The main window removed them: the finished rows go (with the files, only the rows it names).
    function removeDone(code, data) {
        var i = 0;
        while (i < downloadTiplistSuccessModel.count) {
            var r = downloadTiplistSuccessModel.get(i);
            var named = code !== Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL || (data && data.indexOf(doneFileText(r)) >= 0);
            if (Row.isFinished(r.status) && named)
                downloadTiplistSuccessModel.remove(i);
            else
                ++i;
        }
    }

    // ---- paging -------------------------------------------------------------------------------

    function showPage(list, page) {
        list.positionViewAtIndex(Math.max(0, indexLineCount * (page - 1)), ListView.Beginning);
    }
    function pageLeft() {
        if (isSuccessList) {
            if (succes_listPageNum_now > 1) {
                --succes_listPageNum_now;
                showPage(successList, succes_listPageNum_now);
            }
        } else if (listPageNum_now > 1) {
            --listPageNum_now;
            showPage(goingList, listPageNum_now);
        }
    }
    function pageRight() {
        if (isSuccessList) {
            if (succes_listPageNum_now < success_listPageNum) {
                showPage(successList, succes_listPageNum_now + 1);
                ++succes_listPageNum_now;
            }
        } else if (listPageNum_now < listPageNum) {
            showPage(goingList, listPageNum_now + 1);
            ++listPageNum_now;
        }
    }
    onListPageNumChanged: {
        if (listPageNum < listPageNum_now) {
            --listPageNum_now;
            showPage(goingList, listPageNum_now);
        }
    }
    onSuccess_listPageNumChanged: {
        if (success_listPageNum < succes_listPageNum_now) {
            --succes_listPageNum_now;
            showPage(successList, succes_listPageNum_now);
        }
    }

    ListModel { id: downloadTipListModel }
    ListModel { id: downloadTiplistSuccessModel }

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            switch (code) {
            case Cmd.APP_UI_TASK_MANAGER_STATUS:
                taskModel.applyStatusText(data);
                break;
            case Cmd.APP_UI_TASK_MANAGER_PROCESS:
                taskModel.applyProgressText(data);
                break;
            case Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL:
            case Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL:
                if (error)
                    taskModel.removeDone(code, data);
                else
                    taskModel.answerDoneDeletion(code);
                break;
            case Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_GOING:
            case Cmd.MENTIONS_UI_DEL_DOWNLOAD_ALL_LOCAL_GOING:
                if (!error)
                    taskModel.answerGoingDeletion(code);
                break;
            case Cmd.MENTIONS_UI_DEL_DOWNLOAD_SIGNAL:
            case Cmd.MENTIONS_UI_DEL_DOWNLOAD_SIGNAL_LOCAL:
                if (!error)
                    taskModel.answerSingleDeletion(code, data);
                break;
            }
        }
    }

    Component {
        id: tileDelegate
        TaskMangerModelItem {
            pool: dataPool
            softid: model.softid
            iconurl: model.iconurl
            appurl: model.appurl
            appname: model.appname
            isize: model.isize
            packagename: model.packagename
            version: model.version
            status: model.status
            process: model.process
            imarkettype: model.imarkettype
            idownloadtype: model.idownloadtype
            isbig: model.isbig
            onlyId: model.onlyId
        }
    }

    ListView {
        id: goingList
        objectName: "taskGoingList"
        anchors { left: parent.left; right: parent.right; leftMargin: Lay.TaskManger_PAGE_AREA; rightMargin: Lay.TaskManger_PAGE_AREA }
        y: Lay.TaskManger_TILE_TOP
        height: Lay.TaskManger_TILE_HEIGHT
        orientation: ListView.Horizontal
        clip: true
        interactive: false
        visible: !taskModel.isSuccessList
        model: downloadTipListModel
        delegate: tileDelegate
    }
    ListView {
        id: successList
        objectName: "taskSuccessList"
        anchors { left: parent.left; right: parent.right; leftMargin: Lay.TaskManger_PAGE_AREA; rightMargin: Lay.TaskManger_PAGE_AREA }
        y: Lay.TaskManger_TILE_TOP
        height: Lay.TaskManger_TILE_HEIGHT
        orientation: ListView.Horizontal
        clip: true
        interactive: false
        visible: taskModel.isSuccessList
        model: downloadTiplistSuccessModel
        delegate: tileDelegate
    }

    // paging areas at both ends of the shown list
    readonly property bool pagingShown: isTaskManagerOpen && (isSuccessList ? success_Num > 0 : going_Num > 0)
    readonly property int pageNow: isSuccessList ? succes_listPageNum_now : listPageNum_now
    readonly property int pageCount: isSuccessList ? success_listPageNum : listPageNum

    MouseArea {
        objectName: "taskPageLeft"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: Lay.TaskManger_PAGE_AREA
        visible: taskModel.pagingShown
        cursorShape: Qt.PointingHandCursor
        onClicked: taskModel.pageLeft()
        Image {
            anchors.centerIn: parent
            source: taskModel.pageNow > 1 ? Txt.img_task_page_left_p : Txt.img_task_page_left
        }
    }
    MouseArea {
        objectName: "taskPageRight"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: Lay.TaskManger_PAGE_AREA
        visible: taskModel.pagingShown
        cursorShape: Qt.PointingHandCursor
        onClicked: taskModel.pageRight()
        Image {
            anchors.centerIn: parent
            source: taskModel.pageNow < taskModel.pageCount ? Txt.img_task_page_right_p : Txt.img_task_page_right
        }
        Text {
            objectName: "taskPageText"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 10 }
            text: taskModel.pageNow + "/" + taskModel.pageCount
            textFormat: Text.PlainText
            color: Txt.TEXT_COLOR
            font { family: Txt.textType; pixelSize: 11 }
        }
    }

    // nothing to show in the open band
    Column {
        objectName: "taskNone"
        anchors.centerIn: parent
        spacing: 4
        visible: taskModel.isTaskManagerOpen && (taskModel.isSuccessList ? taskModel.success_Num === 0 : taskModel.going_Num === 0)
        Image { anchors.horizontalCenter: parent.horizontalCenter; source: Txt.img_task_none }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: Txt.strTaskNone
            textFormat: Text.PlainText
            color: Txt.colorTaskNone
            font { family: Txt.textType; pixelSize: 26 }
        }
    }
}
