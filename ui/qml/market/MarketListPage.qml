// An app list with its header and the rows' pop-up menu. The page that holds it does the row
// actions: the list only selects rows and says what was clicked.
import QtQuick 2.15
import "../../res/Text.js" as Txt
import "../icontrol"
import ".."

Item {
    id: list
    objectName: "marketListPage"
    property var listModel: null
    property bool updatePage: false
    property var menuItems: []
    property alias view: view
    property alias header: listHeader
    property alias menu: menu
    // The row-click action of the page, after the row was selected or its check flipped.
    signal signalRowAction(int row)
    // A left click (also the selection of a right click), after the row-click action.
    signal signalLeftClicked(int row)
    signal signalRowButton(int row, real mx, real my)
    signal signalCancelMove(int row)
    signal signalMenuAction(string action)

    function leftClick(row) {
        if (!listModel || row < 0 || row >= view.count)
            return;
        if (view.count !== 1)
            listHeader.headerChecked = false;
        view.currentIndex = row;
        listModel.setSignalCheckedByIndex(row, true);
        signalRowAction(row);
        signalLeftClicked(row);
    }
    function checkClick(row) {
        if (!listModel || row < 0 || row >= view.count)
            return;
        listHeader.headerChecked = false;
        listModel.setCheckedByIndex(row, !listModel.isMarketChecked(row));
        signalRowAction(row);
    }
    function rightClick(row, x, y) {
        if (!listModel.isMarketChecked(row))
            leftClick(row);
        openMenu(x, y);
    }
    // The menu at a point of the window, moved left or up when it would leave the list.
    function openMenu(x, y) {
        var p = list.mapFromItem(null, x, y);
        menu.x = p.x + menu.width > list.width ? Math.max(0, p.x - menu.width) : p.x;
        menu.y = p.y + menu.height > list.height ? Math.max(0, p.y - menu.height) : p.y;
        menu.visible = true;
    }
    function closeMenu() {
        menu.visible = false;
    }
    // Centres the row of the package, makes it current and selects it; false when it is not listed.
    function searchPostion(packageName) {
        if (!listModel)
            return false;
        var row = listModel.searchMarketDataByPackageName(packageName);
        if (row < 0)
            return false;
        view.positionViewAtIndex(row, ListView.Center);
        leftClick(row);
        return true;
    }

    MarketLocalTop {
        id: listHeader
        width: parent.width
        listModel: list.listModel
        hasRows: view.count > 0
    }

    ListView {
        id: view
        objectName: "marketListView"
        anchors { left: parent.left; right: parent.right; top: listHeader.bottom; bottom: parent.bottom }
        clip: true
        model: list.listModel
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1
        onContentYChanged: list.closeMenu()
        delegate: IMarketListItem {
            width: view.width
            rowIndex: index
            appName: model.appName
            appSize: model.appSize
            iconUrl: model.iconUrl
            isChecked: model.isChecked
            isSDCard: model.isSDCard
            moveStates: model.moveStates
            updatePage: list.updatePage
            onLeftClicked: { list.closeMenu(); list.leftClick(index); }
            onRightClicked: list.rightClick(index, mx, my)
            onCheckClicked: { list.closeMenu(); list.checkClick(index); }
            onRowButtonClicked: { list.closeMenu(); list.signalRowButton(index, mx, my); }
            onCancelClicked: { list.closeMenu(); list.signalCancelMove(index); }
        }
    }
    ScrollBar { flickableItem: view }

    // A press anywhere outside the open menu closes it.
    MouseArea {
        objectName: "menuCatcher"
        anchors.fill: parent
        visible: menu.visible
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: { list.closeMenu(); mouse.accepted = true; }
    }
    Rectangle {
        id: menu
        objectName: "marketRowMenu"
        visible: false
        width: 150
        height: menuColumn.height + 4
        radius: 3
        color: "white"
        border { width: 1; color: "#c5d2de" }
        Column {
            id: menuColumn
            y: 2
            width: parent.width
            Repeater {
                model: list.menuItems
                MenuItem {
                    width: menuColumn.width
                    text: modelData
                    onClicked: {
                        list.closeMenu();
                        list.signalMenuAction(modelData);
                    }
                }
            }
        }
    }
}
