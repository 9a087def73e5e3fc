// A top-bar navigation button: icon above a 20-pixel text; the pressed picture while checked.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt
import "qrc:/UI/res/Layout.js" as Lay

Item {
    id: nav
    property string textHNavigaiton: ""
    property string mySource_N: ""
    property string mySource_P: ""
    property string mySource_H: ""
    property bool isChecked: false
    property bool showBadge: true
    property color txtColor: "#b2eaf5"
    property alias badge: badgeItem
    signal signalHNavigationBtnClicked()

    width: Lay.TOPFRAME_BTN_WIDTH
    height: Lay.TOPFRAME_BTN_HEIGHT

    Image {
        anchors.fill: parent
        source: nav.isChecked ? Txt.img_nav_bg_p : Txt.img_nav_bg_h
        opacity: nav.isChecked ? 1 : (area.containsMouse ? 0.55 : 0)
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    Image {
        anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 10 }
        source: nav.isChecked ? nav.mySource_P : (area.containsMouse ? nav.mySource_H : nav.mySource_N)
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 6 }
        height: Lay.TOPFRAME_BTN_TEXT_HEIGHT
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: nav.textHNavigaiton
        color: nav.isChecked ? "#1f6fb5" : (area.containsMouse ? "white" : nav.txtColor)
        font { family: Txt.textType; pixelSize: 14; bold: nav.isChecked }
    }
    NumMention {
        id: badgeItem
        visible: nav.showBadge && look.visible
        anchors { right: parent.right; rightMargin: 6; top: parent.top; topMargin: 2 }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: nav.signalHNavigationBtnClicked()
    }
}
