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
        name: "ContactScreen"
        when: windowShown
        property var root: loader.item
        property var page: findChild(loader.item, "contactPage")
        property var pane: findChild(loader.item, "contactRightUi")

        function sentWith(kind, code) {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === kind && all[i].code === code)
                    found.push(all[i].data);
            }
            return found;
        }
        function contacts() {
            contactRows.fillContacts([
                { id: "1", name: "Ann", spelling: "ann", numbers: ["111", "112"], star: "1" },
                { id: "2", name: "Bob", spelling: "bob", numbers: ["222"], groups: ["5"] },
                { id: "3", name: "Cy", spelling: "cy", numbers: [] }
            ]);
        }

        function init() {
            findChild(root, "centerContent").showPage(1);
            page.connected = true;
            page.openPage(Cmd.ContactPageGroupType, Cmd.ContactPageNameGroup);
            page.currentEntry = "group";
            page.searchDelay = 10;
            MyContactModel.clear();
            MyCalllogsModel.clear();
            pane.setContact("", "", "", "");
            poolHub.clear();
        }

        function test_pageQueries_data() {
            return [
                { tag: "favourites", type: Cmd.ContactPageGroupType, name: "star", code: Cmd.QUERY_CONTACT_STAR, args: [""] },
                { tag: "a group", type: Cmd.ContactPageGroupType, name: "7", code: Cmd.QUERY_CONTACT_GROUP, args: ["7"] },
                { tag: "all calls", type: Cmd.ContactPageRecordType, name: "record", code: Cmd.QUERY_CONTACT_CALLLOGS, args: [""] },
                { tag: "missed calls", type: Cmd.ContactPageRecordType, name: "3", code: Cmd.QUERY_CONTACT_CALLLOG, args: ["3"] }
            ];
        }
        function test_pageQueries(data) {
            page.changePage(data.type, data.name);
            compare(sentWith("request", data.code), [data.args]);
            poolHub.clear();
            page.changePage(data.type, data.name);   // the page already open: nothing
            compare(poolHub.requests().length, 0);
        }

        // A change the phone reports refills the open list in place and reads the chosen contact
        // again: the pane keeps it (updated) and the row stays chosen; only an answer that the
        // mirror no longer holds it empties the pane.
        function test_modelChangeKeepsTheChosenContact() {
            contacts();
            MyContactModel.setContactSignalCheckedByIndex(MyContactModel.getContactIndexById("2"), true);
            pane.setContact("2", "", "", "");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [JSON.stringify({ id: "2", name: "Bob", star: "0" }), ""]);
            compare(pane.contactName, "Bob");
            poolHub.clear();

            poolHub.notify(false, Cmd.CONTACT_MODEL_DATA_CHANGED, []);
            compare(sentWith("request", Cmd.QUERY_CONTACT_GROUPS), [[""]]);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE), [["2"]]);
            compare(sentWith("request", Cmd.TRADE_MESSAGE_GETCONTACT_CALLLOGS), [["2"]]);
            compare(pane.contactId, "2");
            compare(pane.contactName, "Bob");

            contactRows.fillContacts([
                { id: "1", name: "Ann", spelling: "ann", numbers: ["111"] },
                { id: "2", name: "Bobby", spelling: "bobby", numbers: ["222"], star: "1" },
                { id: "4", name: "Dee", spelling: "dee", numbers: ["444"] }
            ]);
            compare(MyContactModel.getAllCheckedContactId(), ["2"]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [JSON.stringify({ id: "2", name: "Bobby", star: "1" }), ""]);
            compare(pane.contactName, "Bobby");
            compare(pane.star, "1");

            // Another contact's answer, and the agent's own failed answer, leave it; its own
            // "not held" answer lets it go.
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, ["1"]);
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, ["", ""]);
            compare(pane.contactId, "2");
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, ["2"]);
            compare(pane.contactId, "");
            compare(pane.contactName, "");
        }

        // A refill leaves a scrolled list where it stood; another page starts at the top.
        function test_refillKeepsThePlace() {
            var rows = [];
            for (var i = 0; i < 80; ++i)
                rows.push({ id: String(i + 1), name: "N" + (100 + i), spelling: "n" + (100 + i), numbers: [String(1000 + i)] });
            contactRows.fillContacts(rows);
            var view = findChild(page, "contactListView");
            waitForRendering(view);
            view.contentY = 1200;
            compare(view.contentY, 1200);
            poolHub.notify(false, Cmd.CONTACT_MODEL_DATA_CHANGED, []);
            contactRows.fillContacts(rows);
            tryCompare(view, "contentY", 1200);
            waitForRendering(view);
            compare(view.contentY, 1200);
            page.changePage(Cmd.ContactPageGroupType, Cmd.ContactPageNameStar);
            contactRows.fillContacts(rows);
            waitForRendering(view);
            compare(view.contentY, view.originY);
        }

        function test_deleteAndSms() {
            contacts();
            page.deleteChecked();
            compare(sentWith("window", Cmd.MENTIONS_NOCONTACT_SELECT).length, 1);
            compare(sentWith("window", Cmd.TRADE_PHONE_ANDROID_CONTACT_DELETE).length, 0);
            page.groupSms();
            compare(sentWith("window", Cmd.TRADE_MESSAGE_WINDOWS_NEW), [["0"]]);
            MyContactModel.setContactCheckedByIndex(0, true);
            MyContactModel.setContactCheckedByIndex(1, true);
            poolHub.clear();
            page.deleteChecked();
            compare(sentWith("window", Cmd.TRADE_PHONE_ANDROID_CONTACT_DELETE), [["1", "2"]]);
            page.groupSms();
            compare(sentWith("window", Cmd.TRADE_MESSAGE_WINDOWS_NEW), [["0", "111", "112", "222"]]);

            page.changePage(Cmd.ContactPageRecordType, "record");
            contactRows.fillCalls([{ id: "c1", number: "555", date: "1700000000000", type: "3" }]);
            poolHub.clear();
            page.deleteChecked();
            compare(sentWith("window", Cmd.MENTIONS_NOCALLS_SELECT).length, 1);
            MyCalllogsModel.setCalllogsCheckedByIndex(0, true);
            page.deleteChecked();
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CALLLOGS_DELETE), [["c1"]]);
        }

        function test_counters() {
            poolHub.respond(false, Cmd.STARRED_NUMBER_CHANGED, ["4"]);
            poolHub.respond(false, Cmd.ALL_GROUPS_NUMBER_CHANGED, ["12"]);
            poolHub.respond(false, Cmd.CALLS_GROUPS_DATA_CHANGED, ["1", "2", "3"]);
            compare(page.starCount, "4");
            compare(page.contactCount, "12");
            compare(page.callCount, "6");
            compare(page.callTypeModel.get(2).count, "3");
            poolHub.notify(false, Cmd.TRADE_VL_REQUEST_CONTACT, []);
            compare(page.starCount, "0");
            compare(page.callTypeModel.get(0).count, "0");
        }

        function test_groupLists() {
            var ten = [];
            for (var i = 0; i < 10; ++i)
                ten.push({ id: String(i + 1), title: "G" + i, groupCount: String(i) });
            poolHub.respond(false, Cmd.GROUPS_DATA_CHANGED, [JSON.stringify(ten)]);
            compare(page.groupModel.count, 10);
            compare(findChild(page, "groupList").height, 330);
            compare(page.addGroupVisible, true);
            poolHub.respond(false, Cmd.GROUPS_DATA_INSERT,
                            [JSON.stringify([{ id: "3", title: "dup", groupCount: "0" },
                                             { id: "40", title: "System Group: Work", groupCount: "0" }])]);
            compare(page.groupModel.count, 11);
            compare(page.groupModel.get(10).title, "Work");
            poolHub.respond(false, Cmd.GROUPS_DATA_CHANGED, ["{not json"]);
            compare(page.groupModel.count, 11);
            var twenty = ten.concat(ten.map(function (g) { return { id: g.id + "x", title: g.title, groupCount: "0" }; }));
            poolHub.respond(false, Cmd.GROUPS_DATA_CHANGED, [JSON.stringify(twenty)]);
            compare(findChild(page, "groupList").height, 420);
        }

        function test_groupsQueryThenCounts() {
            poolHub.respond(false, Cmd.SET_CONTACT_GROUP_COUNT, [JSON.stringify([{ id: "8", count: "5" }])]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_GROUPS_QUERY, [JSON.stringify([{ id: "8", title: "Family" }])]);
            compare(page.groupModel.count, 2);
            compare(page.groupModel.get(0).id, "-1");
            compare(page.groupModel.get(0).title, "未分组");
            compare(page.groupModel.get(1).groupCount, "5");
        }

        function test_starClickAndSearchHit() {
            contacts();
            var view = findChild(page, "contactListView");
            waitForRendering(view);
            var star = findChild(view.itemAtIndex(0), "rowStar");
            mouseClick(star);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED), [["1", "0"]]);

            page.changePage(Cmd.ContactPageRecordType, "record");
            root.searchPostion("MyContactModel", "", "mobileContact", "2", "");
            compare(page.currentPageMainType, Cmd.ContactPageGroupType);
            contacts();
            tryCompare(pane, "contactId", "2");
            compare(MyContactModel.getAllCheckedContactId(), ["2"]);
        }

        function test_detailPane() {
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_LABELS,
                            [JSON.stringify({ phone_labels: ["Home", "Mobile"], email_labels: ["Work"],
                                              org_labels: [], IM_labels: [], location_labels: [] })]);
            poolHub.respond(false, Cmd.GROUPS_DATA_CHANGED, [JSON.stringify([{ id: "5", title: "Friends", groupCount: "1" }])]);
            pane.setContact("9", "", "", "");
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE), [["9"]]);
            compare(sentWith("request", Cmd.TRADE_MESSAGE_GETCONTACT_CALLLOGS), [["9"]]);
            var odd = "A\"b\\c\nd\te\u0001";
            var contact = { id: "9", name: odd, star: "1",
                            addresses: [{ value: "123", type: "0", label: "Own" }, { value: "456", type: "2", label: "" }],
                            emails: [], IMs: [], locations: [], organizations: [],
                            notes: [{ value: "first" }, { value: "last" }], groups: [{ group: "5" }, { group: "77" }] };
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [JSON.stringify({ id: "8" }), ""]);
            compare(pane.contactName, "");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_COMPLETE, [JSON.stringify(contact), testPictures.path("p.jpg")]);
            compare(pane.contactName, odd);
            compare(pane.items.length, 2);
            compare(pane.items[0].label, "Own");
            compare(pane.items[1].label, "Mobile");
            compare(pane.note, "last");
            compare(pane.groupText, "Friends; ");
            var editor = JSON.parse(pane.editorJson);
            compare(Object.keys(editor), ["id", "name", "star", "addresses", "emails", "IMs", "locations",
                                          "organizations", "notes", "groups"]);
            compare(editor.name, odd);
            compare(editor.star, 1);
            compare(editor.emails, []);
            compare(editor.groups, [{ id: "5", value: "Friends" }]);
            compare(Object.keys(editor.addresses[0]), ["value", "type", "labelflag", "label"]);

            pane.edit();
            compare(sentWith("request", Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_SHOW), [["1", pane.editorJson, testPictures.path("p.jpg")]]);
            pane.toggleStar();
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED), [["9", "0"]]);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED, ["9"]);
            compare(pane.star, "0");

            poolHub.notify(false, Cmd.MENTIONS_UI_GET_NEWPHONTO_PAHT, [testPictures.path("new.png"), "9", "1"]);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO), [["9", testPictures.path("new.png")]]);

            poolHub.respond(false, Cmd.TRADE_MESSAGE_GETCONTACT_CALLLOGS, ["8", "[]"]);
            poolHub.respond(false, Cmd.TRADE_MESSAGE_GETCONTACT_CALLLOGS,
                            ["9", JSON.stringify([{ id: "a", duration: "3725", number: "111", date: "1700000000000", type: "1", sim: "" },
                                                  { id: "b", duration: "59", number: "222", date: "1700000100000", type: "3", sim: "1" }])]);
            compare(pane.callHistory.count, 2);
            compare(pane.callHistory.get(0).id, "b");
            compare(pane.currentNumber, "222");
            compare(pane.callHistory.get(1).sim, "-1");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CALLLOGS_DELETE, ["b"]);
            compare(pane.callHistory.count, 1);

            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_DELETE, ["4", "9"]);
            compare(pane.contactId, "");
            compare(pane.items.length, 0);
        }

        function test_simAnswer_data() {
            return [
                { tag: "dual", text: JSON.stringify({ sim_gemini: true, simTypeOne: "C", simTypeTwo: "G" }), dual: true },
                { tag: "one card", text: JSON.stringify({ sim_gemini: true, simTypeOne: "C" }), dual: false },
                { tag: "unreadable", text: "{sim_gemini:true", dual: false }
            ];
        }
        function test_simAnswer(data) {
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI, [data.text]);
            compare(pane.dualSim, data.dual);
            compare(pane.callSim, data.dual ? "0" : "-1");
        }
    

        function test_callBoard_data() {
            return [
                { tag: "one card", text: JSON.stringify({ sim_gemini: false }), shown: false, calls: [["10086", "-1"]] },
                { tag: "one of two types", text: JSON.stringify({ sim_gemini: true, simTypeOne: "C" }), shown: false,
                  calls: [["10086", "-1"]] },
                { tag: "unreadable", text: "{sim", shown: false, calls: [["10086", "-1"]] },
                { tag: "two cards", text: "{ \"sim_gemini\" : true, \"simTypeOne\": \"C\", \"simTypeTwo\": \"G\" }",
                  shown: true, calls: [] }
            ];
        }
        function test_callBoard(data) {
            var board = findChild(root, "callBoard");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI, [data.text]);
            root.mainObj.mainShowCallBoard("10086", 2000, 40);
            compare(board.visible, data.shown);
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CALL), data.calls);
            if (!data.shown)
                return;
            compare(board.x, root.width - board.width - 15);
            compare(board.y, 50);
            mouseClick(findChild(board, "callBoardG"));
            compare(sentWith("request", Cmd.TRADE_PHONE_ANDROID_CALL), [["10086", "1"]]);
            compare(board.visible, false);
            // A press elsewhere in the window hides it (one on it reached its card above).
            root.mainObj.mainShowCallBoard("10010", 100, 100);
            compare(board.visible, true);
            mousePress(root, 5, 600);
            mouseRelease(root, 5, 600);
            compare(board.visible, false);
        }
    }
}
