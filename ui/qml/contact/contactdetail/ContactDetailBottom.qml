// The bar under the detail pane: call or text the current number, on the chosen SIM card.
import QtQuick 2.15
import "../../message/messagesend"

Rectangle {
    id: detailBottom
    property var pane: null
    color: "#f3f6f9"
    // The button whose card chooser is open: 0 call, 1 SMS, -1 none.
    property int choosing: -1

    function cardChosen(card) {
        if (choosing === 0)
            pane.callSim = card;
        else if (choosing === 1)
            pane.smsSim = card;
        choosing = -1;
    }

    // A call-history row made current while the SMS chooser is open sets both cards to its SIM.
    Connections {
        target: detailBottom.pane
        function onCurrentSimChanged() {
            if (detailBottom.choosing !== 1)
                return;
            var sim = detailBottom.pane.currentSim === "-1" ? "0" : detailBottom.pane.currentSim;
            detailBottom.pane.callSim = sim;
            detailBottom.pane.smsSim = sim;
        }
    }

    function cardText(sim, verb) {
        if (!detailBottom.pane || !detailBottom.pane.dualSim)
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
                    text: !detailBottom.pane ? "" : index === 0 ? detailBottom.cardText(detailBottom.pane.callSim, "拨打")
                                                          : detailBottom.cardText(detailBottom.pane.smsSim, "发送")
                    onSignalBtnClicked: index === 0 ? detailBottom.pane.callCurrent() : detailBottom.pane.smsCurrent()
                }
                // The card chooser of a phone with two SIM cards.
                CallAndSendMsgItem {
                    visible: !!detailBottom.pane && detailBottom.pane.dualSim
                    width: 18
                    height: 26
                    text: "\u25BE"
                    onSignalBtnClicked: {
                        var p = mapToItem(detailBottom, 0, 0);
                        simSelect.x = Math.min(p.x, detailBottom.width - simSelect.width);
                        simSelect.y = p.y - simSelect.height;
                        simSelect.cardType = index === 0 ? detailBottom.pane.callSim : detailBottom.pane.smsSim;
                        detailBottom.choosing = detailBottom.choosing === index ? -1 : index;
                    }
                }
            }
        }
    }

    SimCardSelect {
        id: simSelect
        z: 5
        visible: detailBottom.choosing >= 0 && !!detailBottom.pane && detailBottom.pane.dualSim
        onSignalSimselected: detailBottom.cardChosen(cardType)
        onSignalClose: detailBottom.choosing = -1
    }
}
