// The small name dialog of the contact screens: the text of a custom label, a new group's name or
// a group's new name. Its answer goes back to the main window as 90018 [kind, text, group id].
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import "../../icontrol"
import ".."

Rectangle {
    id: editDialog
    objectName: "popUpEditDialog"
    width: 380
    height: 144
    color: "#faf9f9"

    property string kind: ""
    property string oldName: ""
    property string groupId: ""
    property string title: "添加分类"
    property string caption: "类别："
    property alias input: input

    function prepare(data) {
        kind = data.length > 0 ? String(data[0]) : "";
        oldName = data.length > 1 ? String(data[1]) : "";
        groupId = data.length > 2 ? String(data[2]) : "";
        input.text = "";
        if (kind === String(Cmd.label_group)) {
            title = "添加分组";
            caption = "组别";
        } else if (kind === String(Cmd.label_group_edit)) {
            title = "编辑分组";
            caption = "组别";
            input.text = oldName;
        } else if (Number(kind) >= Cmd.label_Tel && Number(kind) <= Cmd.label_org) {
            title = "添加分类";
            caption = "类别";
        }
        input.forceActiveFocus();
    }
    function accept() {
        var value = input.text;
        if (kind === String(Cmd.label_group_edit) && value === oldName) {
            close();
            return;
        }
        // A group name goes to the agent inside its JSON text; a label comes back to the editor,
        // which writes its own JSON, so only the former is escaped here.
        var grouped = kind === String(Cmd.label_group) || kind === String(Cmd.label_group_edit);
        var out = grouped ? JSON.stringify(value).slice(1, -1) : value;
        dataPool.slotResponseNotifyUI(true, Cmd.MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, [kind, out, groupId]);
        close();
    }
    function close() {
        dataPool.slotResponseNotifyUI(false, Cmd.TRADE_VL_POPUPEDIT_DIALOG_CLOSE, []);
    }

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (code === Cmd.MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG && data.length > 0)
                editDialog.prepare(data);
        }
    }

    WindowFrame {
        title: editDialog.title
        pool: dataPool
        moveCode: Cmd.TRADE_VL_POPUPEDIT_DIALOG_MOVE
        onCloseClicked: editDialog.close()
    }

    Row {
        anchors { left: parent.left; leftMargin: 30; top: parent.top; topMargin: 56 }
        spacing: 8
        Text {
            textFormat: Text.PlainText
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: editDialog.caption
            font { family: "微软雅黑"; pixelSize: 12 }
        }
        Rectangle {
            width: 260
            height: 24
            radius: 2
            border { width: 1; color: input.activeFocus ? "#7CBBD1" : "#b5b5b5" }
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#edecec" }
                GradientStop { position: 1.0; color: "#faf9f9" }
            }
            TextInput {
                id: input
                objectName: "dialogInput"
                anchors { fill: parent; leftMargin: 4; rightMargin: 4 }
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                selectByMouse: true
                font { family: "微软雅黑"; pixelSize: 12 }
                onAccepted: editDialog.accept()
            }
        }
    }

    Row {
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 14 }
        spacing: 40
        CustomButton {
            objectName: "dialogOk"
            width: 70
            img_n: "qrc:/Image/backup/backup_btn_cancle_n.png"
            img_h: "qrc:/Image/backup/backup_btn_cancle_h.png"
            img_p: "qrc:/Image/backup/backup_btn_cancle_p.png"
            btntext: "确定"
            text_bold: false
            textcolor: "black"
            onSignalonclicked: editDialog.accept()
        }
        CustomButton {
            width: 70
            img_n: "qrc:/Image/backup/backup_btn_cancle_n.png"
            img_h: "qrc:/Image/backup/backup_btn_cancle_h.png"
            img_p: "qrc:/Image/backup/backup_btn_cancle_p.png"
            btntext: "取消"
            text_bold: false
            textcolor: "black"
            onSignalonclicked: editDialog.close()
        }
    }
}
