/*
 * Makes C++ classes available to QML by module and name. One entry point registers two types
 * itself, then calls the two narrower functions.
 */
#include "app/qmltypes.h"

#include "app/datainterface.h"
#include "app/marketwebview.h"
#include "app/qwheelarea.h"
#include "media/picturelistmodel.h"

#include <QtQml>

void registerMarloQmlTypes()
{
    qmlRegisterType<DataInterface>("MyDataPool", 1, 1, "DataPool");
    qmlRegisterType<QWheelArea>("MyWheelArea", 1, 1, "MyWheelArea");
    registerMarloWebTypes();
    registerMarloPictureTypes();
}

void registerMarloWebTypes()
{
    qmlRegisterType<MarketWebView>("MyWebView", 1, 0, "WebView");
    // The engine runs this callback when QML first needs the singleton, and owns the object it
    // returns.
    qmlRegisterSingletonType<MarketSites>("MyWebView", 1, 0, "MarketSites",
                                          [](QQmlEngine *, QJSEngine *) -> QObject * { return new MarketSites; });
}

void registerMarloPictureTypes()
{
    qmlRegisterType<PictureListModel>("MyPictureModel", 1, 0, "PictureListModel");
}
