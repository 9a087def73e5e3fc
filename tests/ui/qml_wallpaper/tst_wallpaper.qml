import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/qml/wallpaper"

Item {
    id: testRoot
    width: 978
    height: 600

    // Stands in for the main page's broadcast object.
    QtObject {
        id: fakeMain
        signal signalMainStateChanged(string signalCmd, string signalValue)
        signal signalMainUserDefined(string signalCmd, string signalValue)
    }

    WallPaper {
        id: wallpaper
        anchors.fill: parent
        rootObject: fakeMain
    }

    TestCase {
        id: tc
        name: "WallpaperPage"
        when: windowShown

        readonly property var album: wallpaper.content.photoPage
        readonly property var library: wallpaper.content.libraryPage

        function sent(kind, code) { return poolHub.requestsOf(kind, code); }
        function pictures(prefix, n, firstId) {
            var list = [];
            for (var i = 0; i < n; ++i) {
                list.push({ path: prefix + i + ".jpg", id: firstId + i, dateModified: 1356998400 + i, title: "p" + i,
                            thumbnailPath: "", displayName: "p" + i + ".jpg", size: 150000 + i,
                            localpath: "", localthumbnailPath: "", isSelect: "0" });
            }
            return JSON.stringify(list);
        }
        function connectPhone() { fakeMain.signalMainStateChanged(Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE, ""); }
        function losePhone() { fakeMain.signalMainStateChanged(Cmd.CHANGE_TO_NO_DEVICE_PAGE, ""); }
        function fillAlbum(n) { poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_IMAGE_DATA, ["/sdcard/DCIM/Camera/", pictures("/sdcard/DCIM/Camera/c", n, 100)]); }
        function fillLibrary(n) { poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_IMAGE_DATA, ["/sdcard/Pictures/", pictures("/sdcard/Pictures/l", n, 500)]); }
        function cell(page, row) {
            page.grid.positionViewAtIndex(row, GridView.Contain);
            page.grid.forceLayout();
            var kids = page.grid.contentItem.children;
            for (var i = 0; i < kids.length; ++i) {
                var c = findChild(kids[i], "wallpaperImageItem");
                if (c && c.pictureId === page.pictures.get(row).id)
                    return c;
            }
            return null;
        }

        function init() {
            losePhone();
            connectPhone();
            poolHub.clear();
        }

        // --- the two lists -----------------------------------------------------------------

        function test_routingByFolder_data() {
            return [
                { tag: "camera folder", folder: "/sdcard/DCIM/Camera/", album: 3, library: 0 },
                { tag: "camera batch label", folder: "/CAMERA/DCIM/", album: 3, library: 0 },
                { tag: "lower case", folder: "/storage/sdcard0/dcim/camera", album: 3, library: 0 },
                { tag: "Pictures", folder: "/sdcard/Pictures/", album: 0, library: 3 },
                { tag: "DCIM without camera", folder: "/sdcard/DCIM/Screenshots/", album: 0, library: 3 },
                { tag: "other folders' batch", folder: "", album: 0, library: 3 }
            ];
        }
        function test_routingByFolder(data) {
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_IMAGE_DATA, [data.folder, pictures("/x/p", 3, 7)]);
            compare(album.pictures.count, data.album);
            compare(library.pictures.count, data.library);
            // the page that took the list asks for its thumbnails at once, ids in list order
            var code = data.album ? Cmd.TRADE_IMAGE_GETPHOTOS : Cmd.TRADE_IMAGE_GETIMGLIB;
            compare(sent("window", code), [["7", "8", "9"]]);
            compare(sent("window", data.album ? Cmd.TRADE_IMAGE_GETIMGLIB : Cmd.TRADE_IMAGE_GETPHOTOS).length, 0);
        }

        function test_listsTakenOnlyWithAPhoneAndTwoStrings() {
            losePhone();
            fillAlbum(2);
            compare(album.pictures.count, 0);
            connectPhone();
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_IMAGE_DATA, ["/sdcard/DCIM/Camera/", pictures("/a", 2, 1), "x"]);
            compare(album.pictures.count, 0);
            compare(poolHub.requests().length, 0);
        }

        function test_newListReplacesAndAsksOnce() {
            fillAlbum(4);
            fillAlbum(2);
            compare(album.pictures.count, 2);
            compare(sent("window", Cmd.TRADE_IMAGE_GETPHOTOS).length, 2);
            // shown again, the page does not ask a second time for the same list
            wallpaper.selectPage("phoneImgLib");
            wallpaper.selectPage("phonePhoto");
            compare(sent("window", Cmd.TRADE_IMAGE_GETPHOTOS).length, 2);
            // after the start-up's "originals ready" a shown page asks again
            poolHub.respond(false, Cmd.TRADE_IMAGE_GETORIGINALIMG, ["0"]);
            compare(sent("window", Cmd.TRADE_IMAGE_GETPHOTOS).length, 3);
        }

        // --- thumbnails -----------------------------------------------------------------------

        function test_thumbnailReachesOnlyItsPicture() {
            fillAlbum(3);
            fillLibrary(2);
            poolHub.notify(false, Cmd.TRADE_IMAGE_GETPHOTOS, ["404", testPictures.path("unknown.jpg")]);
            for (var i = 0; i < 3; ++i)
                compare(album.pictures.get(i).localthumbnailPath, "");
            for (var j = 0; j < 2; ++j)
                compare(library.pictures.get(j).localthumbnailPath, "");
            poolHub.notify(false, Cmd.TRADE_IMAGE_GETPHOTOS, ["101", testPictures.path("nail101.jpg")]);
            poolHub.notify(false, Cmd.TRADE_IMAGE_GETPHOTOS, ["501", testPictures.path("nail501.jpg")]);
            compare(album.pictures.get(1).localthumbnailPath, testPictures.path("nail101.jpg"));
            compare(album.pictures.get(0).localthumbnailPath, "");
            compare(library.pictures.get(1).localthumbnailPath, testPictures.path("nail501.jpg"));
        }

        function test_cellShowsThumbnailFile() {
            var file = wallpaperHub.makePicture("cell #1.jpg", 380, 272, "#3d7ab8");
            fillAlbum(2);
            var c = cell(album, 0);
            verify(c);
            compare(c.thumbnail.source.toString(), "qrc:/Image/wallpaper/wallpaper_def.png");
            poolHub.notify(false, Cmd.TRADE_IMAGE_GETPHOTOS, ["100", file]);
            // the "#" of the name stays part of the file's name
            tryCompare(c.thumbnail, "status", Image.Ready);
            verify(c.thumbnail.source.toString().endsWith("/cell %231.jpg"), c.thumbnail.source);
        }

        // --- the tool bar ---------------------------------------------------------------------

        function test_nothingSelectedShowsOnlyTheTip_data() {
            return [{ tag: "delete", which: "delete" }, { tag: "export", which: "export" },
                    { tag: "wallpaper", which: "wallpaper" }];
        }
        function test_nothingSelectedShowsOnlyTheTip(data) {
            fillLibrary(3);
            poolHub.clear();
            library.selectedAction(data.which);
            var all = poolHub.requests();
            compare(all.length, 1);
            compare(all[0].kind, "window");
            compare(all[0].code, Cmd.MENTIONS_NOPIC_SELECT);
            compare(all[0].data, []);
        }

        function test_wallpaperIsTheLastSelectedInListOrder() {
            fillAlbum(5);
            album.clickItem(3, 0);
            album.clickItem(0, Qt.ControlModifier);
            album.clickItem(1, Qt.ControlModifier);
            album.selectedAction("wallpaper");
            compare(sent("request", Cmd.TRADE_PHONE_ANDROID_SETWALLPAPER), [["/sdcard/DCIM/Camera/c3.jpg"]]);
        }

        function test_deleteSendsPathsAndTheAnswerRemovesThem() {
            fillAlbum(5);
            album.clickItem(4, 0);
            album.clickItem(1, Qt.ControlModifier);
            album.clickItem(2, Qt.ControlModifier);
            album.selectedAction("delete");
            var paths = ["/sdcard/DCIM/Camera/c1.jpg", "/sdcard/DCIM/Camera/c2.jpg", "/sdcard/DCIM/Camera/c4.jpg"];
            compare(sent("request", Cmd.TRADE_PHONE_ANDROID_DELETEPICFILE), [paths]);
            // a failed deletion keeps the pictures
            poolHub.respond(true, Cmd.TRADE_PHONE_ANDROID_DELETEPICFILE, paths);
            compare(album.pictures.count, 5);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_DELETEPICFILE, paths);
            compare(album.pictures.count, 2);
            compare(album.pictures.get(0).id, "100");
            compare(album.pictures.get(1).id, "103");
        }

        function test_exportAndImport() {
            fillLibrary(2);
            library.clickItem(1, 0);
            library.selectedAction("export");
            compare(sent("window", Cmd.TRADE_IMAGE_PHOTOEXPORT), [["/sdcard/Pictures/l1.jpg"]]);
            library.importPicture();
            compare(sent("window", Cmd.TRADE_IMAGE_PHOTOIMPORT), [["0"]]);
            // the export's progress reaches the page's pop-up
            poolHub.notify(false, Cmd.TRADE_IMAGE_PHOTOEXPORT, ["1", "1", "4"]);
            verify(wallpaper.exportMention.visible);
            compare(wallpaper.exportMention.progress, 25);
            wallpaper.exportMention.hidePopup();
        }

        function test_importedPictureListedOnce() {
            fillAlbum(1);
            fillLibrary(2);
            var listed = JSON.stringify(JSON.parse(pictures("/sdcard/Pictures/l", 1, 500))[0]);
            poolHub.notify(false, Cmd.TRADE_IMAGE_PHOTOIMPORT, ["/sdcard/image/", listed]);
            compare(library.pictures.count, 2);
            var fresh = JSON.stringify({ path: "/sdcard/image/new.jpg", id: "183000123", title: "new.jpg",
                                         localpath: testPictures.path("new.jpg"), localthumbnailPath: testPictures.path("new.jpg") });
            poolHub.notify(false, Cmd.TRADE_IMAGE_PHOTOIMPORT, ["/sdcard/image/", fresh]);
            poolHub.notify(false, Cmd.TRADE_IMAGE_PHOTOIMPORT, ["/sdcard/image/", fresh]);
            compare(library.pictures.count, 3);
            compare(library.pictures.get(0).path, "/sdcard/image/new.jpg");
            compare(album.pictures.count, 1);
        }

        function test_ftpDeletionNoticeRemovesThatPicture() {
            fillLibrary(3);
            poolHub.notify(true, Cmd.TRADE_PHONE_ANDROID_DELETEFILE, ["501"]);
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_DELETEFILE, ["501", "502"]);
            compare(library.pictures.count, 3);
            poolHub.notify(false, Cmd.TRADE_PHONE_ANDROID_DELETEFILE, ["501"]);
            compare(library.pictures.count, 2);
            compare(library.pictures.rowOfId("501"), -1);
        }

        function test_selectAllFollowsTheCheckBoxes() {
            fillAlbum(2);
            var box = findChild(album.topControl, "wallpaperSelectAll");
            album.checkItem(0);
            verify(!album.topControl.selectAll);
            album.checkItem(1);
            verify(album.topControl.selectAll);
            mouseClick(box);
            verify(!album.topControl.selectAll);
            compare(album.pictures.selectedCount, 0);
            mouseClick(box);
            compare(album.pictures.selectedCount, 2);
            album.checkItem(0);
            verify(!album.topControl.selectAll);
        }

        function test_refreshEmptiesBoth() {
            fillAlbum(2);
            fillLibrary(3);
            album.pictures.setAllSelected(true);
            album.topControl.selectAll = true;
            poolHub.clear();
            mouseClick(findChild(album.topControl, "wallpaperButton_refresh"));
            compare(album.pictures.count, 0);
            compare(library.pictures.count, 0);
            verify(!album.topControl.selectAll);
            compare(sent("request", Cmd.TRADE_VL_REQUEST_PICTURE), [["0"]]);
            // the new lists ask for their thumbnails again
            fillAlbum(2);
            compare(sent("window", Cmd.TRADE_IMAGE_GETPHOTOS).length, 1);
        }

        function test_phoneLostClearsAndShowsNoPhonePage() {
            fillAlbum(2);
            fillLibrary(2);
            library.pictures.setAllSelected(true);
            library.topControl.selectAll = true;
            losePhone();
            compare(album.pictures.count, 0);
            compare(library.pictures.count, 0);
            verify(!library.topControl.selectAll);
            verify(!album.isconnect);
            compare(wallpaper.content.currentPage.objectName, "wallpaperNoPhonePage");
            connectPhone();
            compare(wallpaper.content.currentPage, album);
        }

        // --- the viewer -------------------------------------------------------------------------

        function test_viewerEdgesAndOriginal() {
            fillAlbum(3);
            var viewer = album.viewer;
            album.openViewer(1);
            tryCompare(viewer, "visible", true);
            // 100 ms after a picture is shown its original is asked for
            tryVerify(function () { return sent("request", Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL).length === 1 });
            compare(sent("request", Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL)[0], ["/sdcard/DCIM/Camera/c1.jpg", "101"]);
            viewer.previous();
            viewer.previous();
            compare(viewer.currentIndex, 0);
            compare(viewer.edgeText, "已是第一张！");
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Right);
            compare(viewer.currentIndex, 2);
            compare(viewer.edgeText, "已是最后一张！");
            // an original for another picture is not taken; the shown one's is
            var file = wallpaperHub.makePicture("orig102.jpg", 640, 480, "#aa5533");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, ["101", testPictures.path("o101.jpg")]);
            compare(album.pictures.get(1).localpath, "");
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, ["102", file]);
            compare(album.pictures.get(2).localpath, file);
            tryCompare(viewer.picture, "status", Image.Ready);
            verify(viewer.picture.source.toString().indexOf("orig102.jpg") > 0);
            // a picture already on the PC is not fetched again
            var asked = sent("request", Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL).length;
            viewer.previous();
            wait(250);
            viewer.next();
            wait(250);
            // only the middle one, whose original is not on the PC
            compare(sent("request", Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL).length, asked + 1);
            mouseDoubleClick(viewer, 5, 5);
            verify(viewer.model === null);
        }

        // A picture clicked while the closed viewer still fades out is chosen: the fading viewer
        // takes no clicks.
        function test_closingViewerLetsClicksThrough() {
            fillAlbum(3);
            var viewer = album.viewer;
            album.openViewer(0);
            tryCompare(viewer, "opacity", 1);
            keyClick(Qt.Key_Escape);
            verify(viewer.model === null);
            verify(viewer.visible);   // still fading
            var target = cell(album, 2);
            var at = target.mapToItem(viewer, target.width / 2, target.height / 2);
            verify(viewer.contains(Qt.point(at.x, at.y)));
            mouseClick(target);
            compare(album.pictures.selectedCount, 1);
            verify(cell(album, 2).selected);
        }

        // --- the wallpaper web pages ------------------------------------------------------------

        function test_firstPageOpensDefaultQueryUntilThePhoneIsKnown() {
            var page = wallpaper.content.aibizhiPage;
            var base = wallpaperHub.site + "/vellumar.php?";
            compare(page.webView.url.toString(),
                    base + "platform=android&brand=htc&model=G7&screen_width=480&screen_height=800&android_apilevel=15&android_screenlayout=7");
            poolHub.notify(true, Cmd.APP_UI_WALLPAPER_URL, ["platform=android&brand=broken"]);
            verify(page.webView.url.toString().indexOf("brand=htc") > 0);
            poolHub.notify(false, Cmd.APP_UI_WALLPAPER_URL, ["platform=android&brand=Mi&model=Redmi%20Note"]);
            verify(page.webView.url.toString().indexOf(base + "platform=android&brand=Mi&model=Redmi") === 0);
            tryCompare(page.webView, "loadState", 2, 10000);
            tryVerify(function () { return wallpaperHub.webTargets().indexOf("/vellumar.php?platform=android&brand=Mi&model=Redmi%20Note") >= 0 });
        }

        function test_firstPageBridge() {
            wallpaper.selectPage("aibizhi");
            var page = wallpaper.content.aibizhiPage;
            tryCompare(page.webView, "loadState", 2, 10000);
            page.webView.reload();
            tryCompare(page.webView, "loadState", 2, 10000);
            tryVerify(function () { return sent("request", Cmd.APP_UI_TARNMARKET_STATUS).length >= 1 });
            compare(sent("request", Cmd.APP_UI_TARNMARKET_STATUS)[0], ["1", '{"pic":"1"}']);
            var y = page.webView.evaluateJavaScript("document.getElementById('dl').getBoundingClientRect().top + 10");
            mouseClick(page.webView, 60, y);
            tryVerify(function () { return sent("request", Cmd.APP_UI_AIBIZHIMARKET_SETUP).length === 1 });
            compare(sent("request", Cmd.APP_UI_AIBIZHIMARKET_SETUP)[0],
                    ["3", '{"8812":{"iconurl":"http://127.0.0.1/i.jpg","picname":"Sea","picurl":"http://127.0.0.1/p.jpg"}}']);
            poolHub.notify(false, Cmd.APP_UI_TARNMARKET_STATUS, ["vl_callback(2,'ok')"]);
            compare(page.webView.evaluateJavaScript("document.getElementById('status').textContent"), "2:ok");
            // the expand button hides and shows the left menu
            mouseClick(findChild(page, "aibizhi_nav_expand"));
            verify(!wallpaper.leftMenu.visible);
            mouseClick(findChild(page, "aibizhi_nav_expand"));
            verify(wallpaper.leftMenu.visible);
            compare(wallpaper.leftMenu.width, 228);
        }

        function test_homeLoadsTheHomePageOnce() {
            wallpaper.selectPage("aibizhi");
            var page = wallpaper.content.aibizhiPage;
            tryCompare(page.webView, "loadState", 2, 10000);
            var home = page.webView.url.toString();
            verify(home.indexOf(page.baseUrl) === 0, home);
            page.webView.url = wallpaperHub.site + "/fp/";
            tryCompare(page.webView, "loadState", 2, 10000);
            compare(page.webView.url.toString(), wallpaperHub.site + "/fp/");
            var asked = wallpaperHub.webTargets().length;
            mouseClick(findChild(page, "aibizhi_nav_home"));
            tryVerify(function () { return wallpaperHub.webTargets().length > asked });
            wait(300);   // room for a second fetch, should one follow
            tryCompare(page.webView, "loadState", 2, 10000);
            compare(page.webView.url.toString(), home);
            var since = wallpaperHub.webTargets().slice(asked);
            compare(since.length, 1, String(since));
            verify(since[0].indexOf("/vellumar.php?") === 0, since[0]);
            compare(page.webView.evaluateJavaScript("document.getElementById('dl') !== null"), true);
        }

        function test_secondPageLoadsWhenChosen() {
            var page = wallpaper.content.fpPage;
            compare(page.webView.url.toString(), "");
            wallpaper.selectPage("fpwallpaper");
            compare(page.webView.url.toString(), wallpaperHub.site + "/fp/");
            tryCompare(page.webView, "loadState", 2, 10000);
        }

        function test_webEntriesHidden() {
            var albumEntry = findChild(wallpaper.leftMenu, "wallpaperEntry_phonePhoto");
            var libraryEntry = findChild(wallpaper.leftMenu, "wallpaperEntry_phoneImgLib");
            verify(albumEntry.visible);
            verify(libraryEntry.visible);
            verify(libraryEntry.mapToItem(testRoot, 0, 0).y >= albumEntry.mapToItem(testRoot, 0, 0).y + albumEntry.height);
            mouseClick(libraryEntry);
            compare(wallpaper.content.currentPage, library);
            mouseClick(albumEntry);
            compare(wallpaper.content.currentPage, album);
            verify(!findChild(wallpaper.leftMenu, "wallpaperEntry_aibizhi").visible);
            verify(!findChild(wallpaper.leftMenu, "wallpaperEntry_fpwallpaper").visible);
            verify(!findChild(wallpaper.leftMenu, "wallpaperEntry_allImg").visible);
        }

        // --- in a real window: pictures kept for the eye -------------------------------------

        function test_zzScreenshots() {
            if (wallpaperHub.screenshotDir === "")
                skip("no screenshot folder (offscreen run)");
            verify(wallpaperHub.saveDir());
            var colours = ["#c0392b", "#2980b9", "#27ae60", "#8e44ad", "#d35400", "#16a085", "#2c3e50", "#f39c12"];
            fillAlbum(8);
            wallpaper.selectPage("phonePhoto");
            for (var i = 0; i < colours.length; ++i)
                poolHub.notify(false, Cmd.TRADE_IMAGE_GETPHOTOS, [String(100 + i), wallpaperHub.makePicture("nail" + i + ".jpg", 190 + i * 20, 136, colours[i])]);
            var first = cell(album, 0);
            tryCompare(first.thumbnail, "status", Image.Ready);
            album.grid.positionViewAtBeginning();
            wait(600);
            var image = grabImage(testRoot);
            // the first cell shows its red picture, not the default face
            var p = first.mapToItem(testRoot, 20, 60);
            var px = image.pixel(p.x, p.y);
            verify(px.r > px.b + 0.2, String(px));
            image.save(wallpaperHub.screenshotDir + "/wallpaper-1-album.png");

            var big = wallpaperHub.makePicture("big.jpg", 1280, 720, "#2980b9");
            album.openViewer(1);
            poolHub.respond(false, Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, ["101", big]);
            tryCompare(album.viewer.picture, "status", Image.Ready);
            wait(700);
            image = grabImage(testRoot);
            var c = album.viewer.picture.mapToItem(testRoot, album.viewer.picture.width / 2, album.viewer.picture.height / 2 - 100);
            px = image.pixel(c.x, c.y);
            verify(px.b > px.r + 0.2, String(px));
            image.save(wallpaperHub.screenshotDir + "/wallpaper-2-viewer.png");
            album.viewer.close();
            wait(600);

            wallpaper.selectPage("aibizhi");
            var page = wallpaper.content.aibizhiPage;
            tryCompare(page.webView, "loadState", 2, 10000);
            wait(300);
            image = grabImage(testRoot);
            var link = page.webView.mapToItem(testRoot, 80, page.webView.evaluateJavaScript("document.getElementById('dl').getBoundingClientRect().top + 10"));
            verify(Qt.colorEqual(image.pixel(link.x, link.y), "#2b86d1"));
            image.save(wallpaperHub.screenshotDir + "/wallpaper-3-web.png");
        }
    }
}
