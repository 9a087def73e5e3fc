// The partner market's software centre; the only market page loaded when the screen is made.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

MarketWebPage {
    pageName: "tarn"
    startUrl: MarketSites.partnerUrl("/1")
    requestCode: Cmd.APP_UI_TARNMARKET_SETUP
    statusCode: Cmd.APP_UI_TARNMARKET_STATUS
    answersStatusQuery: true
    Component.onCompleted: goStart()
}
