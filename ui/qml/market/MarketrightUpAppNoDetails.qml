// The empty pane of the updatable-apps page: the market has no details of the chosen app.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Rectangle {
    id: empty
    objectName: "upNoDetails"
    width: 280
    color: "white"
    Rectangle { width: 1; height: parent.height; color: "#d5dde5" }
    Text {
        objectName: "upNoDetailsText"
        textFormat: Text.PlainText
        anchors { left: parent.left; top: parent.top; margins: 12 }
        text: Txt.strSoftNoDetails
        color: "#646464"
        font { family: Txt.textType; pixelSize: 12 }
    }
}
