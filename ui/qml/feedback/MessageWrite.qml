// A sheet kept for the letter's writing paper; no screen loads it.
import QtQuick 2.15

Rectangle {
    width: 400
    height: 400
    color: "red"
}
