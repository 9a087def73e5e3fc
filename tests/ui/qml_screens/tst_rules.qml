import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/res/CmFunction.js" as Fn
import "qrc:/UI/qml/icontrol/OperateOutcomes.js" as Outcomes
import "qrc:/UI/qml/topMenuControl/Navigation.js" as Nav
import "qrc:/UI/qml/home/ConnectRules.js" as Rules

TestCase {
    name: "ScreenRules"

    function shown(outcome) {
        return outcome === null ? "nothing" : outcome.kind + ":" + outcome.text;
    }

    function test_responseOutcomes_data() {
        return [
            { tag: "contact added", error: false, code: Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT, data: [], want: "success:联系人添加成功" },
            { tag: "contact add failed", error: true, code: Cmd.TRADE_PHONE_ANDROID_CONTACT_INSERT, data: [], want: "error:联系人添加失败" },
            { tag: "conversation deleted", error: false, code: Cmd.TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, data: [], want: "success:短信会话删除成功" },
            { tag: "sms sent", error: false, code: Cmd.TRADE_PHONE_ANDROID_SMS_SEND, data: ["{current:1}"], want: "success:短信发送成功" },
            { tag: "sms 'current' only at the start", error: false, code: Cmd.TRADE_PHONE_ANDROID_SMS_SEND, data: ["current"], want: "nothing" },
            { tag: "sms not sent", error: true, code: Cmd.TRADE_PHONE_ANDROID_SMS_SEND, data: [""], want: "error:短信发送失败" },
            { tag: "unstarred", error: false, code: Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED, data: ["7", "0"], want: "success:联系人取消收藏成功" },
            { tag: "unstar failed", error: true, code: Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED, data: ["7", "0"], want: "error:联系人取消收藏失败" },
            { tag: "starred", error: false, code: Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED, data: ["7", "1"], want: "success:联系人收藏成功" },
            { tag: "star failed", error: true, code: Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED, data: ["7", "1"], want: "error:联系人收藏失败" },
            { tag: "loading step", error: false, code: Cmd.TRADE_VL_REQUEST_MAINUI, data: ["0"], want: "going:正在获取数据" },
            { tag: "offline", error: false, code: Cmd.TRADE_VL_REQUEST_MAINUI, data: ["1"], want: "error:Android设备离线,请重新连接" },
            { tag: "service failed", error: false, code: Cmd.TRADE_VL_REQUEST_MAINUI, data: ["2"], want: "error:服务启动失败,请重新连接" },
            { tag: "no local database", error: false, code: Cmd.TRADE_VL_REQUEST_MAINUI, data: ["3"], want: "error:无法创建本机数据,请检查磁盘空间和权限" },
            { tag: "messages page failed", error: true, code: Cmd.TRADE_VL_REQUEST_MAINUI, data: ["0", "7003"], want: "error:短信读取失败" },
            { tag: "contacts page failed", error: true, code: Cmd.TRADE_VL_REQUEST_MAINUI, data: ["0", "7002"], want: "error:联系人和通话记录读取失败" },
            { tag: "offline with error flag", error: true, code: Cmd.TRADE_VL_REQUEST_MAINUI, data: ["1"], want: "nothing" },
            { tag: "music loading", error: false, code: Cmd.TRADE_VL_REQUEST_MUSIC, data: [], want: "going:正在获取音乐数据..." },
            { tag: "installed", error: false, code: Cmd.MARKET_APP_IMPORT, data: ["x"], want: "success:安装成功" },
            { tag: "storage", error: true, code: Cmd.MARKET_APP_IMPORT, data: ["[INSTALL_FAILED_INSUFFICIENT_STORAGE]"], want: "error:手机存储空间不足" },
            { tag: "exists with its blank", error: true, code: Cmd.MARKET_APP_IMPORT, data: ["xINSTALL_FAILED_ALREADY_EXISTS y"], want: "error:安装包已经存在" },
            { tag: "exists without the blank", error: true, code: Cmd.MARKET_APP_IMPORT, data: ["xINSTALL_FAILED_ALREADY_EXISTS"], want: "error:安装失败" },
            { tag: "marker at the very start", error: true, code: Cmd.MARKET_APP_IMPORT, data: ["INSTALL_FAILED_MEDIA_UNAVAILABLE"], want: "error:安装失败" },
            { tag: "certificates", error: true, code: Cmd.MARKET_APP_IMPORT, data: ["Failure [INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES]"], want: "error:签名不一致,建议卸载后安装" },
            { tag: "media", error: true, code: Cmd.MARKET_APP_IMPORT, data: ["Failure [INSTALL_FAILED_MEDIA_UNAVAILABLE]"], want: "error:外部存储不可用" },
            { tag: "system ready", error: false, code: Cmd.TRADE_VL_RESPONSE_PICTURE, data: [], want: "success:系统初始化完成" },
            { tag: "some pages failed", error: true, code: Cmd.TRADE_VL_RESPONSE_PICTURE, data: ["7003"], want: "error:部分数据读取失败,请重新连接手机" },
            { tag: "repeat download", error: false, code: Cmd.TRADE_PHONE_ANDROID_REPEAT_DWONLOAD, data: ["微信"], want: "error:微信 已存在于任务队列" },
            { tag: "repeat download with error flag", error: true, code: Cmd.TRADE_PHONE_ANDROID_REPEAT_DWONLOAD, data: ["微信"], want: "nothing" },
            { tag: "bad package", error: false, code: Cmd.TRADE_PHONE_ANDROID_SOFT_ERROR, data: [], want: "error:安装失败，错误的安装包！" },
            { tag: "package refused for its size", error: false, code: Cmd.TRADE_PHONE_ANDROID_SOFT_ERROR, data: ["安装失败，数据包解压后有 3.0 MB，超过上限 2.0 MB"], want: "error:安装失败，数据包解压后有 3.0 MB，超过上限 2.0 MB" },
            { tag: "cancel", error: false, code: Cmd.TRADE_VL_RESPONSE_ALL_CANCEL, data: [], want: "leave:" },
            { tag: "other code", error: false, code: Cmd.TRADE_PHONE_ANDROID_BATTERY_QUERY, data: [], want: "nothing" }
        ];
    }
    function test_responseOutcomes(row) {
        compare(shown(Outcomes.forResponse(row.error, row.code, row.data)), row.want);
    }

    function test_notifyAndStateOutcomes() {
        compare(shown(Outcomes.forNotify(false, Cmd.APP_UI_AIBIZHIMARKET_SETUP, ["task 33"])), "success:图片推送成功");
        compare(shown(Outcomes.forNotify(false, Cmd.APP_UI_AIBIZHIMARKET_SETUP, ["35"])), "error:图片推送失败");
        compare(shown(Outcomes.forNotify(false, Cmd.FEEDBACK_ERROR_TIPS, [])), "error:亲,反馈内容不能为空哦");
        compare(shown(Outcomes.forNotify(true, Cmd.TRADE_VL_FEEDBACK_FINISHED, [])), "error:亲,您的网络有问题哦");
        compare(shown(Outcomes.forNotify(false, Cmd.DOWNLOAD_ANDRIOD_DRIVER_ERROR, ["dataEmpty"])), "error:驱动下载失败");
        compare(shown(Outcomes.forNotify(false, Cmd.INSTALL_ANDRIOD_DRIVER_ERROR, [])), "error:驱动安装失败");
        compare(shown(Outcomes.forState(Cmd.CHANGE_TO_NO_DEVICE_PAGE, "")), "hide:");
        compare(shown(Outcomes.forState("vellumarApkFailed", "")), "error:手机内存已满，无法安装守护！");
        compare(shown(Outcomes.forState("vellumarApkConnectedFailed", "")), "error:手机连接失败，请重新连接手机！");
        compare(shown(Outcomes.forState("AddcontactGroupStatus", "true")), "success:添加分组成功");
        compare(shown(Outcomes.forState("AddcontactGroupStatus", "false")), "error:添加分组失败");
        compare(shown(Outcomes.forState("connectPage", "")), "nothing");
    }

    function test_pushedResults_data() {
        return [
            { tag: "uninstall failed", json: '{"flag":"6","state":"0","success":"0","versionName":"QQ"}', want: "error:QQ 卸载失败" },
            { tag: "uninstalled", json: '{"flag":"6","state":"0","success":"1","type":"0","versionName":"QQ"}', want: "success:QQ 卸载成功" },
            { tag: "uninstall on the phone", json: '{"flag":"6","state":"0","success":"1","type":"1","root":"0"}', want: "success:请在手机端完成卸载" },
            { tag: "install storage", json: '{"flag":"6","state":"1","success":"0","errorstr":"1"}', want: "error:手机存储空间不足" },
            { tag: "install other", json: '{"flag":"6","state":"1","success":"0","errorstr":"5","versionName":"QQ"}', want: "error:QQ 安装失败" },
            { tag: "installed", json: '{"flag":"6","state":"1","success":"1","type":"0","versionName":"QQ"}', want: "success:QQ 安装成功" },
            { tag: "installed over wlan with root", json: '{"flag":"6","state":"1","success":"1","type":"1","root":"1"}', want: "success:已在手机端完成安装" },
            { tag: "install on the phone", json: '{"flag":"6","state":"1","success":"1","type":"1"}', want: "success:请在手机端进行安装" },
            { tag: "picture pushed", json: '{"flag":"7","success":"1"}', want: "success:图片推送成功" },
            { tag: "picture failed", json: '{"flag":"7","success":"0"}', want: "error:图片推送失败" },
            { tag: "not json", json: 'alert(1)', want: "nothing" },
            { tag: "other flag", json: '{"flag":"2"}', want: "nothing" }
        ];
    }
    function test_pushedResults(row) {
        compare(shown(Outcomes.forResponse(false, Cmd.TRADE_PHONE_ANDROID_LONG_CONNECTION, [row.json])), row.want);
    }

    function test_callTime_data() {
        return [
            { tag: "zero", s: 0, want: "0秒" },
            { tag: "one minute is seconds", s: 60, want: "60秒" },
            { tag: "just over a minute", s: 61, want: "2分钟" },
            { tag: "one hour is minutes", s: 3600, want: "60分钟" },
            { tag: "just over an hour", s: 3601, want: "2小时" },
            { tag: "text seconds", s: "45", want: "45秒" }
        ];
    }
    function test_callTime(row) {
        compare(Fn.formatCallTime(row.s), row.want);
    }

    function test_storageGauge_data() {
        return [
            { tag: "megabytes", total: 1048576 * 1000, avail: 1048576 * 250, text: "750.00M/1000.00M", percent: 75, present: true },
            { tag: "gigabytes above 1024M", total: 1048576 * 2048, avail: 1048576 * 1024, text: "1024.00M/2.00G", percent: 50, present: true },
            { tag: "no sd card", total: 0, avail: 0, text: "0M/0M", percent: 0, present: false },
            { tag: "negative total", total: -1, avail: 5, text: "0M/0M", percent: 0, present: false },
            { tag: "text numbers", total: "1073741824", avail: "0", text: "1024.00M/1024.00M", percent: 100, present: true }
        ];
    }
    function test_storageGauge(row) {
        var g = Fn.storageGauge(row.total, row.avail);
        compare(g.text, row.text);
        compare(g.percent, row.percent);
        compare(g.present, row.present);
    }

    function test_badgeAndBars() {
        compare(Fn.badge(0).visible, false);
        compare(Fn.badge(9).wide, false);
        compare(Fn.badge(10).wide, true);
        compare(Fn.badge(99).text, "99");
        compare(Fn.badge(100).text, "N");
        compare(Fn.progressWidth(250, 33), 82);
        compare(Fn.progressWidth(250, 140), 250);
        compare(Fn.batteryLevel("860"), 86);
        compare(Fn.batteryLevel(100), 100);
    }

    function test_navigationTable() {
        var texts = [], pages = [], focus = [];
        for (var i = 0; i < Nav.buttons.length; ++i) {
            texts.push(Nav.buttons[i].text);
            pages.push(Nav.buttons[i].page);
            focus.push(Nav.buttons[i].focus);
        }
        compare(texts, ["主页", "通讯", "短信", "软件", "音乐", "壁纸", "视频"]);
        compare(pages, [0, 1, 2, 3, 6, 5, 4]);
        compare(focus, [0, 1, 2, 3, 4, 5, -1]);
        compare(Nav.buttons[6].shown, false);
        compare(Nav.pageOfModel("mobileContact"), 1);
        compare(Nav.pageOfModel("messageTotal"), 2);
        compare(Nav.pageOfModel("marketCanUp"), 3);
    }

    function test_searchRules_data() {
        return [
            { tag: "home searches", page: 0, text: "张", want: "search" },
            { tag: "contacts search", page: 1, text: "138", want: "search" },
            { tag: "messages search", page: 2, text: "hi", want: "search" },
            { tag: "apps broadcast", page: 3, text: "qq", want: "soft" },
            { tag: "video nothing", page: 4, text: "qq", want: "none" },
            { tag: "wallpaper nothing", page: 5, text: "qq", want: "none" },
            { tag: "music nothing", page: 6, text: "qq", want: "none" },
            { tag: "blanks only", page: 0, text: " \t ", want: "hide" },
            { tag: "cleared", page: 1, text: "", want: "hide" }
        ];
    }
    function test_searchRules(row) {
        compare(Nav.searchAction(row.page, row.text), row.want);
    }

    function test_wlanCode_data() {
        return [
            { tag: "n1n5", code: "n1n5", ok: true },
            { tag: "0a1f", code: "0a1f", ok: true },
            { tag: "upper case", code: "0A1F", ok: false },
            { tag: "five characters", code: "0a1f2", ok: false },
            { tag: "three characters", code: "0a1", ok: false },
            { tag: "letter beyond f", code: "0a1g", ok: false },
            { tag: "blank inside", code: "0a 1", ok: false }
        ];
    }
    function test_wlanCode(row) {
        compare(Rules.isValidWlanCode(row.code), row.ok);
    }

    function test_stateLabel_data() {
        return [
            { tag: "ready", state: "device", label: "" },
            { tag: "not listed by adb", state: "", label: "" },
            { tag: "no state in the list", state: undefined, label: "" },
            { tag: "offline", state: "offline", label: "OFF" },
            { tag: "unauthorized", state: "unauthorized", label: "UNAUTH" },
            { tag: "no permissions with adb's explanation",
              state: "no permissions (user in plugdev group; are your udev rules wrong?)", label: "NOPERM" },
            { tag: "another state shows as listed", state: "recovery", label: "recovery" }
        ];
    }
    function test_stateLabel(row) {
        compare(Rules.stateLabel(row.state, { offline: "OFF", unauthorized: "UNAUTH", noPermission: "NOPERM" }),
                row.label);
    }

    function test_deviceListCarriesTheState() {
        var r = Rules.replaceDeviceList('[{"instanceId":"A1","phoneModel":"Mi 6","state":"unauthorized"},'
                                        + '{"instanceId":"B2","phoneModel":""}]', "B2", "Android phone");
        compare(r.rows[0].state, "unauthorized");
        compare(r.rows[1].state, "");
        compare(r.currentState, "");
        r = Rules.replaceDeviceList('[{"instanceId":"A1","phoneModel":"Mi 6","state":"offline"}]', "B2", "init");
        compare(r.currentState, "offline");
        compare(Rules.replaceDeviceList("[]", "A1", "Mi 6").currentState, "");
    }

    function test_deviceListReplacement() {
        var two = '[{"instanceId":"A1","phoneModel":"Mi 6"},{"instanceId":"B2","phoneModel":""}]';
        var r = Rules.replaceDeviceList(two, "", "init");
        compare(r.rows.length, 2);
        compare(r.currentId, "A1");
        compare(r.currentName, "Mi 6");
        // the chosen phone stays while listed
        r = Rules.replaceDeviceList(two, "B2", "Android phone");
        compare(r.currentId, "B2");
        compare(r.currentName, "Android phone");
        // and falls back to the first row once it is gone
        r = Rules.replaceDeviceList('[{"instanceId":"A1","phoneModel":"Mi 6"}]', "B2", "Android phone");
        compare(r.currentId, "A1");
        // an empty text or an empty array: no phone
        r = Rules.replaceDeviceList("", "A1", "Mi 6");
        compare(r.rows.length, 0);
        compare(r.currentName, "init");
        r = Rules.replaceDeviceList("[]", "A1", "Mi 6");
        compare(r.currentId, "");
        // text that is not a JSON array is never run and changes nothing
        compare(Rules.replaceDeviceList("(function(){})()", "A1", "Mi 6").ok, false);
        compare(Rules.replaceDeviceList('{"instanceId":"A1"}', "A1", "Mi 6").ok, false);
    }
}
