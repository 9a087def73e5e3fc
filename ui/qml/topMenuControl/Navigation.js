// The navigation buttons of the top bar and the rules of the search box.
.pragma library
.import "qrc:/UI/res/Text.js" as Txt

// In button order: text, the page's index in the tab group, the focus value sent (-1: none),
// the page key, the icon and whether the button shows.
var buttons = [
    { text: Txt.strNavHome, page: 0, focus: 0, key: Txt.strPageHome, icon: Txt.homeSourceN, shown: true },
    { text: Txt.strNavContact, page: 1, focus: 1, key: Txt.strPageContactMobile, icon: Txt.contactSourceN, shown: true },
    { text: Txt.strNavMessage, page: 2, focus: 2, key: Txt.strPageMessageTotal, icon: Txt.messageSourceN, shown: true,
      badge: false },
    { text: Txt.strNavSoft, page: 3, focus: 3, key: Txt.strPageMarketInstalled, icon: Txt.softSourceN, shown: true },
    { text: Txt.strNavMusic, page: 6, focus: 4, key: Txt.strPageMusic, icon: Txt.musicSourceN, shown: true },
    { text: Txt.strNavWallpaper, page: 5, focus: 5, key: Txt.strPageWallpaper, icon: Txt.wallpaperSourceN, shown: true },
    { text: Txt.strNavVideo, page: 4, focus: -1, key: Txt.strPageVideo, icon: Txt.videoSourceN, shown: false }
];

// The button of a page index, or -1.
function buttonOfPage(page) {
    for (var i = 0; i < buttons.length; ++i) {
        if (buttons[i].page === page)
            return i;
    }
    return -1;
}

// The focus value that searchPostion sends for a page, or -1.
function searchFocusOfPage(page) {
    return page >= 1 && page <= 3 ? page : -1;
}

// What a search text does on a page: "hide" (nothing to search: the results frame hides),
// "search" (ask the native search and show the results frame empty), "soft" (broadcast the text
// to the app pages) or "none".
function searchAction(page, text) {
    if (String(text).replace(/\s/g, "") === "")
        return "hide";
    if (page >= 0 && page <= 2)
        return "search";
    if (page === 3)
        return "soft";
    return "none";
}

// The page index of a page key that searchPostion receives ("mobileContact", "messageTotal", ...).
function pageOfModel(modelName) {
    var name = String(modelName);
    if (name === Txt.strPageHome)
        return 0;
    // The search pop-up's rows name their page by its title.
    if (name === "通讯")
        return 1;
    if (name === "短信")
        return 2;
    if (name.indexOf("ontact") >= 0 || name.indexOf("alllog") >= 0)
        return 1;
    if (name.indexOf("message") === 0)
        return 2;
    if (name.indexOf("market") === 0)
        return 3;
    if (name === Txt.strPageVideo)
        return 4;
    if (name === Txt.strPageWallpaper)
        return 5;
    if (name === Txt.strPageMusic)
        return 6;
    return -1;
}
