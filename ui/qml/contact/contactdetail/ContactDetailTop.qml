// The top of the detail pane: photo (click for a new one), star, name and the edit button.
import QtQuick 2.15
import "../../../res/CmFunction.js" as Fn

Item {
    id: detailTop
    property var pane: null

    Rectangle {
        id: photoFrame
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 75
        height: 75
        radius: 8
        clip: true
        color: "#eef2f6"
        Image {
            anchors.fill: parent
            asynchronous: true
            sourceSize: Qt.size(75, 75)
            source: detailTop.pane.photoUrl !== "" ? Fn.localFileUrl(detailTop.pane.photoUrl) : "qrc:/Image/contact/head_def.png"
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: photoMouse.containsMouse && detailTop.pane.contactId !== ""
            text: "+"
            font.pixelSize: 30
            color: "#2b86d1"
        }
        MouseArea {
            id: photoMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: detailTop.pane.pickPhoto()
        }
    }
    Image {
        objectName: "detailStar"
        x: photoFrame.x + photoFrame.width + 10
        y: 24
        source: detailTop.pane.star === "1" ? "qrc:/Image/contact/star_on.png" : "qrc:/Image/contact/star_off.png"
        MouseArea { anchors.fill: parent; onClicked: detailTop.pane.toggleStar() }
    }
    Text {
        objectName: "detailName"
        x: photoFrame.x + photoFrame.width + 10
        y: 50
        width: 95
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.family: "微软雅黑"
        font.pixelSize: 14
        text: Fn.oneLine(detailTop.pane.contactName)
    }
    Rectangle {
        objectName: "detailEdit"
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 46
        width: 48
        height: 22
        radius: 3
        color: editMouse.containsMouse ? "#2b86d1" : "#e3eef5"
        visible: detailTop.pane.contactId !== ""
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "编辑"
            font.pixelSize: 12
            color: editMouse.containsMouse ? "white" : "#1a5f9c"
        }
        MouseArea { id: editMouse; anchors.fill: parent; hoverEnabled: true; onClicked: detailTop.pane.edit() }
    }
}
