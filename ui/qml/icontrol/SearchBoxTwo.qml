// A rounded search field with a placeholder and a clear button that fades in with text.
import QtQuick 2.15
import "PlatformStyle.js" as Style

FocusScope {
    id: root
    property alias placeHolderText: placeholder.text
    property alias searchText: field.text
    property alias maximumLength: field.maximumLength
    property bool backButton: false
    property bool platformInverted: false
    signal clearClicked()

    width: 200
    height: Style.privateStyle.textFieldHeight

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: height / 2
        color: "white"
        border.width: 1
        border.color: field.activeFocus ? Style.privateStyle.borderFocused : Style.privateStyle.borderNormal
    }

    Image {
        id: searchIcon
        anchors { left: parent.left; leftMargin: Style.platformStyle.paddingLarge; verticalCenter: parent.verticalCenter }
        source: Style.privateStyle.searchIcon
        width: Style.platformStyle.graphicSizeSmall
        height: Style.platformStyle.graphicSizeSmall
    }

    TextInput {
        id: field
        anchors {
            left: searchIcon.right; leftMargin: Style.platformStyle.paddingMedium
            right: clearButton.left; rightMargin: Style.platformStyle.paddingSmall
            verticalCenter: parent.verticalCenter
        }
        focus: true
        clip: true
        selectByMouse: true
        color: Style.platformStyle.colorNormalLight
        font { family: "微软雅黑"; pixelSize: Style.platformStyle.fontSizeSmall }
    }

    Text {
        textFormat: Text.PlainText
        id: placeholder
        anchors.fill: field
        verticalAlignment: Text.AlignVCenter
        visible: !field.activeFocus && field.text.length === 0
        color: Style.platformStyle.colorNormalMid
        font { family: "微软雅黑"; pixelSize: 12 }
        elide: Text.ElideRight
    }

    Image {
        id: clearButton
        anchors { right: parent.right; rightMargin: Style.platformStyle.paddingLarge; verticalCenter: parent.verticalCenter }
        width: 14
        height: 14
        source: Style.privateStyle.clearButton
        opacity: field.text.length > 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Style.privateStyle.fadeDuration } }
        MouseArea {
            anchors { fill: parent; margins: -4 }
            onClicked: {
                field.text = "";
                field.focus = false;
                root.focus = false;
                root.clearClicked();
            }
        }
    }
}
