// The latest screenshot of the selected phone, inside the phone's housing (or filling its place).
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/CmFunction.js" as Fn
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt

Item {
    id: shot
    objectName: "screenShot"
    width: 196
    height: 380

    property string imgPhonePath: Txt.img_home_phone_def
    property string imgPhoneBgPath: Txt.img_home_phone_housing
    // True while no refresh is outstanding.
    property bool screenshotrflag: true
    property int shotImgWidth: 165
    property int shotImgHeigth: 275
    property bool haveHousing: true

    // A file's path becomes a file URL (a bare path would resolve against this file's own URL);
    // resource and file URLs stay as they are.
    function sourceFor(path) {
        if (path === "" || path.indexOf("qrc:") === 0 || path.indexOf("file:") === 0)
            return path;
        return Fn.localFileUrl(path);
    }

    function refresh() {
        if (!screenshotrflag)
            return;
        screenImage.opacity = 0;
        dataPool.slotRequestData(Cmd.MENTIONS_UI_CHANGE_SCREEN_SHOT_IMGPATH, ["true"]);
        screenshotrflag = false;
    }

    function showResult(path) {
        screenImage.opacity = 1;
        // The same name may come twice (two captures in one second): load it afresh.
        screenImage.source = "";
        imgPhonePath = path;
        screenImage.source = Qt.binding(function() { return shot.sourceFor(shot.imgPhonePath); });
        screenshotrflag = true;
    }

    Image {
        id: housing
        objectName: "screenShotHousing"
        anchors.fill: parent
        source: shot.imgPhoneBgPath
        visible: shot.haveHousing
        smooth: true
    }

    Image {
        id: screenImage
        objectName: "screenShotImage"
        // Centred on the housing's screen (168 x 270 at 14, 49 of the 196 x 380 picture) and no
        // larger than it; without the housing the whole area.
        x: shot.haveHousing ? (shot.width - width) / 2 : 0
        y: shot.haveHousing ? shot.height * (49 + 135) / 380 - height / 2 : 0
        width: shot.haveHousing ? Math.min(shot.shotImgWidth, 168) * shot.width / 196 : shot.width
        height: shot.haveHousing ? Math.min(shot.shotImgHeigth, 270) * shot.height / 380 : shot.height
        source: shot.sourceFor(shot.imgPhonePath)
        cache: false
        asynchronous: true
        smooth: true
        fillMode: Image.Stretch
        Behavior on opacity { NumberAnimation { duration: 400 } }
    }

    DataPool {
        id: dataPool
        onSignalResponseDataReady: {
            // A failed capture sends the default picture (with the error flag): shown all the same.
            if (code === Cmd.MENTIONS_UI_GET_SCREEN_SHOT_IMGPATH && data.length > 0)
                shot.showResult(data[0]);
        }
    }

    Connections {
        target: mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd !== Cmd.CHANGE_TO_NO_DEVICE_PAGE)
                return;
            shot.imgPhonePath = Txt.img_home_phone_def;
            shot.imgPhoneBgPath = Txt.img_home_phone_housing;
            shot.shotImgWidth = 165;
            shot.shotImgHeigth = 275;
        }
    }
}
