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
    readonly property var list: content.listPage.list
    signal signalShowConversation(string msgId, string threadId, var numbers, var contactIds, var contactNames,
                                  var contactPhotos, var contactPinyins)

    function changePage(type) {
        pageType = type;
        content.header.allChecked = false;
    }
    function showRow(index, msgId) {
        var listView = content.listPage.list;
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

    MsgControlTopMenu {
        id: topMenu
        x: 1; width: parent.width - 1
        onSignalTopMenuClicked: mid.topMenuClicked(name)
    }
    MsgMidContentUI {
        id: content
        x: 1; y: topMenu.height; width: parent.width - 1; height: parent.height - y
        msgModel: mid.msgModel
        Connections {
            target: content.listPage
            function onSignalCheckClicked() { content.header.allChecked = false; }
            function onSignalLeftClicked() {
                if (content.listPage.list.count !== 1)
                    content.header.allChecked = false;
            }
            function onSignalRightClicked(mx, my) {
                var p = content.listPage.mapToItem(mid, mx, my);
                mid.openContextMenu(p.x, p.y);
            }
            function onSignalShow(msgId, threadId, numbers, contactIds, contactNames, contactPhotos, contactPinyins) {
                mid.signalShowConversation(msgId, threadId, numbers, contactIds, contactNames, contactPhotos,
                                           contactPinyins);
            }
            function onSignalMovementStarted() { mid.closeContextMenu(); }
        }
    }

    // The right-click menu: made on first use, moved on the next, gone when the list scrolls or a
    // press lands outside it.
    property var contextMenu: null
    readonly property var menuActions: ["msgMidTopNewBtn", "msgMidTopDeleteBtn", "msgMidTopRefreshBtn"]
    function openContextMenu(mx, my) {
        if (!contextMenu) {
            var component = Qt.createComponent("../Menu.qml");
            if (component.status !== Component.Ready) {
                console.warn("message menu:", component.errorString());
                return;
            }
            contextMenu = component.createObject(mid, { objectName: "msgContextMenu", z: 20 });
            contextMenu.addMenuItem(["新建", "删除", "刷新"]);
            // The menu removes itself after a click.
            contextMenu.signalItemClicked.connect(function(index) {
                mid.contextMenu = null;
                mid.topMenuClicked(mid.menuActions[index]);
            });
        }
        contextMenu.x = mx + contextMenu.width > mid.width ? mx - contextMenu.width : mx;
        contextMenu.y = my + contextMenu.height > mid.height ? my - contextMenu.height : my;
    }
    function closeContextMenu() {
        if (contextMenu)
            contextMenu.destroy();
        contextMenu = null;
    }
    Connections {
        target: typeof mainObj === "undefined" ? null : mainObj
        ignoreUnknownSignals: true
        function onSignalMainMouseClicked(signalCmd, signalValue) {
            if (signalCmd !== Cmd.G_MOUSE_PRESS || !mid.contextMenu || !signalValue)
                return;
            var p = mid.contextMenu.mapToItem(null, 0, 0);
            if (signalValue.x < p.x || signalValue.x > p.x + 150
                    || signalValue.y < p.y || signalValue.y > p.y + mid.contextMenu.height)
                mid.closeContextMenu();
        }
    }
}
