import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/qml/icontrol"
import "qrc:/UI/qml"

Item {
    id: testRoot
    width: 600
    height: 500

    QtObject {
        id: fakeRoot
        signal signalMainStateChanged(string signalCmd, string signalValue)
    }

    IoperateStatusTip { id: strip; rootObject: fakeRoot }
    NumMention { id: badge; y: 40 }
    IDownloadProgressbar { id: download; y: 80; width: 200; value: 33 }
    IProgressbar { id: memory; y: 100; width: 250; value: 40 }
    // Quick steps: the tests look at what each step shows, not at how slow they are.
    IbatteryQuery { id: battery; y: 140; stepMs: 100 }
    TabGroup {
        id: tabs
        y: 160; width: 100; height: 50
        Item { id: tabA; anchors.fill: parent }
        Item { id: tabB; anchors.fill: parent }
    }
    SearchBoxTwo { id: search; y: 220; width: 200 }
    IOperatePopUpTips { id: tips; x: 220; y: 0; donePro: "2"; totalPro: "3" }
    IcheckBox { id: checkBox; y: 260 }
    IcheckSettingBox { id: settingBox; y: 290; ischecked: false }
    ISettingCheckBtn { id: settingCheck; y: 320 }
    Menu { id: menu; x: 300; y: 300 }

    SignalSpy { id: menuClicks; target: menu; signalName: "signalItemClicked" }
    SignalSpy { id: cleared; target: search; signalName: "clearClicked" }

    TestCase {
        name: "Controls"
        when: windowShown

        function test_statusStripSlidesInStaysAndLeaves() {
            strip.operateSuccess("联系人添加成功");
            compare(strip.visible, true);
            compare(strip.isSuccess, true);
            // It slides in, stays and leaves by itself. (Its animations run on the scene's clock,
            // which is not the wall clock under every backend: how long it stayed is not read here.)
            tryCompare(strip, "visible", false, 10000);
            compare(strip.taskArrowSmall, "qrc:/Image/main_task/taskPulldownBg_s_n.png");
        }

        function test_statusStripGoingStaysAndProgressGrows() {
            poolHub.respond(false, Cmd.TRADE_VL_REQUEST_MAINUI, ["0"]);
            compare(strip.tipshowtext, "正在获取数据20%");
            poolHub.respond(false, Cmd.TRADE_VL_REQUEST_MAINUI, ["0"]);
            compare(strip.tipshowtext, "正在获取数据40%");
            compare(strip.isGoing, true);
            wait(1600);
            compare(strip.visible, true);
            // the reset makes the line leave at once and restarts the progress
            poolHub.respond(false, Cmd.TRADE_VL_RESPONSE_ALL_CANCEL, []);
            compare(strip.visible, false);
            poolHub.respond(false, Cmd.TRADE_VL_REQUEST_MAINUI, ["0"]);
            compare(strip.tipshowtext, "正在获取数据20%");
            poolHub.respond(false, Cmd.TRADE_VL_RESPONSE_PICTURE, []);
            compare(strip.tipshowtext, "系统初始化完成");
            compare(strip.loadProgress, 0);
        }

        function test_statusStripColoursTheTaskBar() {
            poolHub.notify(false, Cmd.INSTALL_ANDRIOD_DRIVER_ERROR, [""]);
            compare(strip.isError, true);
            compare(strip.taskArrowSmall, "qrc:/Image/main_task/taskPulldownBg_s_r.png");
            compare(strip.taskBg, "qrc:/Image/main_task/task_bg_gradient_e.png");
            fakeRoot.signalMainStateChanged(Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            compare(strip.visible, false);
            compare(strip.taskBg, "qrc:/Image/main_task/task_bg_gradient.png");
        }

        function test_badge_data() {
            return [
                { tag: "zero hidden", count: 0, visible: false, text: "0" },
                { tag: "nine", count: 9, visible: true, text: "9" },
                { tag: "ninety-nine", count: 99, visible: true, text: "99" },
                { tag: "hundred", count: 100, visible: true, text: "N" }
            ];
        }
        function test_badge(row) {
            badge.count = row.count;
            compare(badge.visible, row.visible);
            compare(badge.look.text, row.text);
        }

        function test_bars() {
            compare(download.children[0].width, 66);
            download.value = 100;
            compare(download.children[0].width, 200);
            // the memory bar's fill sits 1 in and is one pixel short
            var track = memory.children[3];
            compare(track.children[0].x, 1);
            tryCompare(track.children[0], "width", 99);
        }

        function test_batteryCharging_data() {
            // level, the pixel the bar rests on and starts each charging round from
            return [
                { tag: "low", level: 7, rest: 0 },
                { tag: "middle", level: 40, rest: 5 },
                { tag: "almost full", level: 99, rest: 13 },
            ];
        }

        function test_batteryCharging(data) {
            var seen = [];
            function record() { seen.push(battery.levelPixels); }
            battery.setBetteryValue(data.level);
            compare(battery.levelPixels, data.rest);
            battery.levelPixelsChanged.connect(record);
            // one round up to full and the first step of the next
            tryVerify(function() { return seen.indexOf(data.rest) >= 0; }, 30000);
            battery.levelPixelsChanged.disconnect(record);
            // whole pixels, one at a time, from the level up to the full 14, then back to the level
            var expected = data.rest + 1;
            for (var i = 0; i < seen.length; ++i) {
                compare(seen[i], expected, "step " + i + " of " + JSON.stringify(seen));
                expected = expected >= 14 ? data.rest : expected + 1;
            }
            verify(seen.indexOf(14) >= 0);
        }

        function test_batteryAtRest_data() {
            return [
                { tag: "full", level: 100, pixels: 14 },
                { tag: "empty", level: 0, pixels: 0 },
            ];
        }

        function test_batteryAtRest(data) {
            battery.setBetteryValue(data.level);
            var stepper = findChild(battery, "batteryStepper");
            verify(!stepper.running);
            compare(findChild(battery, "batteryLevel").width, data.pixels);
        }

        function test_batteryStopsWhileHidden() {
            battery.setBetteryValue(40);
            var stepper = findChild(battery, "batteryStepper");
            verify(stepper.running);
            tryVerify(function() { return battery.levelPixels > 5; }, 30000);
            battery.visible = false;
            verify(!stepper.running);
            compare(battery.levelPixels, 5);
            wait(300);
            compare(battery.levelPixels, 5);
            battery.visible = true;
            verify(stepper.running);
            battery.setBetteryValue(100);
        }

        function test_tabGroupShowsOnePage() {
            compare(tabs.currentTab, tabA);
            verify(tabA.visible && !tabB.visible);
            tabs.currentTab = tabB;
            verify(!tabA.visible && tabB.visible);
            compare(tabs.currentIndex, 1);
        }

        function test_searchBoxClear() {
            search.searchText = "abc";
            search.forceActiveFocus();
            var clear = search.children[search.children.length - 1];
            tryCompare(clear, "opacity", 1, 1000);
            mouseClick(clear);
            compare(search.searchText, "");
            compare(cleared.count, 1);
        }

        function test_progressPopup() {
            compare(tips.percent, 66);
            poolHub.clear();
            tips.signalClose();
            compare(poolHub.requests()[0].code, Cmd.TRADE_VL_OPERATEPOPUPTIPS_CLOSE);
            compare(poolHub.requests()[0].kind, "window");
            tips.signalWindowMove([12, -3]);
            compare(poolHub.requests()[1].data, ["12", "-3"]);
        }

        function test_checkBoxes() {
            mouseClick(checkBox);
            compare(checkBox.ischecked, true);
            mouseClick(checkBox);
            compare(checkBox.ischecked, false);
            mouseClick(settingBox);
            mouseClick(settingBox);
            compare(settingBox.ischecked, true);
            mouseClick(settingCheck);
            compare(settingCheck.isChecked, true);
        }

        // Every shared control and root piece loads and builds with its defaults.
        function test_everyControlLoads_data() {
            var names = ["icontrol/ICheckBtn", "icontrol/ISettingBtn", "icontrol/IProcessCommonBar",
                         "icontrol/IProcessStateBar", "icontrol/IMarquee", "icontrol/ITextMarquee",
                         "icontrol/IRollTextItem", "icontrol/ISplitLine", "icontrol/ICustomShadowBg",
                         "icontrol/ITaskNew", "icontrol/ILoadingItem", "icontrol/ScrollBar",
                         "icontrol/StatisticsItem", "icontrol/UiControlBtn", "icontrol/IHomeBackButton",
                         "icontrol/ISreachBox", "icontrol/CustomButton", "icontrol/IHNavigationBtn",
                         "Circle", "MenuItem", "UnconnectPhoneUi", "AreaEmptyPage", "DownloadAnimation",
                         "global/IHowToGetWLANapk"];
            var rows = [];
            for (var i = 0; i < names.length; ++i)
                rows.push({ tag: names[i], url: "qrc:/UI/qml/" + names[i] + ".qml" });
            return rows;
        }
        function test_everyControlLoads(row) {
            var component = Qt.createComponent(row.url);
            compare(component.status, Component.Ready, component.errorString());
            var object = component.createObject(testRoot);
            verify(object !== null);
            object.destroy();
        }

        function test_marqueeScrollsOnlyWhenTooWide() {
            var component = Qt.createComponent("qrc:/UI/qml/icontrol/ITextMarquee.qml");
            var marquee = component.createObject(testRoot, { strText: "一段很长很长很长很长很长的文字", iWidth: 40 });
            marquee.mouseEnter();
            tryVerify(function() { return marquee.children[0].x < 0; }, 3000);
            marquee.mouseExit();
            compare(marquee.children[0].x, 0);
            marquee.strText = "短";
            marquee.mouseEnter();
            wait(100);
            compare(marquee.children[0].x, 0);
            marquee.destroy();
        }

        function test_menu() {
            menu.addMenuItem(["复制", "删除", "导出"]);
            compare(menu.height, 3 * 31 + 10);
            // the rows are laid out before the first frame shows them; in a threaded window the
            // click must not come before that
            tryCompare(menu.children[0].children[1], "y", 31);
            waitForRendering(menu);
            mouseClick(menu, 40, 5 + 31 + 15);
            compare(menuClicks.count, 1);
            compare(menuClicks.signalArguments[0][0], 1);
        }
    }
}
