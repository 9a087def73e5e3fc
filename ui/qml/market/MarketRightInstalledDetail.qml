// The description of the installed app; "more" enlarges the block and turns into "less".
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: detail
    objectName: "installedDescription"
    property string description: ""
    property bool expanded: false
    height: expanded ? 410 : 246
    clip: true

    Text {
        id: detailTitle
        textFormat: Text.PlainText
        x: 4
        text: Txt.strSoftDetails
        color: "#2b2b2b"
        font { family: Txt.textType; pixelSize: 12; bold: true }
    }
    Text {
        objectName: "moreToggle"
        textFormat: Text.PlainText
        anchors { right: parent.right; rightMargin: 8; verticalCenter: detailTitle.verticalCenter }
        text: detail.expanded ? Txt.strSoftLess : Txt.strSoftMore
        color: moreMouse.containsMouse ? Txt.colorLinkHover : Txt.colorLink
        font { family: Txt.textType; pixelSize: 12 }
        MouseArea { id: moreMouse; anchors.fill: parent; hoverEnabled: true; onClicked: detail.expanded = !detail.expanded }
    }
    Text {
        objectName: "descriptionText"
        textFormat: Text.PlainText
        anchors { left: parent.left; leftMargin: 4; right: parent.right; rightMargin: 8; top: detailTitle.bottom; topMargin: 6;
                  bottom: parent.bottom }
        wrapMode: Text.WrapAnywhere
        elide: Text.ElideRight
        text: detail.description
        color: "#646464"
        font { family: Txt.textType; pixelSize: 12 }
    }
}
