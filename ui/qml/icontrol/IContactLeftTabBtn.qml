// A navigation entry of the contact screen: expand arrow, text and the count in parentheses.
import QtQuick 2.15

Rectangle {
    id: tab
    property string text: ""
    property string count: "0"
    property bool checked: false
    property bool current: false
    property bool expandable: true
    property bool showCount: true
    signal signalMainClicked()
    signal signalClicked()
    signal signalDoubleClicked()
    height: 25
    color: current ? "#139AC7" : "transparent"

    Text {
        textFormat: Text.PlainText
        id: arrow
        x: 8
        visible: tab.expandable
        anchors.verticalCenter: parent.verticalCenter
        text: tab.checked ? "\u25BE" : "\u25B8"
        color: tab.current ? "white" : "#5b6b7b"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            onClicked: { tab.checked = !tab.checked; tab.signalClicked(); }
        }
    }
    Text {
        x: 24
        width: parent.width - x - 4
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.family: "微软雅黑"
        font.pixelSize: 12
        color: tab.current ? "white" : "#333333"
        text: tab.showCount ? tab.text + "(" + tab.count + ")" : tab.text
    }
    MouseArea {
        anchors.fill: parent
        anchors.leftMargin: 22
        onClicked: { tab.checked = !tab.checked; tab.signalMainClicked(); }
        onDoubleClicked: tab.signalDoubleClicked()
    }
}
