// The song list page: its buttons, the column header and the list.
import QtQuick 2.15
import "../../../../res/Text.js" as Txt
import "../../../global"

Item {
    id: local
    property var page: null
    AudioLocalTopMenu { id: menu; page: local.page; anchors { left: parent.left; right: parent.right; top: parent.top } }
    AudioListTop { id: listHeader; page: local.page; anchors { left: parent.left; right: parent.right; top: menu.bottom } }
    AudioListView {
        id: songList
        anchors { left: parent.left; right: parent.right; top: listHeader.bottom; bottom: parent.bottom }
        page: local.page
        onSignalRowClicked: listHeader.selectAll = false
    }
    PageLoadFailed {
        anchors.fill: songList
        visible: local.page !== null && local.page.showsLoadFailure
        text: Txt.strLoadFailedMusic_e
    }
}
