// The envelope's cover: a flap with a front and a back face, turned about the x axis through its
// bottom edge by "angle" (−180: folded down over the envelope, 0: standing open).
import QtQuick 2.15

Flipable {
    id: turning
    property real angle: 0
    property color frontColor: "#e9dcc0"
    property color backColor: "#d8c59c"
    width: 500
    height: 150

    component Flap: Canvas {
        property color fill
        property color edge: "#b59c6a"
        anchors.fill: parent
        onFillChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d");
            ctx.reset();
            ctx.beginPath();
            ctx.moveTo(0, height);
            ctx.lineTo(width / 2, 8);
            ctx.lineTo(width, height);
            ctx.closePath();
            ctx.fillStyle = fill;
            ctx.fill();
            ctx.strokeStyle = edge;
            ctx.lineWidth = 1.5;
            ctx.stroke();
        }
    }

    front: Flap { fill: turning.frontColor }
    back: Flap { fill: turning.backColor }

    transform: Rotation {
        origin.x: turning.width / 2
        origin.y: turning.height
        axis { x: 1; y: 0; z: 0 }
        angle: turning.angle
    }
}
