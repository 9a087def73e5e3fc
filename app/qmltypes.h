// The native types the QML instantiates. The screens and pictures they are read from register
// themselves: their resources are linked into the program as objects (marlo_ui).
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
