import QtQuick 2.15
import QtTest 1.15
import MyDataPool 1.1
import MyWheelArea 1.1
import "qrc:/UI/res/Cmd.js" as Cmd

Item {
    id: testRoot
    width: 200
    height: 200

    // Two DataPools, as two QML windows have: each records what reaches it.
    DataPool {
        id: firstPool
        property var seen: []
        onSignalNotifyUI: seen.push("n" + code + ":" + data[0])
        onSignalResponseDataReady: seen.push("r" + code + ":" + data[0])
    }
    DataPool {
        id: secondPool
        property var seen: []
        onSignalNotifyUI: seen.push("n" + code + ":" + data[0])
        onSignalResponseDataReady: seen.push("r" + code + ":" + data[0])
    }

    SignalSpy {
        id: notes
        target: firstPool
        signalName: "signalNotifyUI"
    }

    MyWheelArea {
        id: wheel
        anchors.fill: parent
        scrollSpeed: 7
        verticalMaximumValue: 100
        property int moved: 0
        onVerticalWheelMoved: moved++
    }

    TestCase {
        name: "DataBridge"
        when: windowShown

        function test_requestReachesTheDispatcherUnchanged() {
            notes.clear()
            firstPool.slotRequestData(Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, ["7", "王五", "", "a,b"])
            compare(notes.count, 1)
            var call = notes.signalArguments[0]
            compare(call[0], true)
            compare(call[1], Cmd.MENTIONS_UI_SENDDATATO_EDITCONTACTINFO)
            compare(call[2], ["7", "王五", "", "a,b"])
        }

        function test_everyPoolGetsEveryNotificationInOrder() {
            firstPool.seen = []
            secondPool.seen = []
            marloDriver.sendFromThread(4000, 30)
            tryCompare(firstPool.seen, "length", 30)
            tryCompare(secondPool.seen, "length", 30)
            var expected = []
            for (var i = 0; i < 30; ++i)
                expected.push((i % 3 === 2 ? "r" : "n") + (4000 + i) + ":" + i)
            compare(firstPool.seen, expected)
            compare(secondPool.seen, expected)
        }

        function test_wheelScrollsAndClamps() {
            wheel.verticalDelta = -120
            compare(wheel.verticalValue, 56)
            wheel.verticalDelta = -120
            compare(wheel.verticalValue, 100)
            compare(wheel.moved, 2)
            mouseWheel(wheel, 100, 100, 0, 120)
            compare(wheel.verticalValue, 44)
            compare(wheel.moved, 3)
        }
    }
}
