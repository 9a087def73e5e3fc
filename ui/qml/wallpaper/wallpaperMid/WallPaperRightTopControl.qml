// The tool bar of a picture page (add, delete, export, set as wallpaper, refresh; the two turns are
// hidden) and the header below it: select all, the page's title and the number of pictures.
import QtQuick 2.15
import "../../../res/Text.js" as Txt

Column {
    id: bar
    property var page: null
    property string title: ""
    property int count: 0
    property bool selectAll: false
    // The pictures could not be read: the count says so.
    property bool loadFailed: false

    Rectangle {
        width: bar.width
        height: 40
        color: "#f7f9fb"
        Row {
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 8
            Repeater {
                // [text, action, shown]
                model: [["添加", "import", true], ["删除", "delete", true], ["导出", "export", true],
                        ["设为壁纸", "wallpaper", true], ["刷新", "refresh", true],
                        ["向左旋转", "turnLeft", false], ["向右旋转", "turnRight", false]]
                Rectangle {
                    objectName: "wallpaperButton_" + modelData[1]
                    visible: modelData[2]
                    width: buttonLabel.width + 20; height: 26; radius: 3
                    color: area.pressed ? "#dce9f5" : "#ffffff"
                    border.color: "#c5cfd8"
                    Text {
                        id: buttonLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: modelData[0]
                        font { family: Txt.textType; pixelSize: 12 }
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        onClicked: {
                            var action = modelData[1];
                            if (action === "import") bar.page.importPicture();
                            else if (action === "refresh") bar.page.refresh();
                            else if (action === "turnLeft") bar.page.rotate(-90);
                            else if (action === "turnRight") bar.page.rotate(90);
                            else bar.page.selectedAction(action);
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        width: bar.width
        height: 30
        color: "#eef2f5"
        Rectangle {
            id: box
            objectName: "wallpaperSelectAll"
            width: 14; height: 14
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            border.color: bar.count > 0 ? "#7a8896" : "#c5cfd8"
            color: bar.selectAll ? "#2b86d1" : "white"
            MouseArea {
                anchors.fill: parent
                enabled: bar.count > 0
                onClicked: {
                    bar.selectAll = !bar.selectAll;
                    bar.page.pictures.setAllSelected(bar.selectAll);
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors { left: box.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: bar.title
            font { family: Txt.textType; pixelSize: 13; bold: true }
        }
        Text {
            objectName: "wallpaperCount"
            textFormat: Text.PlainText
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            text: bar.loadFailed ? Txt.strLoadFailedValue : bar.count + "张"
            color: "#5b6b7b"
            font { family: Txt.textType; pixelSize: 12 }
        }
    }
}
