// The top bar: logo, navigation buttons, window buttons, feedback and settings, the search box
// and, along its foot, the task list with its status strip. Dragging it moves the window; a double
// click maximises.
import QtQuick 2.15
import "../../res/Cmd.js" as Cmd
import "../../res/Text.js" as Txt
import "../../res/Layout.js" as Lay
import "../icontrol"
import "Navigation.js" as Nav

Item {
    id: topMenu
    property var rootObject: null
    property var pool: null
    property bool isRoundShow: true
    property int currentButton: 0
    property int taskOpenHeight: 0
    property alias statusTip: taskManger.statusTip
    property alias taskManger: taskManger
    property alias searchBox: searchBox
    signal navigate(int page)
    signal searchTextChanged(string text)
    signal signalisOpenShowToMain(bool isOpenShow)

    // Marks the button of the page as the only selected one.
    function selectPage(page) {
        var b = Nav.buttonOfPage(page);
        if (b >= 0)
            currentButton = b;
    }
    function clickButton(index) {
        var b = Nav.buttons[index];
        currentButton = index;
        navigate(b.page);
        if (b.focus >= 0 && pool)
            pool.slotRequestData(Cmd.CURRENT_FOCUS_CHANGE, [String(b.focus)]);
    }
    function dropSearchFocus() {
        searchBox.input.focus = false;
        searchBox.focus = false;
    }
    function isOutsideSearch(x, y) {
        var p = searchBox.mapToItem(null, 0, 0);
        var q = topMenu.mapToItem(null, 0, 0);
        var origin = topMenu.parent ? topMenu.parent.mapToItem(null, 0, 0) : q;
        return searchBox.fouceOnOutOfSreachBox(x + origin.x, y + origin.y, p.x, p.y, searchBox.width, searchBox.height);
    }
    function navButton(index) { return navRepeater.itemAt(index) }

    Image {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Lay.MAIN_TOP_HEIGHT
        source: Txt.img_top_bg
        fillMode: Image.TileHorizontally
    }

    MouseArea {
        property real pressX: 0
        property real pressY: 0
        anchors.fill: parent
        onPressed: { pressX = mouse.x; pressY = mouse.y }
        onPositionChanged: {
            if ((mouse.buttons & Qt.LeftButton) && topMenu.pool)
                topMenu.pool.slotResponseNotifyUI(false, Cmd.WIDGET_MOVE,
                                                  [String(Math.round(mouse.x - pressX)), String(Math.round(mouse.y - pressY))]);
        }
        onDoubleClicked: if (topMenu.pool) topMenu.pool.slotResponseNotifyUI(false, Cmd.WIDGET_MAX, [])
    }

    Row {
        id: navRow
        x: Lay.MAIN_TOP_NAV_X
        y: Lay.MAIN_TOP_NAV_Y
        spacing: Lay.MAIN_TOP_NAV_SPACING
        Repeater {
            id: navRepeater
            model: Nav.buttons.length
            IHNavigationBtn {
                visible: Nav.buttons[index].shown
                textHNavigaiton: Nav.buttons[index].text
                mySource_N: Nav.buttons[index].icon
                mySource_H: Nav.buttons[index].icon
                mySource_P: Nav.buttons[index].icon.replace(".png", "_p.png")
                isChecked: topMenu.currentButton === index
                showBadge: Nav.buttons[index].badge !== false
                onSignalHNavigationBtnClicked: topMenu.clickButton(index)
            }
        }
    }

    Row {
        id: windowButtons
        anchors { right: parent.right; rightMargin: 4; top: parent.top; topMargin: 1 }
        UiControlBtn {
            objectName: "windowMinButton"
            width: 36; height: 30
            imgSource: Txt.img_top_min
            onSignalIClicked: if (topMenu.pool) topMenu.pool.slotResponseNotifyUI(false, Cmd.WIDGET_MIN, [])
        }
        Image { source: Txt.img_top_line; height: 30 }
        UiControlBtn {
            objectName: "windowMaxButton"
            width: 36; height: 30
            imgSource: topMenu.isRoundShow ? Txt.img_top_max : Txt.img_top_restore
            onSignalIClicked: if (topMenu.pool) topMenu.pool.slotResponseNotifyUI(false, Cmd.WIDGET_MAX, [])
        }
        Image { source: Txt.img_top_line; height: 30 }
        UiControlBtn {
            objectName: "windowCloseButton"
            width: 36; height: 30
            imgSource: Txt.img_top_close
            hoverBg: Txt.img_top_close_h
            pressedBg: Txt.img_top_close_p
            onSignalIClicked: if (topMenu.pool) topMenu.pool.slotResponseNotifyUI(false, Cmd.WIDGET_CLOSE, [])
        }
    }

    Row {
        anchors { right: windowButtons.left; rightMargin: 10; top: parent.top; topMargin: 4 }
        spacing: 2
        Repeater {
            model: [
                { icon: Txt.img_top_feedback, label: Txt.strMainFeedback, code: Cmd.FEEDBACK_OPEN },
                { icon: Txt.img_top_setting, label: Txt.strMainSetting, code: Cmd.USER_SETTING }
            ]
            delegate: Item {
                width: 56
                height: 24
                Rectangle { anchors.fill: parent; radius: 3; color: toolArea.pressed ? "#33000000" : (toolArea.containsMouse ? "#26ffffff" : "transparent") }
                Row {
                    anchors.centerIn: parent
                    spacing: 4
                    Image { anchors.verticalCenter: parent.verticalCenter; source: modelData.icon; width: 14; height: 14 }
                    Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: modelData.label; color: "white"; font { family: Txt.textType; pixelSize: 12 } }
                }
                MouseArea {
                    id: toolArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: if (topMenu.pool) topMenu.pool.slotRequestData(modelData.code, [])
                }
            }
        }
    }

    ISreachBox {
        id: searchBox
        width: Lay.TOPFRAME_SEARCHBOX_WIDTH
        height: Lay.TOPFRAME_SEARCHBOX_HEIGHT
        anchors { right: parent.right; rightMargin: Lay.TOPFRAME_SEARCHBOX_RIGHT; top: parent.top; topMargin: Lay.TOPFRAME_SEARCHBOX_TOP }
        placeHolderText: Txt.strMainSearchHolder
        onSearchTextChanged: topMenu.searchTextChanged(searchText)
        onAccepted: topMenu.searchTextChanged(searchText)
    }

    // The task list along the bar's foot, its status strip at the left; its band opens below.
    TaskManger {
        id: taskManger
        objectName: "taskManger"
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: Lay.TaskManger_TOP; bottom: parent.bottom }
        rootObject: topMenu.rootObject
        taskOpenHeight: topMenu.taskOpenHeight
        onSignalisOpenShowToTopMenuControl: function (isOpenShow) { topMenu.signalisOpenShowToMain(isOpenShow) }
    }

    Connections {
        target: topMenu.rootObject
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                searchBox.restorePlaceholder();
                navRepeater.itemAt(2).badge.count = 0;
                navRepeater.itemAt(3).badge.count = 0;
            } else if (signalCmd === "unReadNum") {
                navRepeater.itemAt(2).badge.count = Number(signalValue) || 0;
            } else if (signalCmd === "CanUpdateNum") {
                navRepeater.itemAt(3).badge.count = Number(signalValue) || 0;
            }
        }
    }
}
