// A picture button with an icon and a text whose colour follows the pointer.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: button
    property string textSetting: ""
    property string icon: ""
    property bool isChecked: false
    property string bgNormal: ""
    property string bgHover: ""
    property string bgChecked: ""
    signal signalSettingBtnClicked()
    width: 90
    height: 26
    Image {
        anchors.fill: parent
        source: button.isChecked ? button.bgChecked : (area.containsMouse ? button.bgHover : button.bgNormal)
    }
    Row {
        anchors.centerIn: parent
        spacing: 4
        Image { anchors.verticalCenter: parent.verticalCenter; source: button.icon }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.textSetting
            color: area.containsMouse ? "#d8ebf2" : "#9acedf"
            font { family: Txt.textType; pixelSize: 12 }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.signalSettingBtnClicked()
    }
}
