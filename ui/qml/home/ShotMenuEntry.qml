// An entry of the screenshot panel's options menu: a check mark, or a radio mark, and its label.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Rectangle {
    id: entry
    property string label: ""
    property bool checked: false
    property bool radio: false
    signal clicked()
    width: parent ? parent.width : 150
    height: 24
    color: entryArea.containsMouse ? "#e6f1fa" : "transparent"
    Image {
        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        width: 14
        height: 14
        visible: entry.radio || entry.checked
        source: entry.radio ? (entry.checked ? Txt.img_shot_radio_on
                                             : (entryArea.containsMouse ? Txt.img_shot_radio_hover
                                                                        : Txt.img_shot_radio_normal))
                            : Txt.img_shot_radio_on
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; leftMargin: 26; verticalCenter: parent.verticalCenter }
        text: entry.label
        color: "#2b2b2b"
        font { family: Txt.textType; pixelSize: 12 }
    }
    MouseArea {
        id: entryArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: entry.clicked()
    }
}
