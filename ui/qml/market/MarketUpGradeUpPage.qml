// The body of the updatable app's details pane: top, description, permissions (the list is there,
// its opener is not shown) and the guess-you-like list, scrolled together.
import QtQuick 2.15
import "../icontrol"

Item {
    id: body
    property string icon: ""
    property string label: ""
    property string currentVersion: ""
    property string newVersion: ""
    property string size: ""
    property string description: ""
    property alias limits: limits
    property alias guess: guess
    signal signalUpgrade(real mx, real my)
    signal signalUninstall()
    signal signalInstall(var app, real mx, real my)

    Flickable {
        id: flick
        anchors { fill: parent; leftMargin: 6; topMargin: 6 }
        contentHeight: column.height + 12
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Column {
            id: column
            width: flick.width - 12
            spacing: 8
            MarketRightUpAppUppage {
                width: column.width
                icon: body.icon
                label: body.label
                currentVersion: body.currentVersion
                newVersion: body.newVersion
                size: body.size
                onSignalUpgrade: body.signalUpgrade(mx, my)
                onSignalUninstall: body.signalUninstall()
            }
            Rectangle { width: column.width; height: 1; color: "#edf0f3" }
            MarketRightUpSoftDesc {
                width: column.width
                description: body.description
            }
            IcontrolLimitShow {
                id: limits
                width: column.width
            }
            Rectangle { width: column.width; height: 1; color: "#edf0f3" }
            MarketDownUpPageDetails {
                id: guess
                width: column.width
                onSignalInstall: body.signalInstall(app, mx, my)
            }
        }
    }
    ScrollBar { flickableItem: flick }
}
