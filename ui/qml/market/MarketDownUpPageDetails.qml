// The guess-you-like list of the updatable-apps details pane.
import QtQuick 2.15

MarketDownPageDetails {
    objectName: "upGuessList"
}
