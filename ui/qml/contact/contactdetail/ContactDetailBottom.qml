// The bar under the detail pane: call or text the current number, on the chosen SIM card.
import QtQuick 2.15
import "../../message/messagesend"

Rectangle {
    id: detailBar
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
        target: detailBar.pane
        function onCurrentSimChanged() {
            if (detailBar.choosing !== 1)
                return;
            var sim = detailBar.pane.currentSim === "-1" ? "0" : detailBar.pane.currentSim;
            detailBar.pane.callSim = sim;
            detailBar.pane.smsSim = sim;
        }
    }

    function cardText(sim, verb) {
        if (!detailBar.pane || !detailBar.pane.dualSim)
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
                    text: !detailBar.pane ? "" : index === 0 ? detailBar.cardText(detailBar.pane.callSim, "拨打")
                                                          : detailBar.cardText(detailBar.pane.smsSim, "发送")
                    onSignalBtnClicked: index === 0 ? detailBar.pane.callCurrent() : detailBar.pane.smsCurrent()
                }
                // The card chooser of a phone with two SIM cards.
                CallAndSendMsgItem {
                    visible: !!detailBar.pane && detailBar.pane.dualSim
                    width: 18
                    height: 26
                    text: "\u25BE"
                    onSignalBtnClicked: {
                        var p = mapToItem(detailBar, 0, 0);
                        simSelect.x = Math.min(p.x, detailBar.width - simSelect.width);
                        simSelect.y = p.y - simSelect.height;
                        simSelect.cardType = index === 0 ? detailBar.pane.callSim : detailBar.pane.smsSim;
                        detailBar.choosing = detailBar.choosing === index ? -1 : index;
                    }
                }
            }
        }
    }

    SimCardSelect {
        id: simSelect
        z: 5
        visible: detailBar.choosing >= 0 && !!detailBar.pane && detailBar.pane.dualSim
        onSignalSimselected: detailBar.cardChosen(cardType)
        onSignalClose: detailBar.choosing = -1
    }
}
