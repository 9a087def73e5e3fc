// The change-device pop-up: one entry that goes back to the connection choice.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: dlg
    property string currentDevice: ""
    signal signalChangeToDisConnectPage()
    width: 180
    height: 170
    visible: false

    readonly property int edge: 19
    // What the pop-up shows is made when it is first shown: nobody sees it before.
    property bool shownOnce: false
    onVisibleChanged: if (visible) shownOnce = true

    Loader {
        anchors.fill: parent
        active: dlg.shownOnce
        sourceComponent: Item {
            Item {
                anchors.fill: parent
                opacity: 0.95
                Image { x: 0; y: 0; source: Txt.img_dialog_top_left }
                Image { x: dlg.edge; y: 0; width: dlg.width - 2 * dlg.edge; height: dlg.edge; source: Txt.img_dialog_top }
                Image { x: dlg.width - dlg.edge; y: 0; source: Txt.img_dialog_top_right }
                Image { x: 0; y: dlg.edge; width: dlg.edge; height: dlg.height - 2 * dlg.edge; source: Txt.img_dialog_left }
                Image { x: dlg.width - dlg.edge; y: dlg.edge; width: dlg.edge; height: dlg.height - 2 * dlg.edge; source: Txt.img_dialog_right }
                Image { x: 0; y: dlg.height - dlg.edge; source: Txt.img_dialog_bottom_left }
                Image { x: dlg.edge; y: dlg.height - dlg.edge; width: dlg.width - 2 * dlg.edge; height: dlg.edge; source: Txt.img_dialog_bottom }
                Image { x: dlg.width - dlg.edge; y: dlg.height - dlg.edge; source: Txt.img_dialog_bottom_right }
            }
            Rectangle {
                id: body
                anchors { fill: parent; margins: dlg.edge - 4 }
                radius: 5
                opacity: 0.95
                color: "white"
            }
            Rectangle {
                id: entry
                anchors { left: body.left; right: body.right; top: body.top; topMargin: 6 }
                height: 30
                color: entryArea.containsMouse ? "#1498C4" : "transparent"
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Txt.strChangeConnectType
                    color: entryArea.containsMouse ? "white" : "black"
                    font { family: Txt.textType; pixelSize: 15 }
                }
                MouseArea {
                    id: entryArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        dlg.visible = false;
                        dlg.signalChangeToDisConnectPage();
                    }
                }
            }
        }
    }
}
