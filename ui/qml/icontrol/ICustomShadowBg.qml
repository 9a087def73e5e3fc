// A shadowed frame made of the pop-up corner pictures around a bordered body.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: shadow
    property int borderWidth: 15
    property int bodyWidth: 35
    property int bodyHeight: 110
    property color bodyColor: "#E2EAED"
    property color bodyBorderColor: "#B5B5B5"
    width: bodyWidth + 2 * borderWidth
    height: bodyHeight + 2 * borderWidth
    BorderImage {
        anchors.fill: parent
        source: Txt.img_dialog_top_left.replace("dlg_top_left", "dlg_shadow")
        border { left: 19; top: 19; right: 19; bottom: 19 }
    }
    Rectangle {
        anchors { fill: parent; margins: shadow.borderWidth }
        radius: 3
        color: shadow.bodyColor
        border { width: 1; color: shadow.bodyBorderColor }
    }
}
