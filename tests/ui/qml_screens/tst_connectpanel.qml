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
        name: "ConnectionPanel"
        when: windowShown
        property var root: loader.item
        property var panel: findChild(loader.item, "connectSelect")

        function sentWith(kind, code) {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === kind && all[i].code === code)
                    found.push(all[i].data);
            }
            return found;
        }
        function list(rows) {
            poolHub.respond(false, Cmd.APP_UI_USB_LIST, [rows === null ? "" : JSON.stringify(rows)]);
        }

        function init() {
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            list(null);
            poolHub.clear();
        }

        function test_listKeepsTheChosenPhone() {
            list([{ instanceId: "A1", phoneModel: "Mi 6" }, { instanceId: "B2", phoneModel: "" }]);
            compare(panel.deviceModel.count, 2);
            compare(panel.currentId, "A1");
            compare(panel.currentName, "Mi 6");
            panel.listOpen = true;
            panel.chooseRow(1);
            compare(panel.currentId, "B2");
            compare(panel.currentName, "Android phone");
            compare(panel.listOpen, false);
            list([{ instanceId: "C3", phoneModel: "P30" }, { instanceId: "B2", phoneModel: "" }]);
            compare(panel.currentId, "B2");
            list([{ instanceId: "C3", phoneModel: "P30" }]);
            compare(panel.currentId, "C3");
            compare(panel.currentName, "P30");
            panel.listOpen = true;
            list([]);
            compare(panel.usbPhonesPresent, false);
            compare(panel.currentName, "init");
            compare(panel.listOpen, false);
        }

        function test_usbConnect() {
            var heard = [];
            var listen = function (cmd, value) { heard.push(cmd) };
            root.mainObj.signalMainUserDefined.connect(listen);
            // without phones the button sends nothing
            mouseClick(findChild(root, "usbConnectButton"));
            compare(sentWith("request", Cmd.OPEN_USB_CONNECTTION).length, 0);
            list([{ instanceId: "USB#VID_18D1#A1", phoneModel: "Mi 6" }]);
            root.connectingTips = "连接失败";
            mouseClick(findChild(root, "usbConnectButton"));
            root.mainObj.signalMainUserDefined.disconnect(listen);
            compare(sentWith("request", Cmd.OPEN_USB_CONNECTTION), [["USB#VID_18D1#A1"]]);
            compare(heard, ["usbmodel"]);
            compare(root.connectingTips, "正在连接……");
            compare(root.dlg.currentDevice, "Mi 6");
            compare(panel.connectingShown, true);
            // an offline report hides the connecting view and shows "离线" until the next list
            poolHub.notify(false, Cmd.CHECK_PHONE_OFFLINE, ["offline"]);
            compare(panel.connectingShown, false);
            compare(panel.offlineShown, true);
            list([{ instanceId: "USB#VID_18D1#A1", phoneModel: "Mi 6" }]);
            compare(panel.offlineShown, false);
            mouseClick(findChild(root, "usbConnectButton"));
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            compare(panel.connectingShown, false);
            compare(root.dlg.currentDevice, "Android Phone");
        }

        function test_notReadyPhoneShowsItsState_data() {
            return [
                { tag: "unauthorized", state: "unauthorized", label: "未授权" },
                { tag: "offline", state: "offline", label: "离线" },
                { tag: "no permissions", state: "no permissions (user in plugdev group)", label: "无访问权限" }
            ];
        }
        function test_notReadyPhoneShowsItsState(row) {
            var label = findChild(root, "phoneStateLabel");
            list([{ instanceId: "SER1", phoneModel: "<b>Mi 6</b>", state: row.state }]);
            compare(label.visible, true);
            compare(label.text, row.label);
            compare(label.textFormat, Text.PlainText);
            // the phone can be chosen: the click reaches the device manager, which answers with the hint
            compare(panel.usbPhonesPresent, true);
            mouseClick(findChild(root, "usbConnectButton"));
            compare(sentWith("request", Cmd.OPEN_USB_CONNECTTION), [["SER1"]]);
            // once ready, the label goes
            list([{ instanceId: "SER1", phoneModel: "<b>Mi 6</b>", state: "device" }]);
            compare(label.visible, false);
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
        }

        function test_chosenRowShowsItsState() {
            var label = findChild(root, "phoneStateLabel");
            list([{ instanceId: "A1", phoneModel: "Mi 6", state: "device" },
                  { instanceId: "B2", phoneModel: "P30", state: "unauthorized" }]);
            compare(label.visible, false);
            panel.chooseRow(1);
            compare(label.text, "未授权");
            panel.chooseRow(0);
            compare(label.visible, false);
        }

        function test_returnFromDriverWait_data() {
            return [
                { tag: "driver search", tips: "正在下载驱动……", reset: true },
                { tag: "failure on its way back", tips: "连接失败", reset: false }
            ];
        }
        function test_returnFromDriverWait(row) {
            list([{ instanceId: "SER1", phoneModel: "Mi 6", state: "" }]);
            mouseClick(findChild(root, "usbConnectButton"));
            compare(panel.connectingShown, true);
            root.connectingTips = row.tips;
            if (!row.reset)
                root.timerbackHome.restart();
            poolHub.clear();
            // "返回连接界面" on a page without a phone
            root.centerContent.signalClickConnectToPhone(true);
            compare(panel.connectingShown, false);
            compare(root.connectingTips, "正在连接……");
            compare(root.timerbackHome.running, false);
            compare(sentWith("request", Cmd.CHANGE_CONNECTTION_TYPE).length, row.reset ? 1 : 0);
        }

        function test_wlanCode_data() {
            return [
                { tag: "accepted", typed: "n1n5", sent: true },
                { tag: "accepted digits and letters", typed: "0a1f", sent: true },
                { tag: "upper case refused", typed: "0A1F", sent: false },
                { tag: "beyond f refused", typed: "0a1g", sent: false },
                { tag: "five refused", typed: "0a1f2", sent: false }
            ];
        }
        function test_wlanCode(row) {
            var field = panel.codeField;
            field.forceActiveFocus();
            compare(panel.usbSelected, false);
            field.text = "";
            for (var i = 0; i < row.typed.length; ++i)
                keyClick(row.typed.charAt(i));
            keyClick(Qt.Key_Return);
            if (row.sent) {
                compare(sentWith("request", Cmd.OPEN_WIFI_CONNECTTION), [[row.typed]]);
                compare(root.dlg.currentDevice, "Android phone");
            } else {
                compare(sentWith("request", Cmd.OPEN_WIFI_CONNECTTION).length, 0);
                compare(field.text, "验证码错误或已过期");
                compare(field.activeFocus, false);
                // clicking into the field again empties it
                field.forceActiveFocus();
                compare(field.text, "");
            }
        }

        function test_wlanHelpLink() {
            var link = findChild(root, "wifiHowToLink");
            mouseMove(link, 5, 5);
            mouseClick(link);
            mouseMove(root, 5, 300);
            compare(sentWith("request", Cmd.HOWTOGETWLANAPK_OPEN), [[]]);
            compare(sentWith("cursor", 1).length, 1);
            compare(sentWith("cursor", 0).length, 1);
        }

        function test_wlanButtonOnlyWithFourCharacters() {
            var button = findChild(root, "wifiConnectButton");
            panel.codeField.text = "n1n";
            mouseClick(button);
            compare(sentWith("request", Cmd.OPEN_WIFI_CONNECTTION).length, 0);
            compare(panel.codeField.text, "n1n");
            panel.codeField.text = "n1n5";
            mouseClick(button);
            compare(sentWith("request", Cmd.OPEN_WIFI_CONNECTTION), [["n1n5"]]);
            // the no-device state empties the field
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            compare(panel.codeField.text, "");
        }
    }
}
