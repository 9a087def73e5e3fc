import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd

Item {
    id: testRoot
    width: 600
    height: 400

    Loader { id: settingsLoader; source: "qrc:/UI/qml/usersetting/MetionsSettings.qml" }
    Loader { id: tipsLoader; y: 360; source: "qrc:/UI/qml/usersetting/CloseAppTips.qml" }

    SignalSpy { id: saved; target: settingsLoader.item; signalName: "signalSaveSetting" }
    SignalSpy { id: restored; target: settingsLoader.item; signalName: "signalResloveDefalut" }
    SignalSpy { id: browsed; target: settingsLoader.item; signalName: "signalVlSettingButtonClicked" }
    SignalSpy { id: confirmed; target: tipsLoader.item; signalName: "signalConfirm" }
    SignalSpy { id: closed; target: tipsLoader.item; signalName: "signalCloseVLapp" }

    TestCase {
        name: "SettingsWindow"
        when: windowShown
        property var win: settingsLoader.item

        function mentionsSaves() {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === "request" && all[i].code === 20120705)
                    found.push(all[i].data);
            }
            return found;
        }

        // The native side's calls when the window opens, in their order.
        function open(page, system, mentions) {
            win.vlCurrentPage(page);
            win.vlGetDefalutPath("/home/u/dl", "/home/u/备份,旧", "/home/u/pic", "/home/u/shot");
            win.vlGetDefalutPathOfMetion.apply(win, mentions);
            win.vlGetDefalutPathOfSystem.apply(win, system);
            win.vlresloveDefalutPath("/def/dl", "/def/bak", "/def/pic", "/def/shot");
        }

        function init() {
            poolHub.clear();
            saved.clear();
            restored.clear();
            browsed.clear();
            confirmed.clear();
            closed.clear();
        }

        function test_loadAndCollect() {
            open("pathSetting", ["1", "0", "1", "1", "0"], ["0", "1", "0", "1", "0", "1", "0"]);
            compare(win.currentPage, "pathSetting");
            verify(findChild(win, "folderPage").visible);
            verify(!findChild(win, "systemPage").visible);
            mouseClick(findChild(win, "saveButton"));
            compare(saved.count, 1);
            var info = saved.signalArguments[0][0];
            compare(info.length, 15);
            compare(info.slice(0, 7), ["true", "false", "true", "false", "true", "false", "true"]);
            // A folder with a comma stays one field.
            compare(info.slice(7, 11), ["/home/u/dl", "/home/u/备份,旧", "/home/u/pic", "/home/u/shot"]);
            // Quit chosen, associated, no start at login, SD card.
            compare(info.slice(11), ["false", "true", "false", "1"]);
            // The close prompt's choice went out on the way: MENTIONS "0", the prompt asks.
            compare(mentionsSaves(), [["true"]]);
        }

        function test_systemPageChoicesAndCloseTips() {
            open("system", ["0", "1", "0", "7", "1"], ["1", "1", "1", "1", "1", "1", "1"]);
            var system = findChild(win, "systemPage");
            verify(system.visible);
            // An unknown install place keeps "智能判断"; MENTIONS other than "0" ticks "不再提醒".
            compare(system.installPlace, 2);
            compare(system.dontAskOnClose, true);
            mouseClick(findChild(win, "quitChoice"));
            mouseClick(findChild(win, "noCloseTips"));
            mouseClick(findChild(win, "saveButton"));
            var info = saved.signalArguments[0][0];
            compare(info.slice(0, 7), ["false", "false", "false", "false", "false", "false", "false"]);
            compare(info.slice(11), ["false", "false", "true", "2"]);
            compare(mentionsSaves(), [["true"]]);
        }

        function test_restoreDefaults() {
            open("mention", ["1", "1", "1", "0", "1"], ["1", "1", "1", "1", "1", "1", "1"]);
            win.vlTextSettingDownLoad("/chosen");
            win.vlTextSettingBak("   ");   // blank: the field's fall-back
            compare(findChild(win, "folderPage").folders[1], "/home/u/备份,旧");
            mouseClick(findChild(win, "restoreButton"));
            compare(restored.count, 1);
            compare(saved.count, 0);
            mouseClick(findChild(win, "saveButton"));
            var info = saved.signalArguments[0][0];
            compare(info, ["true", "true", "true", "true", "true", "true", "true",
                           "/def/dl", "/def/bak", "/def/pic", "/def/shot", "true", "true", "true", "2"]);
            compare(mentionsSaves(), [["true"]]);
        }

        function test_pageButtonsAndBrowse() {
            open("system", ["0", "0", "0", "0", "0"], ["0", "0", "0", "0", "0", "0", "0"]);
            mouseClick(findChild(win, "pageButton_pathSetting"));
            compare(win.currentPage, "pathSetting");
            verify(findChild(win, "folderPage").visible);
            mouseClick(findChild(win, "pageButton_mention"));
            verify(findChild(win, "mentionPage").visible);
        }

        function test_closeTips_data() {
            return [
                { tag: "minimise, ask again", sysClose: "0", mentions: "0", click: "", answer: "true,false" },
                { tag: "quit, do not ask", sysClose: "1", mentions: "1", click: "", answer: "false,true" },
                { tag: "choose quit", sysClose: "0", mentions: "0", click: "quitChoice", answer: "false,false" },
                { tag: "tick do not ask", sysClose: "0", mentions: "0", click: "noTips", answer: "true,true" }
            ];
        }

        function test_closeTips(data) {
            var tips = tipsLoader.item;
            tips.setDefault(data.sysClose, data.mentions);
            if (data.click !== "")
                mouseClick(findChild(tips, data.click));
            mouseClick(findChild(tips, "okButton"));
            compare(confirmed.count, 1);
            compare(confirmed.signalArguments[0][0], data.answer);
            compare(closed.count, 1);
            mouseClick(findChild(tips, "cancelButton"));
            compare(confirmed.count, 1);
            compare(closed.count, 2);
        }
    }
}
