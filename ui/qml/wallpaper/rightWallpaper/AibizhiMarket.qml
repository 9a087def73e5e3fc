// The first wallpaper site, on the wallpaper partner's host. It opens with a default phone until
// the connected phone's own query (40030) arrives; nothing is fetched before it is first shown.
import QtQuick 2.15
import MyDataPool 1.1
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

WallPaperWebPage {
    id: aibizhi
    pageName: "aibizhi"
    baseUrl: MarketSites.wallpaperPageUrl("")
    query: "platform=android&brand=htc&model=G7&screen_width=480&screen_height=800&android_apilevel=15&android_screenlayout=7"
    downloadCode: Cmd.APP_UI_AIBIZHIMARKET_SETUP
    answersStatusQuery: true

    DataPool {
        onSignalNotifyUI: {
            if (!error && code === Cmd.APP_UI_WALLPAPER_URL && data.length > 0) {
                aibizhi.query = data[0];
                if (aibizhi.visible || aibizhi.webView.url.toString() !== "")
                    aibizhi.webView.url = aibizhi.homeUrl();
            }
        }
    }
    function startWhenShown() {
        if (visible && webView.url.toString() === "")
            webView.url = homeUrl();
    }
    onVisibleChanged: startWhenShown()
    Component.onCompleted: startWhenShown()
}
