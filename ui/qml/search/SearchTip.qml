import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../../res/CmFunction.js" as Fn
import "../icontrol"
import "SearchText.js" as St

// The list of the search's hits: a contact section and a message section, each collapsible, with
// the matched text highlighted; a row opens its hit, calls its number or writes to it.
Item {
    id: searchTip
    objectName: "searchTip"

    property bool contact: true
    property bool msg: true
    // The hits of the latest answer, put in by the search itself (MySearchModel) before the answer
    // tells the pop-up they are in: rows carry the keys of the answer's objects.
    readonly property var searchTipListModel: MySearchModel
    property alias list: listView
    readonly property color textColour: "#626262"
    readonly property color hoverTextColour: "#FFFFFF"
    readonly property color hoverColour: "#139AC7"

    signal singnalHide()
    signal callRequested(string address, real x, real y)
    signal openRequested(string modelName, string pageName, string groupName, string itemName, string childrenItem)
    signal listScrolled()

    // The rows' height by section: 40 while it is expanded, 0 while it is collapsed, over 300 ms
    // when the user folds or opens it (one animation for all the rows of a section).
    property real contactRowHeight: 40
    property real msgRowHeight: 40
    NumberAnimation { id: contactFolding; target: searchTip; property: "contactRowHeight"; duration: 300 }
    NumberAnimation { id: msgFolding; target: searchTip; property: "msgRowHeight"; duration: 300 }

    function fold(animation, expanded) {
        animation.stop();
        animation.to = expanded ? 40 : 0;
        animation.start();
    }

    // A collapsed section's rows leave the model but for its first (kept, 0 high, under the header),
    // so the view never makes delegates for thousands of hidden rows.
    onContactChanged: {
        fold(contactFolding, contact);
        if (searchTipListModel)
            searchTipListModel.setSectionCollapsed("contact", !contact);
    }
    onMsgChanged: {
        fold(msgFolding, msg);
        if (searchTipListModel)
            searchTipListModel.setSectionCollapsed("msg", !msg);
    }

    function clearListModel() {
        if (searchTipListModel)
            searchTipListModel.clear();
        contact = true;
        msg = true;
        // The next answer's rows come at their full height at once.
        contactFolding.stop();
        msgFolding.stop();
        contactRowHeight = 40;
        msgRowHeight = 40;
    }

    // One answer of the search (the arrays in order, the key last): its rows are in already, the
    // list starts again from its top.
    function showAnswer(data) {
        listView.positionViewAtBeginning();
    }

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (error || code !== Cmd.SEARCH_UI_MANAGER_FINISH)
                return;
            searchTip.showAnswer(data);
        }
    }

    ListView {
        id: listView
        objectName: "searchList"
        anchors { fill: parent; rightMargin: count > 0 ? 10 : 0 }
        clip: true
        // Rows are made only for what the pop-up shows: a new key rebuilds them all.
        cacheBuffer: 0
        model: searchTip.searchTipListModel
        visible: count > 0
        onMovementStarted: searchTip.listScrolled()
        // Rows of a section being collapsed stay while they close up (their height follows the
        // section's flag over 300 ms); the rows below slide.
        remove: Transition {
            NumberAnimation { property: "opacity"; to: 0; duration: 300 }
        }
        displaced: Transition {
            NumberAnimation { property: "y"; duration: 300 }
        }
        section.property: "head"
        section.criteria: ViewSection.FullString
        section.delegate: Item {
            objectName: "section_" + section
            width: listView.width
            height: 36
            Rectangle {
                visible: section !== "contact"
                width: parent.width; height: 1
                color: "#C8D3D7"
            }
            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    source: section === "msg" ? "qrc:/Image/search/search_message_icon.png"
                                              : "qrc:/Image/search/search_contact_icon.png"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: section === "msg" ? "短信" : "联系人"
                    textFormat: Text.PlainText
                    color: "#0185bb"
                    font { family: Txt.textType; pixelSize: 14 }
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (section === "msg")
                        searchTip.msg = !searchTip.msg;
                    else
                        searchTip.contact = !searchTip.contact;
                }
            }
        }
        // A new key makes a screenful of rows at once: a row is kept light, its parts placed by hand
        // rather than by positioners and one pointer area serving the row and its two buttons.
        delegate: Rectangle {
            id: row
            objectName: "searchRow"
            property bool hovered: rowArea.containsMouse
            property color ink: hovered ? searchTip.hoverTextColour : searchTip.textColour
            width: listView.width
            height: head === "msg" ? searchTip.msgRowHeight : searchTip.contactRowHeight
            visible: height > 0
            clip: true
            color: hovered ? searchTip.hoverColour : "#FFFFFF"

            // 1 over the call button, 2 over the message button, 0 elsewhere on the row.
            function partAt(px, py) {
                if (py < callButton.y || py >= callButton.y + callButton.height)
                    return 0;
                if (px >= callButton.x && px < callButton.x + callButton.width)
                    return 1;
                if (px >= msgButton.x && px < msgButton.x + msgButton.width)
                    return 2;
                return 0;
            }

            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                // The part a press began on: a button acts when the press ends on it, the row
                // wherever the press ends on the row.
                property int downPart: 0
                readonly property int overPart: containsMouse ? row.partAt(mouseX, mouseY) : 0
                onPressed: downPart = row.partAt(mouse.x, mouse.y)
                onClicked: {
                    if (downPart === 0) {
                        searchTip.singnalHide();
                        if (head === "msg")
                            searchTip.openRequested("短信", "短信", "messageTotal", String(thread_id), String(msgId));
                        else
                            searchTip.openRequested("通讯", "通讯", "mobileContact", String(contactId), "");
                    } else if (row.partAt(mouse.x, mouse.y) !== downPart || address === "") {
                        return;
                    } else if (downPart === 1) {
                        var at = callButton.mapToItem(null, 0, 0);
                        searchTip.callRequested(address, at.x, at.y);
                    } else {
                        dataPool.slotResponseNotifyUI(false, Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["0", address]);
                    }
                }
            }
            Image {
                objectName: "rowPhoto"
                x: 5
                width: 30; height: 30
                anchors.verticalCenter: parent.verticalCenter
                source: photourl !== "" ? Fn.localFileUrl(photourl) : "qrc:/Image/contact/contact_head_def_s.png"
            }
            Item {
                x: 40
                width: 140
                height: rowHead.height + rowLeft.height
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: rowHead
                    objectName: "rowHead"
                    width: 140
                    elide: Text.ElideRight
                    color: row.ink
                    font { family: Txt.textType; pixelSize: 13 }
                    property bool marked: St.containsIgnoringCase(resulthead, primtKey)
                    textFormat: marked ? Text.StyledText : Text.PlainText
                    text: marked ? St.highlight(St.shorten(resulthead, primtKey), primtKey) : resulthead
                }
                Text {
                    id: rowLeft
                    objectName: "rowLeft"
                    y: rowHead.height
                    width: 80
                    elide: Text.ElideRight
                    color: row.ink
                    font { family: Txt.textType; pixelSize: 11 }
                    property bool marked: St.containsIgnoringCase(resultleft, primtKey)
                    textFormat: marked ? Text.StyledText : Text.PlainText
                    text: head === "msg"
                          ? (marked ? "来自: " + St.highlight(resultleft, primtKey) : "来自:" + resultleft)
                          : (marked ? St.highlight(resultleft, primtKey) : resultleft)
                }
                Text {
                    x: 80
                    y: rowHead.height
                    width: 60
                    color: row.ink
                    textFormat: Text.PlainText
                    font { family: Txt.textType; pixelSize: 11 }
                    text: head === "msg" && resultright !== "" ? Fn.changeMSecondToDay(resultright) : ""
                }
            }
            Image {
                id: callButton
                objectName: "callButton"
                x: 185
                width: 22; height: 22
                fillMode: Image.Pad
                anchors.verticalCenter: parent.verticalCenter
                source: rowArea.pressed && rowArea.downPart === 1 ? "qrc:/Image/search/search_btn_call_p.png"
                        : rowArea.overPart === 1 ? "qrc:/Image/search/search_btn_call_h.png"
                        : row.hovered ? "qrc:/Image/search/search_btn_call_n.png"
                        : "qrc:/Image/search/search_btn_call_gray.png"
            }
            Image {
                id: msgButton
                objectName: "msgButton"
                x: 212
                width: 22; height: 22
                fillMode: Image.Pad
                anchors.verticalCenter: parent.verticalCenter
                source: rowArea.pressed && rowArea.downPart === 2 ? "qrc:/Image/search/search_btn_msg_p.png"
                        : rowArea.overPart === 2 ? "qrc:/Image/search/search_btn_msg_h.png"
                        : row.hovered ? "qrc:/Image/search/search_btn_msg_n.png"
                        : "qrc:/Image/search/search_btn_msg_gray.png"
            }
        }
    }

    ScrollBar {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 10
        flickableItem: listView
        visible: listView.count > 0
    }

    // Nothing found.
    Item {
        id: emptyView
        objectName: "searchEmpty"
        anchors.fill: parent
        visible: listView.count === 0
        Image {
            id: noneImage
            anchors.centerIn: parent
            source: "qrc:/Image/main_task/task_none.png"
        }
        Text {
            objectName: "searchEmptyText"
            x: noneImage.x + noneImage.width + 10
            y: noneImage.y - 8
            text: "暂无数据"
            textFormat: Text.PlainText
            color: "#CFCFCF"
            font { family: Txt.textType; pixelSize: 26 }
        }
        MouseArea { anchors.fill: parent; onClicked: searchTip.singnalHide() }
    }
}
