// The settings window's confirmation page: which deletions (and the .apk association prompt) ask
// first. "默认设置" asks, "不再提醒" does not.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Item {
    id: page
    objectName: "mentionPage"
    property var ask: [true, true, true, true, true, true, true]

    readonly property var labels: ["会话设置:", "短信设置:", "联系人设置:", "软件删除设置:", "单一任务删除:", "批量任务删除:", "关联APK提醒:"]

    // DELSMSTHREAD, DELSMSRECORD, DELCONTACT, DELSOFT, DELDOWNLOADSIG, DELDOWNLOADALL, FILEASSATIONS.
    function load(values) {
        var copy = []
        for (var i = 0; i < 7; ++i)
            copy.push(values[i] === "0")
        ask = copy
    }
    function restore() { ask = [true, true, true, true, true, true, true] }
    function setAsk(index, value) {
        var copy = ask.slice()
        copy[index] = value
        ask = copy
    }
    function collect() {
        var out = []
        for (var i = 0; i < 7; ++i)
            out.push(String(ask[i]))
        return out
    }

    Column {
        x: 20; y: 6
        Repeater {
            model: page.labels
            Row {
                height: 32
                Text { textFormat: Text.PlainText; width: 100; height: 32; verticalAlignment: Text.AlignVCenter; text: modelData; font { family: Txt.textType; pixelSize: 12 } }
                SettingChoice { objectName: "askNot_" + index; anchors.verticalCenter: parent.verticalCenter; text: "不再提醒"; selected: !page.ask[index]; onChosen: page.setAsk(index, false) }
                SettingChoice { objectName: "askFirst_" + index; anchors.verticalCenter: parent.verticalCenter; text: "默认设置"; selected: page.ask[index]; onChosen: page.setAsk(index, true) }
            }
        }
    }
}
