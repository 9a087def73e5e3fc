import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/qml/market"
import "qrc:/UI/qml/market/MarketFormat.js" as Fmt

// The two app pages as the market screen holds them, with the root's broadcast object and its
// download animation standing in for the main page.
Item {
    id: mainPage
    width: 978
    height: 560

    property var animations: []
    property var states: []
    function createObj(x, y) {
        animations.push([x, y]);
        return null;
    }

    QtObject {
        id: mainObj
        signal signalMainStateChanged(string signalCmd, string signalValue)
        function emitSignal(signalName, signalCmd, signalValue) {
            if (signalName === "state") {
                mainPage.states.push([signalCmd, String(signalValue === undefined ? "" : signalValue)]);
                signalMainStateChanged(signalCmd, signalValue === undefined ? "" : signalValue);
            }
        }
    }

    SoftPage {
        id: soft
        anchors.fill: parent
    }
    UpSoftPage {
        id: up
        anchors.fill: parent
        visible: false
    }

    TestCase {
        name: "AppPages"
        when: windowShown

        function installedApps() {
            appRows.fillInstalled([
                { packageName: "com.b", appName: "Bravo", firstLetter: "bravo", appSize: "2048", appId: "11", versionName: "2.0", versionCode: "20" },
                { packageName: "com.a", appName: "Alpha", firstLetter: "alpha", appSize: "1023", appId: "10", versionName: "1.0", versionCode: "10", isSDCard: true },
                { packageName: "com.c", appName: "Charlie", firstLetter: "charlie", appSize: "300", appId: "12", versionName: "3.0", versionCode: "30" }
            ]);
        }
        function updatableApps() {
            appRows.fillUpdatable([
                { packageName: "com.u1", appName: "Up One", firstLetter: "upone", appSize: "500", appId: "21", versionName: "1.0", versionCode: "1" },
                { packageName: "com.u2", appName: "Up Two", firstLetter: "uptwo", appSize: "700", appId: "22", versionName: "4.1", versionCode: "41" }
            ]);
        }
        function sent(kind, code) { return poolHub.requestsOf(kind, code); }
        function statesNamed(name) {
            var found = [];
            for (var i = 0; i < mainPage.states.length; ++i) {
                if (mainPage.states[i][0] === name)
                    found.push(mainPage.states[i][1]);
            }
            return found;
        }
        function names(model) {
            var out = [];
            for (var r = 0; r < model.getCount(); ++r)
                out.push(model.data(model.index(r, 0), 133));
            return out;
        }
        function row(page, index) {
            var view = page.list.view;
            view.forceLayout();
            return view.itemAtIndex(index);
        }
        // The answer the program makes of a recorded market reply, its icon kept off the network.
        function details(fixture, pkg) {
            var answer = appRows.detailsAnswer(appRows.fixture(fixture), pkg);
            if (answer.length > 4)
                answer[4] = "";
            return answer;
        }
        function showInstalled() {
            soft.visible = true;
            up.visible = false;
        }
        function showUpdatable() {
            soft.visible = false;
            up.visible = true;
        }
        function guessBody(count, labelOf) {
            var data = [];
            for (var i = 0; i < count; ++i)
                data.push({ id: String(900 + i), "package": "com.guess." + i, icon: "", label: labelOf ? labelOf(i) : "G " + i,
                            download_url: "http://127.0.0.1:9/g" + i + ".apk", version_code: String(i) });
            return JSON.stringify({ issucc: "1", data: data });
        }

        function init() {
            mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            soft.list.header.nameUp = true;
            soft.list.header.sizeUp = true;
            up.updateCount = -1;
            mainPage.states = [];
            mainPage.animations = [];
            showInstalled();
            poolHub.clear();
        }

        function test_headerSorts() {
            installedApps();
            compare(names(MyMarketModel), ["Alpha", "Bravo", "Charlie"]);
            var nameSort = findChild(soft, "nameSort");
            mouseClick(nameSort);
            compare(names(MyMarketModel), ["Charlie", "Bravo", "Alpha"]);
            mouseClick(nameSort);
            compare(names(MyMarketModel), ["Alpha", "Bravo", "Charlie"]);
            var sizeSort = findChild(soft, "sizeSort");
            mouseClick(sizeSort);
            compare(names(MyMarketModel), ["Charlie", "Alpha", "Bravo"]);   // 300, 1023, 2048
            mouseClick(sizeSort);
            compare(names(MyMarketModel), ["Bravo", "Alpha", "Charlie"]);
        }

        function test_headerCheckBox() {
            var check = findChild(soft.list.header, "headerCheck");
            mouseClick(check);
            verify(!soft.list.header.headerChecked);           // no rows: the box is off
            installedApps();
            mouseClick(check);
            compare(MyMarketModel.getAllCheckedId().length, 3);
            mouseClick(row(soft, 1));                            // a row click clears the box, one row chosen
            verify(!soft.list.header.headerChecked);
            compare(MyMarketModel.getAllCheckedId(), ["com.b"]);
        }

        function test_uninstallWithNothingChecked() {
            installedApps();
            mouseClick(findChild(soft.toolbar, "btnUninstall"));
            compare(poolHub.requests().length, 1);
            compare(sent("window", Cmd.MENTIONS_NOSOFT_SELECT), [[]]);
            compare(mainPage.states.length, 0);
        }

        function test_uninstallChecked() {
            installedApps();
            MyMarketModel.setCheckedByIndex(2, true);
            MyMarketModel.setCheckedByIndex(0, true);
            mouseClick(findChild(soft.toolbar, "btnUninstall"));
            compare(statesNamed("clear_app_detail"), ["com.a"]);
            compare(sent("window", Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL), [["com.a", "com.c"]]);
        }

        function test_toolbarAndMoves_data() {
            return [
                { tag: "install", page: "soft", command: "install", kind: "window", code: Cmd.MARKET_APP_IMPORT, args: ["0"] },
                { tag: "refresh", page: "soft", command: "refresh", kind: "request", code: Cmd.TRADE_VL_REQUEST_SOFT, args: [] },
                { tag: "to SD card", page: "soft", check: true, command: "toSdCard", kind: "request", code: Cmd.MOVE_APP_TO_SDCARD, args: ["softTotal", "161002"] },
                { tag: "to phone", page: "up", check: true, command: "toPhone", kind: "request", code: Cmd.MOVE_APP_TO_PHONE, args: ["softUpdate", "161003"] },
                { tag: "move, nothing checked", page: "soft", command: "toSdCard", kind: "request", code: Cmd.MENTIONS_NOSOFT_SELECT_FORSOFTMOVE, args: [] },
                { tag: "upgrade checked", page: "up", check: true, command: "upgrade", kind: "request", code: Cmd.APP_UI_MARKET_MULTIUP_SOFT, args: ["com.u1"] },
                { tag: "upgrade, nothing checked", page: "up", command: "upgrade", kind: "window", code: Cmd.MENTIONS_NOSOFT_SELECT, args: [] }
            ];
        }
        function test_toolbarAndMoves(data) {
            installedApps();
            updatableApps();
            var page = data.page === "soft" ? soft : up;
            if (data.check)
                page.listModel.setCheckedByIndex(0, true);
            poolHub.clear();
            page.command(data.command);
            compare(poolHub.requests().length, 1);
            compare(sent(data.kind, data.code), [data.args]);
        }

        function test_rowClickAsksTheMarket() {
            installedApps();
            mouseClick(row(soft, 0));
            compare(statesNamed("installed_app_detail"), ["com.a"]);
            compare(sent("request", Cmd.TRADE_TARN_MARKET_DETAIL), [["10", "all", "com.a"]]);
            compare(sent("request", Cmd.TRADE_TARN_MARKET_GUESS_FAV), [["10", "29", "com.a"]]);
            compare(statesNamed("installed_app_details"), ["Alpha;1023;;com.a"]);
            verify(soft.detailsVisible);

            showUpdatable();
            updatableApps();
            poolHub.clear();
            mouseClick(findChild(row(up, 1), "rowCheck"));
            compare(statesNamed("can_app_detail"), ["com.u2"]);
            compare(sent("request", Cmd.TRADE_TARN_MARKET_SINGLE_UPDATE), [["com.u2", "4.1", "41"]]);
            compare(sent("request", Cmd.TRADE_TARN_MARKET_GUESS_FAV), [["22", "29", "com.u2"]]);
            compare(up.detailsPane.currentVersion, "4.1");
            compare(MyMarketCanUpModel.getAllCheckedId(), ["com.u2"]);
        }

        function test_detailsForAnAppLeftAreDropped() {
            installedApps();
            var answerA = details("market/detail.json", "com.a");
            var answerB = details("market/detail_nopermission.json", "com.b");
            mouseClick(row(soft, 0));
            mouseClick(row(soft, 1));
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, answerA);
            compare(soft.detailsPane.packageName, "");
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, answerB);
            compare(soft.detailsPane.packageName, "com.b");
            compare(soft.detailsPane.label, "Plain");
            compare(statesNamed("nodetails"), ["true"]);
            verify(soft.detailsPane.visible);
            verify(!soft.noDetailsPane.visible);

            // After the clear message a late answer of another app is shown, one of the cleared app is not.
            mouseClick(findChild(findChild(soft.detailsPane, "installedDetailTop"), "detailUninstall"));
            compare(statesNamed("clear_app_detail"), ["com.b"]);
            compare(sent("window", Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL), [["com.b"]]);
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, answerB.slice(0, 8).concat(["com.b"]));
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, answerA);
            compare(soft.detailsPane.packageName, "com.a");
        }

        function test_detailsPane() {
            installedApps();
            mouseClick(row(soft, 1));
            var answer = details("market/detail.json", "com.b");
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, answer);
            var pane = soft.detailsPane;
            compare(findChild(pane, "detailLabel").text, "SkyMapPro");
            compare(findChild(pane, "detailVersion").text, "版本: 2.1");
            compare(findChild(pane, "detailSize").text, "大小：2.00MB");
            var description = findChild(pane, "descriptionText");
            compare(description.text, "<b>Stars</b> at night");
            compare(description.textFormat, Text.PlainText);
            compare(pane.permissions.length, 2);
            compare(pane.permissions[0].title, "Read \"contacts\"");
            compare(pane.permissions[0].contents, "Reads your \"contacts\"\\path".replace(/\s/g, ""));
            verify(pane.permissions[0].dangerous);
            verify(!pane.permissions[1].dangerous);
            compare(findChild(pane, "limitShow").height, 0);
            mouseClick(findChild(pane, "permissionToggle"));
            tryCompare(findChild(pane, "limitShow"), "height", 180);
            compare(findChild(pane, "permissionToggle").text, "收起查看");
            var more = findChild(pane, "moreToggle");
            mouseClick(more);
            compare(findChild(pane, "installedDescription").height, 410);
            compare(more.text, "收起");
        }

        function test_paneSizes_data() {
            return [
                { tag: "1023", size: "1023", list: "1023 KB", pane: "1023KB" },
                { tag: "2048", size: "2048", list: "2.00 MB", pane: "2.00MB" },
                { tag: "1024", size: "1024", list: "1.00 MB", pane: "1.00MB" },
                { tag: "not a number", size: "abc", list: "0 KB", pane: "" }
            ];
        }
        function test_paneSizes(data) {
            appRows.fillInstalled([{ packageName: "com.s", appName: "S", appSize: data.size, appId: "1" }]);
            compare(findChild(row(soft, 0), "rowSize").text, data.list);
            mouseClick(row(soft, 0));
            var answer = details("market/detail_nopermission.json", "com.s");
            answer[5] = data.size;
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, answer);
            compare(findChild(soft.detailsPane, "detailSize").visible, data.pane !== "");
            if (data.pane !== "")
                compare(findChild(soft.detailsPane, "detailSize").text, "大小：" + data.pane);
        }

        // The pane shows the row's version and size at once, and keeps them where the market's
        // answer has none (it used to read "版本: " and "大小：0KB" for every app).
        function test_rowValuesUntilAndBesideTheMarket() {
            installedApps();
            mouseClick(row(soft, 0));
            var pane = soft.detailsPane;
            verify(pane.visible);
            compare(findChild(pane, "detailLabel").text, "Alpha");
            compare(findChild(pane, "detailVersion").text, "版本: 1.0");
            compare(findChild(pane, "detailSize").text, "大小：1023KB");
            var answer = details("market/detail_nopermission.json", "com.a");
            answer[1] = "";
            answer[5] = "";
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, answer);
            compare(pane.packageName, "com.a");
            compare(findChild(pane, "detailVersion").text, "版本: 1.0");
            compare(findChild(pane, "detailSize").text, "大小：1023KB");
            mouseClick(row(soft, 1));
            compare(findChild(pane, "detailVersion").text, "版本: 2.0");
            compare(findChild(pane, "detailSize").text, "大小：2.00MB");
        }

        function test_noPermissions() {
            installedApps();
            mouseClick(row(soft, 0));
            var answer = details("market/detail_nopermission.json", "com.a");
            compare(answer[7], "]");
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, answer);
            var none = findChild(soft.detailsPane, "noPermissions");
            verify(none.visible);
            compare(none.text, "暂无权限说明...");
        }

        function test_emptyDetailsShowTheRow() {
            appRows.fillInstalled([{ packageName: "com.x", appName: "A;B name", appSize: "4096", appId: "1", iconUrl: testPictures.path("icons/x.png") }]);
            mouseClick(row(soft, 0));
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL, appRows.detailsAnswer("{\"issucc\":\"0\"}", "com.x"));
            compare(statesNamed("nodetails"), ["false"]);
            verify(!soft.detailsVisible);
            verify(soft.noDetailsPane.visible);
            compare(findChild(soft.noDetailsPane, "noDetailsName").text, "A;B name");
            compare(findChild(soft.noDetailsPane, "noDetailsSize").text, "大小：4.00MB");
            compare(findChild(soft.noDetailsPane, "noDetailsText").text, "暂无应用详情");
        }

        function test_suggestionsPageThrough() {
            installedApps();
            mouseClick(row(soft, 0));
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_GUESS_FAV, [guessBody(30), "com.a"]);
            var guess = soft.detailsPane.guess;
            compare(guess.suggestions.length, 30);
            compare(guess.shown.length, 12);
            compare(guess.shown[0].appId, "900");
            var next = findChild(guess, "guessNext");
            verify(next.visible);
            // The list sits below the details: scrolled into view as the user would.
            var flick = guess;
            while (flick && flick.contentY === undefined)
                flick = flick.parent;
            flick.contentY = Math.min(guess.y, flick.contentHeight - flick.height);
            var starts = [];
            for (var i = 0; i < 3; ++i) {
                mouseClick(next);
                starts.push(guess.start);
            }
            compare(starts, [12, 24, 0]);
            mouseClick(next);
            mouseClick(next);
            compare(guess.shown.length, 6);   // the last group holds what is left
        }

        function test_suggestionInstall() {
            installedApps();
            mouseClick(row(soft, 0));
            // A label that says "package" and "id" stays as it is: only the keys are renamed.
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_GUESS_FAV,
                            [guessBody(3, function(i) { return "my \"package\" id " + i; }), "com.a"]);
            var guess = soft.detailsPane.guess;
            compare(guess.shown[1].label, "my \"package\" id 1");
            compare(guess.shown[1].packageId, "com.guess.1");
            poolHub.clear();
            soft.detailsPane.install(guess.shown[1], 40, 50);
            compare(sent("request", Cmd.APP_UI_TARNMARKET_RECOMMAND_SETUP),
                    [["901", "", "http://127.0.0.1:9/g1.apk", "my \"package\" id 1", "", "com.guess.1", "1", " ", " ", "2000"]]);
            compare(mainPage.animations, [[40, 50]]);
        }

        function test_suggestionsBelongToTheirPage() {
            installedApps();
            updatableApps();
            mouseClick(row(soft, 0));
            soft.marketPageName = "softUpdate";
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_GUESS_FAV, [guessBody(2), "com.a"]);
            compare(soft.detailsPane.guess.suggestions.length, 0);
            verify(findChild(soft.detailsPane, "guessEmpty").visible);
            compare(findChild(soft.detailsPane, "guessEmpty").text, "暂无该应用的猜你喜欢");
            soft.marketPageName = "softTotal";
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_GUESS_FAV, ["", "com.a"]);   // the market said no
            compare(soft.detailsPane.guess.suggestions.length, 0);
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_GUESS_FAV, ["not json", "com.a"]);
            compare(soft.detailsPane.guess.suggestions.length, 0);
        }

        function test_operationFollowsMoveStates_data() {
            return [
                { tag: "no move", state: 0, shown: "rowButton" },
                { tag: "moving", state: 1, shown: "rowMoving" },
                { tag: "waiting", state: 2, shown: "rowWaiting" }
            ];
        }
        function test_operationFollowsMoveStates(data) {
            installedApps();
            MyMarketModel.setMarketMoveStatesByPackageName("com.b", data.state, 1);
            var item = row(soft, 1);
            var parts = ["rowButton", "rowMoving", "rowWaiting"];
            for (var i = 0; i < parts.length; ++i)
                compare(findChild(item, parts[i]).visible, parts[i] === data.shown, parts[i]);
            compare(findChild(item, "rowPlace").text, "SD卡");
            if (data.state === 2) {
                mouseClick(findChild(item, "rowCancel"));
                compare(sent("request", Cmd.CANCEL_MOVE_APP), [["softTotal", "com.b"]]);
            }
        }

        function test_rowButtons() {
            installedApps();
            mouseClick(findChild(row(soft, 2), "rowButton"));
            compare(statesNamed("clear_app_detail"), ["com.c"]);
            compare(sent("window", Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL), [["com.c"]]);

            showUpdatable();
            updatableApps();
            poolHub.clear();
            mouseClick(findChild(row(up, 0), "rowButton"));
            compare(statesNamed("clear_upapp_detail"), ["com.u1"]);
            compare(sent("request", Cmd.APP_UI_MARKET_MULTIUP_SOFT), [["com.u1"]]);
            compare(mainPage.animations.length, 1);
        }

        function test_rightClickMenu() {
            installedApps();
            MyMarketModel.setCheckedByIndex(0, true);
            mouseClick(row(soft, 2), 30, 20, Qt.RightButton);
            compare(MyMarketModel.getAllCheckedId(), ["com.c"]);   // an unchecked row is chosen first
            var menu = findChild(soft, "marketRowMenu");
            verify(menu.visible);
            compare(menu.width, 150);
            verify(menu.x + menu.width <= soft.list.width);
            verify(menu.y + menu.height <= soft.list.height);
            poolHub.clear();
            soft.list.signalMenuAction("卸载");
            compare(sent("window", Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL), [["com.c"]]);
            mousePress(soft.list, 5, soft.list.height - 5);           // a press outside closes it
            mouseRelease(soft.list, 5, soft.list.height - 5);
            verify(!menu.visible);
        }

        function test_updateDetails() {
            showUpdatable();
            updatableApps();
            mouseClick(row(up, 1));
            var body = JSON.stringify({ data: { icon: "http://127.0.0.1:9/u.png", label: "Up <i>Two</i>", version_name: "5.0",
                                                size: "512", description: "Fixes", "package": "com.u2" } });
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_SINGLE_UPDATE, [body, "com.u1"]);   // asked before: dropped
            verify(!up.detailsPane.hasDetails);
            verify(findChild(up.detailsPane, "upNoDetails").visible);
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_SINGLE_UPDATE, [body, "com.u2"]);
            var pane = up.detailsPane;
            verify(pane.hasDetails);
            compare(findChild(pane, "upDetailLabel").text, "Up <i>Two</i>");
            compare(findChild(pane, "upDetailLabel").textFormat, Text.PlainText);
            compare(findChild(pane, "upDetailVersion").text, "版本: 4.1");
            compare(findChild(pane, "upDetailNewVersion").text, "可升级至版本: 5.0");
            compare(findChild(pane, "upDetailSize").text, "大小：0.50MB");
            poolHub.clear();
            pane.upgrade(10, 10);
            compare(sent("request", Cmd.APP_UI_MARKET_MULTIUP_SOFT), [["com.u2"]]);
            pane.uninstall();
            compare(sent("window", Cmd.TRADE_PHONE_ANDROID_APP_UNINSTALL), [["com.u2"]]);
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_SINGLE_UPDATE, ["{\"issucc\":\"0\"}", "com.u2"]);
            verify(!pane.hasDetails);
        }

        function test_noUpdatePage() {
            showUpdatable();
            verify(up.noUpdatePage.visible);               // nothing listed yet
            updatableApps();
            verify(!up.noUpdatePage.visible);
            verify(up.list.visible);
            mainObj.emitSignal("state", "CanUpdateNum", "0");
            verify(up.noUpdatePage.visible);
            verify(!up.list.visible);
            compare(findChild(up.noUpdatePage, "commonText").text, "您的应用都是最新版，暂无可更新应用!");
            mainObj.emitSignal("state", "CanUpdateNum", "2");
            verify(up.list.visible);
        }

        function test_noDevicePageClearsBoth() {
            installedApps();
            updatableApps();
            mouseClick(row(soft, 0));
            poolHub.respond(false, Cmd.TRADE_TARN_MARKET_DETAIL,
                            details("market/detail.json", "com.a"));
            verify(soft.detailsVisible);
            mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            compare(MyMarketModel.getCount(), 0);
            compare(MyMarketCanUpModel.getCount(), 0);
            verify(soft.noDetailsPane.visible);
            verify(up.noUpdate);
            compare(soft.detailsPane.packageName, "");
        }

        function test_searchPostion() {
            installedApps();
            verify(!soft.searchPostion("com.none"));
            verify(soft.searchPostion("com.c"));
            compare(soft.list.view.currentIndex, 2);
            compare(MyMarketModel.getAllCheckedId(), ["com.c"]);
            compare(sent("request", Cmd.TRADE_TARN_MARKET_DETAIL), [["12", "all", "com.c"]]);
        }

        function test_rowTextsArePlain() {
            appRows.fillInstalled([{ packageName: "com.h", appName: "<b>Bold</b> <img src=\"http://127.0.0.1:9/x.png\">", appSize: "1", appId: "1" }]);
            var name = findChild(row(soft, 0), "rowName");
            compare(name.textFormat, Text.PlainText);
            compare(name.text, "<b>Bold</b> <img src=\"http://127.0.0.1:9/x.png\">");
        }

        function test_iconSource_data() {
            return [
                { tag: "phone icon file", url: "/home/u/icons/a b#1.png", source: "file:///home/u/icons/a%20b%231.png" },
                { tag: "market picture", url: "http://m.test/sky.png", source: "http://m.test/sky.png" },
                { tag: "secure market picture", url: "https://m.test/a.png?s=1", source: "https://m.test/a.png?s=1" },
                { tag: "none", url: "", source: "fallback" },
                { tag: "another scheme", url: "ftp://127.0.0.1/x.png", source: "fallback" },
                { tag: "a resource of the program", url: "qrc:/UI/qml/main.qml", source: "fallback" },
                { tag: "relative", url: "icons/x.png", source: "fallback" }
            ];
        }
        function test_iconSource(data) {
            compare(Fmt.iconSource(data.url, "fallback"), data.source);
        }
    }
}
