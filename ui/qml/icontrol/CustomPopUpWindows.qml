// The frame the QML dialogs share: nine shadowed pieces, a title bar that drags the window,
// a close button and, on request, a minimise button.
import QtQuick 2.15
import "qrc:/UI/res/Layout.js" as Lay
import "qrc:/UI/res/Text.js" as Txt

Rectangle {
    id: popup
    color: "transparent"
    property color windowColor: "#F9F9F9"
    property bool hasMinSize: false
    property bool hasClosebtn: false
    property int titleTextSize: 14
    property color titleTextColor: "#2b2b2b"
    property string title: ""
    default property alias content: body.data
    readonly property int bodyTop: Lay.customPopup_corner_height + Lay.customPopup_title_bg_height - 5

    signal signalClose()
    signal signalMin()
    signal signalClickedMain()
    signal signalWindowMove(variant mPos)

    readonly property int edge: Lay.customPopup_corner_width

    // frame
    Image { x: 0; y: 0; width: popup.edge; height: popup.edge; source: Txt.img_customPopup_top_left }
    Image { x: popup.edge; y: 0; width: popup.width - 2 * popup.edge; height: popup.edge; source: Txt.img_customPopup_top; fillMode: Image.Stretch }
    Image { x: popup.width - popup.edge; y: 0; width: popup.edge; height: popup.edge; source: Txt.img_customPopup_top_right }
    Image { x: 0; y: popup.edge; width: popup.edge; height: popup.height - 2 * popup.edge; source: Txt.img_customPopup_left }
    Image { x: popup.width - popup.edge; y: popup.edge; width: popup.edge; height: popup.height - 2 * popup.edge; source: Txt.img_customPopup_right }
    Image { x: 0; y: popup.height - popup.edge; width: popup.edge; height: popup.edge; source: Txt.img_customPopup_bottom_left }
    Image { x: popup.edge; y: popup.height - popup.edge; width: popup.width - 2 * popup.edge; height: popup.edge; source: Txt.img_customPopup_bottom }
    Image { x: popup.width - popup.edge; y: popup.height - popup.edge; width: popup.edge; height: popup.edge; source: Txt.img_customPopup_bottom_right }

    // centre: overlaps the inner edges of the frame by 5
    Rectangle {
        id: centre
        x: popup.edge - 5
        y: popup.edge - 5
        width: popup.width - 2 * (popup.edge - 5)
        height: popup.height - 2 * (popup.edge - 5)
        radius: 4
        color: popup.windowColor
        clip: true

        Image {
            id: titleBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: Lay.customPopup_title_bg_height
            source: Txt.img_backup_top_bg
            fillMode: Image.TileHorizontally

            Text {
                textFormat: Text.PlainText
                anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                text: popup.title
                color: popup.titleTextColor
                font { family: Txt.textType; pixelSize: popup.titleTextSize; bold: true }
            }

            MouseArea {
                property real pressX: 0
                property real pressY: 0
                anchors.fill: parent
                onPressed: { pressX = mouse.x; pressY = mouse.y; popup.signalClickedMain() }
                onPositionChanged: popup.signalWindowMove([mouse.x - pressX, mouse.y - pressY])
            }

            Item {
                id: closeBtn
                objectName: "popupCloseButton"
                width: 8; height: 8
                anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: 8 }
                Image {
                    anchors.centerIn: parent
                    source: closeArea.pressed ? Txt.img_backup_close_p
                                              : (closeArea.containsMouse ? Txt.img_backup_close_h : Txt.img_backup_close_n)
                }
                MouseArea {
                    id: closeArea
                    anchors { fill: parent; margins: -6 }
                    hoverEnabled: true
                    onClicked: popup.signalClose()
                }
            }

            Item {
                objectName: "popupMinButton"
                visible: popup.hasMinSize
                width: 28; height: 22
                anchors { right: closeBtn.left; rightMargin: 4; top: parent.top; topMargin: 2 }
                Rectangle { anchors.fill: parent; radius: 3; color: minArea.containsMouse ? "#1A2b86d1" : "transparent" }
                Image { anchors.centerIn: parent; source: Txt.img_backup_min_n }
                MouseArea { id: minArea; anchors.fill: parent; hoverEnabled: true; onClicked: popup.signalMin() }
            }
        }

        Item {
            id: body
            anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
        }
    }
}
