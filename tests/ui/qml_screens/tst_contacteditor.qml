import QtQuick 2.15
import QtTest 1.15
import MyDataPool 1.1
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/qml/icontrol"
import "qrc:/UI/qml/message/messagesend"

Item {
    id: testRoot
    width: 978
    height: 686

    Loader { id: editorLoader; source: "qrc:/UI/qml/global/editContactInfo/EditContactInfo.qml" }
    Loader { id: dialogLoader; x: 500; source: "qrc:/UI/qml/global/editContactInfo/IPopUpEditDialog.qml" }
    DataPool { id: barPool }
    IContactTopControlBarItem {
        id: barItem
        x: 500; y: 300; width: 30; height: 30
        pool: barPool
        tipText: "刷新"
        img_n: "qrc:/Image/contact/contact_top_fresh_n.png"
    }
    SignalSpy { id: barClicks; target: barItem; signalName: "clicked" }
    SimCardSelect { id: simSelect; x: 600; y: 300 }
    SignalSpy { id: simChosen; target: simSelect; signalName: "signalSimselected" }
    SignalSpy { id: simClosed; target: simSelect; signalName: "signalClose" }

    TestCase {
        name: "ContactEditor"
        when: windowShown
        property var editor: editorLoader.item
        property var center: editorLoader.item.center
        property var dialog: dialogLoader.item

        function sentWith(kind, code) {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === kind && all[i].code === code)
                    found.push(all[i].data);
            }
            return found;
        }
        function codesSent() {
            return poolHub.requests().filter(function (r) { return r.kind === "request"; })
                                     .map(function (r) { return r.code; });
        }
        function labels() {
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_LABELS,
                           [JSON.stringify({ phone_labels: ["住宅", "手机", "自定义"], email_labels: ["工作", "自定义"],
                                             IM_labels: ["QQ"], location_labels: ["家"], org_labels: ["公司"] })]);
        }
        function groups(list) {
            poolHub.respond(false, Cmd.GROUPS_DATA_CHANGED, [JSON.stringify(list)]);
        }
        function groupIds() {
            var out = [];
            for (var i = 0; i < center.groupModel.count; ++i)
                out.push(center.groupModel.get(i).id + (center.groupModel.get(i).checked ? "*" : ""));
            return out;
        }
        function openNew() { poolHub.notify(true, Cmd.MENTIONS_UI_SENDDATATO_EDITCONTACTINFO, ["0"]); }
        function openEdit(contact, photo) {
            poolHub.notify(true, Cmd.MENTIONS_UI_SENDDATATO_EDITCONTACTINFO, ["1", JSON.stringify(contact), photo || ""]);
        }
        function contact(extra) {
            var c = { id: "9", name: "Ann", star: 1,
                      addresses: [{ value: "111", type: "2", label: "手机" }, { value: "222", type: "0", label: "Own" }],
                      emails: [], IMs: [], locations: [], organizations: [], notes: [{ value: "hi" }],
                      groups: [{ id: "5", value: "Friends" }] };
            for (var k in extra)
                c[k] = extra[k];
            return c;
        }

        function init() {
            // The editor starts each case without groups, with the phone's labels.
            groups([]);
            center.groupModel.clear();
            labels();
            groups([{ id: "-1", title: "未分组" }, { id: "5", title: "Friends" }, { id: "6", title: "Work" }]);
            openNew();
            poolHub.clear();
        }

        function test_emptyOrNot_data() {
            return [
                { tag: "nothing", fill: function () {}, sent: false },
                { tag: "an empty number row", fill: function () { center.addRow(Cmd.label_Tel); }, sent: false },
                { tag: "only an address", fill: function () { center.setValue(Cmd.label_address, 0, "Main St 1"); }, sent: true },
                { tag: "only a group", fill: function () { center.toggleGroup(1); }, sent: true },
                { tag: "only a note", fill: function () { center.note = "n"; }, sent: true }
            ];
        }
        function test_emptyOrNot(data) {
            data.fill();
            mouseClick(findChild(editor, "editSave"));
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT).length, data.sent ? 1 : 0);
            compare(sentWith("window", Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_CLOSE), [[]]);
        }

        function test_sentJson() {
            var odd = "A\"b\\c\nd\te\u0001f\r";
            openEdit(contact({ name: odd, notes: [{ value: "x\"y" }, { value: "\\z" }] }));
            compare(center.name, odd);
            compare(center.note, "x\"y\\z");
            compare(center.groupText, "Friends,");
            center.addRow(Cmd.label_Tel);           // empty: left out, also as the last row
            center.setValue(Cmd.label_email, 0, "a@b.c");
            center.checkedGroups = center.checkedGroups.concat(["7,8"]);   // no number: left out
            center.toggleGroup(1);
            center.save();
            var sent = sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_UPDATE);
            compare(sent.length, 1);
            compare(sent[0][0], "9");
            var text = sent[0][1];
            verify(text.indexOf(" ") < 0);
            var json = JSON.parse(text);
            compare(Object.keys(json), ["id", "name", "star", "addresses", "emails", "IMs", "locations", "organizations",
                                        "notes", "groups"]);
            compare(json.name, odd);
            verify(text.indexOf("\"star\":\"1\"") > 0);
            compare(json.addresses, [{ value: "111", type: "2", label: "" }, { value: "222", type: "0", label: "Own" }]);
            compare(json.emails, [{ value: "a@b.c", type: "1", label: "" }]);
            compare(json.IMs, []);
            compare(json.notes, [{ value: "x\"y\\z" }]);
            verify(text.indexOf("\"groups\":[{\"group\":5},{\"group\":6}]") > 0);
            // No photo was picked: none is sent.
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO).length, 0);
        }

        function test_uncheckedGroupLeavesField() {
            openEdit(contact({}));
            center.toggleGroup(1);
            center.toggleGroup(0);
            compare(center.groupText, "Work,");
            center.save();
            compare(JSON.parse(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_UPDATE)[0][1]).groups, [{ group: 6 }]);
        }

        function test_photo() {
            openEdit(contact({}), testPictures.path("old.jpg"));
            mouseClick(findChild(editor, "editPhoto"));
            compare(sentWith("window", Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT), [["9", "2"]]);
            poolHub.notify(false, Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT, [testPictures.path("other.png"), "8", "2"]);   // another contact
            poolHub.notify(false, Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT, [testPictures.path("new.png"), "9", "2"]);
            compare(center.photoPath, testPictures.path("new.png"));
            poolHub.clear();
            center.save();
            compare(codesSent(), [Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO, Cmd.TRADE_PHONE_ANDROID_CONTACT_UPDATE]);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO), [["9", testPictures.path("new.png")]]);

            // A new contact's photo follows its insert, once.
            openNew();
            center.name = "New";
            poolHub.notify(false, Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT, [testPictures.path("n.png"), "", "2"]);
            poolHub.clear();
            center.save();
            compare(codesSent(), [Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT]);
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT, ["77"]);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO).length, 0);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT, ["77"]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT, ["77"]);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO), [["77", testPictures.path("n.png")]]);
            // Without a picked photo nothing follows.
            openNew();
            center.name = "Plain";
            center.save();
            poolHub.clear();
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT, ["78"]);
            compare(poolHub.requests().length, 0);
        }

        function test_openings() {
            poolHub.notify(true, Cmd.MENTIONS_UI_SENDDATATO_EDITCONTACTINFO, ["2", "10086"]);
            compare(center.title, "新建联系人");
            var phones = center.rowsOf(Cmd.label_Tel);
            compare(phones.count, 1);
            compare(phones.get(0).value, "10086");
            compare(phones.get(0).label, "住宅");
            compare(center.rowsOf(Cmd.label_org).get(0).label, "公司");

            poolHub.notify(true, Cmd.MENTIONS_UI_SENDDATATO_EDITCONTACTINFO, ["7", "x"]);   // unknown mode: unchanged
            compare(phones.get(0).value, "10086");
            poolHub.notify(true, Cmd.MENTIONS_UI_SENDDATATO_EDITCONTACTINFO, ["1", "{broken"]);
            compare(phones.get(0).value, "10086");

            poolHub.notify(true, Cmd.MENTIONS_UI_SENDDATATO_EDITCONTACTINFO, ["3", "9"]);
            compare(center.title, "编辑联系人");
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE), [["9"]]);
            var answer = { id: "8", name: "Other" };
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [JSON.stringify(answer), ""]);
            compare(center.name, "");
            answer = { id: "9", name: "Lee", star: "0", addresses: [{ value: "1", type: "2" }, { value: "2", type: "0", label: "Mine" }],
                       emails: [{ value: "e", type: "1" }], notes: [{ value: "a" }, { value: "b" }], groups: [{ group: 6 }, { group: 99 }] };
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [JSON.stringify(answer), testPictures.path("lee.jpg")]);
            compare(center.name, "Lee");
            compare(phones.get(0).label, "手机");
            compare(phones.get(1).label, "Mine");
            compare(center.rowsOf(Cmd.label_email).get(0).label, "工作");
            compare(center.note, "ab");
            compare(center.groupText, "Work,");
            compare(center.photoPath, testPictures.path("lee.jpg"));
            center.save();
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_UPDATE)[0][0], "9");
        }

        function test_groupMerge_data() {
            return [
                { tag: "renamed", answer: [["-1", ""], ["5", "Pals"], ["6", "Work"]], ids: ["5*", "6*"], text: "Work,Pals," },
                { tag: "one gone", answer: [["-1", ""], ["6", "Work"]], ids: ["6*"], text: "Work," },
                { tag: "one more", answer: [["-1", ""], ["5", "X"], ["6", "Y"], ["8", "Z"]], ids: ["5*", "6*"], text: "Friends,Work," },
                { tag: "unreadable", answer: null, ids: ["5*", "6*"], text: "Friends,Work," }
            ];
        }
        function test_groupMerge(data) {
            center.toggleGroup(0);
            center.toggleGroup(1);
            if (data.answer === null)
                poolHub.respond(false, Cmd.GROUPS_DATA_CHANGED, ["[{"]);
            else
                groups(data.answer.map(function (g) { return { id: g[0], title: g[1] }; }));
            compare(groupIds(), data.ids);
            compare(center.groupText, data.text);
        }

        function test_groupInsert() {
            poolHub.respond(false, Cmd.GROUPS_DATA_INSERT, [JSON.stringify([{ id: "5", title: "Friends" }, { id: "-1", title: "" },
                                                                             { id: "12", title: "New" }])]);
            compare(groupIds(), ["5", "6", "12*"]);
            compare(center.groupText, "New,");
            center.groupModel.clear();
            poolHub.respond(false, Cmd.GROUPS_DATA_INSERT, [JSON.stringify([{ id: "13", title: "Later" }])]);
            compare(center.groupModel.count, 0);
        }

        function test_labels() {
            center.chooseLabel(Cmd.label_Tel, 0, 2);
            compare(center.rowsOf(Cmd.label_Tel).get(0).label, "手机");
            compare(center.rowsOf(Cmd.label_Tel).get(0).type, "2");
            center.addRow(Cmd.label_Tel);
            center.chooseLabel(Cmd.label_Tel, 1, 3);    // "自定义"
            compare(sentWith("request", Cmd.TRADE_VL_POPUPEDIT_DIALOG_SHOW), [[String(Cmd.label_Tel)]]);
            poolHub.notify(true, Cmd.MENTIONS_UI_RETURNDATATO_POPUPEDITDIALOG, [String(Cmd.label_email), "Wrong"]);
            compare(center.rowsOf(Cmd.label_Tel).get(1).label, "住宅");
            poolHub.notify(true, Cmd.MENTIONS_UI_RETURNDATATO_POPUPEDITDIALOG, [String(Cmd.label_Tel), "Boat \"1\""]);
            compare(center.rowsOf(Cmd.label_Tel).get(1).label, "Boat \"1\"");
            compare(center.rowsOf(Cmd.label_Tel).get(1).type, "0");
            center.setValue(Cmd.label_Tel, 1, "5");
            center.save();
            compare(JSON.parse(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT)[0][0]).addresses,
                    [{ value: "5", type: "0", label: "Boat \"1\"" }]);

            center.removeRow(Cmd.label_Tel, 1);
            compare(center.rowsOf(Cmd.label_Tel).count, 1);
            center.removeRow(Cmd.label_Tel, 0);         // the first row stays
            compare(center.rowsOf(Cmd.label_Tel).count, 1);
        }

        function test_nameDialog_data() {
            return [
                { tag: "new group", args: ["16", "", ""], title: "添加分组", input: "A\"b\\", sent: [["16", "A\\\"b\\\\", ""]] },
                { tag: "rename", args: ["17", "Old", "5"], title: "编辑分组", input: "New", sent: [["17", "New", "5"]] },
                { tag: "rename unchanged", args: ["17", "Old", "5"], title: "编辑分组", input: "Old", sent: [] },
                { tag: "custom label", args: ["11", "", ""], title: "添加分类", input: "A\"b", sent: [["11", "A\"b", ""]] }
            ];
        }
        function test_nameDialog(data) {
            poolHub.notify(true, Cmd.MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, data.args);
            compare(dialog.title, data.title);
            compare(dialog.input.text, data.args[0] === "17" ? data.args[1] : "");
            dialog.input.text = data.input;
            poolHub.clear();
            dialog.input.forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(sentWith("window", Cmd.MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG), data.sent);
            compare(sentWith("window", Cmd.TRADE_VL_POPUPEDIT_DIALOG_CLOSE), [[]]);
        }

        function test_topControlBarItem() {
            mouseMove(barItem, 5, 5);
            var tips = sentWith("window", Cmd.MENTIONS_UI_SHOWTIPS);
            compare(tips.length, 1);
            compare(tips[0][0], "刷新");
            compare(tips[0][1], "500");
            compare(tips[0][2], "330");
            mouseClick(barItem);
            compare(barItem.checked, true);
            compare(barClicks.count, 1);
            compare(barClicks.signalArguments[0][0], true);
        }

        function test_simCardSelect() {
            mouseMove(simSelect, 50, 60);
            mouseClick(simSelect, 50, 60);
            compare(simSelect.cardType, "1");
            compare(simChosen.signalArguments[simChosen.count - 1][0], "1");
            mouseClick(simSelect, 50, 10);
            compare(simSelect.cardType, "0");
            mouseMove(testRoot, 5, 5);
            verify(simClosed.count > 0);
        }
    }
}
