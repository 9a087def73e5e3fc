// The switching area of the wallpaper page: the camera album and the picture library while a phone
// is connected (the no-phone page otherwise) and the two wallpaper web sites.
import QtQuick 2.15
import "../../icontrol"
import "../.."
import "../wallpaperMid"

Item {
    id: content
    property bool connected: false
    property var rootObject: null
    property bool menuShown: true
    property alias photoPage: photoPage
    property alias libraryPage: libraryPage
    property alias aibizhiPage: aibizhiPage
    property alias fpPage: fpPage
    readonly property Item currentPage: tabs.currentTab
    signal signalClickConnectToPhone(bool clicked)
    signal expandToggled()

    function showPage(name) {
        if (name === "aibizhi") {
            tabs.currentTab = aibizhiPage;
        } else if (name === "fpwallpaper") {
            if (fpPage.webView.url.toString() === "")
                fpPage.goHome();
            tabs.currentTab = fpPage;
        } else if (!connected) {
            tabs.currentTab = noPhonePage;
        } else {
            tabs.currentTab = name === "phoneImgLib" ? libraryPage : photoPage;
            tabs.currentTab.setPhotoFocuse();
        }
    }

    TabGroup {
        id: tabs
        anchors.fill: parent
        currentTab: noPhonePage

        Item {
            id: noPhonePage
            objectName: "wallpaperNoPhonePage"
            width: parent.width; height: parent.height
            UnconnectPhoneUi {
                anchors.centerIn: parent
                onSignalClickConnectToPhone: content.signalClickConnectToPhone(clicked)
            }
        }
        WallPaperPhonePhoto {
            id: photoPage
            width: parent.width; height: parent.height
            rootObject: content.rootObject
            onSignalRefreshed: libraryPage.clearList()
        }
        WallPaperAllImg {
            id: libraryPage
            width: parent.width; height: parent.height
            rootObject: content.rootObject
            onSignalRefreshed: photoPage.clearList()
        }
        AibizhiMarket {
            id: aibizhiPage
            objectName: "aibizhiPage"
            width: parent.width; height: parent.height
            menuShown: content.menuShown
            onExpandToggled: content.expandToggled()
        }
        FpWallPaper {
            id: fpPage
            objectName: "fpWallPaperPage"
            width: parent.width; height: parent.height
            menuShown: content.menuShown
            onExpandToggled: content.expandToggled()
        }
    }
}
