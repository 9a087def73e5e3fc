// The details tab: one line per number, address and so on, then the note and the groups.
import QtQuick 2.15
import "../../../res/Cmd.js" as Cmd

Flickable {
    id: info
    property var pane: null
    contentHeight: column.height + 10
    clip: true

    Column {
        id: column
        x: 12
        y: 8
        width: info.width - 24
        spacing: 6
        Text {
            textFormat: Text.PlainText
            text: "联系人信息"
            font.family: "微软雅黑"
            font.pixelSize: 13
            font.bold: true
            color: "#037ca6"
        }
        Repeater {
            model: info.pane.items
            Item {
                width: column.width
                height: 22
                Text {
                    width: parent.width - (modelData.kind === Cmd.label_Tel ? 80 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    text: modelData.label + ":" + modelData.value
                }
                Row {
                    anchors.right: parent.right
                    spacing: 4
                    visible: modelData.kind === Cmd.label_Tel
                    CallAndSendMsgItem {
                        text: "拨打"
                        onSignalBtnClicked: {
                            var p = mapToItem(null, 0, height);
                            mainObj.mainShowCallBoard(modelData.value, p.x, p.y);
                        }
                    }
                    CallAndSendMsgItem {
                        text: "短信"
                        onSignalBtnClicked: info.pane.notify(Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["0", modelData.value])
                    }
                }
            }
        }
        Text {
            visible: info.pane.note !== ""
            width: column.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 12
            text: "备注:" + info.pane.note
        }
        Text {
            textFormat: Text.PlainText
            visible: info.pane.groupText !== ""
            text: "分组"
            font.pixelSize: 13
            font.bold: true
            color: "#037ca6"
        }
        Text {
            visible: info.pane.groupText !== ""
            width: column.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 12
            text: info.pane.groupText
        }
    }
}
