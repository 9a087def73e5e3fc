// A small pop-up menu: rows of 31 pixels; a click reports the row and removes the menu.
import QtQuick 2.15
import "../res/Text.js" as Txt

Rectangle {
    id: menu
    signal signalItemClicked(int index)
    width: 150
    height: 10
    radius: 3
    color: "white"
    border { width: 1; color: "#c5d2de" }

    ListModel { id: rows }

    function addMenuItem(list) {
        rows.clear();
        for (var i = 0; i < list.length; ++i)
            rows.append({ label: String(list[i]) });
        height = rows.count * 31 + 10;
    }

    Column {
        anchors { fill: parent; topMargin: 5 }
        Repeater {
            model: rows
            MenuItem {
                width: menu.width
                text: label
                onClicked: {
                    menu.signalItemClicked(index);
                    menu.destroy();
                }
            }
        }
    }
}
