// The wallpaper page's left menu: the phone's camera album and picture library under their heading.
// The entries of all pictures and of the two wallpaper web sites are part of the menu but hidden.
import QtQuick 2.15
import "../../../res/Text.js" as Txt

Rectangle {
    id: menu
    objectName: "wallpaperLeftMenu"
    property string selectedName: "phonePhoto"
    signal entryClicked(string name)
    color: "#f3f6f9"
    clip: true

    function select(name) { selectedName = name; }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 12 }
        spacing: 4
        Repeater {
            // [text, page name ("" for a heading), shown]
            model: [["手机上的图片", "", true],
                    ["手机相册", "phonePhoto", true],
                    ["图片库", "phoneImgLib", true],
                    ["全部图片", "allImg", false],
                    ["网络资源", "", false],
                    ["爱壁纸HD", "aibizhi", false],
                    ["飞鹏壁纸", "fpwallpaper", false]]
            delegate: Item {
                objectName: modelData[1] === "" ? "" : "wallpaperEntry_" + modelData[1]
                width: menu.width
                height: modelData[2] ? 34 : 0
                visible: modelData[2]
                Rectangle {
                    anchors.fill: parent
                    visible: modelData[1] !== ""
                    color: menu.selectedName === modelData[1] ? "#dce9f5" : (area.containsMouse ? "#e8eff6" : "transparent")
                }
                Text {
                    textFormat: Text.PlainText
                    anchors { left: parent.left; leftMargin: modelData[1] === "" ? 16 : 28; verticalCenter: parent.verticalCenter }
                    text: modelData[0]
                    color: modelData[1] === "" ? "#9aa6b2" : "#333333"
                    font { family: Txt.textType; pixelSize: 13 }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    enabled: modelData[1] !== ""
                    hoverEnabled: true
                    onClicked: menu.entryClicked(modelData[1])
                }
            }
        }
    }
}
