// A toggle picture button of a toolbar; while hovered it asks the main window for its tooltip.
import QtQuick 2.15
import "qrc:/UI/res/Cmd.js" as Cmd

Item {
    id: item
    property string img_n: ""
    property string img_h: ""
    property string img_p: ""
    property string tipText: ""
    property bool checked: false
    property var pool: null
    signal clicked(bool checked)

    width: face.implicitWidth
    height: face.implicitHeight

    Image {
        id: face
        anchors.fill: parent
        source: item.checked || area.pressed ? item.img_p : (area.containsMouse ? item.img_h : item.img_n)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            item.checked = !item.checked;
            item.clicked(item.checked);
        }
        onContainsMouseChanged: {
            if (containsMouse && item.pool && item.tipText !== "") {
                var p = item.mapToItem(null, 0, item.height);
                item.pool.slotResponseNotifyUI(false, Cmd.MENTIONS_UI_SHOWTIPS,
                                               [item.tipText, String(Math.round(p.x)), String(Math.round(p.y))]);
            }
        }
    }
}
