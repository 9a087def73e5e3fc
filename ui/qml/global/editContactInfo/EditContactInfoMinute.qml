// The lower part of the contact editor: numbers, e-mail addresses, IM accounts, addresses,
// organisations and the note.
import QtQuick 2.15
import "../../../res/Cmd.js" as Cmd

Column {
    id: minute
    property var center: null
    topPadding: 10
    bottomPadding: 10
    spacing: 10

    Repeater {
        model: [
            { category: Cmd.label_Tel, caption: "电话：" },
            { category: Cmd.label_email, caption: "邮箱：" },
            { category: Cmd.label_IM, caption: "IM：" },
            { category: Cmd.label_address, caption: "地址：" },
            { category: Cmd.label_org, caption: "单位：" }
        ]
        IContactMinuteItem {
            center: minute.center
            category: modelData.category
            caption: modelData.caption
            rows: minute.center ? minute.center.rowsOf(modelData.category) : null
        }
    }
    Row {
        spacing: 4
        Text { textFormat: Text.PlainText; width: 44; height: 22; verticalAlignment: Text.AlignVCenter; text: "备注："; font { family: "微软雅黑"; pixelSize: 12 } }
        Rectangle {
            width: 285
            height: 55
            radius: 2
            border { width: 1; color: noteEdit.activeFocus ? "#7CBBD1" : "#b5b5b5" }
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#edecec" }
                GradientStop { position: 1.0; color: "#faf9f9" }
            }
            TextEdit {
                id: noteEdit
                objectName: "editNote"
                anchors { fill: parent; margins: 4 }
                clip: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                selectByMouse: true
                font { family: "微软雅黑"; pixelSize: 12 }
                text: minute.center ? minute.center.note : ""
                onTextChanged: if (minute.center && minute.center.note !== text) minute.center.note = text
            }
        }
    }
}
