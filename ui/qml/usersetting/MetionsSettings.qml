// The settings window: the system, folder and confirmation pages, and the save, restore-defaults
// and cancel buttons. The native side fills it each time it opens.
import QtQuick 2.15
import MyDataPool 1.1
import "../icontrol"
import "../../res/Cmd.js" as Cmd
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/Layout.js" as Lay

Item {
    id: settings
    width: Lay.setting_bg_width
    height: Lay.setting_bg_height

    property string currentPage: "system"
    property var defaultFolders: ["", "", "", ""]

    signal signalVlSettingButtonClicked(string which)
    signal signalVlSettingOpenFilePath(string which)
    signal signalSaveSetting(var info)
    signal signalResloveDefalut()
    signal signalCancelDestory()

    function vlCurrentPage(page) {
        currentPage = page
        tabs.currentTab = page === "pathSetting" ? folderPage : (page === "mention" ? mentionPage : systemPage)
    }
    // The folders in effect ("-1" already replaced by the defaults); they are also the fields' fall-backs.
    function vlGetDefalutPath(downLoad, backUp, wallPaper, screenshot) {
        folderPage.fallbacks = [downLoad, backUp, wallPaper, screenshot]
        folderPage.folders = [downLoad, backUp, wallPaper, screenshot]
    }
    function vlGetDefalutPathOfMetion(s1, s2, s3, s4, s5, s6, s7) {
        mentionPage.load([s1, s2, s3, s4, s5, s6, s7])
    }
    function vlGetDefalutPathOfSystem(sysClose, associations, bootAuto, installChoose, mentions) {
        systemPage.load(sysClose, associations, bootAuto, installChoose, mentions)
    }
    function vlresloveDefalutPath(downLoad, backUp, wallPaper, screenshot) {
        defaultFolders = [downLoad, backUp, wallPaper, screenshot]
    }
    function vlTextSettingDownLoad(folder) { folderPage.setFolder(0, folder) }
    function vlTextSettingBak(folder) { folderPage.setFolder(1, folder) }
    function vlTextSettingWallPaper(folder) { folderPage.setFolder(2, folder) }
    function vlTextSettingScreenShot(folder) { folderPage.setFolder(3, folder) }

    // The fifteen choices as a list, so that a folder holding "," stays one field.
    function collect() {
        return mentionPage.collect().concat(folderPage.collect()).concat(systemPage.collect())
    }
    function save() { signalSaveSetting(collect()) }
    function restoreDefaults() {
        mentionPage.restore()
        folderPage.folders = defaultFolders.slice()
        systemPage.restore()
        signalResloveDefalut()
    }

    DataPool { id: dataPool }

    CustomPopUpWindows {
        anchors.fill: parent
        title: "设置"
        titleTextSize: 14
        windowColor: "#f9f9f9"
        onSignalClose: settings.signalCancelDestory()
        onSignalWindowMove: dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_SETTING_MOVE, [String(mPos[0]), String(mPos[1])])

        Item {
            id: body
            anchors { fill: parent; bottomMargin: Lay.setting_bottom_height }

            Column {
                id: pageButtons
                x: 10; y: 10
                Repeater {
                    model: [ { label: "系统设置", page: "system" }, { label: "路径设置", page: "pathSetting" },
                             { label: "提醒设置", page: "mention" } ]
                    Rectangle {
                        objectName: "pageButton_" + modelData.page
                        width: Lay.setting_TabBtn_width
                        height: Lay.setting_TabBtn_height
                        color: settings.currentPage === modelData.page ? "#139AC7" : "transparent"
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: modelData.label
                            color: settings.currentPage === modelData.page ? "white" : "black"
                            font { family: Txt.textType; pixelSize: 12 }
                        }
                        MouseArea { anchors.fill: parent; onClicked: settings.vlCurrentPage(modelData.page) }
                    }
                }
            }
            Rectangle {
                id: divider
                anchors { left: pageButtons.right; leftMargin: 10; top: parent.top; topMargin: 6; bottom: parent.bottom }
                width: 2
                color: "#dde4ea"
            }
            TabGroup {
                id: tabs
                anchors { left: divider.right; right: parent.right; top: parent.top; bottom: parent.bottom }
                currentTab: systemPage
                VLsystemSetting { id: systemPage; anchors.fill: parent; pool: dataPool }
                VlSetting {
                    id: folderPage
                    anchors.fill: parent
                    onBrowse: settings.signalVlSettingButtonClicked(which)
                    onOpen: settings.signalVlSettingOpenFilePath(which)
                }
                MetionTipsSetting { id: mentionPage; anchors.fill: parent }
            }
        }

        Item {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: Lay.setting_bottom_height
            Row {
                anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
                SettingButton { objectName: "restoreButton"; text: "恢复默认设置"; onClicked: settings.restoreDefaults() }
                Item { width: 15; height: 1 }
                SettingButton { objectName: "saveButton"; text: "保存设置"; onClicked: settings.save() }
                Item { width: 5; height: 1 }
                SettingButton { objectName: "cancelButton"; text: "取消"; onClicked: settings.signalCancelDestory() }
            }
        }
    }
}
