// The contact list of the contact page, bound to MyContactModel.
import QtQuick 2.15
import "../../res/CmFunction.js" as Fn
import "../../res/Cmd.js" as Cmd
import "../icontrol"

Item {
    id: list
    property var page: null
    property bool headerChecked: false
    property bool sortUp: true
    property real splitRatio: 0.6
    property alias view: view

    // Where the list stands before a refill; the reset that brings the new rows would take it to
    // the top.
    property real keptContentY: -1
    function keepPlace() { keptContentY = view.contentY; }
    function restorePlace() {
        if (keptContentY < 0)
            return;
        var bottom = Math.max(view.originY, view.originY + view.contentHeight - view.height);
        view.contentY = Math.max(view.originY, Math.min(keptContentY, bottom));
        keptContentY = -1;
    }
    Connections {
        target: MyContactModel
        function onModelReset() {
            // A refill keeps the checks of the contacts still there; a new one is not checked.
            if (list.headerChecked && MyContactModel.getAllCheckedContactId().length !== MyContactModel.getCount())
                list.headerChecked = false;
            if (list.keptContentY >= 0)
                Qt.callLater(list.restorePlace);
        }
        // Nothing moved: the kept place is not needed any more.
        function onRowsUnchanged() { list.keptContentY = -1; }
    }

    function showInDetail(row) {
        page.setRightUIData(MyContactModel.getContactId(row), "", "", MyContactModel.getContactStar(row));
    }
    function leftClick(row) {
        page.contextMenu.visible = false;
        MyContactModel.setContactSignalCheckedByIndex(row, true);
        showInDetail(row);
        if (MyContactModel.getCount() !== 1)
            headerChecked = false;
    }
    function checkClick(row) {
        MyContactModel.setContactCheckedByIndex(row, !MyContactModel.isContactChecked(row));
        showInDetail(row);
        headerChecked = false;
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
                    MyContactModel.setContactTotalChecked(list.headerChecked);
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "nameSort"
            x: 92
            anchors.verticalCenter: parent.verticalCenter
            font.family: "微软雅黑"
            font.pixelSize: 12
            text: "姓名 " + (list.sortUp ? "\u2191" : "\u2193")
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    list.sortUp = !list.sortUp;
                    MyContactModel.mySort(list.sortUp);
                }
            }
        }
        Rectangle {
            id: splitter
            x: list.width * list.splitRatio
            width: 3
            height: parent.height
            color: "#c9d1da"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -2
                hoverEnabled: true
                onEntered: page.pool.slotChangeCursor(Cmd.SplitHCursor)
                onExited: page.pool.slotChangeCursor(Cmd.ArrowCursor)
                drag.target: splitter
                drag.axis: Drag.XAxis
                drag.minimumX: list.width * 0.6 - 50
                drag.maximumX: list.width * 0.6 + 180
            }
        }
        Text {
            textFormat: Text.PlainText
            x: splitter.x + 8
            anchors.verticalCenter: parent.verticalCenter
            font.family: "微软雅黑"
            font.pixelSize: 12
            text: "电话"
        }
    }

    ListView {
        id: view
        objectName: "contactListView"
        anchors { left: parent.left; right: parent.right; top: listHeader.bottom; bottom: parent.bottom }
        clip: true
        model: MyContactModel
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: { page.contextMenu.visible = false; letterPopup.opacity = 1; }
        onMovementEnded: letterPopup.opacity = 0
        onContentYChanged: {
            if (moving)
                letterPopup.letter = MyContactModel.getFirstLetterByIndex(indexAt(10, contentY + 10));
        }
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
                    view.currentIndex = index;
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
                MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: list.checkClick(index) }
            }
            Image {
                objectName: "rowStar"
                x: 28
                anchors.verticalCenter: parent.verticalCenter
                source: model.star === "1" ? "qrc:/Image/contact/star_on.png" : "qrc:/Image/contact/star_off.png"
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.request(Cmd.TRADE_PHONE_ANDROID_CONTACT_STARRED,
                                            [model.contactId, model.star === "0" ? "1" : "0"])
                }
            }
            Image {
                objectName: "contactRowPhoto"
                x: 48
                width: 38
                height: 38
                anchors.verticalCenter: parent.verticalCenter
                asynchronous: true
                sourceSize: Qt.size(38, 38)
                source: model.photoUrl !== "" ? Fn.localFileUrl(model.photoUrl) : "qrc:/Image/contact/head_def.png"
            }
            Text {
                objectName: "contactRowName"
                x: 92
                width: splitter.x - x - 8
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.family: "微软雅黑"
                font.pixelSize: 12
                text: Fn.oneLine(model.contactName)
            }
            Text {
                x: splitter.x + 8
                width: row.width - x - 8
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.pixelSize: 12
                text: model.addresses.join(",")
            }
            Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: "#edf0f3" }
        }
    }

    Rectangle {
        id: letterPopup
        property string letter: ""
        anchors.centerIn: view
        width: 60
        height: 60
        radius: 8
        color: "#e8f3f8"
        opacity: 0
        visible: opacity > 0 && letter !== ""
        Behavior on opacity { NumberAnimation { duration: 500 } }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            font.pixelSize: 30
            font.bold: true
            color: "#3A91AC"
            text: letterPopup.letter
        }
    }
}
