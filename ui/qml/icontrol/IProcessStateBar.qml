// An endless progress stripe: the striped picture moves 10 pixels right and jumps back.
import QtQuick 2.15
import QtQuick.Window 2.15

Rectangle {
    id: bar
    width: 200
    height: 9
    radius: 5
    color: "#73C14A"
    clip: true
    Image {
        id: stripes
        height: parent.height
        width: parent.width + 20
        x: -10
        source: "qrc:/Image/main_task/IprocessState_img.png"
        fillMode: Image.TileHorizontally
        NumberAnimation on x { from: -10; to: 0; duration: 200; loops: Animation.Infinite; running: bar.visible && bar.Window.visibility !== Window.Hidden && bar.Window.visibility !== Window.Minimized }
    }
}
