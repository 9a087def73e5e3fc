// What the QML test programs share: the program's resources and the fake DataPool that records what
// a screen sends, reached from the tests as poolHub (requests(), clear(), notify(), respond()).
#pragma once

#include "fakes/recordingdatapool.h"
#include "testsupport.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>

namespace testsupport {

inline void registerRecordingScreens(QQmlEngine *engine)
{
    qmlRegisterType<RecordingDataPool>("MyDataPool", 1, 1, "DataPool");
    engine->rootContext()->setContextProperty(QStringLiteral("poolHub"), RecordingPoolHub::instance());
    engine->rootContext()->setContextProperty(QStringLiteral("testPictures"), TestPictures::instance());
}

// Where a run in a real window keeps its screenshots; empty in an offscreen run.
inline QString screenshotDir()
{
    return qEnvironmentVariable("MARLO_SCREENSHOT_DIR");
}

inline bool makeScreenshotDir()
{
    return QDir().mkpath(screenshotDir());
}

} // namespace testsupport
