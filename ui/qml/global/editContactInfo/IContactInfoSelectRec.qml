// A field of the contact editor: a text, or an input, with an optional pull-down arrow at its right.
import QtQuick 2.15

Rectangle {
    id: field
    property string text: ""
    property bool editable: true
    property bool hasPulldown: false
    property bool pulldownOpen: false
    property int textSize: 12
    signal pulldownClicked()
    signal edited(string value)

    height: 22
    onTextChanged: if (input.text !== text) input.text = text
    radius: 2
    border { width: 1; color: input.activeFocus ? "#7CBBD1" : "#b5b5b5" }
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#edecec" }
        GradientStop { position: 1.0; color: "#faf9f9" }
    }

    TextInput {
        id: input
        anchors { left: parent.left; leftMargin: 4; right: arrow.visible ? arrow.left : parent.right; rightMargin: 4
                  verticalCenter: parent.verticalCenter }
        clip: true
        readOnly: !field.editable
        selectByMouse: field.editable
        font { family: "微软雅黑"; pixelSize: field.textSize }
        color: "black"
        text: field.text
        onTextEdited: field.edited(text)
    }
    // A read-only field opens its pull-down wherever it is clicked.
    MouseArea {
        anchors.fill: parent
        visible: !field.editable && field.hasPulldown
        cursorShape: Qt.PointingHandCursor
        onClicked: field.pulldownClicked()
    }
    Image {
        id: arrow
        visible: field.hasPulldown
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        source: field.pulldownOpen || arrowArea.pressed ? "qrc:/Image/contact/contact_edit_arrows.png"
                                                        : "qrc:/Image/contact/contact_edit_arrows_n.png"
        MouseArea {
            id: arrowArea
            anchors { fill: parent; margins: -4 }
            cursorShape: Qt.PointingHandCursor
            onClicked: field.pulldownClicked()
        }
    }
}
