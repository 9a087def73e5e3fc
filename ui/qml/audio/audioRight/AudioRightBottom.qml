// The transport: volume, previous, play/pause, next, and the random and loop modes.
import QtQuick 2.15
import "../../../res/Cmd.js" as Cmd

Item {
    id: playerBar
    property var page: null
    property bool playing: false
    // The play button's picture follows the current song's state.
    Connections {
        target: typeof MyAudioDataModel === "undefined" ? null : MyAudioDataModel
        function onDataChanged() { playerBar.playing = MyAudioDataModel.getMusicCurrentPlayState(); }
        function onModelReset() { playerBar.playing = MyAudioDataModel.getMusicCurrentPlayState(); }
    }
    height: 64
    function toggleMode(mode) {
        var on = page.currentPlayModel !== mode;
        page.setPlayMode(on ? mode : Cmd.MEDIA_ORDER_PLAY);
    }
    IVoLContorlBar {
        id: volumeBar
        visible: false
        anchors { left: parent.left; leftMargin: 12; bottom: parent.top }
        onSignalVolume: playerBar.page.setVolume(value)
    }
    Row {
        anchors.centerIn: parent
        spacing: 10
        Repeater {
            model: [["♪", "volume"], ["◀◀", "pre"], ["▶", "play"], ["▶▶", "next"], ["⤮", "random"], ["↻", "loop"]]
            Rectangle {
                objectName: "transport_" + modelData[1]
                width: 32; height: 32; radius: 16
                color: playerBar.page && ((modelData[1] === "random" && playerBar.page.currentPlayModel === Cmd.MEDIA_RANDOM_PLAY)
                       || (modelData[1] === "loop" && playerBar.page.currentPlayModel === Cmd.MEDIA_LOOP_PLAY)) ? "#2b86d1" : "#e8eef4"
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: modelData[1] === "play" && playerBar.playing ? "❚❚" : modelData[0]
                    font.pixelSize: modelData[0].length > 1 ? 11 : 16
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        var which = modelData[1];
                        if (which === "volume") volumeBar.visible = !volumeBar.visible;
                        else if (which === "pre") playerBar.page.step(Cmd.MEDIA_AUDIO_PLAY_PRE);
                        else if (which === "next") playerBar.page.step(Cmd.MEDIA_AUDIO_PLAY_NEXT);
                        else if (which === "play") playerBar.page.playControl("play", -1);
                        else if (which === "random") playerBar.toggleMode(Cmd.MEDIA_RANDOM_PLAY);
                        else if (which === "loop") playerBar.toggleMode(Cmd.MEDIA_LOOP_PLAY);
                    }
                }
            }
        }
    }
}
