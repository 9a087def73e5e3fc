// The partner market's featured topics.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

MarketWebPage {
    pageName: "7xz"
    startUrl: MarketSites.partnerUrl("/special")
    requestCode: Cmd.APP_UI_SEVENXZ_MARKET_SETUP
    statusCode: Cmd.APP_UI_SEVENXZ_MARKET_STATUS
}
