// The song list page: its buttons, the column header and the list.
import QtQuick 2.15

Item {
    id: local
    property var page: null
    AudioLocalTopMenu { id: menu; page: local.page; anchors { left: parent.left; right: parent.right; top: parent.top } }
    AudioListTop { id: listHeader; page: local.page; anchors { left: parent.left; right: parent.right; top: menu.bottom } }
    AudioListView {
        anchors { left: parent.left; right: parent.right; top: listHeader.bottom; bottom: parent.bottom }
        page: local.page
        onSignalRowClicked: listHeader.selectAll = false
    }
}
