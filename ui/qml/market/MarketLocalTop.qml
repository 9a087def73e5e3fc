// The header of an app list: the check box of every row and the columns name, size, place and
// operation. Name and size sort the list; each click flips its arrow.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "../icontrol"

Rectangle {
    id: localTop
    objectName: "marketLocalTop"
    property var listModel: null
    property bool hasRows: false
    property bool headerChecked: false
    property bool nameUp: true
    property bool sizeUp: true
    height: 20
    color: "#eef2f6"

    function toggleChecked() {
        if (!hasRows || !listModel)
            return;
        headerChecked = !headerChecked;
        listModel.setTotalChecked(headerChecked);
    }
    function sortByName() {
        if (!listModel)
            return;
        nameUp = !nameUp;
        listModel.sortByName(!nameUp);
    }
    function sortBySize() {
        if (!listModel)
            return;
        sizeUp = !sizeUp;
        listModel.sortByAppSize(!sizeUp);
    }

    ICheckBtn {
        objectName: "headerCheck"
        x: 8
        width: 14
        height: 14
        anchors.verticalCenter: parent.verticalCenter
        isChecked: localTop.headerChecked
        enabled: localTop.hasRows
        opacity: enabled ? 1 : 0.4
        onSignalCheckBtnClicked: localTop.toggleChecked()
    }
    Text {
        objectName: "nameSort"
        textFormat: Text.PlainText
        x: 74
        anchors.verticalCenter: parent.verticalCenter
        text: Txt.strSoftName + " " + (localTop.nameUp ? "\u2191" : "\u2193")
        font { family: Txt.textType; pixelSize: 12 }
        color: "#333333"
        MouseArea { anchors.fill: parent; anchors.margins: -3; onClicked: localTop.sortByName() }
    }
    Text {
        objectName: "sizeSort"
        textFormat: Text.PlainText
        x: localTop.width * 0.5
        anchors.verticalCenter: parent.verticalCenter
        text: Txt.strSoftSize + " " + (localTop.sizeUp ? "\u2191" : "\u2193")
        font { family: Txt.textType; pixelSize: 12 }
        color: "#333333"
        MouseArea { anchors.fill: parent; anchors.margins: -3; onClicked: localTop.sortBySize() }
    }
    Text {
        textFormat: Text.PlainText
        x: localTop.width * 0.65
        anchors.verticalCenter: parent.verticalCenter
        text: Txt.strSoftPlace
        font { family: Txt.textType; pixelSize: 12 }
        color: "#333333"
    }
    Text {
        textFormat: Text.PlainText
        x: localTop.width * 0.85
        anchors.verticalCenter: parent.verticalCenter
        text: Txt.strSoftOperate
        font { family: Txt.textType; pixelSize: 12 }
        color: "#333333"
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#d5dde5" }
}
