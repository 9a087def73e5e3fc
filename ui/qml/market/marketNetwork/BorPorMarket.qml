// The partner market's big games; the page asks for its scroll position to place its pop-ups.
import QtQuick 2.15
import MyWebView 1.0
import "../../../res/Cmd.js" as Cmd

MarketWebPage {
    pageName: "borpo"
    startUrl: MarketSites.partnerUrl("/biggame")
    requestCode: Cmd.APP_UI_BORPO_MARKET_SETUP
    statusCode: Cmd.APP_UI_BORPO_MARKET_STATUS
    answersScroll: true
}
