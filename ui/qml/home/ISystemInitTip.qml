// The installation tip beside the driver or agent page: the feature list, or the
// trouble-shooting list after a failure.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: tip
    property string phoneName: ""
    property bool failed: false
    property string blockedVendor: ""   // set: the phone may not be opened; the steps grant access
    readonly property var troubleLines: blockedVendor === "" ? Txt.strInitTipTrouble : Txt.accessSteps(blockedVendor)
    width: 640
    height: 430

    Column {
        anchors { fill: parent; margins: 30 }
        spacing: 16
        Text { textFormat: Text.PlainText; text: tip.phoneName; color: "#2b2b2b"; font { family: Txt.textType; pointSize: 22; bold: true } }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: Txt.strInitTipText
            color: Txt.TEXT_COLOR
            font { family: Txt.textType; pixelSize: 14 }
        }
        Repeater {
            model: tip.failed ? tip.troubleLines : Txt.strInitTipFeatures
            Row {
                spacing: 8
                Image { source: Txt.img_home_tick; visible: !tip.failed; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; width: tip.width - 70; wrapMode: Text.Wrap; text: modelData; color: tip.failed ? "#c0392b" : "#3c4650"; font { family: Txt.textType; pixelSize: 14 } }
            }
        }
    }
}
