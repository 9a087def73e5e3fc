import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd

Item {
    id: testRoot
    width: 978
    height: 686

    // The pages after the home page are made as the window makes them after the first frame.
    Loader { id: loader; source: "qrc:/UI/qml/main.qml"; onLoaded: item.makePages() }

    TestCase {
        name: "DriverStep"
        when: windowShown
        property var root: loader.item
        property var home: findChild(loader.item, "homeUi")

        function init() {
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            poolHub.clear();
        }

        function test_states_data() {
            return [
                { tag: "driver step starts", code: Cmd.DOWNLOAD_ANDRIOD_DRIVER_START, data: [""], state: "installDriver" },
                { tag: "agent being installed", code: Cmd.INSTALL_ANDRIOD_APK_START, data: ["startSetup"], state: "installDemon" },
                { tag: "no access", code: Cmd.INSTALL_ANDRIOD_DRIVER_ERROR, data: ["noPermissions", "18d1"], state: "installError" },
                { tag: "other driver failure", code: Cmd.INSTALL_ANDRIOD_DRIVER_ERROR, data: [""], state: "noDevices" }
            ];
        }

        function test_states(data) {
            poolHub.notify(false, Cmd.DOWNLOAD_ANDRIOD_DRIVER_START, [""]);
            compare(home.state, "installDriver");
            poolHub.notify(false, data.code, data.data);
            compare(home.state, data.state);
        }

        function test_noAccessNamesTheRule() {
            poolHub.notify(false, Cmd.DOWNLOAD_ANDRIOD_DRIVER_START, [""]);
            poolHub.notify(false, Cmd.INSTALL_ANDRIOD_DRIVER_ERROR, ["noPermissions", "18D1"]);
            var tip = findChild(home, "initTip");
            verify(tip.visible);
            verify(tip.failed);
            var lines = tip.troubleLines.join("\n");
            verify(lines.indexOf("android-sdk-platform-tools-common") >= 0, lines);
            verify(lines.indexOf('SUBSYSTEM=="usb", ATTR{idVendor}=="18d1", TAG+="uaccess"') >= 0, lines);
            verify(lines.indexOf("重新插拔手机") >= 0, lines);
        }
    }
}
