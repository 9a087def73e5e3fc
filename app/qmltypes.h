// The native types the QML instantiates and the resources it is read from.
#pragma once

// Registers DataInterface as DataPool 1.1 of module MyDataPool, then QWheelArea as MyWheelArea 1.1
// of module MyWheelArea. Runs before any QML is loaded.
void registerMarloQmlTypes();
// Registers the web page item WebView 1.0 of module MyWebView and its singleton MarketSites (the
// configured market addresses). Part of registerMarloQmlTypes; on its own for screen tests.
void registerMarloWebTypes();
// Registers the picture pages' list model PictureListModel 1.0 of module MyPictureModel. Part of
// registerMarloQmlTypes; on its own for screen tests.
void registerMarloPictureTypes();

// Makes the screens (qrc:/UI/...) and the pictures (:/Image/...) of the program's library available.
void registerMarloResources();
