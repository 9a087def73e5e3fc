// The call-log list of the contact page, bound to MyCalllogsModel.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd
import "../../res/CmFunction.js" as Fn
import "../icontrol"

Item {
    id: list
    property var page: null
    property bool headerChecked: false
    property bool nameUp: false
    property bool timeUp: true
    // The four column splitters, as fractions of the width.
    property var splits: [0.3, 0.5, 0.7, 0.8]
    property alias view: view

    function leftClick(row) {
        page.contextMenu.visible = false;
        MyCalllogsModel.setCalllogsSignalCheckedByIndex(row, true);
        if (MyCalllogsModel.getCount() !== 1)
            headerChecked = false;
    }
    function columnX(i) { return list.width * splits[i]; }
    Connections {
        target: MyCalllogsModel
        // A refill keeps the checks of the calls still there; a new one is not checked.
        function onModelReset() {
            if (list.headerChecked && MyCalllogsModel.getAllCheckedId().length !== MyCalllogsModel.getCount())
                list.headerChecked = false;
        }
    }

    Rectangle {
        id: listHeader
        width: parent.width
        height: 20
        color: "#eef2f6"
        Text {
            textFormat: Text.PlainText
            objectName: "headerCheck"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            text: list.headerChecked ? "\u2611" : "\u2610"
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    list.headerChecked = !list.headerChecked;
                    MyCalllogsModel.setCalllogsTotalChecked(list.headerChecked);
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "nameSort"
            x: 92
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            text: "姓名 " + (list.nameUp ? "\u2191" : "\u2193")
            MouseArea {
                anchors.fill: parent
                onClicked: { list.nameUp = !list.nameUp; MyCalllogsModel.sortByName(list.nameUp); }
            }
        }
        Text { textFormat: Text.PlainText; x: list.columnX(0) + 6; anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 12; text: "电话" }
        Text {
            textFormat: Text.PlainText
            objectName: "timeSort"
            x: list.columnX(1) + 6
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 12
            text: "通话时间 " + (list.timeUp ? "\u2191" : "\u2193")
            MouseArea {
                anchors.fill: parent
                onClicked: { list.timeUp = !list.timeUp; MyCalllogsModel.sortByTime(list.timeUp); }
            }
        }
        Text { textFormat: Text.PlainText; x: list.columnX(2) + 6; anchors.verticalCenter: parent.verticalCenter; font.pixelSize: 12; text: "持续时间" }
        Repeater {
            model: 4
            Rectangle {
                x: list.columnX(index)
                width: 2
                height: listHeader.height
                color: "#c9d1da"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -2
                    hoverEnabled: true
                    onEntered: page.pool.slotChangeCursor(Cmd.SplitHCursor)
                    onExited: page.pool.slotChangeCursor(Cmd.ArrowCursor)
                    onPositionChanged: {
                        if (!pressed)
                            return;
                        var at = mapToItem(list, mouse.x, 0).x / list.width;
                        var low = index > 0 ? list.splits[index - 1] + 0.05 : 0.15;
                        var high = index < 3 ? list.splits[index + 1] - 0.05 : 0.95;
                        var next = list.splits.slice();
                        next[index] = Math.max(low, Math.min(high, at));
                        list.splits = next;
                    }
                }
            }
        }
    }

    ListView {
        id: view
        objectName: "callLogListView"
        anchors { left: parent.left; right: parent.right; top: listHeader.bottom; bottom: parent.bottom }
        clip: true
        model: MyCalllogsModel
        boundsBehavior: Flickable.StopAtBounds
        // A row that scrolls out is kept and filled with the row that scrolls in: making a row (its
        // twenty items and three buttons) was most of the cost of a flick through 10,000 calls. Every
        // item of the row is bound to its model roles, so a reused row shows just what a new one would.
        reuseItems: true
        onMovementStarted: { page.contextMenu.visible = false; mainObj.mainHideCallBoard(); }
        delegate: Rectangle {
            id: row
            width: view.width
            height: 48
            color: model.isChecked ? "#d6ecf5" : (rowMouse.containsMouse ? "#eef6fa" : "white")
            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: {
                    if (mouse.button === Qt.RightButton) {
                        if (!model.isChecked)
                            list.leftClick(index);
                        var p = mapToItem(null, mouse.x, mouse.y);
                        page.contextMenu.openAt(p.x, p.y);
                    } else {
                        list.leftClick(index);
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                text: model.isChecked ? "\u2611" : "\u2610"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    onClicked: {
                        MyCalllogsModel.setCalllogsCheckedByIndex(index, !model.isChecked);
                        list.headerChecked = false;
                    }
                }
            }
            Image {
                x: 28
                anchors.verticalCenter: parent.verticalCenter
                source: model.type === "1" ? "qrc:/Image/contact/call_in.png"
                      : model.type === "2" ? "qrc:/Image/contact/call_out.png" : "qrc:/Image/contact/call_missed.png"
            }
            Image {
                objectName: "callRowPhoto"
                x: 48
                width: 38
                height: 38
                anchors.verticalCenter: parent.verticalCenter
                asynchronous: true
                sourceSize: Qt.size(38, 38)
                source: model.photoUrl !== "" ? Fn.localFileUrl(model.photoUrl) : "qrc:/Image/contact/head_def.png"
            }
            Text {
                x: 92
                width: list.columnX(0) - x - 4
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 12
                text: Fn.oneLine(model.name)
            }
            Text {
                x: list.columnX(0) + 6
                width: list.columnX(1) - x - 4
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 12
                text: model.number
            }
            Text {
                textFormat: Text.PlainText
                x: list.columnX(1) + 6
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 12
                text: Fn.changeMSecondToFullTime(model.date)
            }
            Text {
                textFormat: Text.PlainText
                x: list.columnX(2) + 6
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 12
                text: Fn.changeSecondToTime(model.duration)
            }
            Row {
                x: list.columnX(3) + 4
                spacing: 2
                anchors.verticalCenter: parent.verticalCenter
                ICallogsBtn {
                    objectName: "callBtn"
                    text: "拨打"
                    rowHovered: rowMouse.containsMouse
                    onSignalBtnClicked: {
                        var p = mapToItem(null, 0, height);
                        mainObj.mainShowCallBoard(model.number, p.x, p.y);
                    }
                }
                ICallogsBtn {
                    objectName: "smsBtn"
                    text: "短信"
                    rowHovered: rowMouse.containsMouse
                    onSignalBtnClicked: page.notify(false, Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["0", model.number])
                }
                ICallogsBtn {
                    objectName: "editBtn"
                    text: "编辑"
                    rowHovered: rowMouse.containsMouse
                    onSignalBtnClicked: {
                        if (model.contactId !== "")
                            page.request(Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, ["3", model.contactId]);
                        else
                            page.request(Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, ["2", model.number]);
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: "#edf0f3" }
        }
    }
}
