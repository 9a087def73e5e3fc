// The network music pages, not open yet.
import QtQuick 2.15

Item {
    property string pageName: ""
    AudioNetworkCoolMusic { anchors.fill: parent; visible: pageName === "fpwallpaper" || pageName === "aibizhi" }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: pageName === "networksource"
        text: "Network"
    }
}
