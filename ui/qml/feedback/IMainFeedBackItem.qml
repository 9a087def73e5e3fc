// The letter: heading bar (drag area and close button), the three category rows, the wish line,
// the comment and the send button.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Rectangle {
    id: letter
    width: 484
    height: 523
    radius: 4
    color: "#fdfbf4"
    border { color: "#d9cfb5"; width: 1 }

    signal signalSendFeedBack(string text)
    signal signalEmptyFeedBack()
    signal signalClose()
    signal signalMove(real dx, real dy)

    readonly property string wishText: wish.text
    readonly property string commentText: comment.text
    property alias rowConnection: row1
    property alias rowResource: row2
    property alias rowDesign: row3

    function collectText() {
        var text = wish.text + "\t" + comment.text + "\t";
        if (row1.selectText !== "")
            text += row1.selectText + "\t";
        if (row2.selectText !== "")
            text += row2.selectText + "\t";
        if (row3.selectText !== "")
            text += row3.selectText;
        return text;
    }

    function isEmptyForm(text) {
        return text === Txt.strFeedbackWish + "\t" + Txt.strFeedbackComment + "\t"
            || text === Txt.strFeedbackWish + "\t\t"
            || text === "\t" + Txt.strFeedbackComment + "\t";
    }

    function send() {
        var text = collectText();
        if (isEmptyForm(text)) {
            letter.signalEmptyFeedBack();
            return;
        }
        letter.signalSendFeedBack(text);
    }

    function initFeedBackInfo() {
        row1.reset();
        row2.reset();
        row3.reset();
        wish.focus = false;
        comment.focus = false;
        wish.text = Txt.strFeedbackWish;
        wish.color = "#9f9f9f";
        comment.text = Txt.strFeedbackComment;
        comment.color = "#9f9f9f";
    }

    // The placeholder goes when the input takes the focus and comes back when it leaves empty.
    function focusChanged(input, placeholder) {
        if (input.activeFocus) {
            if (input.text === placeholder)
                input.text = "";
            input.color = "black";
        } else {
            if (input.text === "")
                input.text = placeholder;
            input.color = "#9f9f9f";
        }
    }

    Rectangle {
        id: headingBar
        width: parent.width
        height: 40
        radius: 4
        color: "#eadfc4"
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            text: Txt.strFeedbackHeading
            color: "#3b4f63"
            font { family: Txt.textType; pixelSize: 15; bold: true }
        }
        MouseArea {
            property point pressedAt
            anchors { fill: parent; rightMargin: 30 }
            onPressed: pressedAt = Qt.point(mouse.x, mouse.y)
            onPositionChanged: {
                if (pressed)
                    letter.signalMove(mouse.x - pressedAt.x, mouse.y - pressedAt.y);
            }
        }
        Item {
            id: closeButton
            objectName: "feedbackClose"
            width: 8
            height: 8
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            Canvas {
                id: cross
                property color stroke: closeArea.containsMouse ? "#d9534f" : "#6b6b6b"
                anchors.fill: parent
                onStrokeChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d");
                    ctx.reset();
                    ctx.strokeStyle = stroke;
                    ctx.lineWidth = 1.6;
                    ctx.beginPath();
                    ctx.moveTo(0, 0); ctx.lineTo(width, height);
                    ctx.moveTo(width, 0); ctx.lineTo(0, height);
                    ctx.stroke();
                }
            }
            MouseArea {
                id: closeArea
                anchors { fill: parent; margins: -6 }
                hoverEnabled: true
                onClicked: letter.signalClose()
            }
        }
    }

    Column {
        id: rows
        anchors { top: headingBar.bottom; topMargin: 12; left: parent.left; leftMargin: 14 }
        spacing: 6
        IMainFeedBackRow { id: row1; title: Txt.feedbackRows[0].title; labels: Txt.feedbackRows[0].labels }
        IMainFeedBackRow { id: row2; title: Txt.feedbackRows[1].title; labels: Txt.feedbackRows[1].labels }
        IMainFeedBackRow { id: row3; title: Txt.feedbackRows[2].title; labels: Txt.feedbackRows[2].labels }
    }

    Rectangle {
        id: wishBox
        anchors { top: rows.bottom; topMargin: 12; left: parent.left; leftMargin: 14; right: parent.right; rightMargin: 14 }
        height: 30
        radius: 3
        border.color: "#c9d1da"
        TextInput {
            id: wish
            objectName: "feedbackWish"
            anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            text: Txt.strFeedbackWish
            color: "#9f9f9f"
            selectByMouse: true
            font { family: Txt.textType; pixelSize: 13 }
            onActiveFocusChanged: letter.focusChanged(wish, Txt.strFeedbackWish)
        }
    }

    Rectangle {
        id: commentBox
        objectName: "feedbackCommentBox"
        // The letter's lowest part stays in the envelope's pocket: the inputs and the button end above it.
        anchors { top: wishBox.bottom; topMargin: 10; left: parent.left; leftMargin: 14; right: sendButton.left
                  rightMargin: 10; bottom: parent.bottom; bottomMargin: 78 }
        radius: 3
        border.color: "#c9d1da"
        // A press on the box's margin writes as well, at the end of the text.
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onPressed: {
                comment.forceActiveFocus();
                comment.cursorPosition = comment.length;
            }
        }
        Flickable {
            id: commentView
            anchors { fill: parent; margins: 8 }
            clip: true
            contentWidth: width
            contentHeight: comment.height
            function ensureVisible(r) {
                if (contentY >= r.y)
                    contentY = r.y;
                else if (contentY + height <= r.y + r.height)
                    contentY = r.y + r.height - height;
            }
            TextEdit {
                id: comment
                objectName: "feedbackComment"
                width: commentView.width
                // The whole box is the editor, however short the text.
                height: Math.max(commentView.height, paintedHeight)
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: Txt.strFeedbackComment
                color: "#9f9f9f"
                selectByMouse: true
                font { family: Txt.textType; pixelSize: 13 }
                onActiveFocusChanged: letter.focusChanged(comment, Txt.strFeedbackComment)
                onCursorRectangleChanged: commentView.ensureVisible(cursorRectangle)
            }
        }
    }

    Rectangle {
        id: sendButton
        objectName: "feedbackSend"
        width: 68
        height: 68
        radius: 34
        anchors { right: parent.right; rightMargin: 14; bottom: commentBox.bottom }
        color: sendArea.pressed ? "#1a5f9c" : (sendArea.containsMouse ? "#3a95de" : "#2b86d1")
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Txt.strFeedbackSend
            color: "white"
            font { family: Txt.textType; pixelSize: 15; bold: true }
        }
        MouseArea {
            id: sendArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: letter.send()
        }
    }
}
