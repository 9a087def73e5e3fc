// The second wallpaper site; it starts empty and loads its start page when it is first chosen.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

WallPaperWebPage {
    pageName: "fpwallpaper"
    baseUrl: MarketSites.fpWallpaperUrl()
    downloadCode: Cmd.APP_UI_FPWALLPAPER_SETUP
}
