// A conversation with one recipient: who it is, the messages grouped by day, and the editor that
// answers. Answers to the send carry the window number "-1" of this screen.
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd

Rectangle {
    id: detail
    color: "#ffffff"
    property string contactPhoto: ""
    property string contactName: ""
    property string contactNumber: ""
    property string contactId: ""
    property string contactPinyin: ""
    property string treadId: ""
    property string defmsgid: "-1"
    property string lastMsgSendBody: ""
    property bool isEmpertySmsSend: false
    property alias messageList: center.list
    property alias editor: detailBottom.editor

    function first(list) { return list && list.length > 0 ? String(list[0]) : ""; }
    function initDetail(msgId, threadId, numbers, ids, names, photos, pinyins) {
        contactPhoto = first(photos);
        contactName = first(names);
        contactNumber = first(numbers);
        contactId = first(ids);
        contactPinyin = first(pinyins);
        defmsgid = msgId;
        treadId = threadId;
        isEmpertySmsSend = false;
        center.list.setThreadID(msgId, threadId);
        detailBottom.endSend(true);
    }
    function clearDetail() {
        initDetail("", "", [""], [""], [""], [""], [""]);
    }
    function sendMsg(sim, text) {
        if (contactNumber === "")
            return;
        lastMsgSendBody = text;
        detailBottom.startSend();
        var args = [text, contactNumber, sim, contactId, contactName, contactPinyin, contactPhoto, "-1"];
        if (text === "") {
            // The main program asks whether an empty message should go and answers with 60057.
            isEmpertySmsSend = true;
            args[0] = " ";
            pool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_SMS_SEND, args);
        } else {
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_SMS_SEND, args);
        }
    }

    DataPool {
        id: pool
        onSignalResponseDataReady: {
            if (code === Cmd.TRADE_PHONE_ANDROID_SMS_SEND) {
                if (data.length < 1 || data[0] !== "-1" || !detail.visible)
                    return;
                if (error) {
                    detailBottom.endSend(false);
                } else if (data.length === 1) {
                    center.list.setThreadID("-1", detail.treadId);
                    detailBottom.endSend(true);
                }
            } else if (code === Cmd.TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION) {
                if (!error && detail.treadId !== "" && data.indexOf(detail.treadId) >= 0)
                    detail.clearDetail();
            }
        }
        onSignalNotifyUI: {
            if (code !== Cmd.TraDE_VL_SMSSEND_CANCEL || !detail.isEmpertySmsSend)
                return;
            detail.isEmpertySmsSend = false;
            if (error)
                detailBottom.endSend(false);
        }
    }

    MessageDetailTop {
        id: detailTop
        width: parent.width
        photo: detail.contactPhoto
        name: detail.contactName
        number: detail.contactNumber
    }
    MessageDetailCenter {
        id: center
        anchors { left: parent.left; right: parent.right; top: detailTop.bottom; bottom: detailBottom.top }
        Connections {
            target: center.list
            function onSignalListEmptied() { detail.clearDetail(); }
            function onSignalSimClicked(sim) { detailBottom.setCurrentSim(sim); }
        }
    }
    MessageDetailBottom {
        id: detailBottom
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        onSignalSend: detail.sendMsg(sim, text)
    }
}
