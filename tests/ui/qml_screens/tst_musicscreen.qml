import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/qml/audio"
import "qrc:/UI/qml/global"

Item {
    id: testRoot
    width: 978
    height: 600

    Audio { id: page; anchors.fill: parent; connected: true }
    MediaOparationMention { id: mention; anchors.fill: parent }

    TestCase {
        name: "MusicScreen"
        when: windowShown

        function sent(kind, code) {
            var found = [];
            var all = poolHub.requests();
            for (var i = 0; i < all.length; ++i) {
                if (all[i].kind === kind && all[i].code === code)
                    found.push(all[i].data);
            }
            return found;
        }
        function fill() {
            songRows.fill([{ id: "1", title: "Bei", artist: "x", path: "/m/b.mp3", duration: "200000" },
                           { id: "2", title: "Ai", artist: "y", path: "/m/a.wma", canPlay: false },
                           { id: "3", title: "Ma", artist: "z", path: "/m/m.mp3" }]);
        }
        function init() {
            songRows.fill([]);
            poolHub.clear();
            mention.hidePopup();
            page.exportMention.hidePopup();
        }

        function test_emptyTransportDoesNothing() {
            page.playControl("play", -1);
            page.step(Cmd.MEDIA_AUDIO_PLAY_NEXT);
            page.step(Cmd.MEDIA_AUDIO_PLAY_PRE);
            compare(poolHub.requests().length, 0);
        }

        function test_nothingCheckedShowsOnlyTheTip_data() {
            return [{ tag: "delete", which: "delete" }, { tag: "export", which: "export" },
                    { tag: "ringtone", which: "ringtone" }];
        }
        function test_nothingCheckedShowsOnlyTheTip(data) {
            fill();
            page.checkedAction(data.which);
            var all = poolHub.requests();
            compare(all.length, 1);
            compare(all[0].code, Cmd.MENTIONS_NOMUSIC_SELECT);
        }

        function test_checkedSongsGoOut() {
            fill();
            MyAudioDataModel.setAudioDataCheckedByIndex(2, true);   // "Ma"
            page.checkedAction("delete");
            compare(sent("request", Cmd.TRADE_PHONE_ANDROID_DELETEMUSICFILE), [["/m/m.mp3"]]);
        }

        function test_sortTellsThePlayer() {
            fill();
            page.sort(true, false);
            compare(MyAudioDataModel.getMusicId(0), "3");
            compare(sent("request", Cmd.MUSIC_ORDER_CHANGE).length, 1);
        }

        function test_unplayableRowNeverReachesThePlayer() {
            fill();   // row 0 "Ai" cannot be played
            page.playControl("index", 0);
            MyAudioDataModel.setCurrentMusicIndex(0);
            page.playControl("play", -1);
            compare(sent("request", Cmd.MEDIA_AUDIO_PLAY).length, 0);
            compare(sent("window", Cmd.MENTIONS_MUSIC_PLAY_ERROR).length, 2);
            page.playControl("index", 1);
            compare(sent("request", Cmd.MEDIA_AUDIO_PLAY), [["1"]]);
        }

        function test_volumeAndSeek() {
            page.setVolume(45);
            compare(sent("request", Cmd.MEDIA_AUDIO_VOLUME_SETTING), [["0.45"]]);
            page.seekTo("200001", 0.333);
            compare(sent("request", Cmd.MEDIA_AUDIO_SEEK_SETTING), [["66600"]]);
        }

        function test_exportProgressAndEnd() {
            mention.closeInterval = 50;
            mention.setState(Cmd.TRADE_IMAGE_PHOTOEXPORT, "1", "1", "4");
            verify(mention.visible);
            compare(mention.progress, 25);
            compare(mention.noticeText, "正在为您导出4张图片，请稍后...");
            compare(mention.buttonText, "取消");
            mention.setState(Cmd.TRADE_IMAGE_PHOTOEXPORT, "1", "2", "4");
            compare(mention.progress, 50);
            mention.setState(Cmd.TRADE_IMAGE_PHOTOEXPORT, "1", "3", "4");
            compare(mention.progress, 75);
            mention.setState(Cmd.TRADE_AUDIO_EXPORT, "-1", "3", "4");
            compare(mention.endText, "成功导出3首音乐，共4首");
            compare(mention.buttonText, "完成");
            verify(!mention.progressVisible);
            tryCompare(mention, "visible", false, 2000);
            compare(mention.endText, "");
        }

        function test_cancelSendsTheCancelAndHides() {
            mention.setState(Cmd.TRADE_IMAGE_PHOTOEXPORT, "1", "0", "2");
            mention.pressButton();
            compare(sent("window", Cmd.TRADE_PHONE_ANDROID_EXPORT_IMAGE_CANCEL), [["0"]]);
            verify(!mention.visible);
        }

        function test_onlyTheCloseNoticeHidesIt() {
            mention.setState(Cmd.TRADE_AUDIO_EXPORT, "1", "0", "2");
            poolHub.notify(false, Cmd.TRADE_AUDIO_EXPORT, ["1", "1", "2"]);
            verify(mention.visible);
            poolHub.notify(false, Cmd.TRADE_AUDIO_EXPORT, [""]);
            verify(!mention.visible);
        }

        function test_pageDrivesItsPopUpFromTheNotices() {
            poolHub.notify(false, Cmd.TRADE_AUDIO_EXPORT, ["1", "0", "3"]);
            verify(page.exportMention.visible);
            compare(page.exportMention.progress, 0);
            poolHub.notify(false, Cmd.TRADE_AUDIO_EXPORT, ["-1", "2", "3"]);
            compare(page.exportMention.endText, "成功导出2首音乐，共3首");
            page.exportMention.hidePopup();
        }
    }
}
