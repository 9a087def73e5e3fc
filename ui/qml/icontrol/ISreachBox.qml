// The top bar's search field: a grey placeholder until it takes the focus, then blue text.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

FocusScope {
    id: box
    property string placeHolderText: ""
    readonly property string searchText: input.text
    property alias searchFocus: input.focus
    property alias input: input
    signal accepted()
    width: 236
    height: 28

    // Whether the point (x, y) lies outside the box placed at (px, py) with size pw by ph.
    function fouceOnOutOfSreachBox(x, y, px, py, pw, ph) {
        return x < px || x > px + pw || y < py || y > py + ph;
    }
    // Back to the grey placeholder, empty and without focus.
    function restorePlaceholder() {
        input.text = "";
        input.focus = false;
        box.focus = false;
    }

    Image { anchors.fill: parent; source: Txt.img_top_search_bg }
    Image {
        id: glass
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        source: Txt.img_top_search
    }
    TextInput {
        id: input
        anchors { left: parent.left; leftMargin: 14; right: glass.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        clip: true
        selectByMouse: true
        color: "#007EBC"
        font { family: Txt.textType; pixelSize: 12 }
        onAccepted: box.accepted()
    }
    Text {
        textFormat: Text.PlainText
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: !input.activeFocus && input.text.length === 0
        text: box.placeHolderText
        color: "#a0a8b0"
        font { family: Txt.textType; pixelSize: 12 }
    }
    MouseArea {
        anchors.fill: parent
        visible: !input.activeFocus
        cursorShape: Qt.IBeamCursor
        onClicked: input.forceActiveFocus()
    }
}
