// The contact editor window: the frame, the body and the save and cancel buttons. It is opened
// with 90017 [mode, ...] and keeps the phone's labels and groups from the answers between openings.
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import "../../icontrol"
import ".."

Rectangle {
    id: editContact
    objectName: "editContactInfo"
    width: 413
    height: 425
    color: "#faf9f9"
    property alias center: center

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (code === Cmd.MENTIONS_UI_SENDDATATO_EDITCONTACTINFO)
                center.open(data);
            else if (code === Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT)
                center.photoChosen(data);
            else if (code === Cmd.MENTIONS_UI_RETURNDATATO_POPUPEDITDIALOG && data.length > 1)
                center.setCustomLabel(data[0], data[1]);
            else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_LABELS && data.length > 0)
                center.setLabels(data[0]);
        }
        onSignalResponseDataReady: {
            if (error)
                return;
            if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_LABELS && data.length > 0) {
                center.setLabels(data[0]);
            } else if ((code === Cmd.GROUPS_DATA_CHANGED || code === Cmd.GROUPS_DATA_INSERT) && data.length > 0) {
                var groups = center.parsed(data[0]);
                if (!Array.isArray(groups))
                    return;
                if (code === Cmd.GROUPS_DATA_CHANGED)
                    center.mergeGroups(groups);
                else
                    center.insertGroups(groups);
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE) {
                center.loadComplete(data);
            } else if (code === Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT) {
                center.inserted(data);
            }
        }
    }

    WindowFrame {
        title: center.title
        pool: dataPool
        moveCode: Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_MOVE
        onCloseClicked: center.close()
    }

    EditContactInfoCenter {
        id: center
        pool: dataPool
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top
                  topMargin: 50; leftMargin: 14; rightMargin: 14; bottomMargin: 6 }
    }

    Item {
        id: buttons
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 12 }
        height: 40
        CustomButton {
            objectName: "editSave"
            anchors { left: parent.left; leftMargin: 70; verticalCenter: parent.verticalCenter }
            width: 105
            img_n: "qrc:/Image/backup/backup_btn_cancle_n.png"
            img_h: "qrc:/Image/backup/backup_btn_cancle_h.png"
            img_p: "qrc:/Image/backup/backup_btn_cancle_p.png"
            btntext: "保存"
            text_size: 14
            text_bold: false
            textcolor: "black"
            onSignalonclicked: center.save()
        }
        CustomButton {
            objectName: "editCancel"
            anchors { right: parent.right; rightMargin: 70; verticalCenter: parent.verticalCenter }
            width: 105
            img_n: "qrc:/Image/backup/backup_btn_cancle_n.png"
            img_h: "qrc:/Image/backup/backup_btn_cancle_h.png"
            img_p: "qrc:/Image/backup/backup_btn_cancle_p.png"
            btntext: "取消"
            text_size: 14
            text_bold: false
            textcolor: "black"
            onSignalonclicked: center.close()
        }
    }
}
