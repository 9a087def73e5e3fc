// The empty pane of the installed-apps page: the chosen row's own icon, name and size, and the
// word that the market has no details of it.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt

Rectangle {
    id: empty
    objectName: "installedNoDetails"
    property string appName: ""
    property string appSize: ""
    property string iconUrl: ""
    property string packageName: ""
    width: 280
    color: "white"

    // "installed_app_details" joins name, size, icon and package with ";"; a name may hold ";"
    // itself, so the last three fields are read from the end.
    function setRow(text) {
        var parts = String(text).split(";");
        if (parts.length < 4) {
            appName = appSize = iconUrl = packageName = "";
            return;
        }
        packageName = parts.pop();
        iconUrl = parts.pop();
        appSize = parts.pop();
        appName = parts.join(";");
    }

    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === "installed_app_details")
                empty.setRow(signalValue);
            else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE)
                empty.setRow("");
        }
    }

    Rectangle { width: 1; height: parent.height; color: "#d5dde5" }
    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 10
        Row {
            spacing: 8
            visible: empty.packageName !== ""
            Image {
                objectName: "noDetailsIcon"
                width: 48
                height: 48
                asynchronous: true
                sourceSize: Qt.size(48, 48)
                source: Fmt.iconSource(empty.iconUrl, Txt.img_soft_default)
                onStatusChanged: if (status === Image.Error) source = Txt.img_soft_default
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    objectName: "noDetailsName"
                    textFormat: Text.PlainText
                    width: 180
                    elide: Text.ElideRight
                    text: empty.appName
                    color: "#2b2b2b"
                    font { family: Txt.textType; pixelSize: 13; bold: true }
                }
                Text {
                    objectName: "noDetailsSize"
                    textFormat: Text.PlainText
                    text: Txt.strSoftSizeLabel + Fmt.paneSize(empty.appSize)
                    color: "#646464"
                    font { family: Txt.textType; pixelSize: 12 }
                }
            }
        }
        Text {
            objectName: "noDetailsText"
            textFormat: Text.PlainText
            text: Txt.strSoftNoDetails
            color: "#646464"
            font { family: Txt.textType; pixelSize: 12 }
        }
    }
}
