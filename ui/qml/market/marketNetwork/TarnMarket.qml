// The partner market's software centre; it opens at its start page when it is first shown.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

MarketWebPage {
    pageName: "tarn"
    startUrl: MarketSites.partnerUrl("/1")
    requestCode: Cmd.APP_UI_TARNMARKET_SETUP
    statusCode: Cmd.APP_UI_TARNMARKET_STATUS
    answersStatusQuery: true
    function startWhenShown() {
        if (visible && webView.url.toString() === "")
            goStart();
    }
    onVisibleChanged: startWhenShown()
    Component.onCompleted: startWhenShown()
}
