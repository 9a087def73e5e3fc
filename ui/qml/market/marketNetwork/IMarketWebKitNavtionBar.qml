// The bar over a web page: home, back, forward and refresh, and where the page sits beside a left
// menu, the entry that folds that menu away and back.
import QtQuick 2.15
import "../../../res/Text.js" as Txt

Rectangle {
    id: navBar
    property string namePrefix: ""     // put before the entries' names, "nav_home" ...
    property bool showExpand: false
    property bool expanded: true       // the left menu is shown: the entry offers to fold it
    signal home()
    signal back()
    signal forward()
    signal refresh()
    signal expand()
    height: 32
    color: "#f3f5f8"
    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: "#d6dde5" }

    Row {
        x: 10
        spacing: 14
        Repeater {
            model: [
                { name: "home", label: Txt.strWebHome, icon: Txt.img_web_home },
                { name: "back", label: Txt.strWebBack, icon: Txt.img_web_back },
                { name: "forward", label: Txt.strWebForward, icon: Txt.img_web_forward },
                { name: "refresh", label: Txt.strWebRefresh, icon: Txt.img_web_refresh }
            ].concat(navBar.showExpand ? [{ name: "expand" }] : [])
            delegate: Item {
                readonly property bool isExpand: modelData.name === "expand"
                objectName: navBar.namePrefix + "nav_" + modelData.name
                width: navRow.width
                height: navBar.height
                Row {
                    id: navRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: !isExpand ? modelData.icon : (navBar.expanded ? Txt.img_web_collapse : Txt.img_web_expand)
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: !isExpand ? modelData.label : (navBar.expanded ? Txt.strWebCollapse : Txt.strWebExpand)
                        color: area.containsMouse ? "#1a5f9c" : "#4a5a6a"
                        font { family: Txt.textType; pixelSize: 12 }
                    }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: navBar[modelData.name]()
                }
            }
        }
    }
}
