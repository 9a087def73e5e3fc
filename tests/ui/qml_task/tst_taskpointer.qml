import QtQuick 2.15
import QtTest 1.15
import "qrc:/UI/res/Cmd.js" as Cmd
import "qrc:/UI/qml/topMenuControl"

// The pointer over the task list's header and its open/close control, in a window of its own.
Item {
    id: host
    width: 528
    height: 200

    TaskManger {
        id: tm
        width: 528
    }

    TestCase {
        name: "TaskListPointer"
        when: windowShown

        function test_handOverHeaderAndControl() {
            var header = findChild(tm, "taskHeader");
            mouseMove(host, 5, 150);
            poolHub.clear();
            // the control reaches past the header's top; passing between the two keeps the hand
            var moves = [[header, 100, 10, true], [tm.pulldown, 10, 20, true], [host, 5, 150, false],
                         [tm.pulldown, 10, 2, true], [tm.pulldown, 10, 20, true], [header, 100, 10, true],
                         [host, 5, 150, false]];
            for (var i = 0; i < moves.length; ++i) {
                mouseMove(moves[i][0], moves[i][1], moves[i][2]);
                tryCompare(header, "cursorPointing", moves[i][3], 1000, "move " + i);
            }
            var shapes = [];
            var all = poolHub.requests();
            for (var k = 0; k < all.length; ++k) {
                if (all[k].kind === "cursor")
                    shapes.push(all[k].code);
            }
            compare(shapes, [Cmd.PointingHandCursor, Cmd.ArrowCursor, Cmd.PointingHandCursor, Cmd.ArrowCursor]);
        }
    }
}
