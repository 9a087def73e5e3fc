// The top of an updatable app's details: icon, label, the installed version and the one offered,
// the size of the update, and the update and uninstall icons.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt

Item {
    id: upPage
    objectName: "upDetailTop"
    property string icon: ""
    property string label: ""
    property string currentVersion: ""
    property string newVersion: ""
    property string size: ""
    signal signalUpgrade(real mx, real my)
    signal signalUninstall()
    height: 80

    Image {
        id: iconImage
        objectName: "upDetailIcon"
        x: 8
        y: 6
        width: 48
        height: 48
        asynchronous: true
        sourceSize: Qt.size(48, 48)
        source: Fmt.iconSource(upPage.icon, Txt.img_soft_default)
        onStatusChanged: if (status === Image.Error) source = Txt.img_soft_default
    }
    Column {
        anchors { left: iconImage.right; leftMargin: 8; right: buttons.left; rightMargin: 4; top: parent.top; topMargin: 4 }
        spacing: 3
        Text {
            objectName: "upDetailLabel"
            textFormat: Text.PlainText
            width: parent.width
            elide: Text.ElideRight
            text: upPage.label
            color: "#2b2b2b"
            font { family: Txt.textType; pixelSize: 13; bold: true }
        }
        Text {
            objectName: "upDetailVersion"
            textFormat: Text.PlainText
            width: parent.width
            elide: Text.ElideRight
            text: Txt.strSoftVersion + ": " + upPage.currentVersion
            color: "#646464"
            font { family: Txt.textType; pixelSize: 12 }
        }
        Text {
            objectName: "upDetailNewVersion"
            textFormat: Text.PlainText
            width: parent.width
            elide: Text.ElideRight
            text: Txt.strSoftUpgradeTo + ": " + upPage.newVersion
            color: "#2e9d4f"
            font { family: Txt.textType; pixelSize: 12 }
        }
        Text {
            objectName: "upDetailSize"
            textFormat: Text.PlainText
            text: Txt.strSoftSizeLabel + Fmt.upgradeSize(upPage.size)
            color: "#646464"
            font { family: Txt.textType; pixelSize: 12 }
        }
    }
    Column {
        id: buttons
        anchors { right: parent.right; rightMargin: 10; top: parent.top; topMargin: 8 }
        spacing: 10
        Image {
            objectName: "upDetailUpgrade"
            source: upgradeMouse.containsMouse ? Txt.img_soft_update_h : Txt.img_soft_update
            MouseArea {
                id: upgradeMouse
                anchors.fill: parent
                anchors.margins: -4
                hoverEnabled: true
                onClicked: {
                    var p = mapToItem(null, mouse.x, mouse.y);
                    upPage.signalUpgrade(p.x, p.y);
                }
            }
        }
        Image {
            objectName: "upDetailUninstall"
            source: uninstallMouse.containsMouse ? Txt.img_soft_uninstall_h : Txt.img_soft_uninstall
            MouseArea { id: uninstallMouse; anchors.fill: parent; anchors.margins: -4; hoverEnabled: true; onClicked: upPage.signalUninstall() }
        }
    }
}
