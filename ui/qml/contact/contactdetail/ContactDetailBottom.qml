// The bar under the detail pane: call or text the current number, on the chosen SIM card.
import QtQuick 2.15

Rectangle {
    id: bottom
    property var pane: null
    color: "#f3f6f9"

    function cardText(sim, verb) {
        if (!bottom.pane || !bottom.pane.dualSim)
            return "  " + verb;
        return (sim === "1" ? "G卡" : "C卡") + (verb === "拨打" ? "拨号" : "发送");
    }

    Row {
        anchors.centerIn: parent
        spacing: 16
        Repeater {
            model: 2
            Row {
                spacing: 2
                CallAndSendMsgItem {
                    objectName: index === 0 ? "bottomCall" : "bottomSms"
                    width: 70
                    height: 26
                    text: !bottom.pane ? "" : index === 0 ? bottom.cardText(bottom.pane.callSim, "拨打")
                                                          : bottom.cardText(bottom.pane.smsSim, "发送")
                    onSignalBtnClicked: index === 0 ? bottom.pane.callCurrent() : bottom.pane.smsCurrent()
                }
                // The card chooser of a phone with two SIM cards.
                CallAndSendMsgItem {
                    visible: !!bottom.pane && bottom.pane.dualSim
                    width: 18
                    height: 26
                    text: "\u25BE"
                    onSignalBtnClicked: {
                        if (index === 0)
                            bottom.pane.callSim = bottom.pane.callSim === "0" ? "1" : "0";
                        else
                            bottom.pane.smsSim = bottom.pane.smsSim === "0" ? "1" : "0";
                    }
                }
            }
        }
    }
}
