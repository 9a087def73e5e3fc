// The middle column: the toolbar, the column header and the list of conversations or messages.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../icontrol"

Rectangle {
    id: mid
    color: "#FFFFFF"
    property string pageType: Cmd.MsgPageTypeQuery
    property var msgModel: pageType === Cmd.MsgPageTypeQuery ? MySessionModel : MyMsgModel
    property bool sortUp: false
    property alias list: listView
    signal signalShowConversation(string msgId, string threadId, var numbers, var contactIds, var contactNames,
                                  var contactPhotos, var contactPinyins)

    function changePage(type) {
        pageType = type;
        allCheck.isChecked = false;
    }
    function showRow(index, msgId) {
        listView.positionViewAtIndex(index, ListView.Center);
        listView.currentIndex = index;
        var item = listView.itemAtIndex(index);
        if (item)
            item.showConversation(msgId);
    }
    function topMenuClicked(name) {
        if (name === "msgMidTopNewBtn") {
            pool.slotResponseNotifyUI(false, Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["2"]);
        } else if (name === "msgMidTopRefreshBtn") {
            pool.slotRequestData(Cmd.TRADE_VL_REQUEST_MESSAGE, []);
        } else if (name === "msgMidTopDeleteBtn") {
            var ids = msgModel.getAllCheckedId();
            if (pageType === Cmd.MsgPageTypeQuery) {
                if (ids.length === 0)
                    pool.slotResponseNotifyUI(false, Cmd.MENTIONS_NOMESSAGE_SELECT, []);
                else
                    pool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, ids);
            } else if (ids.length > 0) {
                pool.slotResponseNotifyUI(false, Cmd.TRADE_PHONE_ANDROID_SMS_DELETE, ids);
            }
        }
    }

    DataPool { id: pool }

    Rectangle { width: 1; height: parent.height; color: "#dfdfdf" }

    // MsgControlTopMenu
    Rectangle {
        id: topMenu
        x: 1; width: parent.width - 1; height: 32
        gradient: Gradient { GradientStop { position: 0; color: "#f7f7f7" } GradientStop { position: 1; color: "#f5f5f5" } }
        Row {
            x: 15; y: 4; spacing: 10
            Repeater {
                model: [{ n: "msgMidTopNewBtn", t: "新建" }, { n: "msgMidTopDeleteBtn", t: "删除" },
                        { n: "msgMidTopRefreshBtn", t: "刷新" }]
                delegate: CustomButton {
                    objectName: modelData.n
                    width: 60; height: 24
                    btntext: modelData.t; textcolor: "#333333"; text_bold: false
                    Rectangle { anchors.fill: parent; z: -1; radius: 3; color: "#ffffff"; border.color: "#c9d1da" }
                    onSignalonclicked: mid.topMenuClicked(modelData.n)
                }
            }
        }
    }

    // MsgContentTop
    Rectangle {
        id: header
        x: 1; y: topMenu.height; width: parent.width - 1; height: 20
        color: "#fafafa"
        property int divider: Math.floor(width * 0.6)
        Rectangle { width: parent.width; height: 1; color: "#dfdfdf" }
        Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: "#dfdfdf" }
        ICheckBtn {
            id: allCheck
            objectName: "msgAllCheck"
            x: 14; anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14
            onSignalCheckBtnClicked: { isChecked = !isChecked; mid.msgModel.setMsgTotalChecked(isChecked); }
        }
        Text { x: 40; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText; text: "姓名"
               font { family: Txt.textType; pixelSize: 13 } color: "#6f6f6f" }
        Rectangle { x: header.divider; width: 1; height: parent.height; color: "#dfdfdf" }
        Rectangle {
            objectName: "msgTimeColumn"
            x: header.divider + 1; width: parent.width - x; height: parent.height
            color: "lightblue"
            opacity: timeArea.pressed ? 0.8 : (timeArea.containsMouse ? 0.5 : 0)
            MouseArea {
                id: timeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: { mid.sortUp = !mid.sortUp; mid.msgModel.sortByTime(mid.sortUp); }
            }
        }
        Text { x: header.divider + 20; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText
               text: "时间"; font { family: Txt.textType; pixelSize: 13 } color: "#6f6f6f" }
        Image {
            x: header.divider + 60; anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/Image/contact/arrows_down.png"
            rotation: mid.sortUp ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: 300 } }
        }
    }

    // MsgContentListPage
    ListView {
        id: listView
        objectName: "msgList"
        x: 1; y: header.y + header.height; width: parent.width - 1; height: parent.height - y
        clip: true
        model: mid.msgModel
        onMovementStarted: contextMenu.visible = false
        delegate: MsgContentListItem {
            width: listView.width
            divider: header.divider
            onSignalCheckClicked: { allCheck.isChecked = false; }
            onSignalLeftClicked: { if (listView.count !== 1) allCheck.isChecked = false; }
            onSignalRightClicked: {
                contextMenu.x = Math.min(mx, mid.width - 150);
                contextMenu.y = Math.min(my, mid.height - contextMenu.height);
                contextMenu.visible = true;
            }
            onSignalShow: mid.signalShowConversation(msgId, threadId, address, contactId, contactName, photoUrl,
                                                     contactPinyin)
        }
        ScrollBar { flickableItem: listView; visible: listView.count > 0 }
    }

    Rectangle {
        id: contextMenu
        objectName: "msgContextMenu"
        visible: false
        width: 150; height: 90
        color: "#ffffff"; border.color: "#b5b5b5"
        Column {
            anchors.fill: parent
            Repeater {
                model: [{ n: "msgMidTopNewBtn", t: "新建" }, { n: "msgMidTopDeleteBtn", t: "删除" },
                        { n: "msgMidTopRefreshBtn", t: "刷新" }]
                delegate: Rectangle {
                    width: 150; height: 30
                    color: menuArea.containsMouse ? "#e1eaf1" : "transparent"
                    Text { x: 20; anchors.verticalCenter: parent.verticalCenter; textFormat: Text.PlainText; text: modelData.t }
                    MouseArea { id: menuArea; anchors.fill: parent; hoverEnabled: true
                                onClicked: { contextMenu.visible = false; mid.topMenuClicked(modelData.n); } }
                }
            }
        }
    }
}
