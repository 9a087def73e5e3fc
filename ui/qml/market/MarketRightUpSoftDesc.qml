// The description of an updatable app, in at most four lines.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Item {
    id: desc
    objectName: "upDescription"
    property string description: ""
    height: descTitle.height + 6 + body.height

    Text {
        id: descTitle
        textFormat: Text.PlainText
        x: 4
        text: Txt.strSoftDetails
        color: "#2b2b2b"
        font { family: Txt.textType; pixelSize: 12; bold: true }
    }
    Text {
        id: body
        objectName: "upDescriptionText"
        textFormat: Text.PlainText
        anchors { left: parent.left; leftMargin: 4; right: parent.right; rightMargin: 8; top: descTitle.bottom; topMargin: 6 }
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 4
        elide: Text.ElideRight
        text: desc.description
        color: "#646464"
        font { family: Txt.textType; pixelSize: 12 }
    }
}
