// The messages of one conversation, grouped by day. It asks for the conversation itself (30031)
// and takes only the answer for the thread it shows.
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt
import "../../icontrol"

Item {
    id: list
    property bool multiStyle: false
    property string threadId: ""
    property string defmsgid: "-1"
    property alias messages: messageModel
    // The list lost its last row to deletions: the detail clears itself.
    signal signalListEmptied()
    signal signalSimClicked(string sim)

    property alias view: view
    clip: true

    function setThreadID(msgId, tid) {
        if (!multiStyle)
            defmsgid = msgId;
        threadId = tid;
        messageModel.clear();
        if (tid !== "")
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION, [tid]);
    }
    // The answer's messages, in one append; an unreadable answer keeps the list as it was.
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
            var r = rows[i] || {};
            items.push({ id: String(r.id === undefined ? "" : r.id), date: String(r.date === undefined ? "0" : r.date),
                         sectionDate: String(r.sectionDate || ""), type: String(r.type || ""),
                         status: String(r.status === undefined ? "" : r.status), body: String(r.body || ""),
                         sim: String(r.sim === undefined ? "-1" : r.sim), read: String(r.read || ""),
                         address: String(r.address || "") });
        }
        messageModel.clear();
        messageModel.append(items);
        view.currentIndex = -1;   // no row is focused until the user presses one
        if (!multiStyle) {
            for (var j = 0; j < items.length; ++j) {
                if (items[j].id === defmsgid) {
                    view.positionViewAtIndex(j, ListView.Beginning);
                    return;
                }
            }
        }
        view.positionViewAtEnd();
    }
    function removeDeleted(ids) {
        var before = messageModel.count;
        for (var i = messageModel.count - 1; i >= 0; --i) {
            var id = messageModel.get(i).id;
            if (id !== "" && ids.indexOf(id) >= 0)
                messageModel.remove(i);
        }
        if (before > 0 && messageModel.count === 0)
            signalListEmptied();
    }
    function removeAt(index) {
        messageModel.remove(index);
        if (messageModel.count === 0)
            signalListEmptied();
    }
    // A message sent to several recipients shows at once, without id and date, until the next reload.
    function addPendingSent(text) {
        messageModel.insert(0, { id: "", date: "0", sectionDate: "", type: "2", status: "0", body: text,
                                 sim: "-1", read: "1", address: "" });
        view.positionViewAtBeginning();
    }

    ListModel { id: messageModel }

    DataPool {
        id: pool
        onSignalResponseDataReady: {
            if (error)
                return;
            if (code === Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION) {
                if (list.threadId !== "" && (list.multiStyle ? data.length === 2 : data.length >= 2)
                        && data[1] === list.threadId)
                    list.fill(data[0]);
            } else if (code === Cmd.TRADE_PHONE_ANDROID_SMS_DELETE && data.length > 0) {
                // The answer names the deleted ids; a row goes only when its own id is among them.
                list.removeDeleted(String(data[0]).split(/[^0-9A-Za-z_-]+/));
            }
        }
    }

    ListView {
        id: view
        objectName: "messageListView"
        anchors.fill: parent
        spacing: list.multiStyle ? 30 : 20
        model: messageModel
        currentIndex: -1
        section.property: "sectionDate"
        section.delegate: Item {
            width: list.width
            height: list.multiStyle ? sectionText.height : 38
            Text {
                id: sectionText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: section
                color: "#808080"
                font { family: Txt.textType; pixelSize: list.multiStyle ? 15 : 12; bold: list.multiStyle }
            }
        }
        delegate: MessageListItem {
            multiStyle: list.multiStyle
            onSignalPressed: view.currentIndex = index
            onSignalSimClicked: list.signalSimClicked(sim)
            onSignalDeleteClicked: {
                if (msgId === "")
                    list.removeAt(index);
                else if (list.multiStyle)
                    pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_SMS_DELETE, [msgId]);
                else
                    pool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_SMS_DELETE, [msgId]);
            }
            onSignalForwardClicked: pool.slotResponseNotifyUI(false, Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["1", body])
            onSignalCopyClicked: pool.slotResponseNotifyUI(false, Cmd.TRADE_MESSAGE_COPY_ONCLIPBOARD, ["0", body])
        }
    }

    ScrollBar { flickableItem: view; visible: view.count > 0 && view.contentHeight > view.height }
}
