// One permission of an app: its picture and title, and what it allows in at most two lines;
// dangerous permissions in orange.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: limit
    property string title: ""
    property string contents: ""
    property bool dangerous: false
    readonly property color textColor: dangerous ? Txt.colorSoftDangerous : "black"
    height: Math.max(limitIcon.height, titleText.height + contentsText.height + 2) + 6

    Image {
        id: limitIcon
        objectName: "limitIcon"
        y: 2
        source: limit.dangerous ? Txt.img_soft_limit_danger : Txt.img_soft_limit_normal
    }
    Text {
        id: titleText
        objectName: "limitTitle"
        textFormat: Text.PlainText
        anchors { left: limitIcon.right; leftMargin: 4; right: parent.right; top: parent.top }
        elide: Text.ElideRight
        text: limit.title
        color: limit.textColor
        font { family: Txt.textType; pixelSize: 12; bold: true }
    }
    Text {
        id: contentsText
        objectName: "limitContents"
        textFormat: Text.PlainText
        anchors { left: titleText.left; right: parent.right; top: titleText.bottom; topMargin: 2 }
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
        elide: Text.ElideRight
        text: limit.contents
        color: limit.textColor
        font { family: Txt.textType; pixelSize: 12 }
    }
}
