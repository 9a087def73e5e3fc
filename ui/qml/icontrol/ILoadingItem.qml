// A picture that turns while work is under way.
import QtQuick 2.15

Image {
    id: loading
    property string sourcePath: "qrc:/Image/home/connecting_ring.png"
    source: sourcePath
    function loadToStart() { spin.start() }
    function loadToStop() { spin.stop(); rotation = 0 }
    RotationAnimation on rotation { id: spin; running: false; from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
}
