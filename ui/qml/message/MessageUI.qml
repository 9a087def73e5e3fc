// The message page: navigation on the left, the conversation or message list in the middle, the
// conversation shown on the right.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../icontrol/OperateOutcomes.js" as Outcomes
import "../market" as Market
import ".."

Item {
    id: messageUI
    objectName: "messageUI"
    property string currentPageType: Cmd.MsgPageTypeQuery
    property string currentPageName: Cmd.MsgPageNameTotal
    property bool connected: false
    // The messages could not be read from the phone (its agent was lost during the loads): the
    // counts and the empty list say so instead of showing a phone without messages.
    property bool loadFailed: false
    signal signalClickConnectToPhone(bool clicked)

    function changePage(pageType, pageName) {
        currentPageType = pageType;
        currentPageName = pageName;
        if (pageType === Cmd.MsgPageTypeQuery) {
            rightUI.width = 364;
            pool.slotRequestData(Cmd.QUERY_MSG_SESSION_TOTAL, [""]);
        } else if (pageName === Cmd.MsgPageNameNoRead) {
            rightUI.width = 364;
            pool.slotRequestData(Cmd.QUERY_MSG_CUSTOM_NO_READ, [""]);
        } else {
            rightUI.width = 0;
            pool.slotRequestData(Cmd.QUERY_MSG_CUSTOM_TOTAL, ["3"]);
        }
        midUI.changePage(pageType);
    }

    function setRightUIData(msgId, threadId, numbers, contactIds, contactNames, contactPhotos, contactPinyins) {
        if (currentPageName === Cmd.MsgPageNameDraft)
            return;
        rightUI.initMessageDetail(msgId, threadId, numbers, contactIds, contactNames, contactPhotos, contactPinyins);
    }

    function searchPostion(pageName, groupName, itemName, childrenItem) {
        if (groupName !== "messageTotal")
            return;
        pendingThread = itemName;
        pendingMsg = childrenItem;
        if (currentPageType !== Cmd.MsgPageTypeQuery) {
            changePage(Cmd.MsgPageTypeQuery, Cmd.MsgPageNameTotal);
            leftUI.markAll();
            searchTimer.restart();
        } else {
            continueSearch();
        }
    }
    property string pendingThread: ""
    property string pendingMsg: ""
    property alias searchInterval: searchTimer.interval
    function continueSearch() {
        var index = MySessionModel.searchMsgQueryDataByThreadId(pendingThread);
        if (index < 0)
            return;
        midUI.showRow(index, pendingMsg);
        MySessionModel.setMsgSignalCheckedByIndex(index, true);
    }
    Timer { id: searchTimer; interval: 800; repeat: false; onTriggered: messageUI.continueSearch() }

    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (code === Cmd.TRADE_VL_REQUEST_MESSAGE)
                messageUI.loadFailed = false;
            if (error)
                return;
            if (code === Cmd.MSG_MODEL_DATA_CHANGED) {
                messageUI.changePage(messageUI.currentPageType, messageUI.currentPageName);
                if (midUI.msgModel && midUI.msgModel.getCount() === 0)
                    rightUI.clearDetail();
            }
        }
        onSignalResponseDataReady: {
            var unread = Outcomes.pageLoadFailed(error, code, data, Cmd.TRADE_VL_REQUEST_MESSAGE);
            if (unread !== null)
                messageUI.loadFailed = unread;
        }
    }

    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        ignoreUnknownSignals: true
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                messageUI.loadFailed = false;
                MySessionModel.clear();
                leftUI.resetCounts();
                rightUI.clearDetail();
            }
        }
    }

    MessageLeftUI {
        id: leftUI
        width: 180
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        countsUnread: messageUI.loadFailed
        onSignalMsgItemClicked: messageUI.changePage(pageType, pageName)
    }
    MessageMidUI {
        id: midUI
        objectName: "messageMidUI"
        anchors { left: leftUI.right; right: rightUI.left; top: parent.top; bottom: parent.bottom }
        pageType: messageUI.currentPageType
        onSignalShowConversation: messageUI.setRightUIData(msgId, threadId, numbers, contactIds, contactNames,
                                                           contactPhotos, contactPinyins)
    }
    Market.MarketCommonUi {
        objectName: "messageLoadFailed"
        anchors { left: midUI.left; right: midUI.right; top: midUI.top; bottom: midUI.bottom }
        anchors.topMargin: 52
        visible: messageUI.loadFailed && midUI.list.count === 0
        picture: Txt.img_task_error
        text: Txt.strLoadFailedMessage_e
    }
    MessageRightUI {
        id: rightUI
        width: 364
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        Behavior on width { NumberAnimation { duration: 300 } }
    }
    UnconnectPhoneUi {
        visible: !messageUI.connected
        anchors { left: leftUI.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        onSignalClickConnectToPhone: messageUI.signalClickConnectToPhone(clicked)
        MouseArea { anchors.fill: parent; z: -1 }
    }
}
