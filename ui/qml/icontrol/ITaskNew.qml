// The new-task picture: fades in, holds, shrinks to 5 by 5 and fades out.
import QtQuick 2.15
import "qrc:/UI/res/Text.js" as Txt

Image {
    id: taskNew
    width: 38
    height: 38
    opacity: 0
    source: Txt.img_task_new
    function startTaskNewAnimation() {
        width = 38;
        height = 38;
        opacity = 0;
        animation.restart();
    }
    SequentialAnimation {
        id: animation
        NumberAnimation { target: taskNew; property: "opacity"; to: 1; duration: 800 }
        PauseAnimation { duration: 400 }
        ParallelAnimation {
            NumberAnimation { target: taskNew; property: "width"; to: 5; duration: 500 }
            NumberAnimation { target: taskNew; property: "height"; to: 5; duration: 500 }
        }
        NumberAnimation { target: taskNew; property: "opacity"; to: 0; duration: 800 }
    }
}
