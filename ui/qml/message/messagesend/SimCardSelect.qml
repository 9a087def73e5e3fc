// The SIM chooser of a two-card phone: "C卡" above, "G卡" below; a click picks the card, leaving
// the pop-up closes it.
import QtQuick 2.15
import "../../icontrol"

Item {
    id: select
    objectName: "simCardSelect"
    // "0" the C card, "1" the G card.
    property string cardType: "0"
    signal signalSimselected(string cardType)
    signal signalClose()
    width: 100
    height: 85

    PopUpFrame { anchors.fill: parent }
    Image {
        anchors { left: parent.left; right: parent.right; leftMargin: 14; rightMargin: 14; verticalCenter: parent.verticalCenter }
        height: 2
        source: "qrc:/Image/pop/pop_devisionsline.png"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        // -1 outside, 0 the upper half, 1 the lower one.
        property int hovered: containsMouse ? (mouseY < height / 2 ? 0 : 1) : -1
        onClicked: {
            select.cardType = mouse.y < height / 2 ? "0" : "1";
            select.signalSimselected(select.cardType);
        }
        onExited: select.signalClose()
    }

    Repeater {
        model: ["C卡", "G卡"]
        Item {
            y: index * select.height / 2
            width: select.width
            height: select.height / 2
            Image {
                anchors { left: parent.left; leftMargin: 7; verticalCenter: parent.verticalCenter }
                width: 14
                height: 14
                visible: select.cardType === String(index)
                source: "qrc:/Image/pop/pop_itemselect_icon.png"
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: modelData
                color: area.hovered === index ? "#8a8a8a" : "black"
                font { family: "微软雅黑"; pixelSize: 12 }
            }
        }
    }
}
