// The apps page of the main window: the left menu and the content with the phone's apps and the
// web markets. It keeps the counts of the menu and follows the connection's states.
import QtQuick 2.15
import MyDataPool 1.1
import "../../res/Cmd.js" as Cmd
import "../icontrol/OperateOutcomes.js" as Outcomes
import "leftMarketUi"
import "midMarketUi"

Item {
    id: marketUI
    objectName: "marketUI"
    property var rootObject: null
    property var mainRoot: null
    property string pageType: Cmd.MarketPageTypeLocal
    property string pageName: Cmd.MarketPageNameSoftUpdate
    property alias leftMenu: leftMenu
    property alias content: content
    signal signalClickConnectToPhone(bool clicked)

    function selectPage(name, type) {
        pageName = name;
        pageType = type;
        if (type === Cmd.MarketPageTypeLocal) {
            if (name === Cmd.MarketPageNameSoftTotal)
                pool.slotRequestData(Cmd.QUERY_LOACAL_MARKET_TOTAL, [""]);
            else if (name === Cmd.MarketPageNameSoftUpdate)
                pool.slotRequestData(Cmd.QUERY_LOACAL_MARKET_UPDATE, [""]);
            leftMenu.select(name);
        }
        content.showPage(name);
    }

    function setUpdateCount(count) {
        if (leftMenu.updateCount === count)
            return;
        leftMenu.updateCount = count;
        if (rootObject)
            rootObject.emitSignal("state", "CanUpdateNum", String(count));
    }

    Marketleftmenucontrol {
        id: leftMenu
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        onEntryClicked: marketUI.selectPage(name, type)
    }

    MarketContent {
        id: content
        anchors { left: leftMenu.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        mainRoot: marketUI.mainRoot
        onSignalClickConnectToPhone: marketUI.signalClickConnectToPhone(clicked)
        onPartnerSelected: {
            leftMenu.select("tarn");
            marketUI.pageName = "tarn";
            marketUI.pageType = Cmd.MarketPageTypeNetWork;
        }
        onWlanSwitchToUsb: {
            if (marketUI.rootObject)
                marketUI.rootObject.emitSignal("state", Cmd.CHANGE_TO_NO_DEVICE_PAGE, "");
            marketUI.signalClickConnectToPhone(true);
            content.wlanTipShown = false;
            pool.slotRequestData(Cmd.CHANGE_CONNECTTION_TYPE, []);
        }
    }

    DataPool {
        id: pool
        onSignalNotifyUI: {
            if (code === Cmd.LOCAL_SOFT_COUNT || code === Cmd.UPDATE_SOFT_COUNT) {
                pool.slotRequestData(code, [""]);
            } else if (code === Cmd.MARKET_MODEL_DATA_CHANGED && !error) {
                marketUI.selectPage(marketUI.pageName, marketUI.pageType);
            } else if (code === Cmd.TRADE_VL_REQUEST_SOFT) {
                leftMenu.installedCount = 0;
                marketUI.setUpdateCount(0);
            }
        }
        onSignalResponseDataReady: {
            var unread = Outcomes.pageLoadFailed(error, code, data, Cmd.TRADE_VL_REQUEST_SOFT);
            if (unread !== null)
                leftMenu.countsUnread = unread;
            if (error || data.length === 0)
                return;
            if (code === Cmd.LOCAL_SOFT_COUNT)
                leftMenu.installedCount = Number(data[0]) || 0;
            else if (code === Cmd.UPDATE_SOFT_COUNT)
                marketUI.setUpdateCount(Number(data[0]) || 0);
            else if (code === Cmd.TRADE_VL_REQUEST_SOFT) {
                leftMenu.installedCount = 0;
                marketUI.setUpdateCount(0);
            }
        }
    }

    Connections {
        target: marketUI.rootObject
        ignoreUnknownSignals: true
        function onSignalMainStateChanged(signalCmd, signalValue) {
            if (signalCmd === Cmd.CHANGE_TO_DEVICE_CONNECT_PAGE) {
                content.hasDevice = true;
                marketUI.selectPage(Cmd.MarketPageNameSoftUpdate, Cmd.MarketPageTypeLocal);
                var wlan = String(signalValue) === "2";
                content.wlanPages = wlan;
                content.wlanTipShown = wlan;
            } else if (signalCmd === Cmd.CHANGE_TO_NO_DEVICE_PAGE) {
                content.hasDevice = false;
                leftMenu.countsUnread = false;
                leftMenu.installedCount = 0;
                marketUI.setUpdateCount(0);
                leftMenu.select(Cmd.MarketPageNameSoftUpdate);
                content.wlanTipShown = false;
            } else if (signalCmd === Cmd.CurrentSoftContents) {
                content.search(signalValue);
            }
        }
        function onSignalMainUserDefined(signalCmd, signalValue) {
            if (signalCmd === Cmd.MENTIONS_UI_SCREENSHOOTINUSBMODEL)
                content.wlanPages = false;
        }
    }
}
