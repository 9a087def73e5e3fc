// The song list's buttons: refresh, add, delete, export and ringtone.
import QtQuick 2.15
import "../../../../res/Text.js" as Txt

Rectangle {
    id: menu
    property var page: null
    height: 40
    color: "#f7f9fb"
    Row {
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        spacing: 8
        Repeater {
            model: [["刷新", "refresh"], ["添加", "import"], ["删除", "delete"], ["导出", "export"], ["设为铃声", "ringtone"]]
            Rectangle {
                objectName: "audioButton_" + modelData[1]
                width: menuLabel.width + 20; height: 26; radius: 3
                color: area.pressed ? "#dce9f5" : "#ffffff"
                border.color: "#c5cfd8"
                Text {
                    id: menuLabel
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: modelData[0]
                    font { family: Txt.textType; pixelSize: 12 }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    onClicked: {
                        if (modelData[1] === "refresh") menu.page.refresh();
                        else if (modelData[1] === "import") menu.page.importSong();
                        else menu.page.checkedAction(modelData[1]);
                    }
                }
            }
        }
    }
}
