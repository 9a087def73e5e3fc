// The favourites entry of the contact screen's navigation: no sub-list.
import QtQuick 2.15

IContactLeftTabBtn {
    id: fav
    expandable: false
    signal signalMainCliked()
    onSignalMainClicked: fav.signalMainCliked()
}
