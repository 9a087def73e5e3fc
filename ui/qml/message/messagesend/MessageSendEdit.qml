// The answer editor: a text box that grows while focused, the character count, the send button
// and, on a two-card phone, the choice of the SIM card the message goes out on.
import QtQuick 2.15
import MyDataPool 1.1
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt
import "../../icontrol"

Rectangle {
    id: edit
    property bool issignalCard: true
    // "-1" one card, "0" card C, "1" card G
    property string userType: "-1"
    property bool isSimselcectshow: false
    property alias text: textEdit.text
    property alias textItem: textEdit
    signal signalSend(string sim, string text)

    height: textEdit.activeFocus ? 7 + 8 + 56 + 33 : 7 + 8 + 26 + 8
    color: "#EFEFEF"

    function startSend() { enabled = false; }
    function endSend(success) {
        enabled = true;
        if (success)
            textEdit.text = "";
    }
    // The phone's "sim_gemini" reply: two cards only when it says so and names both card types.
    function setSimInfo(reply) {
        var info;
        try {
            info = JSON.parse(String(reply).replace(/\s/g, ""));
        } catch (e) {
            console.warn("SIM reply unreadable, card mode kept");
            return;
        }
        isSimselcectshow = false;
        if (info === null || typeof info !== "object" || (info.sim_gemini !== true && info.sim_gemini !== "true")
                || info.simTypeOne === null || info.simTypeOne === undefined
                || info.simTypeTwo === null || info.simTypeTwo === undefined) {
            issignalCard = true;
            userType = "-1";
        } else {
            issignalCard = false;
            userType = "0";
        }
    }
    // A message row was clicked: answer on the card it came in on.
    function setCurrentSim(sim) {
        if (issignalCard)
            return;
        userType = (sim === "1") ? "1" : "0";
    }

    DataPool {
        id: pool
        onSignalResponseDataReady: {
            if (!error && code === Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI && data.length > 0)
                edit.setSimInfo(data[0]);
        }
    }

    // A new phone starts in one-card mode until its own answer arrives.
    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        ignoreUnknownSignals: true
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                edit.isSimselcectshow = false;
                edit.issignalCard = true;
                edit.userType = "-1";
            }
        }
    }

    Image {
        id: topStrip
        width: parent.width; height: 7
        fillMode: Image.TileHorizontally
        source: "qrc:/Image/message/message_msgedit_topbg.png"
    }
    Rectangle {
        id: box
        x: 15; y: topStrip.height + 8
        width: parent.width - 30
        height: textEdit.activeFocus ? 56 : 26
        radius: 3
        border.color: textEdit.activeFocus ? "#6BB3CA" : "#b5b5b5"
        gradient: Gradient {
            GradientStop { position: 0; color: textEdit.activeFocus ? "#faf9f9" : "#edecec" }
            GradientStop { position: 1; color: "#faf9f9" }
        }
        Flickable {
            id: scroller
            anchors { fill: parent; margins: 4 }
            clip: true
            contentWidth: width
            contentHeight: textEdit.paintedHeight
            function ensureVisible(r) {
                if (contentY >= r.y)
                    contentY = r.y;
                else if (contentY + height <= r.y + r.height)
                    contentY = r.y + r.height - height;
            }
            TextEdit {
                id: textEdit
                objectName: "sendEditor"
                width: scroller.width
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                color: "#6F6F6F"
                font { family: Txt.textType; pixelSize: 12 }
                onCursorRectangleChanged: scroller.ensureVisible(cursorRectangle)
            }
        }
        Text {
            x: 4; y: 4
            visible: textEdit.text === "" && !textEdit.activeFocus
            textFormat: Text.PlainText
            text: "输入短信内容" + ":"
            color: "#C6C6C6"
            font: textEdit.font
        }
        MouseArea { anchors.fill: parent; visible: !textEdit.activeFocus; onClicked: textEdit.forceActiveFocus() }
    }
    Item {
        id: toolBar
        anchors { left: parent.left; right: parent.right; top: box.bottom }
        height: 33
        visible: textEdit.activeFocus
        Text {
            objectName: "charCount"
            x: 15; anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            font { family: Txt.textType; pixelSize: 12 }
            color: "#707070"
            text: "已输入" + textEdit.length + "字符"
        }
        CustomButton {
            id: sendButton
            objectName: "sendButton"
            x: simButton.x - width; anchors.verticalCenter: parent.verticalCenter
            width: 90; height: 28
            readonly property string kind: edit.issignalCard ? "contact_rightdetail_msgsend_signal" : "contact_rightdetail_msgsend"
            img_n: "qrc:/Image/contact/" + kind + "_n.png"
            img_h: "qrc:/Image/contact/" + kind + "_h.png"
            img_p: "qrc:/Image/contact/" + kind + "_p.png"
            btntext: edit.issignalCard ? "发送" : (edit.userType === "0" ? "C卡发送" : "G卡发送")
            onSignalonclicked: edit.signalSend(edit.userType, textEdit.text)
        }
        CustomButton {
            id: simButton
            objectName: "simButton"
            x: 330; anchors.verticalCenter: parent.verticalCenter
            width: 18; height: 28
            visible: !edit.issignalCard
            img_n: "qrc:/Image/contact/contact_btn_simchoisce_n.png"
            img_h: "qrc:/Image/contact/contact_btn_simchoisce_h.png"
            img_p: "qrc:/Image/contact/contact_btn_simchoisce_p.png"
            onSignalonclicked: { edit.isSimselcectshow = !edit.isSimselcectshow; textEdit.forceActiveFocus(); }
        }
    }
    // The card pop-up is shared with the contact detail's editor.
    Loader {
        id: simSelect
        objectName: "simSelectLoader"
        x: 240; y: 2; z: 10
        source: "SimCardSelect.qml"
        visible: edit.isSimselcectshow && textEdit.activeFocus
        onLoaded: item.cardType = Qt.binding(function() { return edit.userType === "1" ? "1" : "0"; })
    }
    Connections {
        target: simSelect.item
        ignoreUnknownSignals: true
        function onSignalSimselected(cardType) { edit.userType = cardType; }
        function onSignalClose() { edit.isSimselcectshow = false; }
    }
}
