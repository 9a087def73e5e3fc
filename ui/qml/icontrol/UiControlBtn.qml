// A window button of the top bar: an icon on hover and pressed backgrounds.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: button
    property string imgSource: ""
    property string normalSource: ""
    property string hoverBg: Txt.img_top_ctrl_h
    property string pressedBg: Txt.img_top_ctrl_p
    signal signalIClicked()
    width: 26
    height: 22

    Image {
        anchors.fill: parent
        source: area.pressed ? button.pressedBg : button.hoverBg
        visible: area.containsMouse || area.pressed
    }
    Image { anchors.centerIn: parent; source: button.imgSource }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.signalIClicked()
    }
}
