// The middle column under its toolbar: the column header and the list.
import QtQuick 2.15

Item {
    id: content
    property var msgModel: null
    property alias header: contentHeader
    property alias listPage: listPage

    MsgContentTop {
        id: contentHeader
        width: parent.width
        msgModel: content.msgModel
    }
    MsgContentListPage {
        id: listPage
        anchors { left: parent.left; right: parent.right; top: contentHeader.bottom; bottom: parent.bottom }
        msgModel: content.msgModel
        divider: contentHeader.divider
    }
}
