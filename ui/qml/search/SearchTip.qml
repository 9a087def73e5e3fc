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

    // A collapsed section's rows leave the model but for its first (kept, 0 high, under the header),
    // so the view never makes delegates for thousands of hidden rows.
    onContactChanged: {
        if (searchTipListModel)
            searchTipListModel.setSectionCollapsed("contact", !contact);
    }
    onMsgChanged: {
        if (searchTipListModel)
            searchTipListModel.setSectionCollapsed("msg", !msg);
    }

    function clearListModel() {
        if (searchTipListModel)
            searchTipListModel.clear();
        contact = true;
        msg = true;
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
        delegate: Rectangle {
            id: row
            objectName: "searchRow"
            property bool expanded: head === "msg" ? searchTip.msg : searchTip.contact
            property bool hovered: rowArea.containsMouse || callArea.containsMouse || msgArea.containsMouse
            property color ink: hovered ? searchTip.hoverTextColour : searchTip.textColour
            width: listView.width
            height: expanded ? 40 : 0
            visible: height > 0
            clip: true
            color: hovered ? searchTip.hoverColour : "#FFFFFF"
            Behavior on height { NumberAnimation { duration: 300 } }

            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    searchTip.singnalHide();
                    if (head === "msg")
                        searchTip.openRequested("短信", "短信", "messageTotal", String(thread_id), String(msgId));
                    else
                        searchTip.openRequested("通讯", "通讯", "mobileContact", String(contactId), "");
                }
            }
            Row {
                x: 5
                anchors.verticalCenter: parent.verticalCenter
                spacing: 5
                Image {
                    objectName: "rowPhoto"
                    width: 30; height: 30
                    anchors.verticalCenter: parent.verticalCenter
                    source: photourl !== "" ? Fn.localFileUrl(photourl) : "qrc:/Image/contact/contact_head_def_s.png"
                }
                Column {
                    width: 140
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "rowHead"
                        width: 140
                        elide: Text.ElideRight
                        color: row.ink
                        font { family: Txt.textType; pixelSize: 13 }
                        property bool marked: St.containsIgnoringCase(resulthead, primtKey)
                        textFormat: marked ? Text.StyledText : Text.PlainText
                        text: marked ? St.highlight(St.shorten(resulthead, primtKey), primtKey) : resulthead
                    }
                    Row {
                        Text {
                            objectName: "rowLeft"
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
                            width: 60
                            color: row.ink
                            textFormat: Text.PlainText
                            font { family: Txt.textType; pixelSize: 11 }
                            text: head === "msg" && resultright !== "" ? Fn.changeMSecondToDay(resultright) : ""
                        }
                    }
                }
                Image {
                    id: callButton
                    objectName: "callButton"
                    width: 22; height: 22
                    fillMode: Image.Pad
                    anchors.verticalCenter: parent.verticalCenter
                    source: callArea.pressed ? "qrc:/Image/search/search_btn_call_p.png"
                            : callArea.containsMouse ? "qrc:/Image/search/search_btn_call_h.png"
                            : row.hovered ? "qrc:/Image/search/search_btn_call_n.png"
                            : "qrc:/Image/search/search_btn_call_gray.png"
                    MouseArea {
                        id: callArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            if (address === "")
                                return;
                            var at = callButton.mapToItem(null, 0, 0);
                            searchTip.callRequested(address, at.x, at.y);
                        }
                    }
                }
                Image {
                    objectName: "msgButton"
                    width: 22; height: 22
                    fillMode: Image.Pad
                    anchors.verticalCenter: parent.verticalCenter
                    source: msgArea.pressed ? "qrc:/Image/search/search_btn_msg_p.png"
                            : msgArea.containsMouse ? "qrc:/Image/search/search_btn_msg_h.png"
                            : row.hovered ? "qrc:/Image/search/search_btn_msg_n.png"
                            : "qrc:/Image/search/search_btn_msg_gray.png"
                    MouseArea {
                        id: msgArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            if (address !== "")
                                dataPool.slotResponseNotifyUI(false, Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["0", address]);
                        }
                    }
                }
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
