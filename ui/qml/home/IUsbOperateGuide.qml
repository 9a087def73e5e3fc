// How to switch USB debugging on: the guide picture with its steps, a way back and, unless the
// guide was opened from the link, the button that starts the connection.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../icontrol"

Item {
    id: guide
    width: 960
    height: 540
    signal signalReturnBtnClicked()
    signal signalUsbHasOpenBtnClicked()
    property bool connectButtonShown: true

    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; leftMargin: 14; top: parent.top; topMargin: 6 }
        text: Txt.strGuideTitle
        color: "#2b2b2b"
        font { family: Txt.textType; pixelSize: 16; bold: true }
    }
    Image {
        id: picture
        y: 34
        width: 960
        height: 456
        source: Txt.img_usb_operate_guide
        Row {
            anchors { left: parent.left; bottom: parent.bottom; bottomMargin: 40 }
            Repeater {
                model: Txt.strGuideSteps
                Text {
                    textFormat: Text.PlainText
                    width: 240
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: modelData
                    color: "#3c4650"
                    font { family: Txt.textType; pixelSize: 13 }
                }
            }
        }
    }
    CustomButton {
        objectName: "guideReturnButton"
        anchors { right: parent.right; top: parent.top; topMargin: 4 }
        width: 80
        height: 28
        img_n: Txt.img_returnToMainUI_n
        img_h: Txt.img_returnToMainUI_h
        img_p: Txt.img_returnToMainUI_p
        btntext: Txt.strGuideReturn
        textcolor: "#606060"
        text_bold: false
        onSignalonclicked: {
            guide.connectButtonShown = true;
            guide.signalReturnBtnClicked();
        }
    }
    CustomButton {
        objectName: "guideOpenedButton"
        anchors { right: parent.right; rightMargin: 20; top: picture.bottom; topMargin: 2 }
        width: 180
        height: 40
        visible: guide.connectButtonShown
        img_n: Txt.img_green_btn_n
        img_h: Txt.img_green_btn_h
        img_p: Txt.img_green_btn_p
        btntext: Txt.strGuideOpened
        text_size: 18
        onSignalonclicked: guide.signalUsbHasOpenBtnClicked()
    }

    Connections {
        target: mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_OPEN_USB_BUTTON_HIDE)
                guide.connectButtonShown = false;
            else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE)
                guide.connectButtonShown = true;
        }
    }
}
