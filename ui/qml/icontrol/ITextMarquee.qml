// A text that slides once by its overflow while the pointer is over it.
import QtQuick 2.15

Item {
    id: marquee
    property string strText: ""
    property int iSpeed: 50
    property int iFontPixsize: 12
    property string fontFamily: "微软雅黑"
    property int iWidth: 120
    property int iHeight: 20
    property bool isFixWidth: true
    property color textColor: "#646464"
    width: isFixWidth ? iWidth : Math.min(iWidth, marqueeLabel.width)
    height: iHeight
    clip: true
    function mouseEnter() {
        var overflow = marqueeLabel.width - marquee.width;
        if (overflow <= 0)
            return;
        slide.to = -overflow;
        slide.duration = overflow * 1000 / Math.max(1, iSpeed);
        slide.restart();
    }
    function mouseExit() {
        slide.stop();
        marqueeLabel.x = 0;
    }
    Text {
        textFormat: Text.PlainText
        id: marqueeLabel
        anchors.verticalCenter: parent.verticalCenter
        text: marquee.strText
        color: marquee.textColor
        font { family: marquee.fontFamily; pixelSize: marquee.iFontPixsize }
    }
    NumberAnimation { id: slide; target: marqueeLabel; property: "x"; from: 0 }
}
