// One row of an app list, 48 pixels: check box, icon, name, size, place and the operation area,
// which follows the row's move state (0 the row's button, 1 moving, 2 waiting with a cancel).
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt
import "../icontrol"

Rectangle {
    id: item
    property int rowIndex: -1
    property string appName: ""
    property string appSize: ""
    property string iconUrl: ""
    property bool isChecked: false
    property bool isSDCard: false
    property int moveStates: 0
    property bool updatePage: false
    signal leftClicked()
    signal rightClicked(real mx, real my)
    signal checkClicked()
    signal rowButtonClicked(real mx, real my)
    signal cancelClicked()

    height: 48
    gradient: Gradient {
        GradientStop { position: 0; color: item.isChecked ? "#4fa6e6" : (rowMouse.containsMouse ? "#eef6fa" : "white") }
        GradientStop { position: 1; color: item.isChecked ? "#2680c9" : (rowMouse.containsMouse ? "#eef6fa" : "white") }
    }
    readonly property color textColor: isChecked ? "white" : "#333333"

    MouseArea {
        id: rowMouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: {
            if (mouse.button === Qt.RightButton) {
                var p = mapToItem(null, mouse.x, mouse.y);
                item.rightClicked(p.x, p.y);
            } else {
                item.leftClicked();
            }
        }
    }
    ICheckBtn {
        objectName: "rowCheck"
        x: 8
        width: 14
        height: 14
        anchors.verticalCenter: parent.verticalCenter
        isChecked: item.isChecked
        onSignalCheckBtnClicked: item.checkClicked()
    }
    Image {
        objectName: "rowIcon"
        x: 30
        width: 38
        height: 38
        anchors.verticalCenter: parent.verticalCenter
        asynchronous: true
        sourceSize: Qt.size(38, 38)
        fillMode: Image.PreserveAspectFit
        source: Fmt.iconSource(item.iconUrl, Txt.img_soft_default)
        onStatusChanged: if (status === Image.Error) source = Txt.img_soft_default
    }
    Text {
        objectName: "rowName"
        textFormat: Text.PlainText
        x: 74
        width: item.width * 0.5 - x - 6
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: item.appName
        color: item.textColor
        font { family: Txt.textType; pixelSize: 12 }
    }
    Text {
        objectName: "rowSize"
        textFormat: Text.PlainText
        x: item.width * 0.5
        anchors.verticalCenter: parent.verticalCenter
        text: Fmt.listSize(item.appSize)
        color: item.textColor
        font { family: Txt.textType; pixelSize: 12 }
    }
    Text {
        objectName: "rowPlace"
        textFormat: Text.PlainText
        x: item.width * 0.65
        anchors.verticalCenter: parent.verticalCenter
        text: item.isSDCard ? Txt.strSoftOnSdCard : Txt.strSoftOnPhone
        color: item.textColor
        font { family: Txt.textType; pixelSize: 12 }
    }

    Item {
        id: operation
        x: item.width * 0.85
        width: item.width - x - 4
        height: parent.height

        Image {
            objectName: "rowButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: item.moveStates === 0
            source: item.updatePage ? (buttonMouse.containsMouse ? Txt.img_soft_update_h : Txt.img_soft_update)
                                    : (buttonMouse.containsMouse ? Txt.img_soft_uninstall_h : Txt.img_soft_uninstall)
            MouseArea {
                id: buttonMouse
                anchors.fill: parent
                anchors.margins: -4
                hoverEnabled: true
                onClicked: {
                    var p = mapToItem(null, mouse.x, mouse.y);
                    item.rowButtonClicked(p.x, p.y);
                }
            }
        }
        Item {
            objectName: "rowMoving"
            width: Math.min(parent.width, 96)
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: item.moveStates === 1
            Rectangle {
                anchors.fill: parent
                radius: 3
                gradient: Gradient {
                    GradientStop { position: 0; color: Txt.colorSpaceBarFill[0] }
                    GradientStop { position: 1; color: Txt.colorSpaceBarFill[2] }
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: Txt.strSoftMoving
                color: "white"
                font { family: Txt.textType; pixelSize: 11 }
            }
        }
        Row {
            objectName: "rowWaiting"
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            visible: item.moveStates === 2
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: Txt.strSoftMoveWaiting
                color: item.textColor
                font { family: Txt.textType; pixelSize: 12 }
            }
            Image {
                objectName: "rowCancel"
                anchors.verticalCenter: parent.verticalCenter
                source: Txt.img_soft_cancel
                MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: item.cancelClicked() }
            }
        }
    }
    Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: "#edf0f3" }
}
