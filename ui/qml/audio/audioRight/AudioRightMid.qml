// The songs as a path of three, the current one in the middle with its progress.
import QtQuick 2.15

PathView {
    id: view
    objectName: "audioPathView"
    property var page: null
    height: 300
    clip: true
    model: typeof MyAudioDataModel === "undefined" ? null : MyAudioDataModel
    pathItemCount: 3
    preferredHighlightBegin: 0.5
    preferredHighlightEnd: 0.5
    path: Path {
        startX: -view.width / 2; startY: view.height / 2
        PathAttribute { name: "itemScale"; value: view.count < 3 ? 0.7 : 0.5 }
        PathLine { x: view.width / 2; y: view.height / 2 }
        PathAttribute { name: "itemScale"; value: 1.0 }
        PathLine { x: view.width * 1.5; y: view.height / 2 }
        PathAttribute { name: "itemScale"; value: view.count < 3 ? 0.7 : 0.5 }
    }
    // The middle item follows the list's current song.
    Connections {
        target: view.model
        ignoreUnknownSignals: true
        function onDataChanged() { view.followCurrent(); }
        function onModelReset() { view.followCurrent(); }
    }
    function followCurrent() {
        if (model && model.getModelCount() > 0 && !moving)
            currentIndex = Math.min(model.getCurrentMusicIndex(), model.getModelCount() - 1);
    }
    onMovementEnded: page.playControl("index", currentIndex)
    delegate: IAudioPathViewItem {
        width: view.width * 0.8
        scale: PathView.itemScale === undefined ? 1 : PathView.itemScale
        isCurrent: PathView.isCurrentItem
        page: view.page
        onSignalChosen: {
            if (!isCurrent && canPlay)
                view.currentIndex = index;
            if (!isCurrent)
                page.playControl("index", index);
        }
    }
}
