// The updatable-apps page when the market offers no update: the list header over a picture and
// the word that every app is up to date (or that the phone's apps could not be read).
import QtQuick 2.15
import "../../res/Text.js" as Txt

Rectangle {
    id: noUpdate
    objectName: "noUpdateAppUi"
    color: "white"
    // The phone's apps could not be read: no word that they are all up to date.
    property bool loadFailed: false

    MarketLocalTop {
        id: pageHeader
        width: parent.width
        hasRows: false
    }
    MarketCommonUi {
        anchors { left: parent.left; right: parent.right; top: pageHeader.bottom; bottom: parent.bottom }
        picture: noUpdate.loadFailed ? Txt.img_task_error : Txt.img_soft_noupdate
        text: noUpdate.loadFailed ? Txt.strLoadFailedSoft_e : Txt.strSoftNoUpdate
    }
}
