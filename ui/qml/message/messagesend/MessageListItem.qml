// One message as a balloon: received at the left, sent at the right, with its day's tools under
// the mouse. Bodies are phone text and always shown as typed.
import QtQuick 2.15
import "../../../res/Text.js" as Txt
import "../../icontrol"

Item {
    id: row
    property bool multiStyle: false
    // Sent, outbox (a message just sent from here), failed and queued messages went out.
    readonly property bool sent: ["2", "4", "5", "6"].indexOf(String(model.type)) >= 0
    readonly property bool focused: ListView.isCurrentItem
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

        // One rounded box around the text and the tools.
        Rectangle {
            objectName: "balloonBox"
            anchors.fill: parent
            radius: 6
            border.color: row.focused ? "#a9cfe0" : (row.sent ? "#b7d9b0" : "#cccccc")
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
