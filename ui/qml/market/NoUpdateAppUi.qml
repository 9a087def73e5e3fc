// The updatable-apps page when the market offers no update: the list header over a picture and
// the word that every app is up to date.
import QtQuick 2.15
import "../../res/Text.js" as Txt

Rectangle {
    id: noUpdate
    objectName: "noUpdateAppUi"
    color: "white"

    MarketLocalTop {
        id: pageHeader
        width: parent.width
        hasRows: false
    }
    MarketCommonUi {
        anchors { left: parent.left; right: parent.right; top: pageHeader.bottom; bottom: parent.bottom }
        picture: Txt.img_soft_noupdate
        text: Txt.strSoftNoUpdate
    }
}
