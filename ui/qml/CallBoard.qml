// The call board of the main window: on a two-card phone the user picks the card to call the
// number with; on a one-card phone showing it calls at once and it stays hidden.
import QtQuick 2.15
import MyDataPool 1.1
import "../res/Cmd.js" as Cmd
import "icontrol"

Item {
    id: board
    objectName: "callBoard"
    property string number: ""
    property bool dualSim: false
    width: 80
    height: 85
    visible: false

    function handleSim(text) {
        var sim = null;
        try {
            sim = JSON.parse(String(text).replace(/\s+/g, ""));
        } catch (e) {
            sim = null;
        }
        dualSim = !!sim && typeof sim === "object" && sim.sim_gemini === true
                  && sim.simTypeOne !== undefined && sim.simTypeTwo !== undefined;
    }
    function show(phoneNumber) {
        number = String(phoneNumber);
        if (!dualSim) {
            visible = false;
            if (number !== "")
                pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_CALL, [number, "-1"]);
            return;
        }
        visible = true;
    }
    function call(card) {
        if (number !== "")
            pool.slotRequestData(Cmd.TRADE_PHONE_ANDROID_CALL, [number, card]);
        visible = false;
    }
    function contains(px, py) {
        return px >= x && px < x + width && py >= y && py < y + height;
    }

    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (code === Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI && !error && data.length > 0)
                board.handleSim(data[0]);
        }
        onSignalResponseDataReady: {
            if (code === Cmd.TRADE_PHONE_ANDROID_SIM_GEMINI && !error && data.length > 0)
                board.handleSim(data[0]);
        }
    }

    PopUpFrame { anchors.fill: parent }
    Image {
        anchors { left: parent.left; right: parent.right; leftMargin: 10; rightMargin: 10; verticalCenter: parent.verticalCenter }
        height: 2
        source: "qrc:/Image/pop/pop_devisionsline.png"
    }
    Repeater {
        model: ["C卡", "G卡"]
        Item {
            y: index * board.height / 2
            width: board.width
            height: board.height / 2
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: modelData
                color: half.containsMouse ? "#8a8a8a" : "black"
                font { family: "微软雅黑"; pixelSize: 12 }
            }
            MouseArea {
                id: half
                objectName: index === 0 ? "callBoardC" : "callBoardG"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: board.call(String(index))
            }
        }
    }
}
