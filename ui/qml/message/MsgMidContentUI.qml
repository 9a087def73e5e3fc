// The middle column under its toolbar: the column header and the list.
import QtQuick 2.15

Item {
    id: content
    property var msgModel: null
    property alias header: header
    property alias listPage: listPage

    MsgContentTop {
        id: header
        width: parent.width
        msgModel: content.msgModel
    }
    MsgContentListPage {
        id: listPage
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        msgModel: content.msgModel
        divider: header.divider
    }
}
