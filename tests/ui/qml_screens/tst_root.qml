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
        id: tc
        name: "RootScreen"
        when: windowShown
        property var root: loader.item

        function home() { return findChild(root, "homeUi") }
        function item(name) { return findChild(root, name) }
        function sentWith(kind, code) {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === kind && all[i].code === code)
                    found.push(all[i].data);
            }
            return found;
        }
        function backToNoDevice() {
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            root.timerbackHome.stop();
            root.connectingTips = "正在连接……";
        }

        function init() {
            backToNoDevice();
            poolHub.clear();
        }

        function test_driverAndAgentProgressTexts() {
            poolHub.notify(false, Cmd.DOWNLOAD_ANDRIOD_DRIVER_START, [""]);
            compare(root.connectingTips, "正在下载驱动……");
            poolHub.notify(false, Cmd.INSTALL_ANDRIOD_APK_START, ["startUpdate"]);
            compare(root.connectingTips, "正在安装守护……");
            // with the error flag set nothing changes
            poolHub.notify(true, Cmd.DOWNLOAD_ANDRIOD_DRIVER_START, [""]);
            compare(root.connectingTips, "正在安装守护……");
            // the home page shows the agent's installation; any other text of 100011 changes nothing
            compare(home().state, "installDemon");
            poolHub.notify(false, Cmd.INSTALL_ANDRIOD_APK_FINISHED, ["finished"]);
            compare(home().state, "installDemon");
            compare(root.timerbackHome.running, false);
            poolHub.notify(false, Cmd.INSTALL_ANDRIOD_APK_FINISHED, ["finishedUpdate"]);
            compare(home().state, "connected");
        }

        function test_agentFailureReturnsAfterOneSecond_data() {
            return [
                { tag: "memory not enough", how: "memory not enough", strip: "手机内存已满，无法安装守护！" },
                { tag: "phone connect error", how: "phone Connect error", strip: "手机连接失败，请重新连接手机！" }
            ];
        }
        function test_agentFailureReturnsAfterOneSecond(row) {
            poolHub.notify(false, Cmd.INSTALL_ANDRIOD_APK_FINISHED, ["finishedSetup"]);
            compare(home().state, "connected");
            poolHub.notify(false, Cmd.INSTALL_ANDRIOD_APK_FINISHED, [row.how]);
            compare(root.connectingTips, "连接失败");
            var strip = item("statusTip");
            compare(strip.visible, true);
            compare(strip.tipshowtext, row.strip);
            compare(strip.isError, true);
            compare(home().state, "connected");
            compare(root.timerbackHome.running, true);
            tryCompare(home(), "state", "noDevices", 2000);
            compare(root.connectingTips, "正在连接……");
            compare(strip.visible, false);
        }

        function test_adbFailureAnswerStartsTheReturnTimer_data() {
            return [ { tag: "service", value: "2" }, { tag: "local database", value: "3" } ];
        }

        function test_adbFailureAnswerStartsTheReturnTimer(row) {
            poolHub.respond(false, Cmd.TRADE_VL_REQUEST_MAINUI, [row.value]);
            compare(root.connectingTips, "连接失败");
            compare(root.timerbackHome.running, true);
            root.timerbackHome.stop();
            poolHub.respond(false, Cmd.TRADE_VL_REQUEST_MAINUI, ["0"]);
            compare(root.timerbackHome.running, false);
        }

        function test_driverErrorsGoToNoDeviceAtOnce_data() {
            return [
                { tag: "download", code: Cmd.DOWNLOAD_ANDRIOD_DRIVER_ERROR, data: ["dataEmpty"], strip: "驱动下载失败" },
                { tag: "install", code: Cmd.INSTALL_ANDRIOD_DRIVER_ERROR, data: [""], strip: "驱动安装失败" },
                { tag: "not supported", code: Cmd.NOT_SUPPORT_THIS_DEVICE, data: [], strip: "" }
            ];
        }
        function test_driverErrorsGoToNoDeviceAtOnce(row) {
            poolHub.notify(false, Cmd.CHECK_USB_MODEL_OPEN, []);
            compare(home().state, "openDebug");
            poolHub.notify(false, row.code, row.data);
            compare(home().state, "noDevices");
            var strip = item("statusTip");
            if (row.strip !== "") {
                compare(strip.visible, true);
                compare(strip.tipshowtext, row.strip);
            }
        }

        function test_connectionNotifications() {
            poolHub.notify(false, Cmd.CHECK_PHONE_OFFLINE, ["online"]);
            compare(home().state, "connected");
            poolHub.notify(false, Cmd.USB_DISCONECTED, [""]);
            compare(home().state, "noDevices");
            compare(root.connectType, 0);
            compare(sentWith("request", Cmd.CHANGE_CONNECTTION_TYPE).length, 1);
            poolHub.notify(false, Cmd.USB_CONECT_SUCESS, ["Mi 6"]);
            compare(root.connectType, 1);
            compare(home().state, "connected");
            compare(root.dlg.currentDevice, "Mi 6");
            poolHub.notify(false, Cmd.WIFI_GET_MODEL, ["", "unknown"]);
            compare(root.dlg.currentDevice, "Android Device");
            poolHub.notify(false, Cmd.WIDGET_MAX, ["1"]);
            compare(root.isRoundShow, false);
            poolHub.notify(false, Cmd.WIDGET_MAX, ["0"]);
            compare(root.isRoundShow, true);
            poolHub.notify(false, Cmd.APP_NEW_VERSION_SHOW, ["x", "1.7.0u2"]);
            compare(root.versionText, "1.7.0v2");
        }

        function test_navigation_data() {
            return [
                { tag: "home", button: 0, page: 0, focus: "0" },
                { tag: "contacts", button: 1, page: 1, focus: "1" },
                { tag: "apps", button: 3, page: 3, focus: "3" },
                { tag: "music sends 4 for page 6", button: 4, page: 6, focus: "4" },
                { tag: "wallpaper", button: 5, page: 5, focus: "5" }
            ];
        }
        function test_navigation(row) {
            var button = root.topMenu.navButton(row.button);
            mouseClick(button);
            compare(root.centerContent.currentIndex, row.page);
            compare(root.topMenu.currentButton, row.button);
            compare(sentWith("request", Cmd.CURRENT_FOCUS_CHANGE), [[row.focus]]);
            mouseClick(root.topMenu.navButton(0));
        }

        function test_search() {
            root.searchFor("张三");
            compare(sentWith("request", Cmd.SEARCH_UI_MANAGER_TEXT), [["2012", "张三"]]);
            compare(root.searchcondition, "张三");
            poolHub.clear();
            root.searchFor("   ");
            compare(poolHub.requests().length, 0);
            // on the music page nothing is sent
            mouseClick(root.topMenu.navButton(4));
            poolHub.clear();
            root.searchFor("周杰伦");
            compare(poolHub.requests().length, 0);
            // on the apps page the text is broadcast to the app pages
            var heard = [];
            var listen = function (cmd, value) { if (cmd === Cmd.CurrentSoftContents) heard.push(value) };
            root.mainObj.signalMainStateChanged.connect(listen);
            mouseClick(root.topMenu.navButton(3));
            poolHub.clear();
            root.searchFor("qq");
            root.mainObj.signalMainStateChanged.disconnect(listen);
            compare(heard, ["qq"]);
            compare(poolHub.requests().length, 0);
            mouseClick(root.topMenu.navButton(0));
        }

        function test_badges() {
            var soft = root.topMenu.navButton(3).badge;
            var sms = root.topMenu.navButton(2).badge;
            root.mainObj.emitSignal("state", "CanUpdateNum", "12");
            compare(soft.count, 12);
            compare(soft.visible, true);
            root.mainObj.emitSignal("state", "unReadNum", "3");
            compare(sms.count, 3);
            compare(sms.visible, false);   // the messages badge stays hidden
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            compare(soft.count, 0);
            compare(soft.visible, false);
        }

        function test_statusBar() {
            var center = root.centerContent;
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_BATTERY_QUERY, ['{"level":"1000"}']);
            compare(center.connected, true);
            compare(center.batteryLevel, 100);
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_WHETHERROOT, ['{"root":"1"}']);
            compare(center.rootText, "已获得Root权限");
            poolHub.notify(true, Cmd.TRADE_PHONE_ANDROID_WHETHERROOT, ['{"root":"1"}']);
            compare(center.rootText, "未获得Root权限");
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            compare(center.connected, false);
            compare(center.rootText, "");
        }

        function test_bottomBarButtons() {
            poolHub.notify(false, Cmd.CHECK_PHONE_OFFLINE, ["online"]);
            var bottom = item("homeBottom");
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_GET_MEMORY_INFO,
                           ['{"self_total":"2147483648","self_available":"1073741824","sd_total":"0","sd_available":"0"}']);
            compare(bottom.sdGauge.text, "0M/0M");
            compare(bottom.sdGauge.percent, 0);
            compare(bottom.phoneGauge.text, "1024.00M/2.00G");
            mouseClick(item("sdCardButton"));
            compare(sentWith("window", Cmd.TRADE_MENTIONSDIALOG), [["无SD卡"]]);
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_GET_MEMORY_INFO,
                           ['{"self_total":"2147483648","self_available":"1073741824","sd_total":"1073741824","sd_available":"0"}']);
            mouseClick(item("sdCardButton"));
            compare(sentWith("window", Cmd.TRADE_MENTIONSDCARDIALOG), [["无SD卡"]]);
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_FTP_INFO, [""]);
            mouseClick(item("sdCardButton"));
            compare(sentWith("window", Cmd.TRADE_VL_SDCARD_MANAGER_OPEN), [["0"]]);

            poolHub.clear();
            mouseClick(item("backupButton"));
            compare(sentWith("window", Cmd.MENTIONS_BACKUP_IMPORT_OPTION), [["0"]]);
            poolHub.notify(false, Cmd.TRADE_VL_RESPONSE_ALL_FINISH, []);
            mouseClick(item("backupButton"));
            mouseClick(item("restoreButton"));
            compare(sentWith("window", Cmd.TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE), [["0"]]);
            compare(sentWith("window", Cmd.TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE), [["0"]]);
            poolHub.notify(false, Cmd.TRADE_VL_RESPONSE_ALL_INIT, []);
            mouseClick(item("restoreButton"));
            compare(sentWith("window", Cmd.MENTIONS_BACKUP_IMPORT_OPTION).length, 2);
            // the window's own business never goes to the dispatcher
            compare(sentWith("request", Cmd.TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE), []);
            // leaving clears the gauges and the card
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            compare(bottom.sdPresent, false);
            compare(bottom.ftpReady, false);
            compare(bottom.phoneGauge.text, "0M/0M");
        }

        function test_monthStatistics() {
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_FLOW_CALL_SMS, ["0", "0", "59", "7"]);
            var right = item("homeRight");
            compare(right.callTime, "59秒");
            compare(right.smsCount, "7");
            root.mainObj.emitSignal("userDefined", "talktime", "125");
            compare(right.callTime, "3分钟");
            root.mainObj.emitSignal("userDefined", "msg", "9");
            compare(right.smsCount, "9");
        }

        // A page that could not be read shows so, not as zero, and the tip says loading failed.
        function test_failedLoadsShowNotRead() {
            var right = item("homeRight");
            poolHub.notify(false, Cmd.TRADE_VL_RESPONSE_ALL_INIT, []);
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_FLOW_CALL_SMS, ["0", "0", "59", "0"]);
            poolHub.respond(true, Cmd.TRADE_VL_RESPONSE_PICTURE, ["7003"]);
            poolHub.respond(true, Cmd.TRADE_VL_RESPONSE_ALL_FINISH, ["7003"]);
            compare(right.smsCount, "读取失败");
            compare(right.callTime, "59秒");
            var strip = item("statusTip");
            compare(strip.tipshowtext, "部分数据读取失败,请重新连接手机");
            compare(strip.isError, true);
            poolHub.respond(true, Cmd.TRADE_VL_RESPONSE_ALL_FINISH, ["7002,7003"]);
            compare(right.callTime, "读取失败");
            poolHub.notify(false, Cmd.TRADE_VL_RESPONSE_ALL_INIT, []);
            compare(right.smsCount, "0");
            compare(right.callTime, "0秒");
        }

        function test_usbGuide() {
            var guide = item("usbGuide");
            poolHub.notify(false, Cmd.CHECK_USB_MODEL_OPEN, []);
            compare(home().state, "openDebug");
            compare(item("guideOpenedButton").visible, true);
            mouseClick(item("guideOpenedButton"));
            compare(sentWith("request", Cmd.USB_MODEL_OPEN_CLICKED), [["openusbmodel"]]);
            mouseClick(item("guideReturnButton"));
            compare(home().state, "noDevices");
            // opened from the link, the guide only explains
            findChild(root, "connectSelect").showUsbGuide();
            compare(home().state, "openDebug");
            compare(item("guideOpenedButton").visible, false);
            mouseClick(item("guideReturnButton"));
            compare(home().state, "noDevices");
            compare(guide.connectButtonShown, true);
        }

        function test_changeDeviceDialog() {
            poolHub.notify(false, Cmd.CHECK_PHONE_OFFLINE, ["online"]);
            root.dlg.visible = true;
            root.dlg.signalChangeToDisConnectPage();
            compare(home().state, "noDevices");
            compare(sentWith("request", Cmd.CHANGE_CONNECTTION_TYPE).length, 1);
            compare(root.dlg.visible, false);
        }
    }
}
