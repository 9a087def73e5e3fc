// One message as a balloon: received at the left, sent at the right, with its day's tools under
// the mouse. Bodies are phone text and always shown as typed.
import QtQuick 2.15
import "../../../res/Text.js" as Txt
import "../../icontrol"

Item {
    id: row
    property bool multiStyle: false
    readonly property bool sent: model.type === "2" || model.type === "5"
    readonly property bool focused: ListView.isCurrentItem
    readonly property string look: focused ? "blue" : (sent ? "green" : "white")
    signal signalPressed(int index)
    signal signalSimClicked(string sim)
    signal signalDeleteClicked(int index, string msgId)
    signal signalForwardClicked(string body)
    signal signalCopyClicked(string body)

    width: ListView.view ? ListView.view.width : 364
    height: balloon.height

    Image {
        objectName: "statusMark"
        visible: row.sent
        anchors { right: balloon.left; rightMargin: 16; verticalCenter: balloon.verticalCenter }
        width: 17; height: 19
        readonly property bool failed: row.multiStyle ? !(model.status === "0" || model.status === "-1")
                                                      : model.status === "128"
        source: failed ? "qrc:/Image/main_task/task_oprationmentions_f.png"
                       : "qrc:/Image/main_task/task_oprationmentions_s.png"
    }

    Item {
        id: balloon
        width: 269
        x: row.sent ? row.width - width - 10 : 10
        height: Math.max(45, bodyText.height + 11 + 18)

        Image { id: frameTop; width: parent.width; height: 11
                source: "qrc:/Image/message/message_listItem_top_" + row.look + ".png" }
        Image {
            id: frameBottom
            anchors.bottom: parent.bottom
            width: parent.width; height: 24
            source: row.focused ? "qrc:/Image/message/message_listItem_bottom_blue_" + (row.sent ? "right" : "left") + ".png"
                                : "qrc:/Image/message/message_listItem_bottom_" + row.look + ".png"
        }
        Image { anchors { top: frameTop.bottom; bottom: frameBottom.top }
                width: 11; fillMode: Image.TileVertically
                source: "qrc:/Image/message/message_listItem_left_" + row.look + ".png" }
        Image { anchors { top: frameTop.bottom; bottom: frameBottom.top; right: parent.right }
                width: 11; fillMode: Image.TileVertically
                source: "qrc:/Image/message/message_listItem_right_" + row.look + ".png" }
        Rectangle {
            anchors { fill: parent; leftMargin: 11; rightMargin: 11; topMargin: 11; bottomMargin: 24 }
            gradient: Gradient {
                GradientStop { position: 0; color: row.focused ? "#d1ebf5" : (row.sent ? "#dff1dc" : "#E7E7E7") }
                GradientStop { position: 1; color: row.focused ? "#eaf7fc" : (row.sent ? "#ebfae9" : "#F4F4F4") }
            }
        }
        Text {
            id: bodyText
            objectName: "balloonBody"
            x: 12; y: 11
            width: row.multiStyle ? 250 : 245
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            font { family: Txt.textType; pixelSize: 12 }
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize + 5
            color: "#333333"
            text: model.body
        }
        MouseArea {
            id: balloonArea
            anchors.fill: parent
            hoverEnabled: true
            onPressed: row.signalPressed(index)
            onClicked: row.signalSimClicked(model.sim)
            // Inside the area, so hovering a tool keeps the row hovered.
            Row {
            id: tools
            objectName: "messageTools"
            anchors { right: parent.right; bottom: parent.bottom; rightMargin: 12; bottomMargin: 4 }
            spacing: 3
            visible: balloonArea.containsMouse && model.date !== "0"
            CustomButton {
                id: delButton
                objectName: "deleteButton"
                width: 16; height: 16
                img_n: "qrc:/Image/main_task/task_del_n.png"
                img_h: "qrc:/Image/main_task/task_del_h.png"
                img_p: "qrc:/Image/main_task/task_del_gray.png"
                onSignalonclicked: row.signalDeleteClicked(index, model.id)
            }
            CustomButton {
                id: forwardButton
                objectName: "forwardButton"
                width: 16; height: 16
                img_n: "qrc:/Image/message/message_body_transmit_n.png"
                img_h: "qrc:/Image/message/message_body_transmit_p.png"
                img_p: "qrc:/Image/message/message_body_transmit_gray.png"
                onSignalonclicked: row.signalForwardClicked(model.body)
            }
            CustomButton {
                id: copyButton
                objectName: "copyButton"
                width: 16; height: 16
                img_n: "qrc:/Image/message/message_body_copy_n.png"
                img_h: "qrc:/Image/message/message_body_copy_p.png"
                img_p: "qrc:/Image/message/message_body_copy_gray.png"
                onSignalonclicked: row.signalCopyClicked(model.body)
            }
            }
        }
    }
}
