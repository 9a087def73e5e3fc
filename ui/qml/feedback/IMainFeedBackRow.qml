// One problem category: its title and three tick boxes. selectText is "true" + label for each
// ticked box, in box order.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt
import "../icontrol"

Item {
    id: row
    property string title: ""
    property var labels: []
    property string selectText: ""
    width: 460
    height: 52

    function update() {
        var text = "";
        for (var i = 0; i < boxes.count; ++i) {
            var box = boxes.itemAt(i);
            if (box && box.ischecked)
                text += "true" + box.checkText;
        }
        selectText = text;
    }

    function reset() {
        for (var i = 0; i < boxes.count; ++i)
            boxes.itemAt(i).ischecked = false;
        selectText = "";
    }

    // Ticks a box as a click would (the tests' way in).
    function tick(index) {
        var box = boxes.itemAt(index);
        box.ischecked = !box.ischecked;
        update();
    }

    Text {
        id: heading
        textFormat: Text.PlainText
        text: row.title
        color: "#3b4f63"
        font { family: Txt.textType; pixelSize: 13; bold: true }
    }
    Row {
        anchors { top: heading.bottom; topMargin: 4; left: parent.left; leftMargin: 12 }
        Repeater {
            id: boxes
            model: row.labels
            IcheckBox {
                width: 120
                fontSize: 13
                checkText: modelData
                onSignalIsChecked: row.update()
            }
        }
    }
}
