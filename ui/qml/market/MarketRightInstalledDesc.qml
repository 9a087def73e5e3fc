// The installed app's permissions: the title and the opener of the list.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: desc
    objectName: "installedPermissions"
    property var permissions: []
    property alias opened: limits.opened
    height: descTitle.height + 6 + limits.height

    Text {
        id: descTitle
        textFormat: Text.PlainText
        x: 4
        text: Txt.strSoftPermissions
        color: "#2b2b2b"
        font { family: Txt.textType; pixelSize: 12; bold: true }
    }
    Text {
        objectName: "permissionToggle"
        textFormat: Text.PlainText
        anchors { right: parent.right; rightMargin: 8; verticalCenter: descTitle.verticalCenter }
        text: limits.opened ? Txt.strSoftPermissionsClose : Txt.strSoftPermissionsOpen
        color: toggleMouse.containsMouse ? Txt.colorLinkHover : Txt.colorLink
        font { family: Txt.textType; pixelSize: 12 }
        MouseArea { id: toggleMouse; anchors.fill: parent; hoverEnabled: true; onClicked: limits.opened = !limits.opened }
    }
    IcontrolLimitShow {
        id: limits
        anchors { left: parent.left; right: parent.right; top: descTitle.bottom; topMargin: 6 }
        permissions: desc.permissions
    }
}
