// The guess-you-like list of a details pane: twelve suggestions at a time; "another group" walks
// through the groups that start at suggestion 12, 24, ... and back to the first.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "MarketFormat.js" as Fmt

Item {
    id: guess
    objectName: "guessList"
    // Each { appId, packageId, icon, label, download_url, version_code }.
    property var suggestions: []
    property int start: 0
    readonly property var shown: suggestions.slice(start, start + 12)
    signal signalInstall(var app, real mx, real my)
    height: detailTitle.height + 8 + (suggestions.length > 0 ? grid.height : empty.height) + 8

    function setSuggestions(list) {
        start = 0;
        suggestions = list;
    }
    function nextGroup() {
        start = Fmt.nextGroup(start, suggestions.length);
    }

    Text {
        id: detailTitle
        textFormat: Text.PlainText
        x: 4
        text: Txt.strSoftGuessTitle
        color: "#2b2b2b"
        font { family: Txt.textType; pixelSize: 12; bold: true }
    }
    Text {
        objectName: "guessNext"
        textFormat: Text.PlainText
        anchors { right: parent.right; rightMargin: 8; verticalCenter: detailTitle.verticalCenter }
        visible: guess.suggestions.length > 12
        text: Txt.strSoftGuessNext
        color: nextMouse.containsMouse ? Txt.colorLinkHover : Txt.colorLink
        font { family: Txt.textType; pixelSize: 12 }
        MouseArea { id: nextMouse; anchors.fill: parent; hoverEnabled: true; onClicked: guess.nextGroup() }
    }
    Text {
        id: empty
        objectName: "guessEmpty"
        textFormat: Text.PlainText
        anchors { top: detailTitle.bottom; topMargin: 8; left: parent.left; leftMargin: 4 }
        visible: guess.suggestions.length === 0
        text: Txt.strSoftNoGuess
        color: "#646464"
        font { family: Txt.textType; pixelSize: 12 }
    }
    Grid {
        id: grid
        anchors { top: detailTitle.bottom; topMargin: 8; horizontalCenter: parent.horizontalCenter }
        columns: Math.max(1, Math.floor(guess.width / 70))
        visible: guess.suggestions.length > 0
        Repeater {
            model: guess.shown
            IMarketAboutGuessFav {
                icon: modelData.icon
                label: modelData.label
                onSignalInstall: guess.signalInstall(modelData, mx, my)
            }
        }
    }
}
