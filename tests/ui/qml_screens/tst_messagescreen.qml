import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd

Item {
    id: testRoot
    width: 978
    height: 686

    Loader {
        id: loader
        source: "qrc:/UI/qml/main.qml"
        // As the window does after the first frame: the pages after the home page.
        onLoaded: item.makePages()
    }

    TestCase {
        name: "MessageScreen"
        when: windowShown
        property var root: loader.item
        property var page: findChild(loader.item, "messageUI")
        property var single: findChild(loader.item, "messageDetail")
        property var multi: findChild(loader.item, "messageMultiDetail")
        property var rightUi: single ? single.parent : null

        function sentWith(kind, code) {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === kind && all[i].code === code)
                    found.push(all[i].data);
            }
            return found;
        }
        function rows(list) {
            var out = [];
            for (var i = 0; i < list.messages.count; ++i)
                out.push(list.messages.get(i).id);
            return out;
        }
        function openSingle(threadId) {
            rightUi.initMessageDetail("", threadId, ["13800000001"], ["7"], ["Ann"], [testPictures.path("ann.png")], ["ann"]);
        }
        function openMulti(threadId, names) {
            var numbers = [], ids = [], photos = [], pinyins = [];
            for (var i = 0; i < names.length; ++i) {
                numbers.push("1390000000" + i);
                ids.push(names[i] === "" ? "" : String(i + 1));
                photos.push("");
                pinyins.push(names[i].toLowerCase());
            }
            rightUi.initMessageDetail("", threadId, numbers, ids, names, photos, pinyins);
        }
        function answer(threadId, messages) {
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION, [JSON.stringify(messages), threadId]);
        }
        function message(id, type, extra) {
            var m = { id: id, type: type, date: "1500000000000", sectionDate: "2017-07-14", status: "-1", body: "m" + id,
                      sim: "0", read: "1" };
            for (var k in extra)
                m[k] = extra[k];
            return m;
        }

        function init() {
            findChild(root, "centerContent").showPage(2);
            page.connected = true;
            single.editor.setSimInfo('{"sim_gemini":false}');
            multi.editor.setSimInfo('{"sim_gemini":false}');
            rightUi.clearDetail();
            poolHub.clear();
        }

        function test_detailByRecipients_data() {
            return [
                { tag: "one", names: ["Ann"], multi: false, header: "Ann" },
                { tag: "two", names: ["Ann", "Bob"], multi: true, header: "Ann、Bob" },
                { tag: "four", names: ["Ann", "Bob", "Cy", "Di"], multi: true, header: "Ann、Bob...共4人" }
            ];
        }
        function test_detailByRecipients(data) {
            if (data.names.length === 1)
                openSingle("5");
            else
                openMulti("5", data.names);
            compare(single.visible, !data.multi);
            compare(multi.visible, data.multi);
            var shown = data.multi ? multi : single;
            compare(findChild(shown, "detailName").text, data.header);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION), [["5"]]);
            compare(findChild(shown, "headerDivider").status, Image.Ready);
        }

        // Only the answer for the thread shown fills the list; an unreadable one keeps it.
        function test_answerForItsThreadOnly() {
            openSingle("5");
            answer("6", [message("1", "1")]);
            compare(rows(single.messageList), []);
            answer("5", [message("1", "1"), message("2", "2")]);
            compare(rows(single.messageList), ["1", "2"]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION, ["[{\"id\":", "5"]);
            compare(rows(single.messageList), ["1", "2"]);
            // The multi list takes exactly two strings.
            openMulti("8", ["Ann", "Bob"]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION,
                            [JSON.stringify([message("3", "1")]), "8", "extra"]);
            compare(rows(multi.messageList), []);
        }

        // Deleting message 1 leaves 10, 11 and 21; the last row going clears the detail.
        function test_deleteByExactId() {
            openSingle("5");
            answer("5", [message("1", "1"), message("10", "1"), message("11", "2"), message("21", "1")]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_DELETE, ["1"]);
            compare(rows(single.messageList), ["10", "11", "21"]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_DELETE, ["10,11,21"]);
            compare(rows(single.messageList), []);
            compare(single.treadId, "");
        }

        function test_deleteButton_data() {
            return [
                { tag: "single asks first", multi: false, kind: "window" },
                { tag: "multi deletes at once", multi: true, kind: "request" }
            ];
        }
        function test_deleteButton(data) {
            if (data.multi)
                openMulti("9", ["Ann", "Bob"]);
            else
                openSingle("9");
            var detail = data.multi ? multi : single;
            answer("9", [message("4", "1")]);
            poolHub.clear();
            var view = findChild(detail.messageList, "messageListView");
            waitForRendering(view);
            var button = findChild(view, "deleteButton");
            verify(button);
            button.signalonclicked();
            compare(sentWith(data.kind, Cmd.TRADE_PHONE_ANDROID_SMS_DELETE), [["4"]]);
            // The forward and copy tools hand the body on.
            findChild(view, "forwardButton").signalonclicked();
            compare(sentWith("window", Cmd.TRADE_MESSAGE_WINDOWS_NEW), [["1", "m4"]]);
        }

        // A body full of markup shows as typed and fetches nothing.
        function test_bodyIsPlainText() {
            var body = "<b>x</b><img src=\"http://127.0.0.1:" + loopback.port() + "/\">";
            openSingle("5");
            answer("5", [message("1", "1", { body: body })]);
            openMulti("6", ["Ann", "Bob"]);
            answer("6", [message("2", "1", { body: body })]);
            for (var d = 0; d < 2; ++d) {
                var detail = d === 0 ? single : multi;
                detail.visible = true;
                var view = findChild(detail.messageList, "messageListView");
                waitForRendering(view);
                var text = findChild(view, "balloonBody");
                compare(text.text, body);
                compare(text.textFormat, Text.PlainText);
            }
            wait(50);
            compare(loopback.connectionCount(), 0);
        }

        function test_sendSingle_data() {
            return [
                { tag: "success reloads", error: false, answer: ["-1"], kept: "", reload: true },
                { tag: "failure keeps the text", error: true, answer: ["-1"], kept: "hi", reload: false },
                { tag: "progress ignored", error: false, answer: ["-1", "50"], kept: "hi", reload: false },
                { tag: "another window", error: false, answer: ["1"], kept: "hi", reload: false }
            ];
        }
        function test_sendSingle(data) {
            openSingle("5");
            poolHub.clear();
            single.editor.text = "hi";
            single.editor.signalSend(single.editor.userType, "hi");
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_SMS_SEND),
                    [["hi", "13800000001", "-1", "7", "Ann", "ann", testPictures.path("ann.png"), "-1"]]);
            verify(!single.editor.enabled);
            poolHub.respond(data.error, Cmd.TRADE_PHONE_ANDROID_SMS_SEND, data.answer);
            compare(single.editor.text, data.kept);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION).length, data.reload ? 1 : 0);
            compare(single.editor.enabled, data.answer.length === 1 && data.answer[0] === "-1");
        }

        // An empty message is confirmed by the main program; declining enables the editor again.
        function test_emptySendAsksFirst() {
            openSingle("5");
            poolHub.clear();
            single.editor.signalSend("-1", "");
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_SMS_SEND).length, 0);
            compare(sentWith("window", Cmd.TRADE_PHONE_ANDROID_SMS_SEND)[0][0], " ");
            verify(!single.editor.enabled);
            poolHub.notify(true, Cmd.TraDE_VL_SMSSEND_CANCEL, []);
            verify(single.editor.enabled);
            verify(!single.isEmpertySmsSend);
        }

        // A send to several recipients joins every list and shows the text at once without an id.
        function test_sendMulti() {
            openMulti("6", ["Ann", ""]);
            answer("6", [message("2", "1")]);
            poolHub.clear();
            multi.editor.signalSend("-1", "hello");
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_SMS_SEND),
                    [["hello", "13900000000;13900000001", "-1", "1;", "Ann;", "ann;", ";", "-1"]]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SMS_SEND, ["-1"]);
            compare(rows(multi.messageList), ["", "2"]);
            compare(multi.messageList.messages.get(0).body, "hello");
            compare(multi.messageList.messages.get(0).date, "0");
            // The pending row goes without asking the phone.
            poolHub.clear();
            multi.messageList.removeAt(0);
            compare(poolHub.requests().length, 0);
            // The recipients' pop-up names an unnamed one "unknown" and messages a number through 60017.
            compare(multi.recipients.get(1).contact_name, "unknown");
            compare(multi.recipients.get(1).contact_photo, "qrc:/Image/contact/contact_head_def_s.png");
            mouseClick(findChild(multi, "recipientsButton"));
            verify(multi.recipientPopup.visible);
            waitForRendering(multi.recipientPopup);
            findChild(multi.recipientPopup, "recipientMessage").signalonclicked();
            compare(sentWith("window", Cmd.TRADE_MESSAGE_WINDOWS_NEW)[0][0], "0");
        }

        function test_simReply_data() {
            return [
                { tag: "two cards", reply: '{"sim_gemini":true,"simOne":"1","simTypeOne":"C","simTwo":"2","simTypeTwo":"G"}',
                  single: false, button: "C卡发送" },
                { tag: "blanks removed", reply: '{ "sim_gemini" : true, "simTypeOne" : "C", "simTypeTwo" : "G" }',
                  single: false, button: "C卡发送" },
                { tag: "second card absent", reply: '{"sim_gemini":true,"simTypeOne":"C","simTypeTwo":null}',
                  single: true, button: "发送" },
                { tag: "one card", reply: '{"sim_gemini":false}', single: true, button: "发送" },
                { tag: "not an object", reply: '3', single: true, button: "发送" },
                { tag: "unreadable keeps two cards", reply: 'sim_gemini=true', single: false, button: "C卡发送", first: true }
            ];
        }
        function test_simReply(data) {
            openSingle("5");
            var edit = single.editor;
            if (data.first)
                poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI,
                                ['{"sim_gemini":true,"simTypeOne":"C","simTypeTwo":"G"}']);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI, [data.reply]);
            compare(edit.issignalCard, data.single);
            compare(findChild(edit, "sendButton").btntext, data.button);
            compare(findChild(edit, "simButton").visible, !data.single && findChild(edit, "simButton").parent.visible);
        }

        // On two cards a clicked message picks its card; on one card nothing changes.
        function test_rowPicksTheCard_data() {
            return [
                { tag: "card 1", twoCards: true, sim: "1", userType: "1", button: "G卡发送" },
                { tag: "unknown card", twoCards: true, sim: "-1", userType: "0", button: "C卡发送" },
                { tag: "one card", twoCards: false, sim: "1", userType: "-1", button: "发送" }
            ];
        }
        function test_rowPicksTheCard(data) {
            openSingle("5");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI,
                            [data.twoCards ? '{"sim_gemini":true,"simTypeOne":"C","simTypeTwo":"G"}' : '{"sim_gemini":false}']);
            answer("5", [message("1", "1", { sim: data.sim })]);
            var view = findChild(single.messageList, "messageListView");
            waitForRendering(view);
            mouseClick(findChild(view, "balloonBody"));
            compare(single.editor.userType, data.userType);
            compare(findChild(single.editor, "sendButton").btntext, data.button);
            single.editor.signalSend(single.editor.userType, "x");
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_SMS_SEND).pop()[2], data.userType);
        }

        function test_sentMark_data() {
            return [
                { tag: "single failed", multi: false, status: "128", failed: true },
                { tag: "single sent", multi: false, status: "0", failed: false },
                { tag: "multi -1 sent", multi: true, status: "-1", failed: false },
                { tag: "multi 128 failed", multi: true, status: "128", failed: true },
                { tag: "multi 64 failed", multi: true, status: "64", failed: true }
            ];
        }
        function test_sentMark(data) {
            if (data.multi)
                openMulti("5", ["Ann", "Bob"]);
            else
                openSingle("5");
            var detail = data.multi ? multi : single;
            answer("5", [message("1", "2", { status: data.status })]);
            var view = findChild(detail.messageList, "messageListView");
            waitForRendering(view);
            var mark = findChild(view, "statusMark");
            verify(mark.visible);
            compare(mark.source.toString().indexOf("_f.png") > 0, data.failed);
        }

        // Messages that went out (sent, outbox, failed, queued) stand at the right in one green box;
        // a message just sent to several (outbox) was drawn grey at the left.
        function test_balloonSide_data() {
            return [
                { tag: "inbox", type: "1", sent: false },
                { tag: "sent", type: "2", sent: true },
                { tag: "outbox: just sent to several", type: "4", sent: true },
                { tag: "failed", type: "5", sent: true },
                { tag: "queued", type: "6", sent: true }
            ];
        }
        function test_balloonSide(data) {
            openMulti("5", ["Ann", "Bob"]);
            answer("5", [message("1", data.type, {}), message("2", "1", {})]);
            var view = findChild(multi.messageList, "messageListView");
            waitForRendering(view);
            var row = null;
            for (var i = 0; i < view.count; ++i) {
                var candidate = view.itemAtIndex(i);
                if (candidate && findChild(candidate, "balloonBody").text === "m1")
                    row = candidate;
                else
                    view.currentIndex = i;   // the row under test not focused: its own colour
            }
            verify(row);
            compare(row.sent, data.sent);
            var box = findChild(row, "balloonBox");
            verify(box);
            compare(box.mapToItem(row, 0, 0).x > 20, data.sent);
            compare(String(box.border.color) === "#b7d9b0", data.sent);
        }

        // The call button opens the dial pad with the conversation's number.
        function test_callButton() {
            openSingle("5");
            var button = findChild(single, "callButton");
            verify(button.visible);
            button.signalonclicked();
            // The main window's call board now holds the conversation's number.
            var board = findChild(root, "callBoard");
            verify(board);
            compare(board.number, "13800000001");
            root.mainObj.mainHideCallBoard();
        }

        // The navigation's entries lie one under the other, as wide as the column, with their counts.
        function test_navigationEntries() {
            var entries = [findChild(page, "msgEntry0"), findChild(page, "msgEntry1"), findChild(page, "msgEntry2")];
            for (var i = 0; i < 3; ++i) {
                verify(entries[i]);
                compare(entries[i].width, entries[i].parent.width);
                if (i > 0)
                    compare(entries[i].y, entries[i - 1].y + entries[i - 1].height);
            }
            poolHub.respond(false, Cmd.SET_SMS_THREAD_TOTAL_COUNT, ["7"]);
            var label = entries[0].children[1];
            compare(label.children[0].text, "(7)");
        }

        // A right click opens the menu at the mouse; its rows run the toolbar's actions.
        function test_contextMenu() {
            messageRows.fillSessions([{ threadId: "5", numbers: ["13800000001"], names: ["Ann"], body: "hi" }]);
            var list = findChild(page, "msgList");
            waitForRendering(list);
            var row = findChild(list, "msgRowName");
            mouseClick(row, 5, 5, Qt.RightButton);
            var mid = list.parent.parent.parent;
            var menu = mid.contextMenu;
            verify(menu);
            compare(menu.objectName, "msgContextMenu");
            compare(menu.height, 3 * 31 + 10);
            poolHub.clear();
            menu.signalItemClicked(2);
            compare(sentWith("request", Cmd.TRADE_VL_REQUEST_MESSAGE), [[]]);
            verify(!mid.contextMenu);
            // A press outside it removes the next one.
            mouseClick(row, 5, 5, Qt.RightButton);
            verify(mid.contextMenu);
            mouseClick(root, 5, 5);
            verify(!mid.contextMenu);
            messageRows.fillSessions([]);
        }
    }
}
