// The phone's songs, one row each.
import QtQuick 2.15

ListView {
    id: list
    objectName: "audioListView"
    property var page: null
    signal signalRowClicked()
    clip: true
    model: typeof MyAudioDataModel === "undefined" ? null : MyAudioDataModel
    delegate: AudioListItem {
        width: list.width
        page: list.page
        onSignalClicked: list.signalRowClicked()
    }
}
