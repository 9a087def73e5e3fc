// A conversation with several recipients: their names with a pop-up list of them, the messages,
// and the editor that answers them all at once.
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt
import "../../icontrol"
import "../../../res/CmFunction.js" as Fn

Rectangle {
    id: detail
    color: "#ffffff"
    property var lst_contactPhoto: []
    property var lst_contactName: []
    property var lst_contactNumber: []
    property var lst_contactId: []
    property var lst_ContactPinyin: []
    property string treadId: ""
    property string lastMsgSendBody: ""
    property bool isEmpertySmsSend: false
    property alias messageList: center.list
    property alias editor: detailBottom.editor
    property alias recipients: recipientModel
    property alias recipientPopup: popup

    function copyList(list) { return list ? Array.prototype.slice.call(list).map(String) : []; }
    function initMultiDetail(msgId, threadId, numbers, ids, names, photos, pinyins) {
        lst_contactNumber = copyList(numbers);
        lst_contactId = copyList(ids);
        lst_contactName = copyList(names);
        lst_contactPhoto = copyList(photos);
        lst_ContactPinyin = copyList(pinyins);
        treadId = threadId;
        isEmpertySmsSend = false;
        popup.visible = false;
        var rows = [];
        for (var i = 0; i < lst_contactNumber.length; ++i) {
            rows.push({ contact_id: lst_contactId[i] || "", contact_number: lst_contactNumber[i],
                        contact_name: lst_contactName[i] ? lst_contactName[i] : "unknown",
                        contact_photo: lst_contactPhoto[i] ? Fn.localFileUrl(lst_contactPhoto[i])
                                                           : "qrc:/Image/contact/contact_head_def_s.png" });
        }
        recipientModel.clear();
        recipientModel.append(rows);
        center.list.setThreadID(msgId, threadId);
        detailBottom.endSend(true);
    }
    function clearDetail() {
        initMultiDetail("", "", [""], [""], [""], [""], [""]);
    }
    function sendMsg(sim, text) {
        lastMsgSendBody = text;
        detailBottom.startSend();
        var args = [text, lst_contactNumber.join(";"), sim, lst_contactId.join(";"), lst_contactName.join(";"),
                    lst_ContactPinyin.join(";"), lst_contactPhoto.join(";"), "-1"];
        if (text === "") {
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
                    center.list.addPendingSent(detail.lastMsgSendBody);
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

    ListModel { id: recipientModel }

    MessageMultiTop {
        id: multiTop
        width: parent.width
        names: detail.lst_contactName
        onSignalDetailClicked: popup.visible = !popup.visible
    }
    MessageMultiCenter {
        id: center
        anchors { left: parent.left; right: parent.right; top: multiTop.bottom; bottom: detailBottom.top }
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

    // The recipients, under the header's button.
    Item {
        id: popup
        objectName: "recipientPopup"
        visible: false
        z: 5
        y: multiTop.height - 6
        width: parent.width
        height: Math.min(recipientList.contentHeight, 220) + 30

        Image { x: parent.width - 50; y: 0; width: 15; height: 15; z: 1
                source: "qrc:/Image/pop/dialog_bg_jianjiao.png" }
        Item {
            id: frame
            anchors { fill: parent; topMargin: 8 }
            Image { width: 19; height: 19; source: "qrc:/Image/pop/dialog_bg_topleft.png" }
            Image { x: 19; width: parent.width - 38; height: 19; fillMode: Image.Stretch; source: "qrc:/Image/pop/dialog_bg_topmid.png" }
            Image { x: parent.width - 19; width: 19; height: 19; source: "qrc:/Image/pop/dialog_bg_topright.png" }
            Image { y: 19; width: 19; height: parent.height - 38; source: "qrc:/Image/pop/dialog_bg_leftmid.png" }
            Image { x: parent.width - 19; y: 19; width: 19; height: parent.height - 38; source: "qrc:/Image/pop/dialog_bg_rightmid.png" }
            Image { y: parent.height - 19; width: 19; height: 19; source: "qrc:/Image/pop/dialog_bg_bottomleft.png" }
            Image { x: 19; y: parent.height - 19; width: parent.width - 38; height: 19; source: "qrc:/Image/pop/dialog_bg_bottommid.png" }
            Image { x: parent.width - 19; y: parent.height - 19; width: 19; height: 19; source: "qrc:/Image/pop/dialog_bg_bottomright.png" }
            Rectangle { anchors { fill: parent; margins: 8 } color: "#ffffff" }
        }
        ListView {
            id: recipientList
            objectName: "recipientList"
            anchors { fill: parent; topMargin: 16; bottomMargin: 8; leftMargin: 10; rightMargin: 10 }
            clip: true
            model: recipientModel
            delegate: Rectangle {
                width: recipientList.width
                height: 45
                color: rowArea.containsMouse ? "lightblue" : "transparent"
                MouseArea { id: rowArea; anchors.fill: parent; hoverEnabled: true }
                Image { x: 4; anchors.verticalCenter: parent.verticalCenter; width: 38; height: 38; source: contact_photo }
                Text { x: 50; anchors.verticalCenter: parent.verticalCenter; width: 70; elide: Text.ElideRight
                       textFormat: Text.PlainText; font { family: Txt.textType; pixelSize: 13 } text: contact_name }
                Text { x: 125; anchors.verticalCenter: parent.verticalCenter; width: 100; elide: Text.ElideRight
                       textFormat: Text.PlainText; font { family: Txt.textType; pixelSize: 12 } color: "#6f6f6f"
                       text: contact_number }
                CustomButton {
                    id: callButton
                    objectName: "recipientCall"
                    x: 240; anchors.verticalCenter: parent.verticalCenter
                    width: 22; height: 22
                    img_n: "qrc:/Image/contact/contact_btn_call_n.png"
                    img_h: "qrc:/Image/contact/contact_btn_call_h.png"
                    img_p: "qrc:/Image/contact/contact_btn_call_h.png"
                    onSignalonclicked: {
                        if (typeof mainObj === "undefined")
                            return;
                        var p = callButton.mapToItem(null, 0, callButton.height);
                        mainObj.mainShowCallBoard(contact_number, p.x, p.y);
                    }
                }
                CustomButton {
                    objectName: "recipientMessage"
                    x: 275; anchors.verticalCenter: parent.verticalCenter
                    width: 22; height: 22
                    img_n: "qrc:/Image/message/message_recipient_msg.png"
                    img_h: "qrc:/Image/message/message_recipient_msg.png"
                    img_p: "qrc:/Image/message/message_recipient_msg.png"
                    onSignalonclicked: pool.slotResponseNotifyUI(false, Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["0", contact_number])
                }
            }
        }
        ScrollBar { flickableItem: recipientList; visible: recipientList.contentHeight > recipientList.height }
    }

    // A press anywhere outside the pop-up and the header (whose button toggles it) closes it.
    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        ignoreUnknownSignals: true
        function onSignalMainMouseClicked(signalCmd, signalValue) {
            if (signalCmd !== Cmd.G_MOUSE_PRESS || !popup.visible || !signalValue)
                return;
            var p = multiTop.mapToItem(null, 0, 0);
            if (signalValue.x < p.x || signalValue.x > p.x + popup.width
                    || signalValue.y < p.y || signalValue.y > p.y + popup.y + popup.height)
                popup.visible = false;
        }
    }
}
