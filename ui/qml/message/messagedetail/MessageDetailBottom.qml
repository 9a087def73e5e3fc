// The editor at the bottom of both conversation views.
import QtQuick 2.15
import "../messagesend"

Item {
    id: detailBottom
    property alias editor: sendEdit
    signal signalSend(string sim, string text)
    height: sendEdit.height

    function setCurrentSim(sim) { sendEdit.setCurrentSim(sim); }
    function startSend() { sendEdit.startSend(); }
    function endSend(success) { sendEdit.endSend(success); }

    MessageSendEdit {
        id: sendEdit
        objectName: "sendEdit"
        width: parent.width
        onSignalSend: detailBottom.signalSend(sim, text)
    }
}
