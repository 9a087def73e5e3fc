// The outside market's page. No menu entry shows it, so it never loads.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

MarketWebPage {
    pageName: "mayi"
    startUrl: MarketSites.outerMarketUrl
    requestCode: Cmd.APP_UI_MUMAYI_MARKET_SETUP
    statusCode: Cmd.APP_UI_MUMAYI_MARKET_STATUS
    answersStatusQuery: true
}
