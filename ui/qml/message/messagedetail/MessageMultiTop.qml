// The header of a conversation with several recipients: their names and the button that opens
// the recipient list.
import QtQuick 2.15
import "../../../res/CmFunction.js" as Fn
import "../../../res/Text.js" as Txt
import "../../icontrol"

Item {
    id: multiTop
    property var names: []
    signal signalDetailClicked()
    height: 50

    // A、B for two names or fewer; A、B...共N人 beyond.
    function namesText(list) {
        if (list.length > 2)
            return list[0] + "、" + list[1] + "..." + "共" + list.length + "人";
        return list.join("、");
    }

    Image {
        x: 5; anchors.verticalCenter: parent.verticalCenter
        width: 50; height: 38
        source: "qrc:/Image/contact/contact_head_multi_s.png"
    }
    Text {
        objectName: "detailName"
        x: 62; anchors.verticalCenter: parent.verticalCenter
        width: 215
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font { family: Txt.textType; pixelSize: 18 }
        color: "#333333"
        text: Fn.oneLine(multiTop.namesText(multiTop.names))
    }
    CustomButton {
        objectName: "recipientsButton"
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        width: 55; height: 25
        img_n: "qrc:/Image/home/home_btn_screen_refresh_n.png"
        img_h: "qrc:/Image/home/home_btn_screen_refresh_h.png"
        img_p: "qrc:/Image/home/home_btn_screen_refresh_p.png"
        btntext: "详情"
        textcolor: "#333333"
        text_bold: false
        onSignalonclicked: multiTop.signalDetailClicked()
    }
    Image {
        objectName: "headerDivider"
        anchors.bottom: parent.bottom
        width: parent.width; height: 2
        fillMode: Image.TileHorizontally
        source: "qrc:/Image/contact/contact_info_device_line.png"
    }
}
