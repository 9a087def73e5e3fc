// The permission list of a details pane: it opens from 0 to 180 pixels and closes again in
// 300 milliseconds; without permissions it says so.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "../icontrol"

Item {
    id: show
    objectName: "limitShow"
    // Each { title, contents, dangerous }.
    property var permissions: []
    property bool opened: false
    height: opened ? 180 : 0
    clip: true
    Behavior on height { NumberAnimation { duration: 300 } }

    Text {
        objectName: "noPermissions"
        textFormat: Text.PlainText
        x: 4
        y: 4
        visible: show.permissions.length === 0
        text: Txt.strSoftNoPermissions + "..."
        color: "#646464"
        font { family: Txt.textType; pixelSize: 12 }
    }
    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        visible: show.permissions.length > 0
        Column {
            id: column
            width: flick.width - 14
            spacing: 2
            Repeater {
                model: show.permissions
                IMarketDataLimit {
                    width: column.width
                    title: modelData.title
                    contents: modelData.contents
                    dangerous: modelData.dangerous
                }
            }
        }
    }
    ScrollBar { flickableItem: flick }
}
