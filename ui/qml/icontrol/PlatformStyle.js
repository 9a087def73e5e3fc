// The few style values the tab group and the search boxes read: our own stand-ins for the
// platform, private and screen style objects of a mobile component set.
.pragma library

var platformStyle = {
    paddingSmall: 4,
    paddingMedium: 6,
    paddingLarge: 10,
    fontSizeSmall: 12,
    fontSizeMedium: 14,
    graphicSizeSmall: 14,
    graphicSizeTiny: 10,
    colorNormalLight: "#4a4a4a",
    colorNormalMid: "#9a9a9a",
    colorDisabledMid: "#b5b5b5"
};

var privateStyle = {
    textFieldHeight: 26,
    borderFocused: "#6bb3ca",
    borderNormal: "#b5b5b5",
    clearButton: "qrc:/Image/main_top/search_clear.png",
    searchIcon: "qrc:/Image/main_top/search.png",
    fadeDuration: 250
};

var screen = {
    width: 978,
    height: 686,
    currentOrientation: 1
};
