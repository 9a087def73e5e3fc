import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd

Item {
    id: testRoot
    width: 400
    height: 600

    Loader {
        id: loader
        source: "qrc:/UI/qml/search/SearchMergeFrame.qml"
        onLoaded: item.visible = true
    }

    SignalSpy { id: callSpy; target: loader.item ? loader.item.tip : null; signalName: "callRequested" }
    SignalSpy { id: openSpy; target: loader.item ? loader.item.tip : null; signalName: "openRequested" }

    TestCase {
        name: "SearchTip"
        when: windowShown
        property var frame: loader.item
        property var tip: loader.item ? loader.item.tip : null

        function contactRow(extra) {
            var row = { head: "contact", resulthead: "张三", resultleft: "13800138000", resultright: "",
                        photourl: "", address: "13800138000", primtKey: "zs", contactId: "7", thread_id: "", msgId: "" };
            for (var k in extra)
                row[k] = extra[k];
            return row;
        }
        function msgRow(extra) {
            var row = { head: "msg", resulthead: "hello there", resultleft: "张三", resultright: "1500000000000",
                        photourl: "", address: "13800138000", primtKey: "hello", contactId: "7", thread_id: "3",
                        msgId: "31" };
            for (var k in extra)
                row[k] = extra[k];
            return row;
        }
        // The search puts the rows in, then its answer tells the pop-up.
        function answer(contacts, msgs, key) {
            searchRows.fill(contacts, msgs);
            poolHub.notify(false, Cmd.SEARCH_UI_MANAGER_FINISH, [JSON.stringify(contacts), JSON.stringify(msgs), key]);
            waitForRendering(tip);
        }
        // The rows the view shows now, in order (delegates of earlier answers may linger until
        // they are deleted).
        function rowsOf() {
            var list = findChild(tip, "searchList");
            list.forceLayout();
            var out = [];
            for (var i = 0; i < list.count; ++i) {
                var row = list.itemAtIndex(i);
                if (row && row.visible)
                    out.push(row);
            }
            return out;
        }
        // The section header shown now (the view keeps earlier ones around).
        function sectionOf(name) {
            var list = findChild(tip, "searchList");
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var child = list.contentItem.children[i];
                if (child.objectName === "section_" + name && child.visible)
                    return child;
            }
            return null;
        }

        function init() {
            frame.visible = true;
            frame.clear();
            poolHub.clear();
            callSpy.clear();
            openSpy.clear();
        }

        function test_contactPhotoFromThePc() {
            // A contact photo is a file on the PC: the row shows it, not the default head.
            var photo = fixturesDir + "/apktool/package/res/drawable/icon.png";
            answer([contactRow({ photourl: photo })], [], "zs");
            var rows = rowsOf();
            compare(rows.length, 1);
            var picture = findChild(rows[0], "rowPhoto");
            tryCompare(picture, "status", Image.Ready);
            compare(String(picture.source), "file://" + photo);
        }

        function test_emptyAnswerShowsNothingFound() {
            answer([], [], "zz");
            var empty = findChild(tip, "searchEmpty");
            // The view tells its count on its next layout.
            tryVerify(function() { return empty.visible; });
            compare(findChild(tip, "searchEmptyText").text, "暂无数据");
            var picture = empty.children[0];
            compare(picture.status, Image.Ready);
            // Any answer with hits hides it.
            answer([contactRow({})], [], "zs");
            tryVerify(function() { return !empty.visible; });
        }

        // A hit without a number has nothing to call or write to.
        function test_emptyAddressIsInert() {
            answer([contactRow({ address: "", resultleft: "" })], [], "zs");
            var row = rowsOf()[0];
            mouseClick(findChild(row, "callButton"));
            mouseClick(findChild(row, "msgButton"));
            compare(callSpy.count, 0);
            compare(poolHub.requests().length, 0);
            // With a number both work.
            frame.clear();
            answer([contactRow({})], [], "zs");
            row = rowsOf()[0];
            mouseClick(findChild(row, "callButton"));
            compare(callSpy.count, 1);
            compare(callSpy.signalArguments[0][0], "13800138000");
            mouseClick(findChild(row, "msgButton"));
            compare(poolHub.requests()[0].data, ["0", "13800138000"]);
        }

        // A collapsed section keeps its header; the next key opens it again.
        function test_collapseAndNewKey() {
            answer([contactRow({})], [msgRow({})], "h");
            compare(rowsOf().length, 2);
            var header = sectionOf("msg");
            verify(header);
            mouseClick(header);
            verify(!tip.msg);
            tryVerify(function() { return rowsOf().length === 1; });
            verify(sectionOf("msg"));
            frame.clear();
            answer([contactRow({})], [msgRow({})], "he");
            verify(tip.msg);
            tryVerify(function() { return rowsOf().length === 2; });
        }

        // A key typed while a section is still opening again: the new rows stand at their full
        // height at once, not at the opening's height of the moment.
        function test_newKeyWhileASectionOpens() {
            answer([contactRow({})], [msgRow({})], "h");
            mouseClick(sectionOf("contact"));
            tryVerify(function() { return rowsOf().length === 1; });
            mouseClick(sectionOf("contact"));
            verify(tip.contact);
            frame.clear();
            answer([contactRow({}), contactRow({ contactId: "8" })], [msgRow({})], "he");
            var rows = rowsOf();
            compare(rows.length, 3);
            for (var i = 0; i < rows.length; ++i)
                compare(rows[i].height, 40);
        }

        // A press that begins on a button and ends elsewhere on the row does nothing; one that
        // begins on the row and ends on a button opens the row's page.
        function test_pressMovedOffAButton_data() {
            return [
                { tag: "call button to the text", from: "callButton", to: "rowHead", calls: 0, opens: 0 },
                { tag: "message button to the call button", from: "msgButton", to: "callButton", calls: 0, opens: 0 },
                { tag: "text to the call button", from: "rowHead", to: "callButton", calls: 0, opens: 1 }
            ];
        }
        function test_pressMovedOffAButton(data) {
            answer([contactRow({})], [], "zs");
            var row = rowsOf()[0];
            var from = findChild(row, data.from);
            var to = findChild(row, data.to);
            var start = from.mapToItem(row, from.width / 2, from.height / 2);
            var end = to.mapToItem(row, to.width / 2, to.height / 2);
            mouseMove(row, start.x, start.y);
            mousePress(row, start.x, start.y);
            mouseMove(row, end.x, end.y);
            mouseRelease(row, end.x, end.y);
            compare(callSpy.count, data.calls);
            compare(openSpy.count, data.opens);
            compare(poolHub.requests().length, 0);
        }

        // A collapsed section of thousands of rows costs the view no delegate per hidden row.
        function test_collapsedSectionMakesNoDelegates() {
            var contacts = [];
            for (var i = 0; i < 3000; ++i)
                contacts.push(contactRow({ contactId: String(i) }));
            answer(contacts, [msgRow({}), msgRow({ msgId: "32" })], "h");
            mouseClick(sectionOf("contact"));
            verify(!tip.contact);
            tryVerify(function() { return rowsOf().length === 2; });
            var list = findChild(tip, "searchList");
            compare(list.count, 3);
            verify(list.contentItem.children.length < 50);
            verify(sectionOf("contact"));
            mouseClick(sectionOf("contact"));
            tryVerify(function() { return list.count === 3002; });
        }

        function test_rowOpensItsPage_data() {
            return [
                { tag: "contact", row: contactRow({}), args: ["通讯", "通讯", "mobileContact", "7", ""] },
                { tag: "message", row: msgRow({}), args: ["短信", "短信", "messageTotal", "3", "31"] }
            ];
        }
        function test_rowOpensItsPage(data) {
            answer(data.row.head === "msg" ? [] : [data.row], data.row.head === "msg" ? [data.row] : [], "x");
            mouseClick(findChild(rowsOf()[0], "rowHead"));
            compare(openSpy.count, 1);
            compare(Array.prototype.slice.call(openSpy.signalArguments[0]), data.args);
            verify(!frame.visible);
        }

        function test_shortenAndHighlight_data() {
            return [
                { tag: "short text marked", head: "张三", key: "三", shown: "张<font color=\"#f07f03\">三</font>" },
                { tag: "long text shortened", head: "abcdefghijklmnopqrst", key: "mn",
                  shown: "...hijkl<font color=\"#f07f03\">mn</font>opqrs..." },
                { tag: "key not in text", head: "张三", key: "zs", shown: "张三" },
                { tag: "markup escaped", head: "a<b>b</b>", key: "b", shown: "a&lt;<font color=\"#f07f03\">b</font>&gt;<font color=\"#f07f03\">b</font>&lt;/<font color=\"#f07f03\">b</font>&gt;" },
                { tag: "quotes and ampersand", head: "a\"b'c&d", key: "c", shown: "a\"b'<font color=\"#f07f03\">c</font>&amp;d" }
            ];
        }
        function test_shortenAndHighlight(data) {
            answer([contactRow({ resulthead: data.head, primtKey: data.key })], [], data.key);
            var head = findChild(rowsOf()[0], "rowHead");
            compare(head.text, data.shown);
        }

        // A message body full of markup is shown as its characters and fetches nothing.
        function test_bodyLoadsNothing() {
            var body = "<b>x</b><img src=\"http://127.0.0.1:" + loopback.port() + "/a.png\">";
            answer([], [msgRow({ resulthead: body, primtKey: "x" }),
                        msgRow({ resulthead: body, primtKey: "zz", msgId: "32" })], "x");
            var rows = rowsOf();
            compare(rows.length, 2);
            var marked = findChild(rows[0], "rowHead");
            compare(marked.textFormat, Text.StyledText);
            verify(marked.text.indexOf("<img") < 0);
            verify(marked.text.indexOf("&lt;img") >= 0);
            var plain = findChild(rows[1], "rowHead");
            compare(plain.textFormat, Text.PlainText);
            compare(plain.text, body);
            waitForRendering(tip);
            wait(50);
            compare(loopback.connectionCount(), 0);
        }
    }
}
