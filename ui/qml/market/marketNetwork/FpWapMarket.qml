// The partner market's game centre.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

MarketWebPage {
    pageName: "motou"
    startUrl: MarketSites.partnerUrl("/2")
    requestCode: Cmd.APP_UI_FPWAPMARKET_SETUP
    statusCode: Cmd.APP_UI_FPWAPMARKET_STATUS
    preferredHeight: 760
}
