// One row of the message page's list: a conversation, or a single message.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "../../res/CmFunction.js" as Fn
import "../icontrol"

Rectangle {
    id: item
    height: 48
    property int divider: width * 0.6
    readonly property bool multi: address && address.length > 1
    signal signalCheckClicked()
    signal signalLeftClicked()
    signal signalRightClicked(real mx, real my)
    signal signalShow(string msgId)

    function showConversation(msgId) { signalShow(msgId || ""); }

    gradient: isChecked ? checkedFill : null
    color: rowArea.containsMouse ? "#e1eaf1" : "#ffffff"
    border.color: isChecked ? "#0185bb" : "transparent"
    Gradient { id: checkedFill; GradientStop { position: 0; color: "#15a1cf" } GradientStop { position: 1; color: "#1395c1" } }
    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: "#f0f0f0" }

    MouseArea {
        id: rowArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: {
            if (mouse.button === Qt.RightButton && isChecked) {
                var p = mapToItem(item.parent ? item.ListView.view.parent : item, mouse.x, mouse.y);
                item.signalRightClicked(p.x, p.y);
                return;
            }
            item.signalLeftClicked();
            item.showConversation("");
            item.ListView.view.model.setMsgSignalCheckedByIndex(index, true);
            if (mouse.button === Qt.RightButton) {
                var q = mapToItem(item.ListView.view.parent, mouse.x, mouse.y);
                item.signalRightClicked(q.x, q.y);
            }
        }
    }
    ICheckBtn {
        x: 14; anchors.verticalCenter: parent.verticalCenter
        width: 14; height: 14
        isChecked: model.isChecked
        onSignalCheckBtnClicked: {
            item.signalCheckClicked();
            item.ListView.view.model.setMsgCheckedByIndex(index, !model.isChecked);
            item.showConversation("");
        }
    }
    Image {
        id: multiPhoto
        x: 40; anchors.verticalCenter: parent.verticalCenter
        width: 50; height: 38
        visible: item.multi
        source: "qrc:/Image/contact/contact_head_multi_s.png"
    }
    Row {
        x: 40; anchors.verticalCenter: parent.verticalCenter
        spacing: -33
        visible: !item.multi
        Repeater {
            model: photoUrl
            Image { objectName: "msgRowPhoto"; width: 38; height: 38; source: modelData ? Fn.localFileUrl(modelData) : "qrc:/Image/contact/contact_head_def_s.png" }
        }
    }
    Column {
        x: 95; anchors.verticalCenter: parent.verticalCenter
        width: item.divider - x - 6
        Text {
            objectName: "msgRowName"
            width: parent.width
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font { family: Txt.textType; pixelSize: 13 }
            color: isChecked ? "#ffffff" : "#333333"
            text: Fn.oneLine(contactName ? contactName.join(",") : "") + (Number(count) > 0 ? "  (" + count + ")" : "")
        }
        Text {
            objectName: "msgRowBody"
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            font { family: Txt.textType; pixelSize: 13 }
            color: isChecked ? "#ffffff" : "#6f6f6f"
            text: body.replace(/\n/g, " ")
        }
    }
    Text {
        x: item.divider + 20; anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        font { family: Txt.textType; pixelSize: 13 }
        color: isChecked ? "#ffffff" : "#6f6f6f"
        text: Fn.changeMSecondToFullTime(date)
    }
}
