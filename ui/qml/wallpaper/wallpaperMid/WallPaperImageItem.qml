// One picture of the grid in a 190 x 136 cell: its thumbnail (the default picture until it arrives,
// loaded off the GUI thread), its check box, and under the mouse the date, size and title on a dark
// strip. Reads the row of the page's picture model it is made for.
import QtQuick 2.15
import "../../../res/Text.js" as Txt
import "../../../res/CmFunction.js" as Fn

Item {
    id: cell
    objectName: "wallpaperImageItem"
    width: 190
    height: 136
    readonly property bool selected: model.isSelect
    readonly property string pictureId: model.id
    property alias thumbnail: thumb
    signal signalClicked(int modifiers)
    signal signalCheckClicked()
    signal signalDoubleClicked()

    Rectangle {
        anchors.fill: parent
        color: "#e9eef3"
    }
    Image {
        id: thumb
        objectName: "wallpaperThumbnail"
        anchors.fill: parent
        asynchronous: true
        cache: true
        sourceSize: Qt.size(190, 136)
        fillMode: Image.PreserveAspectCrop
        rotation: model.rotation
        source: model.localthumbnailPath === "" ? "qrc:/Image/wallpaper/wallpaper_def.png"
                                                : Fn.localFileUrl(model.localthumbnailPath)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onClicked: cell.signalClicked(mouse.modifiers)
        onDoubleClicked: cell.signalDoubleClicked()
    }
    // The date and size, and the title below them, while the mouse is over the picture.
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 40
        color: "#99000000"
        visible: area.containsMouse || checkArea.containsMouse
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: 6; top: parent.top; topMargin: 3 }
            text: Fn.changeMSecondToFullTime(Number(model.dateModified) * 1000)
            color: "#ffffff"
            font { family: Txt.textType; pixelSize: 11 }
        }
        Text {
            textFormat: Text.PlainText
            anchors { right: parent.right; rightMargin: 6; top: parent.top; topMargin: 3 }
            text: Fn.getappSizeByMB(model.size)
            color: "#ffffff"
            font { family: Txt.textType; pixelSize: 11 }
        }
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; right: parent.right; leftMargin: 6; rightMargin: 6; bottom: parent.bottom; bottomMargin: 3 }
            elide: Text.ElideMiddle
            text: model.title
            color: "#ffffff"
            font { family: Txt.textType; pixelSize: 12 }
        }
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border { width: cell.selected ? 3 : 1; color: cell.selected ? "#2b86d1" : "#d3dbe3" }
    }
    Rectangle {
        id: check
        objectName: "wallpaperCheck"
        x: 6; y: 6
        width: 16; height: 16; radius: 2
        visible: cell.selected || area.containsMouse || checkArea.containsMouse
        border.color: "#7a8896"
        color: cell.selected ? "#2b86d1" : "#ffffff"
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: cell.selected
            text: "✓"
            color: "#ffffff"
            font.pixelSize: 12
        }
        MouseArea {
            id: checkArea
            anchors { fill: parent; margins: -4 }
            hoverEnabled: true
            onClicked: cell.signalCheckClicked()
        }
    }
}
