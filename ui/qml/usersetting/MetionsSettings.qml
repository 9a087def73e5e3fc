// The settings window: its frame, the values the main window hands it and the signals it sends.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../global"

Item {
    id: settings
    width: 570
    height: 355

    property string currentPage: "system"
    property var folders: ["", "", "", ""]          // downloads, backups, wallpapers, screenshots
    property var defaultFolders: ["", "", "", ""]
    property var mentionValues: []
    property var systemValues: []

    signal signalVlSettingButtonClicked(string which)
    signal signalVlSettingOpenFilePath(string which)
    signal signalSaveSetting(var info)
    signal signalResloveDefalut()
    signal signalCancelDestory()

    function vlCurrentPage(page) { currentPage = page }
    function vlGetDefalutPath(downLoad, backUp, wallPaper, screenshot) {
        folders = [downLoad, backUp, wallPaper, screenshot]
    }
    function vlGetDefalutPathOfMetion(delSmsThread, delSmsRecord, delContact, delSoft, delDownloadSig,
                                      delDownloadAll, fileAssociations) {
        mentionValues = [delSmsThread, delSmsRecord, delContact, delSoft, delDownloadSig, delDownloadAll,
                         fileAssociations]
    }
    function vlGetDefalutPathOfSystem(sysClose, associations, bootAuto, installChoose, mentions) {
        systemValues = [sysClose, associations, bootAuto, installChoose, mentions]
    }
    function vlresloveDefalutPath(downLoad, backUp, wallPaper, screenshot) {
        defaultFolders = [downLoad, backUp, wallPaper, screenshot]
    }
    function setFolder(index, folder) {
        var copy = folders.slice()
        copy[index] = folder
        folders = copy
    }
    function vlTextSettingDownLoad(folder) { setFolder(0, folder) }
    function vlTextSettingBak(folder) { setFolder(1, folder) }
    function vlTextSettingWallPaper(folder) { setFolder(2, folder) }
    function vlTextSettingScreenShot(folder) { setFolder(3, folder) }

    DataPool { id: dataPool }

    WindowFrame {
        title: "设置"
        pool: dataPool
        moveCode: Cmd.TRADE_VL_SETTING_MOVE
        onCloseClicked: settings.signalCancelDestory()

        Column {
            anchors.fill: parent
            spacing: 10
            Repeater {
                model: [
                    { label: "下载路径", which: "downLoad" },
                    { label: "备份路径", which: "backUp" },
                    { label: "壁纸路径", which: "wallPaper" },
                    { label: "截屏路径", which: "screenshot" }
                ]
                delegate: Row {
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        width: 70
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label
                        color: "#33414e"
                        font { family: "微软雅黑"; pixelSize: 13 }
                    }
                    Rectangle {
                        width: 330
                        height: 28
                        border.color: "#c9d1da"
                        radius: 3
                        Text {
                            textFormat: Text.PlainText
                            anchors { fill: parent; leftMargin: 6; rightMargin: 6 }
                            verticalAlignment: Text.AlignVCenter
                            text: settings.folders[index]
                            elide: Text.ElideMiddle
                            color: "#5b6b7b"
                            font { family: "微软雅黑"; pixelSize: 12 }
                        }
                    }
                    FrameButton {
                        text: "更改"
                        width: 60
                        onClicked: settings.signalVlSettingButtonClicked(modelData.which)
                    }
                }
            }
        }
    }
}
