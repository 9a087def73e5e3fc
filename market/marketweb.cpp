#include "market/marketweb.h"

#include "market/hmanager.h"
#include "market/tarncookie.h"
#include "market/tarnrequests.h"
#include "market/wallpaperrecommend.h"
#include "processors/startupseams.h"

HManager *installMarketWeb()
{
    registerMarketRequestBuilders();
    registerWallpaperRequestBuilder();
    TarnChangeHttpCookie *cookie = TarnChangeHttpCookie::instance();
    // The common information is processed on a bulk worker; start() moves to the GUI thread.
    StartupSessionHooks hooks = startupSessionHooks();
    hooks.startMarketCookie = [cookie] { cookie->start(); };
    setStartupSessionHooks(hooks);
    return HManager::instance();
}
