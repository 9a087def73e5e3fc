// The market screen's content: the phone's installed and updatable apps, the no-phone page and
// the web market pages, one shown at a time. Hidden pages keep their page and hear every notice.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd
import "../../icontrol"
import "../.."
import "../marketNetwork"

Item {
    id: content
    property bool hasDevice: false
    property int currentSoftPage: 3
    property string marketPageName: ""
    property var mainRoot: null
    property bool wlanPages: false      // the five menu pages show the WLAN hint
    property bool wlanTipShown: false
    readonly property var webPages: [tarnPage, fpWapPage, borPorPage, apkOLPage, sevenPage]
    signal signalClickConnectToPhone(bool clicked)
    signal partnerSelected()
    signal wlanSwitchToUsb()

    function webPageNamed(name) {
        switch (name) {
        case "tarn": return tarnPage;
        case "motou": return fpWapPage;
        case "borpo": return borPorPage;
        case "apkol": return apkOLPage;
        case "7xz": return sevenPage;
        }
        return null;
    }

    function showLocal(loader, index, name) {
        currentSoftPage = index;
        marketPageName = name;
        if (!hasDevice) {
            tabs.currentTab = noPhonePage;
            return;
        }
        tabs.currentTab = loader;
        if (loader.item && loader.item.clearSelections)
            loader.item.clearSelections();
    }

    function showPage(name) {
        if (name === Cmd.MarketPageNameSoftTotal) {
            showLocal(softLoader, 0, name);
        } else if (name === Cmd.MarketPageNameSoftUpdate) {
            showLocal(upSoftLoader, 1, name);
        } else if (name === "market") {
            tabs.currentTab = tarnPage;
            currentSoftPage = 2;
            marketPageName = name;
        } else {
            var page = webPageNamed(name);
            if (!page)
                return;
            // A page left after browsing starts again at its start page.
            if (tabs.currentTab !== page)
                page.goStart();
            tabs.currentTab = page;
            currentSoftPage = 3 + webPages.indexOf(page);
            marketPageName = name;
        }
    }

    function search(text) {
        var url = MarketSites.searchUrl(text);
        if (currentSoftPage === 0 || currentSoftPage === 1) {
            if (tarnPage.webView.url.toString() === "" && tarnPage.startUrl === "")
                return;
            partnerSelected();
            tabs.currentTab = tarnPage;
            currentSoftPage = 3;
            marketPageName = "tarn";
            tarnPage.search(url);
        } else if (tabs.currentTab && tabs.currentTab.search) {
            tabs.currentTab.search(url);
        }
    }

    onHasDeviceChanged: tabs.currentTab = hasDevice ? softLoader : noPhonePage

    TabGroup {
        id: tabs
        anchors.fill: parent
        currentTab: tarnPage

        // The phone's own apps (their pages are files of their own).
        Loader {
            id: softLoader
            objectName: "softPage"
            width: parent.width; height: parent.height
            source: "qrc:/UI/qml/market/SoftPage.qml"
        }
        Loader {
            id: upSoftLoader
            objectName: "upSoftPage"
            width: parent.width; height: parent.height
            source: "qrc:/UI/qml/market/UpSoftPage.qml"
        }
        Item {
            id: noPhonePage
            objectName: "noPhonePage"
            width: parent.width; height: parent.height
            UnconnectPhoneUi {
                anchors.centerIn: parent
                onSignalClickConnectToPhone: content.signalClickConnectToPhone(clicked)
            }
        }
        TarnMarket {
            id: tarnPage
            objectName: "tarnPage"
            width: parent.width; height: parent.height
            mainRoot: content.mainRoot
            wlanPage: content.wlanPages; wlanTipShown: content.wlanTipShown
            onWlanSwitchToUsb: content.wlanSwitchToUsb()
            onWlanTipsClosed: content.wlanTipShown = false
        }
        FpWapMarket {
            id: fpWapPage
            objectName: "fpWapPage"
            width: parent.width; height: parent.height
            mainRoot: content.mainRoot
            wlanPage: content.wlanPages; wlanTipShown: content.wlanTipShown
            onWlanSwitchToUsb: content.wlanSwitchToUsb()
            onWlanTipsClosed: content.wlanTipShown = false
        }
        BorPorMarket {
            id: borPorPage
            objectName: "borPorPage"
            width: parent.width; height: parent.height
            mainRoot: content.mainRoot
            wlanPage: content.wlanPages; wlanTipShown: content.wlanTipShown
            onWlanSwitchToUsb: content.wlanSwitchToUsb()
            onWlanTipsClosed: content.wlanTipShown = false
        }
        ApkOLMarket {
            id: apkOLPage
            objectName: "apkOLPage"
            width: parent.width; height: parent.height
            mainRoot: content.mainRoot
            wlanPage: content.wlanPages; wlanTipShown: content.wlanTipShown
            onWlanSwitchToUsb: content.wlanSwitchToUsb()
            onWlanTipsClosed: content.wlanTipShown = false
        }
        SevenXiaZMarket {
            id: sevenPage
            objectName: "sevenPage"
            width: parent.width; height: parent.height
            mainRoot: content.mainRoot
            wlanPage: content.wlanPages; wlanTipShown: content.wlanTipShown
            onWlanSwitchToUsb: content.wlanSwitchToUsb()
            onWlanTipsClosed: content.wlanTipShown = false
        }
        MumayiMarket {
            id: mumayiPage
            objectName: "mumayiPage"
            width: parent.width; height: parent.height
            mainRoot: content.mainRoot
        }
    }
}
