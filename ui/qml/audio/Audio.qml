// The music page: the left menu, the phone's song list in the middle, the player panel on the right,
// and the export pop-up above them.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../icontrol/OperateOutcomes.js" as Outcomes
import "../global"
import ".."
import "audioLeft"
import "audioMid"
import "audioRight"

Item {
    id: audio
    objectName: "audioPage"
    property string currentPageType: "audioLocalPage"
    property string currentPageName: "audioTotalPage"
    property int currentPlayModel: Cmd.MEDIA_ORDER_PLAY
    property bool connected: false
    property alias exportMention: exportMention
    // The number of songs, for the left menu's badge.
    property int songCount: 0
    // The phone's songs could not be read: the empty list says so instead of showing nothing.
    property bool loadFailed: false
    readonly property bool showsLoadFailure: loadFailed && songCount === 0
    Connections {
        target: audio.songModel()
        function onModelReset() { audio.songCount = audio.songModel().getModelCount(); }
        function onRowsInserted() { audio.songCount = audio.songModel().getModelCount(); }
        function onRowsRemoved() { audio.songCount = audio.songModel().getModelCount(); }
    }
    signal signalClickConnectToPhone(bool clicked)

    function songModel() { return typeof MyAudioDataModel === "undefined" ? null : MyAudioDataModel; }

    // Play or pause the current song ("play", "pause") or play a given row ("index").
    function playControl(type, row) {
        var model = songModel();
        if (!model || model.getModelCount() === 0)
            return;
        if (type === "index") {
            if (!playableRow(row))
                return;
            pool.slotRequestData(Cmd.MEDIA_AUDIO_PLAY, [model.getMusicId(row)]);
            return;
        }
        var current = model.getCurrentMusicIndex();
        if (!playableRow(current))
            return;
        pool.slotRequestData(Cmd.MEDIA_AUDIO_PLAY, [model.getCurrentId()]);
    }
    // An unplayable row gets the tip instead of reaching the player.
    function playableRow(row) {
        var model = songModel();
        var index = model.index(row, 0);
        if (model.data(index, 252) === false) {   // canPlay
            pool.slotResponseNotifyUI(false, Cmd.MENTIONS_MUSIC_PLAY_ERROR, []);
            return false;
        }
        return true;
    }
    function step(code) {
        var model = songModel();
        if (!model || model.getModelCount() === 0)
            return;
        pool.slotRequestData(code, []);
    }
    // Delete, export and ringtone act on the checked songs, or show the nothing-selected tip.
    function checkedAction(which) {
        var model = songModel();
        var paths = model ? model.getAllCheckedPath() : [];
        if (paths.length === 0) {
            pool.slotResponseNotifyUI(false, Cmd.MENTIONS_NOMUSIC_SELECT, []);
            return;
        }
        if (which === "delete")
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_DELETEMUSICFILE, paths);
        else if (which === "export")
            pool.slotResponseNotifyUI(false, Cmd.TRADE_AUDIO_EXPORT, paths);
        else if (which === "ringtone")
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_SETRINGTONE, paths);
    }
    function importSong() { pool.slotResponseNotifyUI(false, Cmd.TRADE_AUDIO_IMPORT, []); }
    function refresh() { pool.slotRequestData(Cmd.TRADE_VL_REQUEST_MUSIC, []); }
    function reload() { pool.slotRequestData(Cmd.QUERY_LOACAL_ADUIO_TOTAL, [""]); }
    function sort(byName, ascending) {
        var model = songModel();
        if (!model)
            return;
        if (byName)
            model.sortByName(ascending);
        else
            model.sortByArtist(ascending);
        pool.slotRequestData(Cmd.MUSIC_ORDER_CHANGE, [""]);
    }
    function setPlayMode(mode) {
        currentPlayModel = mode;
        pool.slotRequestData(Cmd.MEDIA_PLAY_TYPE_CHANGE, [String(mode)]);
    }
    function setVolume(value) { pool.slotRequestData(Cmd.MEDIA_AUDIO_VOLUME_SETTING, [String(value / 100)]); }
    function seekTo(duration, fraction) {
        pool.slotRequestData(Cmd.MEDIA_AUDIO_SEEK_SETTING, [String(Math.floor(Number(duration) * fraction))]);
    }

    DataPool {
        id: pool
        onSignalResponseDataReady: {
            var unread = Outcomes.pageLoadFailed(error, code, data, Cmd.TRADE_VL_REQUEST_MUSIC);
            if (unread !== null)
                audio.loadFailed = unread;
        }
        onSignalNotifyUI: {
            if (code === Cmd.TRADE_VL_REQUEST_MUSIC)
                audio.loadFailed = false;   // read again
            else if (code === Cmd.AUDIO_MODEL_DATA_CHANGED && !error)
                audio.reload();
            else if (code === Cmd.TRADE_AUDIO_EXPORT && data.length >= 3)
                exportMention.setState(code, data[0], data[1], data[2]);
        }
    }
    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        ignoreUnknownSignals: true
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                audio.loadFailed = false;
                if (audio.songModel())
                    audio.songModel().clear();
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (typeof mainObj !== "undefined" && mainObj) mainObj.emitSignal("mouse", "deviceInfo", true)
    }

    AudioLeftUi {
        id: leftUI
        width: 180
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        count: audio.songCount
        loadFailed: audio.showsLoadFailure
        onSignalShowAll: { audio.currentPageName = "allmusic"; audio.reload(); }
    }
    AudioMidUi {
        id: midUI
        anchors { left: leftUI.right; right: rightUI.left; top: parent.top; bottom: parent.bottom }
        page: audio
        visible: audio.connected
    }
    AudioRightUi {
        id: rightUI
        width: 260
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        page: audio
        visible: audio.connected
    }
    UnconnectPhoneUi {
        anchors.centerIn: parent
        visible: !audio.connected
        onSignalClickConnectToPhone: audio.signalClickConnectToPhone(clicked)
    }
    MediaOparationMention {
        id: exportMention
        anchors.fill: parent
    }
}
