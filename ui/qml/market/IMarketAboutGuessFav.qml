// One suggestion of the guess-you-like grid, 70 by 82: the icon and the label; on hover an
// install button takes the label's place.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt

Item {
    id: cell
    property string icon: ""
    property string label: ""
    signal signalInstall(real mx, real my)
    width: 70
    height: 82

    MouseArea { id: hover; anchors.fill: parent; hoverEnabled: true }
    Image {
        objectName: "guessIcon"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 6 }
        width: 48
        height: 48
        asynchronous: true
        sourceSize: Qt.size(48, 48)
        source: Fmt.iconSource(cell.icon, Txt.img_soft_default)
        onStatusChanged: if (status === Image.Error) source = Txt.img_soft_default
    }
    Text {
        objectName: "guessLabel"
        textFormat: Text.PlainText
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 6 }
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        visible: !hover.containsMouse && !installMouse.containsMouse
        text: Fmt.noBlanks(cell.label)
        color: "#333333"
        font { family: Txt.textType; pixelSize: 12 }
    }
    Rectangle {
        objectName: "guessInstall"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 4 }
        width: 50
        height: 20
        radius: 3
        visible: hover.containsMouse || installMouse.containsMouse
        color: installMouse.pressed ? "#1f7a3a" : "#2e9d4f"
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Txt.strSoftInstall
            color: "white"
            font { family: Txt.textType; pixelSize: 12 }
        }
        MouseArea {
            id: installMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                var p = mapToItem(null, mouse.x, mouse.y);
                cell.signalInstall(p.x, p.y);
            }
        }
    }
}
