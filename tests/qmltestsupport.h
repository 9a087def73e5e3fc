// What the QML test programs share: the program's resources and the fake DataPool that records what
// a screen sends, reached from the tests as poolHub (requests(), clear(), notify(), respond()).
#pragma once

#include "app/qmltypes.h"
#include "fakes/recordingdatapool.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace testsupport {

inline void registerRecordingScreens(QQmlEngine *engine)
{
    registerMarloResources();
    qmlRegisterType<RecordingDataPool>("MyDataPool", 1, 1, "DataPool");
    engine->rootContext()->setContextProperty(QStringLiteral("poolHub"), RecordingPoolHub::instance());
}

} // namespace testsupport
