// One call of the call-history tab: type icon, number, time, kind and duration; a delete icon.
import QtQuick 2.15
import "../../../res/Cmd.js" as Cmd

Rectangle {
    id: item
    property var pane: null
    property bool current: false
    signal signalChosen()
    height: 40
    color: current ? "#d6ecf5" : (mouse.containsMouse ? "#eef6fa" : "white")

    // Month, day, hour and minute without leading zeros, the kind of call and the duration.
    function describe(date, type, duration) {
        var d = new Date(Number(date));
        var seconds = Math.floor(Number(duration)) || 0;
        var length;
        if (seconds < 60)
            length = seconds + "秒";
        else if (seconds < 3600)
            length = Math.floor(seconds / 60) + "分" + (seconds % 60) + "秒";
        else
            length = Math.floor(seconds / 3600) + "时" + Math.floor((seconds % 3600) / 60) + "分" + (seconds % 60) + "秒";
        var kind = type === "1" ? " 呼入" : (type === "2" ? " 呼出" : " 未接");
        return (d.getMonth() + 1) + "月" + d.getDate() + "日" + d.getHours() + ":" + d.getMinutes() + kind + " " + length;
    }

    MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; onClicked: item.signalChosen() }
    Image {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        source: model.type === "1" ? "qrc:/Image/contact/call_in.png"
              : model.type === "2" ? "qrc:/Image/contact/call_out.png" : "qrc:/Image/contact/call_missed.png"
    }
    Column {
        x: 34
        anchors.verticalCenter: parent.verticalCenter
        Text { textFormat: Text.PlainText; font.pixelSize: 12; text: model.number }
        Text { textFormat: Text.PlainText; font.pixelSize: 11; color: "#5b6b7b"; text: item.describe(model.date, model.type, model.duration) }
    }
    Text {
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: mouse.containsMouse
        text: "\u2715"
        color: "#9aa5b1"
        MouseArea {
            anchors.fill: parent
            onClicked: item.pane.request(Cmd.TRADE_PHONE_ANDROID_CALLLOGS_DELETE, [model.id])
        }
    }
}
