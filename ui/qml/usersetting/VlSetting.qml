// The settings window's folder page: where downloads, backups, wallpapers and screenshots go.
import QtQuick 2.15
import "../icontrol"
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: page
    objectName: "folderPage"
    property var folders: ["", "", "", ""]      // shown in the fields
    property var fallbacks: ["", "", "", ""]    // what a field shows when given nothing
    signal browse(string which)
    signal open(string which)

    readonly property var rows: [
        { label: "下载位置:", which: "downLoad" },
        { label: "备份位置:", which: "backUp" },
        { label: "壁纸位置:", which: "wallPaper" },
        { label: "截图位置:", which: "screenshot" }
    ]

    // A folder chosen for a field; an empty one (or blanks) shows the field's fall-back.
    function setFolder(index, folder) {
        var copy = folders.slice()
        copy[index] = (folder === undefined || String(folder).trim() === "") ? fallbacks[index] : String(folder)
        folders = copy
    }
    function collect() { return folders.slice() }

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: 500 } }

    Column {
        x: 20; y: 10
        spacing: 8
        Text { textFormat: Text.PlainText; text: "将下载的文件或者图片保存到以下目录:"; color: "#2b2b2b"; font { family: Txt.textType; pixelSize: 12 } }
        Repeater {
            model: page.rows
            Row {
                spacing: 6
                Text { textFormat: Text.PlainText; width: 64; height: 30; verticalAlignment: Text.AlignVCenter; text: modelData.label; font { family: Txt.textType; pixelSize: 12 } }
                Image {
                    width: 223; height: 30
                    source: "qrc:/Image/setting/input_bg.png"
                    IMarquee {
                        objectName: "folderField" + index
                        anchors { left: parent.left; leftMargin: 6; right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                        fontSize: 10
                        text: page.folders[index]
                    }
                }
                SettingButton { small: true; text: "浏览"; anchors.verticalCenter: parent.verticalCenter; onClicked: page.browse(modelData.which) }
                SettingButton { small: true; text: "打开"; anchors.verticalCenter: parent.verticalCenter; onClicked: page.open("open" + modelData.which) }
            }
        }
    }
}
