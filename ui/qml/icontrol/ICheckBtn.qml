// A 20 by 20 check picture; its owner toggles it on the click signal.
import QtQuick 2.15

Item {
    id: check
    property bool isChecked: false
    signal signalCheckBtnClicked()
    width: 20
    height: 20
    Image {
        anchors.fill: parent
        source: check.isChecked ? "qrc:/Image/backup/backup_itemselect_on.png"
                                : (area.containsMouse ? "qrc:/Image/backup/backup_itemselect_h.png"
                                                      : "qrc:/Image/backup/backup_itemselect_nomal.png")
    }
    MouseArea {
        id: area
        anchors { fill: parent; margins: -10 }
        hoverEnabled: true
        onClicked: check.signalCheckBtnClicked()
    }
}
