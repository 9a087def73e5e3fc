// The contact page: navigation (favourites, call logs by type, contacts by group) on the left, the
// contact or call-log list in the middle, the chosen contact's details on the right.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../../res/CmFunction.js" as Fn
import "../../res/Text.js" as Txt
import "../icontrol"
import "../icontrol/OperateOutcomes.js" as Outcomes
import "../market" as Market
import ".."

Item {
    id: contactPage
    objectName: "contactPage"
    property string currentPageMainType: Cmd.ContactPageGroupType
    property string currentPageSubFlag: Cmd.ContactPageNameGroup
    property string starCount: "0"
    property string contactCount: "0"
    property string callCount: "0"
    property bool addGroupVisible: false
    property bool connected: true
    // The contacts and call logs could not be read from the phone (its agent was lost during the
    // loads): the counts and the empty list say so instead of showing an empty phone.
    property bool loadFailed: false
    property var lastGroupCounts: null
    // The pause between opening all contacts and showing a search hit; tests shorten it.
    property int searchDelay: 800
    property string pendingSearchId: ""
    property alias callTypeModel: callTypes
    property alias groupModel: groups
    property alias contactList: contactList
    property alias callLogList: callLogList
    property alias rightUi: rightUi
    property alias pool: dataPool
    // The entry of the navigation that is highlighted: "star", "record", "group", "type:<n>", "group:<id>".
    property string currentEntry: "group"
    signal signalClickConnectToPhone(bool clicked)

    function request(code, args) { dataPool.slotRequestData(code, args); }
    function notify(error, code, args) { dataPool.slotResponseNotifyUI(error, code, args); }
    function parsed(text) {
        try {
            return JSON.parse(text);
        } catch (e) {
            return null;
        }
    }

    function changePage(pageType, pageName) {
        if (pageType === currentPageMainType && pageName === currentPageSubFlag)
            return;
        openPage(pageType, pageName);
    }
    function openPage(pageType, pageName) {
        currentPageMainType = pageType;
        currentPageSubFlag = pageName;
        MyContactModel.clear();
        MyCalllogsModel.clear();
        if (pageType === Cmd.ContactPageGroupType)
            contactList.headerChecked = false;
        else
            callLogList.headerChecked = false;
        requestList();
    }
    // Asks for the rows of the open page.
    function requestList() {
        if (currentPageMainType === Cmd.ContactPageGroupType) {
            if (currentPageSubFlag === Cmd.ContactPageNameStar)
                request(Cmd.QUERY_CONTACT_STAR, [""]);
            else if (currentPageSubFlag === Cmd.ContactPageNameGroup)
                request(Cmd.QUERY_CONTACT_GROUPS, [""]);
            else
                request(Cmd.QUERY_CONTACT_GROUP, [currentPageSubFlag]);
        } else {
            if (currentPageSubFlag === Cmd.ContactPageNameRecord)
                request(Cmd.QUERY_CONTACT_CALLLOGS, [""]);
            else
                request(Cmd.QUERY_CONTACT_CALLLOG, [currentPageSubFlag]);
        }
    }
    // The phone reported a change (a star, a call, an edit, a deletion): the open list is read
    // again in place, keeping its checks and where it stands, and the detail pane reads its
    // contact again; the pane lets the contact go only when the phone no longer has it.
    function refill() {
        if (currentPageMainType === Cmd.ContactPageGroupType)
            contactList.keepPlace();
        requestList();
        rightUi.reload();
    }
    function setRightUIData(contactId, contactName, photoUrl, star) {
        rightUi.setContact(contactId, contactName, photoUrl, star);
    }
    // A navigation count as shown: "not read" rather than a zero the phone never said.
    function shownCount(count) { return loadFailed ? Txt.strLoadFailedValue : count; }
    function resetNavigation() {
        starCount = "0";
        contactCount = "0";
        callCount = "0";
        groups.clear();
        addGroupVisible = false;
        for (var i = 0; i < callTypes.count; ++i)
            callTypes.setProperty(i, "count", "0");
    }
    function searchPostion(pageName, groupName, itemName, childrenItem) {
        if (groupName !== "mobileContact")
            return;
        currentEntry = "group";
        if (currentPageMainType !== Cmd.ContactPageGroupType || currentPageSubFlag !== Cmd.ContactPageNameGroup) {
            changePage(Cmd.ContactPageGroupType, Cmd.ContactPageNameGroup);
            pendingSearchId = itemName;
            searchTimer.restart();
        } else {
            positionContact(itemName);
        }
    }
    function positionContact(contactId) {
        var row = MyContactModel.getContactIndexById(contactId);
        if (row < 0)
            return;
        contactList.view.positionViewAtIndex(row, ListView.Center);
        contactList.view.currentIndex = row;
        contactList.leftClick(row);
    }

    // The toolbar's four actions.
    function newContact() { request(Cmd.TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, ["0"]); }
    function refresh() { request(Cmd.TRADE_VL_REQUEST_CONTACT, []); }
    function groupSms() {
        var numbers = currentPageMainType === Cmd.ContactPageGroupType ? MyContactModel.getAllCheckedTelNumber()
                                                                        : MyCalllogsModel.getAllCheckedTelNum();
        notify(false, Cmd.TRADE_MESSAGE_WINDOWS_NEW, ["0"].concat(numbers));
    }
    function deleteChecked() {
        if (currentPageMainType === Cmd.ContactPageGroupType) {
            var ids = MyContactModel.getAllCheckedContactId();
            if (ids.length === 0)
                notify(false, Cmd.MENTIONS_NOCONTACT_SELECT, []);
            else
                notify(false, Cmd.TRADE_PHONE_ANDROID_CONTACT_DELETE, ids);
        } else {
            var calls = MyCalllogsModel.getAllCheckedId();
            if (calls.length === 0)
                notify(false, Cmd.MENTIONS_NOCALLS_SELECT, []);
            else
                request(Cmd.TRADE_PHONE_ANDROID_CALLLOGS_DELETE, calls);
        }
    }

    function rebuildGroups(entries) {
        groups.clear();
        for (var i = 0; i < entries.length; ++i)
            groups.append({ id: String(entries[i].id), title: String(entries[i].title),
                            groupCount: String(entries[i].groupCount === undefined ? "0" : entries[i].groupCount) });
    }
    function applyGroupCounts(counts) {
        for (var i = 0; i < counts.length; ++i) {
            for (var j = 0; j < groups.count; ++j) {
                if (groups.get(j).id === String(counts[i].id))
                    groups.setProperty(j, "groupCount", String(counts[i].count));
            }
        }
    }
    function handleResponse(error, code, data) {
        var list;
        if (code === Cmd.STARRED_NUMBER_CHANGED) {
            if (data.length > 0) starCount = data[0];
        } else if (code === Cmd.ALL_GROUPS_NUMBER_CHANGED) {
            if (data.length > 0) contactCount = data[0];
        } else if (code === Cmd.CALLS_GROUPS_DATA_CHANGED) {
            if (data.length < 3)
                return;
            var sum = 0;
            for (var i = 0; i < 3; ++i) {
                callTypes.setProperty(i, "count", data[i]);
                sum += Number(data[i]) || 0;
            }
            callCount = String(sum);
        } else if (code === Cmd.GROUPS_DATA_CHANGED) {
            list = data.length > 0 ? parsed(data[0]) : null;
            if (!Array.isArray(list))
                return;
            addGroupVisible = true;
            rebuildGroups(list);
        } else if (code === Cmd.GROUPS_DATA_INSERT) {
            list = data.length > 0 ? parsed(data[0]) : null;
            if (Array.isArray(list)) {
                for (var k = 0; k < list.length; ++k) {
                    var known = false;
                    for (var g = 0; g < groups.count; ++g)
                        known = known || groups.get(g).id === String(list[k].id);
                    if (!known)
                        groups.append({ id: String(list[k].id),
                                        title: String(list[k].title).replace("System Group: ", ""),
                                        groupCount: String(list[k].groupCount === undefined ? "0" : list[k].groupCount) });
                }
            }
            mainObj.emitSignal("state", "AddGroupStatus", !error);
        } else if (code === Cmd.TRADE_PHONE_ANDROID_GROUPS_QUERY) {
            list = data.length > 0 ? parsed(data[0]) : null;
            if (!Array.isArray(list))
                return;
            var entries = [{ id: "-1", title: "未分组", groupCount: "0" }];
            for (var n = 0; n < list.length; ++n)
                entries.push({ id: list[n].id, title: list[n].title, groupCount: "0" });
            rebuildGroups(entries);
            if (lastGroupCounts)
                applyGroupCounts(lastGroupCounts);
        } else if (code === Cmd.SET_CONTACT_GROUP_COUNT) {
            list = data.length > 0 ? parsed(data[0]) : null;
            if (!Array.isArray(list))
                return;
            lastGroupCounts = list;
            applyGroupCounts(list);
        }
    }

    ListModel {
        id: callTypes
        ListElement { name: "已接来电"; count: "0"; type: "1" }
        ListElement { name: "已拨电话"; count: "0"; type: "2" }
        ListElement { name: "未接来电"; count: "0"; type: "3" }
    }
    ListModel { id: groups }

    Timer {
        id: searchTimer
        interval: contactPage.searchDelay
        onTriggered: contactPage.positionContact(contactPage.pendingSearchId)
    }

    DataPool {
        id: dataPool
        onSignalNotifyUI: {
            if (code === Cmd.CONTACT_MODEL_DATA_CHANGED && !error) {
                contactPage.refill();
            } else if (code === Cmd.TRADE_VL_REQUEST_CONTACT) {
                contactPage.loadFailed = false;
                contactPage.resetNavigation();
            } else if (code === Cmd.STARRED_NUMBER_CHANGED || code === Cmd.ALL_GROUPS_NUMBER_CHANGED
                       || code === Cmd.CALLS_GROUPS_DATA_CHANGED) {
                contactPage.request(code, []);
            } else if (!error && (code === Cmd.GROUPS_DATA_CHANGED || code === Cmd.GROUPS_DATA_INSERT)) {
                contactPage.request(code, []);
            }
        }
        onSignalResponseDataReady: {
            var unread = Outcomes.pageLoadFailed(error, code, data, Cmd.TRADE_VL_REQUEST_CONTACT);
            if (unread !== null)
                contactPage.loadFailed = unread;
            contactPage.handleResponse(error, code, data);
        }
    }

    Connections {
        target: mainObj
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE) {
            } else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                contactPage.loadFailed = false;
                contactPage.resetNavigation();
                MyContactModel.clear();
                MyCalllogsModel.clear();
                rightUi.setContact("", "", "", "");
            } else if (signalCmd === "CHANGE_ALLPHONE_BTN_STATE" || signalCmd === "CHANGE_CALLLOG_BTN_STATE") {
                if (contactPage.currentEntry.indexOf(signalCmd === "CHANGE_ALLPHONE_BTN_STATE" ? "group:" : "type:") === 0)
                    contactPage.currentEntry = "";
            }
        }
        // A press outside the menu closes it; a press on an entry must reach the entry.
        function onSignalMainMouseClicked(signalCmd, signalValue) {
            if (signalCmd !== Cmd.G_MOUSE_PRESS || !contextMenu.visible || !signalValue)
                return;
            var p = contextMenu.mapToItem(null, 0, 0);
            if (signalValue.x < p.x || signalValue.x > p.x + contextMenu.width
                    || signalValue.y < p.y || signalValue.y > p.y + contextMenu.height)
                contextMenu.visible = false;
        }
    }

    // --- navigation ------------------------------------------------------------------------------
    Rectangle {
        id: leftPane
        width: 180
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: "#f3f6f9"
        Flickable {
            anchors.fill: parent
            contentHeight: navColumn.height
            clip: true
            Column {
                id: navColumn
                width: leftPane.width
                IContactLeftTabBtn {
                    width: parent.width
                    text: "手机通讯录"
                    expandable: false
                    showCount: false
                    enabled: false
                }
                IContactLeftFavBtn {
                    objectName: "navStar"
                    width: parent.width
                    text: "收藏夹"
                    count: contactPage.shownCount(contactPage.starCount)
                    current: contactPage.currentEntry === "star"
                    onSignalMainCliked: {
                        contactPage.currentEntry = "star";
                        mainObj.emitSignal("state", "CHANGE_ALLPHONE_BTN_STATE", "");
                        mainObj.emitSignal("state", "CHANGE_CALLLOG_BTN_STATE", "");
                        contactPage.changePage(Cmd.ContactPageGroupType, Cmd.ContactPageNameStar);
                    }
                }
                IContactLeftTabBtn {
                    id: recordTab
                    objectName: "navRecord"
                    width: parent.width
                    text: "通话记录"
                    count: contactPage.shownCount(contactPage.callCount)
                    current: contactPage.currentEntry === "record"
                    onSignalMainClicked: {
                        contactPage.currentEntry = "record";
                        mainObj.emitSignal("state", "CHANGE_ALLPHONE_BTN_STATE", "");
                        contactPage.changePage(Cmd.ContactPageRecordType, Cmd.ContactPageNameRecord);
                    }
                    onSignalClicked: contactPage.currentEntry = "record"
                    onSignalDoubleClicked: checked = !checked
                }
                Column {
                    width: parent.width
                    visible: recordTab.checked
                    Repeater {
                        model: callTypes
                        IcontorlCallLogs {
                            objectName: "navType" + model.type
                            width: navColumn.width
                            text: model.name
                            count: contactPage.shownCount(model.count)
                            current: contactPage.currentEntry === "type:" + model.type
                            onSignalChangeCurrentPage: {
                                contactPage.currentEntry = "type:" + model.type;
                                contactPage.changePage(Cmd.ContactPageRecordType, model.type);
                            }
                        }
                    }
                }
                IContactLeftTabBtn {
                    id: groupTab
                    objectName: "navGroup"
                    width: parent.width
                    text: "手机联系人"
                    checked: true
                    count: contactPage.shownCount(contactPage.contactCount)
                    current: contactPage.currentEntry === "group"
                    onSignalMainClicked: {
                        contactPage.currentEntry = "group";
                        mainObj.emitSignal("state", "CHANGE_CALLLOG_BTN_STATE", "");
                        contactPage.changePage(Cmd.ContactPageGroupType, Cmd.ContactPageNameGroup);
                    }
                    onSignalClicked: contactPage.currentEntry = "group"
                    onSignalDoubleClicked: checked = !checked
                }
                Flickable {
                    id: groupList
                    objectName: "groupList"
                    width: parent.width
                    visible: groupTab.checked
                    height: visible ? Math.min(groups.count * 30 + 30, 420) : 0
                    contentHeight: groupColumn.height
                    clip: true
                    Column {
                        id: groupColumn
                        width: groupList.width
                        Repeater {
                            model: groups
                            IcontorlContactLeftBtn {
                                objectName: "navGroup:" + model.id
                                width: groupColumn.width
                                groupId: model.id
                                text: model.title
                                count: model.groupCount
                                current: contactPage.currentEntry === "group:" + model.id
                                onSignalChangeCurrentPage: {
                                    contactPage.currentEntry = "group:" + model.id;
                                    contactPage.changePage(Cmd.ContactPageGroupType, model.id);
                                }
                                onSignalDoubleClicked: {
                                    if (model.id !== "-1")
                                        contactPage.request(Cmd.TRADE_VL_POPUPEDIT_DIALOG_SHOW,
                                                            [Cmd.label_group_edit, model.title, model.id]);
                                }
                                onSignalDelete: contactPage.notify(true, Cmd.MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG,
                                                                   [Cmd.label_group_Del, model.id])
                            }
                        }
                        IContactTopBtn {
                            objectName: "addGroup"
                            visible: contactPage.addGroupVisible
                            height: 30
                            x: 30
                            text: "添加分组"
                            onSignalBtnClicked: contactPage.request(Cmd.TRADE_VL_POPUPEDIT_DIALOG_SHOW, [Cmd.label_group])
                        }
                    }
                }
            }
        }
    }

    // --- the list column -------------------------------------------------------------------------
    Item {
        id: middle
        anchors { left: leftPane.right; right: rightUi.left; top: parent.top; bottom: parent.bottom }
        Rectangle {
            id: toolbar
            width: parent.width
            height: 32
            color: "#fbfcfd"
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                IContactTopBtn { objectName: "btnNew"; text: "新建"; onSignalBtnClicked: contactPage.newContact() }
                IContactTopBtn {
                    objectName: "btnDelete"; text: "删除"
                    normalImage: "qrc:/Image/contact/contact_top_del_n.png"
                    hoverImage: "qrc:/Image/contact/contact_top_del_h.png"
                    pressedImage: "qrc:/Image/contact/contact_top_del_p.png"
                    onSignalBtnClicked: contactPage.deleteChecked()
                }
                IContactTopBtn { objectName: "btnSms"; text: "短信群发"; onSignalBtnClicked: contactPage.groupSms() }
                IContactTopBtn {
                    objectName: "btnRefresh"; text: "刷新"
                    normalImage: "qrc:/Image/contact/contact_top_fresh_n.png"
                    hoverImage: "qrc:/Image/contact/contact_top_fresh_h.png"
                    pressedImage: "qrc:/Image/contact/contact_top_fresh_p.png"
                    onSignalBtnClicked: contactPage.refresh()
                }
            }
        }
        ContactList {
            id: contactList
            anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
            visible: contactPage.currentPageMainType === Cmd.ContactPageGroupType
            page: contactPage
        }
        CallLogList {
            id: callLogList
            anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
            visible: contactPage.currentPageMainType === Cmd.ContactPageRecordType
            page: contactPage
        }
        Market.MarketCommonUi {
            objectName: "contactLoadFailed"
            anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: parent.bottom }
            anchors.topMargin: 20
            visible: contactPage.loadFailed
                     && (contactList.visible ? contactList.view.count === 0 : callLogList.view.count === 0)
            picture: Txt.img_task_error
            text: Txt.strLoadFailedContact_e
        }
    }

    ContactRightUI {
        id: rightUi
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: contactPage.currentPageMainType === Cmd.ContactPageGroupType ? 280 : 0
        clip: true
        Behavior on width { NumberAnimation { duration: 500 } }
    }

    // The context menu of both lists.
    Rectangle {
        id: contextMenu
        objectName: "contextMenu"
        visible: false
        width: 90
        height: menuColumn.height + 4
        color: "white"
        border.color: "#c9d1da"
        z: 10
        function openAt(px, py) {
            var p = contactPage.mapFromItem(null, px, py);
            x = p.x + width > contactPage.width ? p.x - 150 : p.x;
            y = p.y + height > contactPage.height ? p.y - height : p.y;
            visible = true;
        }
        Column {
            id: menuColumn
            y: 2
            width: parent.width
            Repeater {
                model: ["新建", "删除", "短信群发", "刷新"]
                IContactTopBtn {
                    width: menuColumn.width
                    height: 24
                    text: modelData
                    onSignalBtnClicked: {
                        contextMenu.visible = false;
                        if (index === 0) contactPage.newContact();
                        else if (index === 1) contactPage.deleteChecked();
                        else if (index === 2) contactPage.groupSms();
                        else contactPage.refresh();
                    }
                }
            }
        }
    }
    property alias contextMenu: contextMenu

    Rectangle {
        objectName: "noPhoneOverlay"
        anchors { left: leftPane.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        visible: !contactPage.connected
        color: "white"
        MouseArea { anchors.fill: parent }
        UnconnectPhoneUi {
            anchors.centerIn: parent
            onSignalClickConnectToPhone: contactPage.signalClickConnectToPhone(clicked)
        }
    }
}
