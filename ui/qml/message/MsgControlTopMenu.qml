// The middle column's toolbar: new message, delete and refresh.
import QtQuick 2.15
import "../icontrol"

Rectangle {
    id: topMenu
    signal signalTopMenuClicked(string name)
    height: 32
    gradient: Gradient { GradientStop { position: 0; color: "#f7f7f7" } GradientStop { position: 1; color: "#f5f5f5" } }
    Row {
        x: 15; y: 4; spacing: 10
        Repeater {
            model: [{ n: "msgMidTopNewBtn", t: "新建" }, { n: "msgMidTopDeleteBtn", t: "删除" },
                    { n: "msgMidTopRefreshBtn", t: "刷新" }]
            delegate: CustomButton {
                objectName: modelData.n
                width: 60; height: 24
                btntext: modelData.t; textcolor: "#333333"; text_bold: false
                Rectangle { anchors.fill: parent; z: -1; radius: 3; color: "#ffffff"; border.color: "#c9d1da" }
                onSignalonclicked: topMenu.signalTopMenuClicked(modelData.n)
            }
        }
    }
}
