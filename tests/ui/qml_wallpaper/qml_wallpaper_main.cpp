// Runs the wallpaper page's tests with the program's resources, a fake DataPool, the real picture
// model and web page item, a fake wallpaper site on loopback and JPEG files made for the test.
#include "app/qmltypes.h"
#include "core/constants.h"
#include "fakes/fakewebservice.h"
#include "qmltestsupport.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

class WallpaperHub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString site READ site CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
public:
    static WallpaperHub *instance()
    {
        static WallpaperHub hub;
        return &hub;
    }
    FakeWebService web;
    QTemporaryDir files;

    QString site() const { return QStringLiteral("http://") + web.hostAndPort(); }
    QString screenshotDir() const { return testsupport::screenshotDir(); }

    // The paths and queries the wallpaper site was asked for, in order.
    Q_INVOKABLE QStringList webTargets() const { return web.targets(); }
    // A JPEG of that size: a colour with a lighter disc, so that every picture looks its own.
    Q_INVOKABLE QString makePicture(const QString &name, int width, int height, const QString &colour)
    {
        const QString path = files.path() + QLatin1Char('/') + name;
        return testsupport::writePicture(path, QSize(width, height), QColor(colour)) ? path : QString();
    }
    Q_INVOKABLE bool saveDir() const { return testsupport::makeScreenshotDir(); }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testsupport::failOnQmlErrors(engine);
        WallpaperHub *hub = WallpaperHub::instance();
        if (!hub->web.listen() || !hub->files.isValid())
            qFatal("the fake wallpaper site did not start");
        hub->web.loadFixtures(QStringLiteral(MARLO_TEST_FIXTURES "/wallpaperweb"));
        applyWallpaperPageUrls(hub->web.hostAndPort(), hub->site() + QStringLiteral("/fp/"));

        testsupport::registerRecordingScreens(engine);
        registerMarloWebTypes();
        registerMarloPictureTypes();
        engine->rootContext()->setContextProperty(QStringLiteral("wallpaperHub"), hub);
    }
};

int main(int argc, char **argv)
{
    // The web pages need a widget application.
    QApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qml_wallpaper", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "qml_wallpaper_main.moc"
