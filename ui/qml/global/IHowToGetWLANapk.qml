// How to get a WLAN pairing code: the ways to install the phone agent and where the code shows.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../../res/AgentDownload.js" as Agent
import "../icontrol"

CustomPopUpWindows {
    id: howTo
    width: 540
    height: 358
    title: Txt.strHowToTitle

    DataPool { id: dataPool }

    onSignalWindowMove: dataPool.slotResponseNotifyUI(false, Cmd.HOWTOGETWLANAPK_MOVE,
                                                      [String(Math.round(mPos[0])), String(Math.round(mPos[1]))])
    onSignalClose: dataPool.slotRequestData(Cmd.HOWTOGETWLANAPK_HIDE, [])

    Item {
        anchors { fill: parent; leftMargin: 35 - 14; rightMargin: 35 - 14; topMargin: 12 }

        Column {
            id: steps
            width: parent.width
            spacing: 10
            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: Txt.strHowToStep1
                color: Txt.colorStepText
                font { family: Txt.textType; pixelSize: 13; bold: true }
            }
            Row {
                spacing: 14
                Column {
                    width: steps.width - qr.width - 14
                    spacing: 8
                    Repeater {
                        model: [
                            { badge: Txt.img_SN_a, text: Txt.strHowToWayBrowser.arg(Agent.agentUrl) },
                            { badge: Txt.img_SN_b, text: Txt.strHowToWayQR },
                            { badge: Txt.img_SN_c, text: Txt.strHowToWayUsb }
                        ]
                        Row {
                            spacing: 8
                            Image { source: modelData.badge; width: 28; height: 28 }
                            Text {
                                textFormat: Text.PlainText
                                width: steps.width - qr.width - 14 - 36
                                wrapMode: Text.WrapAnywhere
                                text: modelData.text
                                color: "#3c4650"
                                font { family: Txt.textType; pixelSize: 12 }
                            }
                        }
                    }
                }
                Image {
                    id: qr
                    objectName: "agentQr"
                    width: 136
                    height: 136
                    source: Txt.img_vellumar_QR
                    smooth: false
                }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: Txt.strHowToStep2
                color: Txt.colorStepText
                font { family: Txt.textType; pixelSize: 13; bold: true }
            }
        }
    }
}
