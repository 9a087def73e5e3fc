// The viewer's buttons: previous, turn left, turn right, next.
import QtQuick 2.15
import "../../../res/Text.js" as Txt

Row {
    id: bar
    spacing: 10
    signal previous()
    signal next()
    signal turnLeft()
    signal turnRight()

    Repeater {
        model: [["上一张", "previous"], ["向左旋转", "turnLeft"], ["向右旋转", "turnRight"], ["下一张", "next"]]
        Rectangle {
            objectName: "viewerButton_" + modelData[1]
            width: buttonLabel.width + 24; height: 30; radius: 15
            color: area.pressed ? "#2b86d1" : (area.containsMouse ? "#66ffffff" : "#44ffffff")
            Text {
                id: buttonLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: modelData[0]
                color: "#ffffff"
                font { family: Txt.textType; pixelSize: 12 }
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                onClicked: bar[modelData[1]]()
            }
        }
    }
}
