// A picture that turns while work is under way.
import QtQuick 2.15
import QtQuick.Window 2.15

Image {
    id: loading
    property string sourcePath: "qrc:/Image/home/connecting_ring.png"
    source: sourcePath
    property bool spinning: false
    function loadToStart() { spinning = true }
    function loadToStop() { spinning = false; rotation = 0 }
    RotationAnimation on rotation {
        id: spin
        running: loading.spinning && loading.visible && loading.Window.visibility !== Window.Hidden && loading.Window.visibility !== Window.Minimized
        from: 0; to: 360; duration: 1000; loops: Animation.Infinite
    }
}
