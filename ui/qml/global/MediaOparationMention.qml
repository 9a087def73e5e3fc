// The progress pop-up of an export of pictures or songs to the PC: how many are on their way, a bar,
// the final count, and a button that cancels the export or closes the finished one.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../icontrol"

Item {
    id: mention
    objectName: "mediaOparationMention"
    property int typecmd: 0
    property bool isEnd: false
    property alias buttonText: buttonLabel.text
    property alias noticeText: notice.text
    property alias endText: endLabel.text
    property alias progress: bar.value
    property alias progressVisible: bar.visible
    property alias closeInterval: closeTimer.interval
    visible: false

    function setState(cmd, state, num1, num2) {
        typecmd = cmd;
        if (state === "-1") {
            buttonLabel.text = "完成";
            isEnd = true;
            closeTimer.restart();
            if (cmd === Cmd.TRADE_IMAGE_PHOTOEXPORT)
                endLabel.text = "成功导出" + num1 + "张图片，" + "共" + num2 + "张";
            else
                endLabel.text = "成功导出" + num1 + "首音乐，" + "共" + num2 + "首";
            bar.visible = false;
            notice.visible = false;
            mentionIcon.visible = false;
            endLabel.visible = true;
            return;
        }
        bar.visible = true;
        var total = Number(num2);
        bar.value = total > 0 ? Number(num1) * 100 / total : 0;
        if (!visible) {
            buttonLabel.text = "取消";
            isEnd = false;
            visible = true;
            mentionIcon.visible = true;
            notice.visible = true;
        }
        notice.text = cmd === Cmd.TRADE_IMAGE_PHOTOEXPORT ? "正在为您导出" + num2 + "张图片，请稍后..."
                                                          : "正在为您导出" + num2 + "首音乐，请稍后...";
    }
    function hidePopup() {
        closeTimer.stop();
        visible = false;
        endLabel.text = "";
        endLabel.visible = false;
        notice.text = "";
        notice.visible = false;
        mentionIcon.visible = false;
        bar.visible = false;
        bar.value = 0;
    }
    function pressButton() {
        if (isEnd) {
            hidePopup();
            return;
        }
        if (typecmd === Cmd.TRADE_IMAGE_PHOTOEXPORT)
            pool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_EXPORT_IMAGE_CANCEL, ["0"]);
        else if (typecmd === Cmd.TRADE_AUDIO_EXPORT)
            pool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_EXPORT_MUSIC_CANCEL, ["0"]);
        else
            return;
        hidePopup();
    }

    // Only the main window's close notice ([""]) hides the pop-up by itself; progress and the end
    // come to it through its holder's setState.
    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (!error && (code === Cmd.TRADE_IMAGE_PHOTOEXPORT || code === Cmd.TRADE_AUDIO_EXPORT)
                    && data.length === 1 && data[0] === "")
                mention.hidePopup();
        }
    }
    Timer { id: closeTimer; interval: 3000; repeat: false; onTriggered: mention.hidePopup() }

    MouseArea { anchors.fill: parent; hoverEnabled: true }   // the screen below waits
    Rectangle {
        id: panel
        width: 350; height: 200
        anchors.centerIn: parent
        color: "#fbfcfd"
        border.color: "#c5cfd8"
        Image {
            id: titleBar
            width: parent.width; height: 36
            source: Txt.img_backup_top_bg
            fillMode: Image.TileHorizontally
            Text {
                textFormat: Text.PlainText
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                text: "导出"
                color: "#333333"
                font { family: Txt.textType; pixelSize: 14 }
            }
        }
        Row {
            anchors { left: parent.left; leftMargin: 25; top: titleBar.bottom; topMargin: 30 }
            spacing: 10
            Image { id: mentionIcon; width: 20; height: 31; source: Txt.img_backup_mentions_icon; visible: false }
            Text {
                id: notice
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                visible: false
                font { family: Txt.textType; pixelSize: 13 }
            }
        }
        IProcessCommonBar {
            id: bar
            width: 300; height: 10
            anchors { horizontalCenter: parent.horizontalCenter; top: titleBar.bottom; topMargin: 80 }
            visible: false
        }
        Text {
            id: endLabel
            textFormat: Text.PlainText
            anchors { horizontalCenter: parent.horizontalCenter; top: titleBar.bottom; topMargin: 50 }
            visible: false
            font { family: Txt.textType; pixelSize: 14 }
        }
        Image {
            id: button
            objectName: "mentionButton"
            width: 107; height: 28
            source: "qrc:/Image/backup/backup_btn_cancle_n.png"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
            Text {
                id: buttonLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                font { family: Txt.textType; pixelSize: 13 }
            }
            MouseArea { id: buttonArea; anchors.fill: parent; onClicked: mention.pressButton() }
        }
    }
}
