// The call-history tab: the contact's calls under day headers, newest first.
import QtQuick 2.15

ListView {
    id: calls
    property var pane: null
    clip: true
    section.property: "day"
    section.delegate: Text {
        textFormat: Text.PlainText
        x: 12
        height: 22
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        color: "#5b6b7b"
        text: section
    }
    delegate: ContactCalllogsListItem {
        width: calls.width
        pane: calls.pane
        current: calls.currentIndex === index
        onSignalChosen: {
            calls.currentIndex = index;
            calls.pane.currentNumber = model.number;
            calls.pane.currentSim = model.sim;
        }
    }
}
