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
        name: "ScreenshotPanel"
        when: windowShown
        property var root: loader.item
        property var shot: findChild(loader.item, "screenShot")
        property var buttons: findChild(loader.item, "shotButtons")
        readonly property string defaultPicture: "qrc:/Image/home/home_phone_def.png"

        function sent(kind, code) {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === kind && (code === undefined || all[i].code === code))
                    found.push(all[i].data);
            }
            return found;
        }
        function result(error, path) {
            poolHub.respond(error, Cmd.MENTIONS_UI_GET_SCREEN_SHOT_IMGPATH, [path]);
        }

        function init() {
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            root.mainObj.emitSignal("userDefined", Cmd.MENTIONS_UI_SCREENSHOOTINUSBMODEL, "");
            // A capture left outstanding by an earlier case ends.
            if (!shot.screenshotrflag)
                result(true, defaultPicture);
            buttons.currentScreenPath = "";
            buttons.isShotShow = false;
            buttons.chooseTarget(true);
            buttons.chooseSize(1);
            buttons.isHaveHousing = true;
            poolHub.clear();
        }

        function test_refreshSendsOnceUntilTheResult() {
            buttons.refresh();
            buttons.refresh();
            var asked = sent("request", Cmd.MENTIONS_UI_CHANGE_SCREEN_SHOT_IMGPATH);
            compare(asked.length, 1);
            compare(asked[0], ["true"]);
            compare(shot.screenshotrflag, false);
            result(false, testPictures.path("shots/vellumar_MI 2S_20260101120000.bmp"));
            compare(shot.screenshotrflag, true);
            compare(buttons.currentScreenPath, testPictures.path("shots/vellumar_MI 2S_20260101120000.bmp"));
            // Shown by file URL, not resolved against the screen's own URL.
            var image = findChild(shot, "screenShotImage");
            compare(String(image.source), "file://" + testPictures.path("shots/vellumar_MI 2S_20260101120000.bmp"));
            tryCompare(image, "opacity", 1);
            buttons.refresh();
            compare(sent("request", Cmd.MENTIONS_UI_CHANGE_SCREEN_SHOT_IMGPATH).length, 2);
        }

        function test_takeDoesNothingBeforeTheFirstScreenshot() {
            buttons.takeShot();
            compare(sent("saveScreen").length, 0);
            compare(sent("clipboard").length, 0);
        }

        function test_takeAfterAFailedCaptureSavesTheDefaultPicture() {
            buttons.refresh();
            result(true, defaultPicture);
            compare(shot.imgPhonePath, defaultPicture);
            buttons.takeShot();
            compare(sent("saveScreen"), [[defaultPicture]]);
        }

        function test_takeWaitsForAnOutstandingRefresh() {
            result(false, testPictures.path("a.bmp"));
            buttons.refresh();
            buttons.takeShot();
            compare(sent("saveScreen").length, 0);
            result(false, testPictures.path("b.bmp"));
            buttons.takeShot();
            compare(sent("saveScreen"), [[testPictures.path("b.bmp")]]);
        }

        function test_clipboardKeepsTheSize() {
            result(false, testPictures.path("a.bmp"));
            buttons.chooseSize(3);
            buttons.chooseTarget(false);
            compare(buttons.isSaveToMinSize, true);
            compare(buttons.isSaveToBigSize, false);
            buttons.takeShot();
            compare(sent("clipboard"), [[testPictures.path("a.bmp")]]);
            compare(sent("saveScreen").length, 0);
            var sizes = poolHub.requests().filter(function(r) { return r.kind === "shotSize"; });
            compare(sizes[sizes.length - 1].code, 3);
        }

        function test_menuItems() {
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "");
            buttons.isShotShow = true;
            verify(findChild(buttons, "shotMenu").visible);
            buttons.isHaveHousing = false;
            compare(shot.haveHousing, false);
            compare(findChild(shot, "screenShotHousing").visible, false);
            compare(findChild(shot, "screenShotImage").width, shot.width);
            buttons.isHaveHousing = true;
            compare(findChild(shot, "screenShotImage").width < shot.width, true);
            // A press elsewhere on the window closes the menu.
            buttons.isShotShow = true;
            root.mainObj.emitSignal("mouse", Cmd.G_MOUSE_PRESS, Qt.point(900, 600));
            compare(buttons.isShotShow, false);
        }

        function test_wlanShowsTheNote() {
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "");
            root.mainObj.emitSignal("userDefined", Cmd.MENTIONS_UI_SCREENSHOOTINWIFIMODEL, "");
            verify(!findChild(buttons, "shotButtonRow").visible);
            verify(findChild(buttons, "shotWlanNote").visible);
            root.mainObj.emitSignal("userDefined", Cmd.MENTIONS_UI_SCREENSHOOTINUSBMODEL, "");
            verify(findChild(buttons, "shotButtonRow").visible);
            verify(!findChild(buttons, "shotWlanNote").visible);
        }

        // A WLAN code tried in vain, then a phone connected over USB without the USB card's
        // button (the debugging guide's): the connection's own kind decides, not the last attempt.
        function test_connectionKindDecidesTheNote_data() {
            return [
                { tag: "USB after a WLAN attempt", tried: Cmd.MENTIONS_UI_SCREENSHOOTINWIFIMODEL, kind: "1", note: false },
                { tag: "WLAN after a USB attempt", tried: Cmd.MENTIONS_UI_SCREENSHOOTINUSBMODEL, kind: "2", note: true }
            ];
        }
        function test_connectionKindDecidesTheNote(data) {
            root.mainObj.emitSignal("userDefined", data.tried, "");
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, data.kind);
            compare(findChild(buttons, "shotWlanNote").visible, data.note);
            compare(findChild(buttons, "shotButtonRow").visible, !data.note);
            // The status line shows the battery of a USB phone, the WLAN mark of a WLAN phone.
            compare(findChild(root, "statusWlanMark").visible, data.note);
            compare(findChild(root, "battery").visible, !data.note);
            // A later notice that only says "connected" keeps the kind.
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, "");
            compare(findChild(buttons, "shotWlanNote").visible, data.note);
        }

        function test_noDevicePageShowsTheDefaultPicture() {
            result(false, testPictures.path("a.bmp"));
            compare(shot.imgPhonePath, testPictures.path("a.bmp"));
            root.mainObj.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            compare(shot.imgPhonePath, defaultPicture);
            compare(shot.shotImgWidth, 165);
            compare(shot.shotImgHeigth, 275);
        }
    }
}
