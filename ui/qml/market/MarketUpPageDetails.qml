// The top of the installed app's details: icon, label, version, size and the uninstall icon.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt

Item {
    id: details
    objectName: "installedDetailTop"
    property string icon: ""
    property string label: ""
    property string version: ""
    property string size: ""
    signal signalUninstall()
    height: 64

    Image {
        id: iconImage
        objectName: "detailIcon"
        x: 8
        width: 48
        height: 48
        anchors.verticalCenter: parent.verticalCenter
        asynchronous: true
        sourceSize: Qt.size(48, 48)
        source: Fmt.iconSource(details.icon, Txt.img_soft_default)
        onStatusChanged: if (status === Image.Error) source = Txt.img_soft_default
    }
    Column {
        anchors { left: iconImage.right; leftMargin: 8; right: uninstall.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        spacing: 3
        Text {
            objectName: "detailLabel"
            textFormat: Text.PlainText
            width: parent.width
            elide: Text.ElideRight
            text: Fmt.noBlanks(details.label)
            color: "#2b2b2b"
            font { family: Txt.textType; pixelSize: 13; bold: true }
        }
        Text {
            objectName: "detailVersion"
            visible: details.version !== ""
            textFormat: Text.PlainText
            width: parent.width
            elide: Text.ElideRight
            text: Txt.strSoftVersion + ": " + details.version
            color: "#646464"
            font { family: Txt.textType; pixelSize: 12 }
        }
        Text {
            objectName: "detailSize"
            // An unknown size says nothing rather than "0KB".
            visible: Fmt.kilobytes(details.size) > 0
            textFormat: Text.PlainText
            text: Txt.strSoftSizeLabel + Fmt.paneSize(details.size)
            color: "#646464"
            font { family: Txt.textType; pixelSize: 12 }
        }
    }
    Image {
        id: uninstall
        objectName: "detailUninstall"
        anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        source: uninstallMouse.containsMouse ? Txt.img_soft_uninstall_h : Txt.img_soft_uninstall
        MouseArea { id: uninstallMouse; anchors.fill: parent; anchors.margins: -4; hoverEnabled: true; onClicked: details.signalUninstall() }
    }
}
