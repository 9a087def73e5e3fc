// The single conversation's header: photo, name, number and the call button.
import QtQuick 2.15
import "../../../res/CmFunction.js" as Fn
import "../../../res/Text.js" as Txt
import "../../icontrol"

Item {
    id: detailTop
    property string photo: ""
    property string name: ""
    property string number: ""
    height: 50

    Image {
        x: 12; anchors.verticalCenter: parent.verticalCenter
        width: 38; height: 38
        source: detailTop.photo !== "" ? Fn.localFileUrl(detailTop.photo) : "qrc:/Image/contact/contact_head_def_s.png"
    }
    Text {
        objectName: "detailName"
        x: 60; y: 8; width: 80
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font { family: Txt.textType; pixelSize: 18 }
        color: "#333333"
        text: Fn.oneLine(detailTop.name)
    }
    Text {
        objectName: "detailNumber"
        x: 60; y: 30; width: 120
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font { family: Txt.textType; pixelSize: 12 }
        color: "#6f6f6f"
        text: detailTop.number
    }
    CustomButton {
        id: callButton
        objectName: "callButton"
        x: 190; anchors.verticalCenter: parent.verticalCenter
        width: 22; height: 22
        visible: detailTop.number !== ""
        img_n: "qrc:/Image/contact/contact_btn_call_n.png"
        img_h: "qrc:/Image/contact/contact_btn_call_h.png"
        img_p: "qrc:/Image/contact/contact_btn_call_h.png"
        onSignalonclicked: {
            if (typeof mainObj === "undefined")
                return;
            var p = callButton.mapToItem(null, 0, callButton.height);
            mainObj.mainShowCallBoard(detailTop.number, p.x, p.y);
        }
    }
    Image {
        objectName: "headerDivider"
        anchors.bottom: parent.bottom
        width: parent.width; height: 2
        fillMode: Image.TileHorizontally
        source: "qrc:/Image/contact/contact_info_device_line.png"
    }
}
