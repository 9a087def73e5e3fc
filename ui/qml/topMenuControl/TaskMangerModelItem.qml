// One task tile of the task list: the app's icon, under it what the task is doing (waiting text,
// progress bar, turning loading picture, error mark or the name once finished) and a row with the
// retry and delete buttons, or the finished mark.
import QtQuick 2.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/Layout.js" as Lay
import "qrc:/UI/qml/market/MarketFormat.js" as Fmt
import "TaskRow.js" as Row
import "../icontrol"

Item {
    id: tile
    width: Lay.TaskManger_TILE_WIDTH
    height: Lay.TaskManger_TILE_HEIGHT

    property var pool: null
    property string softid: ""
    property string iconurl: ""
    property string appurl: ""
    property string appname: ""
    property string isize: ""
    property string packagename: ""
    property string version: ""
    property int status: 0
    property int process: 0
    property string imarkettype: ""
    property string idownloadtype: ""
    property string isbig: "0"
    property string onlyId: ""

    readonly property bool finished: Row.isFinished(status)
    readonly property string errorText: status === Cmd.APP_UI_UNINSTALL_ERROR ? Txt.strTaskUninstallFailed
                                        : status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR ? Txt.strTaskInstallFailed
                                        : status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR ? Txt.strTaskDownloadFailed
                                        : ""
    readonly property bool showsBar: status === Cmd.APP_UI_UNINSTALL_ADD
                                     || status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_START
                                     || status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ING
                                     || status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END
    readonly property bool showsLoading: status === Cmd.APP_UI_UNINSTALL_ING
                                         || status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_START
                                         || status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ING
    readonly property bool canRetry: status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR
                                     || status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR
                                     || status === Cmd.APP_UI_UNINSTALL_ERROR
                                     || status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_WAITING
    readonly property bool canDelete: status !== Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ING
                                      && status !== Cmd.APP_UI_UNINSTALL_ING
    // full for a downloaded file and a waiting uninstall, else the download's percentage
    readonly property int barValue: (status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END
                                     || status === Cmd.APP_UI_UNINSTALL_ADD) ? 100 : process

    function retry() {
        if (canRetry && pool)
            pool.slotRequestData(Cmd.APP_UI_TASK_MANAGER_RETRY, Row.fields(tile));
    }
    function remove() {
        if (canDelete && pool)
            pool.slotResponseNotifyUI(false, Cmd.MENTIONS_UI_DEL_DOWNLOAD_SIGNAL,
                                      [softid, imarkettype, idownloadtype, packagename]);
    }

    Item {
        id: content
        objectName: "taskTileContent"
        width: Lay.TaskManger_TILE_CONTENT
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter

        Image {
            id: appIcon
            objectName: "taskTileIcon"
            width: 48
            height: 48
            anchors.horizontalCenter: parent.horizontalCenter
            sourceSize { width: 48; height: 48 }
            asynchronous: true
            source: Fmt.iconSource(tile.iconurl, Txt.img_soft_default)
        }

        Item {
            id: stateRow
            anchors { top: appIcon.bottom; topMargin: 5; left: parent.left; right: parent.right }
            height: 16

            Text {
                objectName: "taskTileText"
                anchors.fill: parent
                visible: text !== ""
                text: tile.status === Cmd.APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_WAITING ? Txt.strTaskWaitDownload
                      : tile.finished ? tile.appname : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                color: Txt.TEXT_COLOR
                font { family: Txt.textType; pixelSize: 11 }
            }
            Row {
                objectName: "taskTileError"
                anchors.centerIn: parent
                visible: tile.errorText !== ""
                spacing: 2
                Image { width: 12; height: 13; anchors.verticalCenter: parent.verticalCenter; source: Txt.img_task_error }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.errorText
                    textFormat: Text.PlainText
                    color: Txt.colorTaskError
                    font { family: Txt.textType; pixelSize: 10 }
                }
            }
            IDownloadProgressbar {
                objectName: "taskTileBar"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 8
                iradius: 4
                visible: tile.showsBar
                value: tile.barValue
                processbarNor: tile.status === Cmd.APP_UI_UNINSTALL_ADD ? Txt.colorTaskUninstallBar : Txt.colorTaskBar
            }
            ILoadingItem {
                objectName: "taskTileLoading"
                anchors.centerIn: parent
                width: 14
                height: 14
                sourcePath: Txt.img_task_loading
                visible: tile.showsLoading
                spinning: tile.showsLoading
            }
        }

        Item {
            anchors { top: stateRow.bottom; topMargin: 4; left: parent.left; right: parent.right }
            height: 18
            Row {
                anchors.centerIn: parent
                spacing: 12
                visible: !tile.finished
                Image {
                    objectName: "taskTileRetry"
                    width: 16
                    height: 16
                    source: !tile.canRetry ? Txt.img_task_retry_gray
                            : (retryArea.containsMouse ? Txt.img_task_retry_h : Txt.img_task_retry_n)
                    MouseArea {
                        id: retryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: tile.canRetry ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: tile.retry()
                    }
                }
                Image {
                    objectName: "taskTileDelete"
                    width: 16
                    height: 16
                    source: !tile.canDelete ? Txt.img_task_del_gray
                            : (deleteArea.containsMouse ? Txt.img_task_del_h : Txt.img_task_del_n)
                    MouseArea {
                        id: deleteArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: tile.canDelete ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: tile.remove()
                    }
                }
            }
            Image {
                objectName: "taskTileFinished"
                anchors.centerIn: parent
                visible: tile.finished
                source: Txt.img_task_finished
            }
        }
    }
}
