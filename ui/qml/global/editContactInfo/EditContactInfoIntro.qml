// The top of the contact editor: photo, star, name and groups.
import QtQuick 2.15
import "../../../res/CmFunction.js" as Fn

Item {
    id: intro
    property var center: null
    height: 91

    Rectangle {
        id: photoFrame
        objectName: "editPhoto"
        x: 10
        y: 10
        width: 66
        height: 66
        radius: 5
        clip: true
        color: "#e8eef3"
        Image {
            anchors.fill: parent
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            source: intro.center && intro.center.photoPath !== ""
                    ? (intro.center.photoPath.indexOf(":") > 1 ? intro.center.photoPath : Fn.localFileUrl(intro.center.photoPath))
                    : "qrc:/Image/contact/contact_head_def_b.png"
        }
        Image {
            anchors { right: parent.right; bottom: parent.bottom; margins: 2 }
            visible: photoArea.containsMouse
            source: "qrc:/Image/contact/contact_edit_item_add_n.png"
        }
        MouseArea {
            id: photoArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: intro.center.pickPhoto()
        }
    }
    Image {
        objectName: "editStar"
        anchors { left: photoFrame.right; leftMargin: 4; top: photoFrame.top }
        source: intro.center && intro.center.star === "1" ? "qrc:/Image/contact/contact_stared.png"
                                                          : "qrc:/Image/contact/contact_unstared.png"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: intro.center.star = intro.center.star === "1" ? "0" : "1"
        }
    }

    Column {
        anchors { left: photoFrame.right; leftMargin: 40; right: parent.right; rightMargin: 14; top: parent.top; topMargin: 18 }
        spacing: 8
        Row {
            spacing: 4
            Text { textFormat: Text.PlainText; width: 44; height: 22; verticalAlignment: Text.AlignVCenter; text: "姓名："; font { family: "微软雅黑"; pixelSize: 12 } }
            IContactInfoSelectRec {
                objectName: "editName"
                width: 195
                text: intro.center ? intro.center.name : ""
                onEdited: intro.center.name = value
            }
        }
        Row {
            spacing: 4
            Text { textFormat: Text.PlainText; width: 44; height: 22; verticalAlignment: Text.AlignVCenter; text: "分组："; font { family: "微软雅黑"; pixelSize: 12 } }
            IContactInfoSelectRec {
                id: groupField
                objectName: "editGroups"
                width: 195
                editable: false
                hasPulldown: true
                pulldownOpen: intro.center ? intro.center.groupPulldown.opened : false
                text: intro.center ? intro.center.groupText : ""
                onPulldownClicked: intro.center.openGroups(groupField)
            }
        }
    }

    Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: "#CFD9DC" }
}
