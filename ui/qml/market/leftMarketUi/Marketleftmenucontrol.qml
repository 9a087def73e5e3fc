// The market screen's left menu: the phone's installed and updatable apps with their counts, and
// the markets header that folds the market entries open and shut.
import QtQuick 2.15
import "../../../res/Cmd.js" as Cmd
import "../../../res/Text.js" as Txt

Rectangle {
    id: menu
    property int installedCount: 0
    property int updateCount: 0
    // The phone's apps could not be read: the counts say so instead of a zero.
    property bool countsUnread: false
    property string selected: Cmd.MarketPageNameSoftUpdate
    property bool marketsShown: true
    signal entryClicked(string name, string type)
    width: 168
    color: "#f3f5f8"

    function select(name) {
        selected = name;
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 6 }
        Repeater {
            model: [
                { name: "header", label: Txt.strMarketManager, icon: Txt.img_market_soft_manager, type: "", sub: false },
                { name: Cmd.MarketPageNameSoftTotal, label: Txt.strMarketInstalled, icon: Txt.img_market_installed,
                  type: Cmd.MarketPageTypeLocal, sub: false, count: 1 },
                { name: Cmd.MarketPageNameSoftUpdate, label: Txt.strMarketCanUpdate, icon: Txt.img_market_canUpdate,
                  type: Cmd.MarketPageTypeLocal, sub: false, count: 2 },
                { name: "market", label: Txt.strMarketMarkets, icon: Txt.img_market_market, type: Cmd.MarketPageTypeNetWork, sub: false },
                { name: "tarn", label: Txt.strMarketTarn, icon: Txt.img_market_soft_center, type: Cmd.MarketPageTypeNetWork, sub: true },
                { name: "motou", label: Txt.strMarketGames, icon: Txt.img_market_game_soft, type: Cmd.MarketPageTypeNetWork, sub: true },
                { name: "borpo", label: Txt.strMarketBigGames, icon: Txt.img_market_big_game_soft, type: Cmd.MarketPageTypeNetWork, sub: true },
                { name: "apkol", label: Txt.strMarketMustHave, icon: Txt.img_market_must_soft, type: Cmd.MarketPageTypeNetWork, sub: true },
                { name: "7xz", label: Txt.strMarketTopics, icon: Txt.img_market_smart_host, type: Cmd.MarketPageTypeNetWork, sub: true },
                { name: "mayi", label: Txt.strMarketLatestHot, icon: Txt.img_market_least_hot, type: Cmd.MarketPageTypeNetWork, sub: true, hidden: true }
            ]
            delegate: Rectangle {
                objectName: "entry_" + modelData.name
                readonly property bool isHeader: modelData.name === "header"
                width: menu.width
                height: visible ? 34 : 0
                visible: !modelData.hidden && (!modelData.sub || menu.marketsShown)
                color: menu.selected === modelData.name && !isHeader ? "#dbe8f5" : (area.containsMouse && !isHeader ? "#e8eef5" : "transparent")
                Row {
                    anchors { left: parent.left; leftMargin: modelData.sub ? 30 : 12; verticalCenter: parent.verticalCenter }
                    spacing: 6
                    Image { anchors.verticalCenter: parent.verticalCenter; source: modelData.icon }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label + (!modelData.count ? ""
                                                 : "(" + (menu.countsUnread ? Txt.strLoadFailedValue
                                                          : modelData.count === 1 ? menu.installedCount : menu.updateCount) + ")")
                        color: isHeader ? "#8a98a6" : "#33414f"
                        font { family: Txt.textType; pixelSize: isHeader ? 13 : 12; bold: isHeader }
                    }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    enabled: !parent.isHeader
                    hoverEnabled: true
                    onClicked: {
                        if (modelData.name === "market")
                            menu.marketsShown = !menu.marketsShown;
                        menu.select(modelData.name);
                        menu.entryClicked(modelData.name, modelData.type);
                    }
                }
            }
        }
    }
    Rectangle { anchors { right: parent.right; top: parent.top; bottom: parent.bottom } width: 1; color: "#d6dde5" }
}
