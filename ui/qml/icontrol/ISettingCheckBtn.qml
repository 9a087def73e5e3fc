// A check box of the settings: a 14 by 14 picture and a text; a click toggles it.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: check
    property bool isChecked: false
    property string settingTxt: ""
    property int fontSize: 12
    property color txtColor: "#000000"
    signal signalCheckBtnClicked(bool isChecked)
    width: 150
    height: 20
    Image {
        x: 4; y: 4
        width: 14; height: 14
        source: check.isChecked ? "qrc:/Image/backup/backup_itemselect_on.png"
                                : (area.containsMouse ? "qrc:/Image/backup/backup_itemselect_h.png"
                                                      : "qrc:/Image/backup/backup_itemselect_nomal.png")
    }
    Text {
        textFormat: Text.PlainText
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        text: check.settingTxt
        color: check.txtColor
        font { family: Txt.textType; pixelSize: check.fontSize - 2 }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            check.isChecked = !check.isChecked;
            check.signalCheckBtnClicked(check.isChecked);
        }
    }
}
