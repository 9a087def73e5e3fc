// What the task list and its tiles read the same way from a task: its texts in request order and
// whether it is done.
.pragma library
.import "qrc:/UI/res/Cmd.js" as Cmd

// The task's twelve texts, in the order the retry request and the deletions carry them.
function fields(r) {
    return [r.softid, r.iconurl, r.appurl, r.appname, r.isize, r.packagename, r.version, String(r.status),
            r.imarkettype, r.idownloadtype, r.isbig, r.onlyId];
}

// Installed or uninstalled: the task shows the finished mark and sits in the done list.
function isFinished(status) {
    return status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END || status === Cmd.APP_UI_UNINSTALL_END;
}
