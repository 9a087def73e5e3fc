// The frame of the small pop-ups (the call board, the SIM chooser): the eight shadowed pieces of
// ":/Image/pop/" around a plain centre.
import QtQuick 2.15

Item {
    id: frame
    property color centreColor: "#E3EAEE"
    readonly property int edge: 19

    Image { id: tl; x: 0; y: 0; width: frame.edge; height: frame.edge; source: "qrc:/Image/pop/pop_top_left.png" }
    Image { x: frame.edge; y: 0; width: frame.width - 2 * frame.edge; height: frame.edge; source: "qrc:/Image/pop/pop_top_mid.png" }
    Image { x: frame.width - frame.edge; y: 0; width: frame.edge; height: frame.edge; source: "qrc:/Image/pop/pop_top_right.png" }
    Image { x: 0; y: frame.edge; width: frame.edge; height: frame.height - 2 * frame.edge; source: "qrc:/Image/pop/pop_left_mid.png" }
    Image { x: frame.width - frame.edge; y: frame.edge; width: frame.edge; height: frame.height - 2 * frame.edge; source: "qrc:/Image/pop/pop_right_mid.png" }
    Image { x: 0; y: frame.height - frame.edge; width: frame.edge; height: frame.edge; source: "qrc:/Image/pop/pop_bottom_left.png" }
    Image { x: frame.edge; y: frame.height - frame.edge; width: frame.width - 2 * frame.edge; height: frame.edge; source: "qrc:/Image/pop/pop_bottom_mid.png" }
    Image { x: frame.width - frame.edge; y: frame.height - frame.edge; width: frame.edge; height: frame.edge; source: "qrc:/Image/pop/pop_bottom_right.png" }
    Rectangle {
        anchors { fill: parent; margins: 6 }
        radius: 3
        color: frame.centreColor
    }
}
