// The picture viewer over a picture page: the page's list from the chosen picture on, the full-size
// picture once it is on the PC (the thumbnail until then, fetched 100 ms after a picture is shown),
// previous and next (buttons, Left and Right), two turns, and close (button or double-click).
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt
import "../../../res/CmFunction.js" as Fn

FocusScope {
    id: viewer
    objectName: "wallPaperPictureView"
    property var model: null            // the page's picture model while open
    property int currentIndex: -1
    property var current: ({})          // the shown picture's roles
    property int turn: 0                // degrees the shown picture is turned by
    property alias edgeText: edgeLabel.text
    property alias picture: picture
    opacity: 0
    visible: opacity > 0
    // While it fades out after closing, clicks reach the pictures under it.
    enabled: model !== null
    Behavior on opacity { NumberAnimation { duration: 500 } }

    function open(list, index) {
        if (!list || index < 0 || index >= list.count)
            return;
        model = list;
        currentIndex = index;
        turn = 0;
        show(true);
        opacity = 1;
        viewer.forceActiveFocus();
    }
    function close() {
        if (model === null)
            return;
        fetchTimer.stop();
        opacity = 0;
        model = null;
        currentIndex = -1;
        current = ({});
    }
    // Reads the shown picture again; a new picture asks for its original after 100 ms.
    function show(newPicture) {
        if (!model || currentIndex < 0 || currentIndex >= model.count) {
            close();
            return;
        }
        current = model.get(currentIndex);
        if (newPicture)
            fetchTimer.restart();
    }
    function previous() {
        if (!model)
            return;
        if (currentIndex <= 0) {
            showEdge("已是第一张！");
            return;
        }
        --currentIndex;
        turn = 0;
        show(true);
    }
    function next() {
        if (!model)
            return;
        if (currentIndex >= model.count - 1) {
            showEdge("已是最后一张！");
            return;
        }
        ++currentIndex;
        turn = 0;
        show(true);
    }
    function showEdge(text) {
        edgeLabel.text = text;
        edgeFade.restart();
    }
    function turnBy(degrees) { turn = (turn + degrees + 360) % 360; }

    Timer {
        id: fetchTimer
        interval: 100
        onTriggered: {
            if (viewer.model && viewer.current.id !== undefined && viewer.current.localpath === "")
                pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, [viewer.current.path, viewer.current.id]);
        }
    }
    DataPool {
        id: pool
        onSignalResponseDataReady: {
            if (code !== Cmd.TRADE_PHONE_ANDROID_GETPIC_ORIGINAL || error || !viewer.model || data.length < 2)
                return;
            if (data[0] === viewer.current.id) {
                viewer.model.setLocalPath(data[0], data[1]);
                viewer.show(false);
            }
        }
    }
    // Rows that change, go or come under the viewer: the shown picture is read again.
    Connections {
        target: viewer.model
        ignoreUnknownSignals: true
        function onDataChanged() { viewer.show(false); }
        function onModelReset() { viewer.close(); }
        function onRowsRemoved() { viewer.close(); }
        function onRowsInserted() { viewer.close(); }
    }

    Keys.onLeftPressed: viewer.previous()
    Keys.onRightPressed: viewer.next()
    Keys.onEscapePressed: viewer.close()

    Rectangle {
        anchors.fill: parent
        color: "#1e2329"
    }
    MouseArea {
        anchors.fill: parent
        onDoubleClicked: viewer.close()
        onClicked: viewer.forceActiveFocus()
    }
    Image {
        id: picture
        objectName: "viewerPicture"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: controls.top; margins: 16 }
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        sourceSize: Qt.size(Math.max(1, width), Math.max(1, height))
        rotation: viewer.turn
        source: {
            var shown = viewer.current;
            if (shown.localpath !== undefined && shown.localpath !== "")
                return Fn.localFileUrl(shown.localpath);
            if (shown.localthumbnailPath !== undefined && shown.localthumbnailPath !== "")
                return Fn.localFileUrl(shown.localthumbnailPath);
            return viewer.model ? "qrc:/Image/wallpaper/wallpaper_def.png" : "";
        }
    }
    // The title on a dark plate of its own: readable over a light picture as over a dark one.
    Rectangle {
        objectName: "viewerTitlePlate"
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 6 }
        width: titleText.width + 20
        height: titleText.height + 8
        radius: 4
        color: "#b3000000"
        visible: titleText.text !== ""
        Text {
            id: titleText
            objectName: "viewerTitle"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, viewer.width - 120)
            elide: Text.ElideMiddle
            text: viewer.current.title !== undefined ? viewer.current.title : ""
            color: "#ffffff"
            font { family: Txt.textType; pixelSize: 13 }
        }
    }
    // At the first or the last picture.
    Rectangle {
        anchors.centerIn: picture
        width: edgeLabel.width + 40; height: 40; radius: 6
        color: "#cc000000"
        opacity: 0
        id: edgeBox
        Text {
            id: edgeLabel
            objectName: "viewerEdgeText"
            textFormat: Text.PlainText
            anchors.centerIn: parent
            color: "#ffffff"
            font { family: Txt.textType; pixelSize: 16 }
        }
        SequentialAnimation {
            id: edgeFade
            PropertyAction { target: edgeBox; property: "opacity"; value: 1 }
            NumberAnimation { target: edgeBox; property: "opacity"; to: 0; duration: 1000 }
        }
    }
    Rectangle {
        objectName: "viewerClose"
        anchors { right: parent.right; top: parent.top; margins: 10 }
        width: 28; height: 28; radius: 14
        color: closeArea.containsMouse ? "#d54242" : "#55000000"
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "✕"
            color: "#ffffff"
            font.pixelSize: 14
        }
        MouseArea {
            id: closeArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: viewer.close()
        }
    }
    WallpaperBottonControlBar {
        id: controls
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 10 }
        onPrevious: viewer.previous()
        onNext: viewer.next()
        onTurnLeft: viewer.turnBy(-90)
        onTurnRight: viewer.turnBy(90)
    }
}
