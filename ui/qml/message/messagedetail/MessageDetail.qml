// One conversation: its recipients, its messages grouped by day, and the editor that answers.
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt
import "../../../res/CmFunction.js" as Fn
import "../../icontrol"

Rectangle {
    id: detail
    color: "#ffffff"
    property string treadId: ""
    property string defmsgid: "-1"
    property var numbers: []
    property var contactIds: []
    property var contactNames: []
    property var contactPhotos: []
    property var contactPinyins: []
    property string lastMsgSendBody: ""
    property bool sending: false
    readonly property bool multi: numbers.length > 1
    property alias messages: messageModel

    function initDetail(msgId, threadId, nums, ids, names, photos, pinyins) {
        numbers = nums || [];
        contactIds = ids || [];
        contactNames = names || [];
        contactPhotos = photos || [];
        contactPinyins = pinyins || [];
        defmsgid = msgId;
        setThreadID(msgId, threadId);
        endSend(true);
    }
    function setThreadID(msgId, threadId) {
        treadId = threadId;
        messageModel.clear();
        if (threadId !== "")
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION, [threadId]);
    }
    function endSend(success) {
        sending = false;
        if (success)
            editor.text = "";
    }
    function joined(list) { return (list || []).join(";"); }
    function sendMsg(text) {
        if (!multi && (numbers.length === 0 || numbers[0] === ""))
            return;
        lastMsgSendBody = text;
        sending = true;
        var args = [text === "" ? " " : text, joined(numbers), "-1", joined(contactIds), joined(contactNames),
                    joined(contactPinyins), joined(contactPhotos), "-1"];
        if (text === "")
            pool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_SMS_SEND, args);
        else
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_SMS_SEND, args);
    }
    function fill(text) {
        var rows;
        try {
            rows = JSON.parse(text);
        } catch (e) {
            console.warn("conversation: unreadable answer, list kept");
            return;
        }
        if (!Array.isArray(rows))
            return;
        var items = [];
        for (var i = 0; i < rows.length; ++i) {
            var r = rows[i];
            items.push({ id: String(r.id || ""), date: String(r.date || "0"), sectionDate: String(r.sectionDate || ""),
                         type: String(r.type || ""), status: String(r.status || ""), body: String(r.body || ""),
                         sim: String(r.sim || "-1") });
        }
        messageModel.clear();
        messageModel.append(items);
        for (var j = 0; j < items.length; ++j) {
            if (items[j].id === defmsgid) {
                list.positionViewAtIndex(j, ListView.Beginning);
                return;
            }
        }
        list.positionViewAtEnd();
    }
    function removeDeleted(ids) {
        for (var i = messageModel.count - 1; i >= 0; --i) {
            if (ids.indexOf(messageModel.get(i).id) >= 0)
                messageModel.remove(i);
        }
    }

    ListModel { id: messageModel }

    DataPool {
        id: pool
        onSignalResponseDataReady: {
            switch (code) {
            case Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION:
                if (!error && data.length === 2 && data[1] === detail.treadId && detail.treadId !== "")
                    detail.fill(data[0]);
                break;
            case Cmd.TRADE_PHONE_ANDROID_SMS_SEND:
                if (data.length < 1 || data[0] !== "-1")
                    return;
                if (error) {
                    detail.endSend(false);
                } else if (data.length === 1) {
                    detail.setThreadID("-1", detail.treadId);
                    detail.endSend(true);
                }
                break;
            case Cmd.TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION:
                if (!error && data.indexOf(detail.treadId) >= 0)
                    detail.initDetail("", "", [""], [""], [""], [""], [""]);
                break;
            case Cmd.TRADE_PHONE_ANDROID_SMS_DELETE:
                if (!error && data.length > 0) {
                    // The answer names the deleted ids; a row goes only when its own id is among them.
                    detail.removeDeleted(String(data[0]).split(/[^0-9A-Za-z_-]+/));
                }
                break;
            }
        }
        onSignalNotifyUI: {
            if (code === Cmd.TraDE_VL_SMSSEND_CANCEL && detail.sending && error)
                detail.endSend(false);
        }
    }

    // MessageDetailTop
    Item {
        id: top
        width: parent.width; height: 50
        Image { x: 12; anchors.verticalCenter: parent.verticalCenter; width: 38; height: 38
                source: detail.multi ? "qrc:/Image/contact/contact_head_multi_s.png"
                        : (detail.contactPhotos[0] ? "file://" + detail.contactPhotos[0] : "qrc:/Image/contact/contact_head_def_s.png") }
        Column {
            x: 60; anchors.verticalCenter: parent.verticalCenter
            Text {
                objectName: "detailName"
                width: detail.multi ? 215 : 80; elide: Text.ElideRight; textFormat: Text.PlainText
                font { family: Txt.textType; pixelSize: 18 }
                text: {
                    var n = detail.contactNames;
                    if (n.length > 2)
                        return n[0] + "、" + n[1] + "...共" + n.length + "人";
                    return n.join("、");
                }
            }
            Text { width: 120; elide: Text.ElideRight; textFormat: Text.PlainText; font.pixelSize: 12; color: "#6f6f6f"
                   visible: !detail.multi; text: detail.numbers.length > 0 ? detail.numbers[0] : "" }
        }
        Rectangle { y: parent.height - 2; width: parent.width; height: 2; color: "#e3e8ee" }
    }

    // MessageDetailCenter: the balloons, grouped by day.
    ListView {
        id: list
        objectName: "detailList"
        anchors { left: parent.left; right: parent.right; top: top.bottom; bottom: bottom.top }
        clip: true
        spacing: 20
        model: messageModel
        section.property: "sectionDate"
        section.delegate: Item {
            width: list.width; height: 38
            Text { anchors.centerIn: parent; textFormat: Text.PlainText; text: section
                   font { family: Txt.textType; pixelSize: 12 } color: "#808080" }
        }
        delegate: Item {
            id: row
            width: list.width
            height: balloon.height
            readonly property bool sent: type === "2" || type === "5"
            Image {
                visible: row.sent
                anchors { right: balloon.left; rightMargin: 16; verticalCenter: balloon.verticalCenter }
                width: 17; height: 19
                source: status === "128" ? "qrc:/Image/main_task/task_oprationmentions_f.png"
                                         : "qrc:/Image/main_task/task_oprationmentions_s.png"
            }
            Rectangle {
                id: balloon
                width: 269
                x: row.sent ? row.width - width - 10 : 10
                height: bodyText.height + 24
                radius: 6
                border.color: row.ListView.isCurrentItem ? "#6BB3CA" : "#d0d0d0"
                gradient: Gradient {
                    GradientStop { position: 0; color: row.ListView.isCurrentItem ? "#d1ebf5" : (row.sent ? "#dff1dc" : "#E7E7E7") }
                    GradientStop { position: 1; color: row.ListView.isCurrentItem ? "#eaf7fc" : (row.sent ? "#ebfae9" : "#F4F4F4") }
                }
                Text {
                    id: bodyText
                    objectName: "balloonBody"
                    x: 12; y: 12; width: 245
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAnywhere
                    font { family: Txt.textType; pixelSize: 13 }
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize + 5
                    color: "#333333"
                    text: body
                }
                MouseArea { id: balloonArea; anchors.fill: parent; hoverEnabled: true; onPressed: list.currentIndex = index }
                Row {
                    anchors { right: parent.right; bottom: parent.bottom; margins: 4 }
                    spacing: 3
                    visible: balloonArea.containsMouse && date !== "0"
                    Repeater {
                        model: [{ k: "del", i: "qrc:/Image/main_task/task_del_n.png" },
                                { k: "fwd", i: "qrc:/Image/message/message_body_transmit_n.png" },
                                { k: "copy", i: "qrc:/Image/message/message_body_copy_n.png" }]
                        delegate: Image {
                            width: 16; height: 16; source: modelData.i
                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    if (modelData.k === "del") {
                                        if (id === "")
                                            messageModel.remove(index);
                                        else
                                            pool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_SMS_DELETE, [id]);
                                    } else if (modelData.k === "fwd") {
                                        pool.slotResponseNotifyUI(false, Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["1", body]);
                                    } else {
                                        pool.slotResponseNotifyUI(false, Cmd.TRADE_MESSAGE_COPY_ONCLIPBOARD, ["0", body]);
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
        ScrollBar { flickableItem: list; visible: list.count > 0 }
    }

    // MessageDetailBottom with its MessageSendEdit
    Rectangle {
        id: bottom
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: editor.activeFocus ? 100 : 50
        color: "#EFEFEF"
        enabled: !detail.sending
        Rectangle {
            x: 15; y: 8; width: parent.width - 30; height: editor.activeFocus ? 56 : 26
            radius: 3
            border.color: editor.activeFocus ? "#6BB3CA" : "#b5b5b5"
            color: "#faf9f9"
            clip: true
            TextEdit {
                id: editor
                objectName: "sendEditor"
                anchors { fill: parent; margins: 4 }
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                color: "#6F6F6F"
                font.family: Txt.textType
                Text { visible: editor.text === "" && !editor.activeFocus; textFormat: Text.PlainText
                       text: "输入短信内容:"; color: "#C6C6C6"; font: editor.font }
            }
        }
        Text { x: 15; y: 70; visible: editor.activeFocus; textFormat: Text.PlainText; font.pixelSize: 12; color: "#707070"
               text: "已输入" + editor.length + "字符" }
        CustomButton {
            objectName: "sendButton"
            x: 240; y: 66; width: 90; height: 28
            visible: editor.activeFocus
            btntext: "发送"
            Rectangle { anchors.fill: parent; z: -1; radius: 3; color: "#2b86d1" }
            onSignalonclicked: detail.sendMsg(editor.text)
        }
    }
}
