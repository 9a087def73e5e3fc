// A bar of the market's web controls that folds open and shut: home, back, forward and refresh.
// Hovering a button shows its tip; clicks come out as signalSendControlCmd.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt

Rectangle {
    id: bar
    property bool expanded: true
    signal signalSendControlCmd(string cmd)
    height: 32
    width: row.width + 12
    color: "#f3f5f8"
    border.color: "#d6dde5"

    DataPool { id: pool }

    function showTip(text, item, mouse) {
        var p = item.mapToItem(null, mouse.x, mouse.y);
        pool.slotResponseNotifyUI(false, Cmd.MENTIONS_UI_SHOWTIPS, [text, String(Math.round(p.x)), String(Math.round(p.y))]);
    }

    Row {
        id: row
        x: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Repeater {
            model: [
                { cmd: "expand", icon: bar.expanded ? Txt.img_web_collapse : Txt.img_web_expand,
                  tip: bar.expanded ? Txt.strWebCollapse : Txt.strWebExpand },
                { cmd: "home", icon: Txt.img_web_home, tip: Txt.strWebHomeTip },
                { cmd: "back", icon: Txt.img_web_back, tip: Txt.strWebBack },
                { cmd: "forward", icon: Txt.img_web_forward, tip: Txt.strWebForward },
                { cmd: "refresh", icon: Txt.img_web_refresh, tip: Txt.strWebRefresh }
            ]
            delegate: Image {
                source: modelData.icon
                visible: index === 0 || bar.expanded
                MouseArea {
                    anchors { fill: parent; margins: -3 }
                    hoverEnabled: true
                    onEntered: bar.showTip(modelData.tip, parent, { x: mouseX, y: mouseY })
                    onClicked: {
                        if (modelData.cmd === "expand")
                            bar.expanded = !bar.expanded;
                        bar.signalSendControlCmd(modelData.cmd);
                    }
                }
            }
        }
    }
}
