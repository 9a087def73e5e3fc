// One picture page of the phone, the camera album or the picture library: the tool bar, the grid of
// thumbnails and the viewer over them. The page keeps its own list and asks for its thumbnails once
// per list; the notices of the native side reach it through its DataPool.
import QtQuick 2.15
import MyDataPool 1.1
import MyPictureModel 1.0
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt
import "../../icontrol/OperateOutcomes.js" as Outcomes
import "../../global"
import "../WallPaper.js" as Wp

FocusScope {
    id: page
    property bool albumPage: true
    property string headerTitle: albumPage ? "手机相册" : "手机图片"
    readonly property int thumbnailCode: albumPage ? Cmd.TRADE_IMAGE_GETPHOTOS : Cmd.TRADE_IMAGE_GETIMGLIB
    property var rootObject: null
    // The Ctrl key is held; the page has been shown; thumbnails have been asked for the current
    // list; a phone is connected.
    property bool isMutliSelect: false
    property bool isgetPic: false
    property bool ispicGot: false
    property bool isconnect: false
    // The phone's pictures could not be read: the empty page says so instead of "0张".
    property bool loadFailed: false
    readonly property bool showsLoadFailure: loadFailed && pictureModel.count === 0
    property alias pictures: pictureModel
    property alias grid: grid
    property alias viewer: viewer
    property alias topControl: topControl
    // Refresh empties the other page's list too.
    signal signalRefreshed()

    PictureListModel { id: pictureModel }

    // Asks for the thumbnails of every listed picture, once per list.
    function setPhotoFocuse() {
        isgetPic = true;
        if (pictureModel.count === 0)
            return;
        // A hidden page leaves the keyboard where the user is.
        if (page.visible)
            page.forceActiveFocus();
        if (!ispicGot) {
            ispicGot = true;
            pool.slotResponseNotifyUI(false, thumbnailCode, pictureModel.ids());
        }
    }

    function clearList() {
        viewer.close();
        pictureModel.clear();
        topControl.selectAll = false;
        ispicGot = false;
    }

    // Delete, export and set as wallpaper act on the selected pictures, or show the tip.
    function selectedAction(which) {
        var paths = pictureModel.selectedPaths();
        if (paths.length === 0) {
            pool.slotResponseNotifyUI(false, Cmd.MENTIONS_NOPIC_SELECT, []);
            return;
        }
        if (which === "delete")
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_DELETEPICFILE, paths);
        else if (which === "export")
            pool.slotResponseNotifyUI(false, Cmd.TRADE_IMAGE_PHOTOEXPORT, paths);
        else if (which === "wallpaper")
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_SETWALLPAPER, [pictureModel.lastSelectedPath()]);
    }
    function importPicture() {
        pool.slotResponseNotifyUI(false, Cmd.TRADE_IMAGE_PHOTOIMPORT, ["0"]);
    }
    function refresh() {
        loadFailed = false;
        clearList();
        page.signalRefreshed();
        pool.slotRequestData(Cmd.TRADE_VL_REQUEST_PICTURE, ["0"]);
    }
    function rotate(degrees) {
        pictureModel.rotateSelected(degrees);
    }

    // A click selects the picture alone, or toggles it while Ctrl is held.
    function clickItem(row, modifiers) {
        if (isMutliSelect || (modifiers & Qt.ControlModifier))
            pictureModel.toggleSelect(row);
        else
            pictureModel.selectOnly(row);
        topControl.selectAll = pictureModel.allSelected();
        setPhotoFocuse();
    }
    function checkItem(row) {
        pictureModel.toggleSelect(row);
        topControl.selectAll = pictureModel.allSelected();
    }
    function openViewer(row) {
        viewer.open(pictureModel, row);
    }

    function handle(error, code, data) {
        var unread = Outcomes.pageLoadFailed(error, code, data, Cmd.TRADE_VL_REQUEST_PICTURE);
        if (unread !== null)
            loadFailed = unread;
        switch (code) {
        case Cmd.TRADE_PHONE_ANDROID_IMAGE_DATA:
            if (!isconnect || data.length !== 2 || Wp.isCameraFolder(data[0]) !== albumPage)
                return;
            viewer.close();
            pictureModel.setPictures(data[1]);
            topControl.selectAll = false;
            ispicGot = false;
            setPhotoFocuse();
            break;
        case Cmd.TRADE_IMAGE_GETPHOTOS:
            if (data.length >= 2)
                pictureModel.setThumbnail(data[0], data[1]);
            break;
        case Cmd.TRADE_PHONE_ANDROID_DELETEPICFILE:
            if (!error && pictureModel.removePaths(data) > 0)
                topControl.selectAll = pictureModel.allSelected();
            break;
        case Cmd.TRADE_IMAGE_GETORIGINALIMG:
            if (isgetPic) {
                ispicGot = false;
                setPhotoFocuse();
            }
            break;
        case Cmd.TRADE_PHONE_ANDROID_GET_PICTURE_FILE:
            setPhotoFocuse();
            break;
        case Cmd.TRADE_IMAGE_PHOTOIMPORT:
            if (!albumPage && data.length >= 2)
                pictureModel.insertPicture(data[1]);
            break;
        case Cmd.TRADE_PHONE_ANDROID_DELETEFILE:
            if (!error && data.length === 1 && pictureModel.removeId(data[0]))
                topControl.selectAll = pictureModel.allSelected();
            break;
        }
    }

    DataPool {
        id: pool
        onSignalResponseDataReady: page.handle(error, code, data)
        onSignalNotifyUI: page.handle(error, code, data)
    }
    Connections {
        target: page.rootObject
        ignoreUnknownSignals: true
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE) {
                page.isconnect = true;
                page.ispicGot = false;
            } else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                page.clearList();
                page.isconnect = false;
                page.loadFailed = false;
            }
        }
    }

    Keys.onPressed: {
        if (event.key === Qt.Key_Control)
            page.isMutliSelect = true;
    }
    Keys.onReleased: {
        if (event.key === Qt.Key_Control)
            page.isMutliSelect = false;
    }

    WallPaperRightTopControl {
        id: topControl
        anchors { left: parent.left; right: parent.right; top: parent.top }
        page: page
        title: page.headerTitle
        count: pictureModel.count
        loadFailed: page.showsLoadFailure
    }

    GridView {
        id: grid
        objectName: "wallpaperGrid"
        anchors { left: parent.left; right: parent.right; top: topControl.bottom; bottom: parent.bottom; margins: 8 }
        clip: true
        model: pictureModel
        readonly property int columns: Math.max(1, Math.floor(width / 200))
        cellWidth: Math.floor(width / columns)
        cellHeight: 148
        cacheBuffer: 300
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            WallPaperImageItem {
                anchors.centerIn: parent
                onSignalClicked: page.clickItem(index, modifiers)
                onSignalCheckClicked: page.checkItem(index)
                onSignalDoubleClicked: page.openViewer(index)
            }
        }
    }

    PageLoadFailed {
        anchors.fill: grid
        visible: page.showsLoadFailure
        text: Txt.strLoadFailedPicture_e
    }

    WallPaperPictureView {
        id: viewer
        anchors.fill: parent
    }
}
