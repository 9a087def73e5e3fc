// Hosts the two app pages as the market screen would, with the root's broadcast object.
import QtQuick 2.15
import "qrc:/UI/qml/market"

Rectangle {
    id: mainPage
    width: 978
    height: 560
    color: "white"
    property string page: "softTotal"
    property alias soft: soft
    property alias up: up

    function createObj(x, y) { return null; }
    function state(name, value) { mainObj.emitSignal("state", name, value); }

    QtObject {
        id: mainObj
        signal signalMainStateChanged(string signalCmd, string signalValue)
        function emitSignal(signalName, signalCmd, signalValue) {
            if (signalName === "state")
                signalMainStateChanged(signalCmd, signalValue === undefined ? "" : signalValue);
        }
    }

    SoftPage {
        id: soft
        objectName: "softPage"
        anchors.fill: parent
        visible: mainPage.page === "softTotal"
        marketPageName: mainPage.page
    }
    UpSoftPage {
        id: up
        objectName: "upSoftPage"
        anchors.fill: parent
        visible: mainPage.page === "softUpdate"
        marketPageName: mainPage.page
    }
}
