// The detail pane's body: the top with photo, star, name and edit button, the two tabs and the
// call and SMS bar.
import QtQuick 2.15

Rectangle {
    id: detail
    property var pane: null
    property alias callHistory: history
    property int currentTab: 0
    color: "white"

    ListModel { id: history }

    ContactDetailTop {
        id: detailTop
        width: parent.width
        height: 100
        pane: detail.pane
    }
    Row {
        id: tabs
        anchors.top: detailTop.bottom
        width: parent.width
        height: 32
        Repeater {
            model: ["详细信息", "通话记录"]
            Rectangle {
                objectName: "detailTab" + index
                width: tabs.width / 2
                height: tabs.height
                color: detail.currentTab === index ? "#037ca6" : "#bdbdbd"
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    color: "white"
                    font.family: "微软雅黑"
                    font.pixelSize: 12
                    text: modelData
                }
                MouseArea { anchors.fill: parent; onClicked: detail.currentTab = index }
            }
        }
    }
    ContactInfo {
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: detailBottom.top }
        visible: detail.currentTab === 0
        pane: detail.pane
    }
    ContactCalllogs {
        anchors { left: parent.left; right: parent.right; top: tabs.bottom; bottom: detailBottom.top }
        visible: detail.currentTab === 1
        pane: detail.pane
        model: history
    }
    ContactDetailBottom {
        id: detailBottom
        anchors.bottom: parent.bottom
        width: parent.width
        height: 40
        pane: detail.pane
    }
}
