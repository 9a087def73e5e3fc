// The partner market's must-have apps.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

MarketWebPage {
    pageName: "apkol"
    startUrl: MarketSites.partnerUrl("/bibei")
    requestCode: Cmd.APP_UI_APKOL_MARKET_SETUP
    statusCode: Cmd.APP_UI_APKOL_MARKET_STATUS
}
