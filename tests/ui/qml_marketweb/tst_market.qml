import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/qml/market"

Item {
    id: testRoot
    width: 978
    height: 620

    // Stands in for the main page: its broadcast object and the download animation.
    Item {
        id: fakeMain
        anchors.fill: parent
        property var flights: []
        property var states: []
        function createObj(x, y) { flights.push([x, y]); }
        function emitSignal(kind, cmd, value) {
            states.push([kind, cmd, value]);
            if (kind === "state")
                signalMainStateChanged(cmd, value === undefined ? "" : value);
            else if (kind === "userDefined")
                signalMainUserDefined(cmd, value === undefined ? "" : value);
        }
        signal signalMainStateChanged(string signalCmd, string signalValue)
        signal signalMainUserDefined(string signalCmd, string signalValue)

        MarketUI {
            id: market
            anchors.fill: parent
            rootObject: fakeMain
            mainRoot: fakeMain
        }
    }

    TestCase {
        id: tc
        name: "MarketScreen"
        when: windowShown

        function page(name) { return findChild(market, name) }
        function entry(name) { return findChild(market, "entry_" + name) }
        function sent(code) { return poolHub.requestsOf("request", code); }
        function waitLoaded(p) {
            tryCompare(p.webView, "loadState", 2, 10000);
        }
        function show(name) {
            mouseClick(entry(name));
        }

        function initTestCase() {
            waitLoaded(page("tarnPage"));
        }
        function init() {
            poolHub.clear();
            fakeMain.flights = [];
            fakeMain.states = [];
        }

        // --- the bridge, in a real page ---------------------------------------------------

        function test_pageAsksStatusOnLoad() {
            var tarn = page("tarnPage");
            tarn.webView.reload();
            waitLoaded(tarn);
            tryVerify(function () { return sent(Cmd.APP_UI_TARNMARKET_STATUS).length === 1 });
            compare(sent(Cmd.APP_UI_TARNMARKET_STATUS)[0], ["1", '{"11":{"packageName":"com.a","version":"10"}}']);
        }

        function test_downloadClickSendsRequestAndFlies() {
            show("tarn");
            var tarn = page("tarnPage");
            waitLoaded(tarn);
            mouseClick(tarn.webView, 60, 75);
            tryVerify(function () { return sent(Cmd.APP_UI_TARNMARKET_SETUP).length === 1 });
            var request = tarn.webView.evaluateJavaScript("request('515262_a')");
            compare(sent(Cmd.APP_UI_TARNMARKET_SETUP)[0], ["2", request]);
            compare(fakeMain.flights.length, 1);
            var p = tarn.webView.mapToItem(fakeMain, 60, 75);
            compare(fakeMain.flights[0][0], p.x);
            compare(fakeMain.flights[0][1], p.y);
        }

        function test_twoKeyRequestPassesUnchanged() {
            show("tarn");
            var tarn = page("tarnPage");
            mouseClick(tarn.webView, 60, 135);
            tryVerify(function () { return sent(Cmd.APP_UI_TARNMARKET_SETUP).length === 1 });
            compare(sent(Cmd.APP_UI_TARNMARKET_SETUP)[0][1], '{"k1":{"aid":"1","softname":"One"},"it\'s\\"q":{"aid":"2","softname":"Two"}}');
        }

        function test_hostileAlertDoesNothing() {
            show("tarn");
            var tarn = page("tarnPage");
            mouseClick(tarn.webView, 60, 195);
            wait(50);
            compare(fakeMain.flights.length, 0);
            compare(tarn.webView.title, "tarn");
        }

        // A page reaches vl_connect and nothing else: not QObject's deleteLater, signals or
        // objectName. Freeing the bridge made the next load crash.
        function test_hostilePageReachesOnlyVlConnect() {
            show("tarn");
            var tarn = page("tarnPage");
            tarn.webView.url = marketHub.partner + "/hostile";
            tryVerify(function () { return sent(Cmd.APP_UI_TARNMARKET_STATUS).length === 1 }, 10000);
            compare(tarn.webView.title, "hostile:");
            tarn.webView.reload();
            tryVerify(function () { return sent(Cmd.APP_UI_TARNMARKET_STATUS).length === 2 }, 10000);
            compare(tarn.webView.title, "hostile:");
            compare(sent(Cmd.APP_UI_TARNMARKET_STATUS)[1], ["1", '{"77":{"packageName":"com.hostile","version":"1"}}']);
            tarn.goStart();
            tryCompare(tarn.webView, "title", "tarn", 10000);
        }

        function test_statusNoticeRunsTheCallback() {
            show("tarn");
            var tarn = page("tarnPage");
            poolHub.notify(false, Cmd.APP_UI_TARNMARKET_STATUS, ["vl_callback(2,'{\"515262_a\":{\"status\":\"23\"}}')"]);
            compare(tarn.webView.evaluateJavaScript("document.getElementById('status-515262_a').textContent"), "2:23");
            // an id with a quote and an apostrophe, escaped as the program writes it, reaches only its item
            poolHub.notify(false, Cmd.APP_UI_TARNMARKET_STATUS, ["vl_callback(2,'{\"it\\'s\\\\\"q\":{\"status\":\"24\"}}')"]);
            compare(tarn.webView.evaluateJavaScript("document.getElementById('status-it\\'s\"q').textContent"), "2:24");
            compare(tarn.webView.evaluateJavaScript("document.getElementById('status-515262_a').textContent"), "2:23");
            // an error, or another market's code, runs nothing in this page
            poolHub.notify(true, Cmd.APP_UI_TARNMARKET_STATUS, ["vl_callback(2,'{\"515262_a\":{\"status\":\"26\"}}')"]);
            poolHub.notify(false, Cmd.APP_UI_FPWAPMARKET_STATUS, ["vl_callback(2,'{\"515262_a\":{\"status\":\"26\"}}')"]);
            compare(tarn.webView.evaluateJavaScript("document.getElementById('status-515262_a').textContent"), "2:23");
        }

        function test_unconfiguredSiteGetsNoBridge() {
            show("7xz");
            var seven = page("sevenPage");
            waitLoaded(seven);
            compare(seven.webView.evaluateJavaScript("typeof vlmarket"), "object");
            seven.webView.url = marketHub.foreign + "/foreign";
            tryCompare(seven.webView, "title", "undefined", 10000);
            compare(seven.webView.evaluateJavaScript("typeof vlmarket"), "undefined");
            // and back on the market the page has it again
            seven.goStart();
            tryCompare(seven.webView, "title", "special", 10000);
            compare(seven.webView.evaluateJavaScript("typeof vlmarket"), "object");
        }

        // Pages reach no local files and no other schemes; right clicks never reach the page.
        function test_pageStaysOnTheWeb() {
            show("tarn");
            var tarn = page("tarnPage");
            tarn.webView.evaluateJavaScript("window.location.href = 'file:///etc/hostname'");
            wait(100);
            compare(tarn.webView.url.toString(), marketHub.partner + "/1");
            tarn.webView.url = "file:///etc/hostname";
            compare(tarn.webView.url.toString(), marketHub.partner + "/1");
            tarn.webView.evaluateJavaScript("window.rightClicks = 0; document.addEventListener('mousedown', function(e){ if (e.button == 2) ++window.rightClicks }, true); document.addEventListener('contextmenu', function(){ ++window.rightClicks }, true)");
            mouseClick(tarn.webView, 300, 400, Qt.RightButton);
            compare(tarn.webView.evaluateJavaScript("window.rightClicks"), 0);
            compare(tarn.webView.evaluateJavaScript("navigator.plugins.length"), 0);
        }

        function test_bigGamesAnswersItsScrollPosition() {
            show("borpo");
            var big = page("borPorPage");
            waitLoaded(big);
            tryVerify(function () { return big.webView.contentsHeight >= 3000 });
            var flick = big.webView.parent.children[0];
            mouseWheel(big.webView, 300, 300, 0, -120);
            mouseWheel(big.webView, 300, 300, 0, -120);
            verify(flick.contentY > 0);
            // the view shows the page at the area's position
            compare(big.webView.scrollY, Math.round(flick.contentY));
            compare(big.webView.evaluateJavaScript("window.scrollY"), Math.round(flick.contentY));
            var answer = JSON.parse(big.webView.evaluateJavaScript("vlmarket.vl_connect(10, '')"));
            compare(answer.scrollTop, Math.round(big.lastScrollTop));
            verify(answer.scrollTop > 0 && answer.scrollTop < flick.contentY);
            compare(answer.viewHeight, Math.round(flick.height));
            compare(sent(Cmd.APP_UI_BORPO_MARKET_SETUP).length, 0);
            // other pages answer nothing
            compare(page("tarnPage").webView.evaluateJavaScript("vlmarket.vl_connect(10, '')"), "");
        }

        function test_failedLoadShowsStateAndRetries() {
            show("apkol");
            var apk = page("apkOLPage");
            apk.webView.url = "http://127.0.0.1:1/nothing";
            tryCompare(apk.webView, "loadState", 3, 10000);
            verify(findChild(apk, "loadFailed").visible);
            var loads = 0;
            apk.webView.loadStateChanged.connect(function () { if (apk.webView.loadState === 1) ++loads; });
            mouseClick(findChild(apk, "nav_refresh"));
            tryCompare(apk.webView, "loadState", 3, 10000);
            verify(loads >= 1);
            compare(apk.webView.url.toString(), "http://127.0.0.1:1/nothing");
        }

        // --- the screen ---------------------------------------------------------------------

        function test_localPagesAskForTheirLists() {
            show("softTotal");
            compare(sent(Cmd.QUERY_LOACAL_MARKET_TOTAL), [[""]]);
            compare(market.leftMenu.selected, "softTotal");
            compare(market.content.currentSoftPage, 0);
            show("softUpdate");
            compare(sent(Cmd.QUERY_LOACAL_MARKET_UPDATE), [[""]]);
            compare(market.content.currentSoftPage, 1);
            show("tarn");
            compare(sent(Cmd.QUERY_LOACAL_MARKET_TOTAL).length, 1);
        }

        function test_marketsHeaderTogglesWithoutReloading() {
            show("tarn");
            var before = marketHub.webCount("/1");
            show("market");
            compare(entry("tarn").visible, false);
            compare(market.content.currentSoftPage, 2);
            show("market");
            compare(entry("tarn").visible, true);
            wait(100);
            compare(marketHub.webCount("/1"), before);
            compare(entry("mayi").visible, false);
        }

        function test_pageLeftAfterBrowsingStartsAgain() {
            show("motou");
            var games = page("fpWapPage");
            waitLoaded(games);
            games.webView.url = marketHub.partner + "/browse";
            tryCompare(games.webView, "title", "browse", 10000);
            show("tarn");
            var tarnLoads = marketHub.webCount("/1");
            show("motou");
            tryCompare(games.webView, "title", "games", 10000);
            compare(games.webView.url.toString(), marketHub.partner + "/2");
            compare(market.content.currentSoftPage, 4);
            // the partner page already showed its start page: not loaded again
            compare(marketHub.webCount("/1"), tarnLoads);
        }

        function test_searchFromLocalPageOpensPartner() {
            show("softTotal");
            fakeMain.emitSignal("state", Cmd.CurrentSoftContents, "a&b#c");
            var tarn = page("tarnPage");
            compare(market.content.currentSoftPage, 3);
            compare(market.leftMenu.selected, "tarn");
            compare(tarn.webView.url.toString(), marketHub.partner + "/search?q=a%26b%23c");
            tryVerify(function () { return marketHub.webTargets().indexOf("/search?q=a%26b%23c") >= 0 }, 10000);
            tryCompare(tarn.webView, "title", "search", 10000);
            tarn.goHome();
            tryCompare(tarn.webView, "title", "tarn", 10000);
        }

        function test_wlanHintOnFivePages() {
            var five = ["tarnPage", "fpWapPage", "borPorPage", "apkOLPage", "sevenPage"];
            fakeMain.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "2");
            compare(market.content.currentSoftPage, 1);
            for (var i = 0; i < five.length; ++i)
                verify(page(five[i]).wlanPage && page(five[i]).wlanTipShown, five[i]);
            verify(!page("mumayiPage").wlanPage);
            show("tarn");
            var tips = findChild(page("tarnPage"), "wlanTips");
            verify(tips.visible);
            mouseClick(findChild(tips, "wlanTipClose"));
            for (i = 0; i < five.length; ++i)
                verify(!findChild(page(five[i]), "wlanTips").visible || !page(five[i]).visible, five[i]);
            compare(market.content.wlanTipShown, false);
            // a USB connection shows none
            fakeMain.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "1");
            compare(market.content.wlanPages, false);
            fakeMain.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
        }

        function test_wlanSwitchGoesBackToUsb() {
            fakeMain.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "2");
            show("tarn");
            mouseClick(findChild(page("tarnPage"), "wlanTipSwitch"));
            compare(sent(Cmd.CHANGE_CONNECTTION_TYPE), [[]]);
            compare(market.content.hasDevice, false);
            compare(market.content.wlanTipShown, false);
        }

        function test_countsAndTheirNotices() {
            poolHub.notify(false, Cmd.LOCAL_SOFT_COUNT, [""]);
            compare(sent(Cmd.LOCAL_SOFT_COUNT), [[""]]);
            poolHub.respond(false, Cmd.LOCAL_SOFT_COUNT, ["5"]);
            poolHub.respond(false, Cmd.UPDATE_SOFT_COUNT, ["3"]);
            compare(market.leftMenu.installedCount, 5);
            compare(market.leftMenu.updateCount, 3);
            var passed = fakeMain.states.filter(function (s) { return s[1] === "CanUpdateNum" });
            compare(passed.length, 1);
            compare(passed[0][2], "3");
            poolHub.respond(true, Cmd.UPDATE_SOFT_COUNT, ["9"]);
            compare(market.leftMenu.updateCount, 3);
            poolHub.notify(false, Cmd.TRADE_VL_REQUEST_SOFT, []);
            compare(market.leftMenu.installedCount, 0);
            compare(market.leftMenu.updateCount, 0);
        }

        function test_noPhoneShowsConnectPage() {
            fakeMain.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "1");
            show("softTotal");
            verify(page("softPage").visible);
            fakeMain.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            verify(page("noPhonePage").visible);
            compare(market.leftMenu.selected, "softUpdate");
        }

        function test_outsideMarketNeverLoads() {
            compare(page("mumayiPage").webView.url.toString(), "");
            compare(marketHub.webCount("/mayi"), 0);
        }

        // In a real window: the partner page with a status drawn after a click, kept as a picture.
        function test_zzScreenshot() {
            if (marketHub.screenshotDir === "")
                skip("no screenshot folder (offscreen run)");
            show("tarn");
            var tarn = page("tarnPage");
            tarn.webView.reload();
            waitLoaded(tarn);
            mouseClick(tarn.webView, 60, 75);
            tryVerify(function () { return sent(Cmd.APP_UI_TARNMARKET_SETUP).length === 1 });
            poolHub.notify(false, Cmd.APP_UI_TARNMARKET_STATUS, ["vl_callback(2,'{\"515262_a\":{\"status\":\"23\"}}')"]);
            compare(tarn.webView.evaluateJavaScript("document.getElementById('status-515262_a').textContent"), "2:23");
            wait(200);
            verify(marketHub.saveDir());
            var image = grabImage(testRoot);
            // the page is drawn: its blue download link is on screen
            var p = tarn.webView.mapToItem(testRoot, 80, 75);
            verify(Qt.colorEqual(image.pixel(p.x, p.y), "#2b86d1"));
            image.save(marketHub.screenshotDir + "/market_screen.png");
        }
    }
}
