// The column header of the middle list: check all, the name column and the time column that sorts.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "../icontrol"

Rectangle {
    id: contentHeader
    property var msgModel: null
    property bool sortUp: false
    property alias allChecked: allCheck.isChecked
    property int divider: Math.floor(width * 0.6)
    height: 20
    color: "#fafafa"
    Rectangle { width: parent.width; height: 1; color: "#dfdfdf" }
    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: "#dfdfdf" }
    ICheckBtn {
        id: allCheck
        objectName: "msgAllCheck"
        x: 14; anchors.verticalCenter: parent.verticalCenter
        width: 14; height: 14
        onSignalCheckBtnClicked: { isChecked = !isChecked; contentHeader.msgModel.setMsgTotalChecked(isChecked); }
    }
    Text { x: 40; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText; text: "姓名"
           font { family: Txt.textType; pixelSize: 13 } color: "#6f6f6f" }
    Rectangle { x: contentHeader.divider; width: 1; height: parent.height; color: "#dfdfdf" }
    Rectangle {
        objectName: "msgTimeColumn"
        x: contentHeader.divider + 1; width: parent.width - x; height: parent.height
        color: "lightblue"
        opacity: timeArea.pressed ? 0.8 : (timeArea.containsMouse ? 0.5 : 0)
        MouseArea {
            id: timeArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: { contentHeader.sortUp = !contentHeader.sortUp; contentHeader.msgModel.sortByTime(contentHeader.sortUp); }
        }
    }
    Text { x: contentHeader.divider + 20; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText
           text: "时间"; font { family: Txt.textType; pixelSize: 13 } color: "#6f6f6f" }
    Image {
        x: contentHeader.divider + 60; anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/Image/contact/arrows_down.png"
        rotation: contentHeader.sortUp ? 180 : 0
        Behavior on rotation { NumberAnimation { duration: 300 } }
    }
}
