// Puts the web facade, the request builders and the market's cookie in place. Called once from
// the GUI thread at start-up, before the first web request.
#pragma once

class HManager;

HManager *installMarketWeb();
