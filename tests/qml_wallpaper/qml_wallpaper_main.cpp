// Runs the wallpaper page's tests with the program's resources, a fake DataPool, the real picture
// model and web page item, a fake wallpaper site on loopback and JPEG files made for the test.
#include "app/core/constants.h"
#include "app/qmltypes.h"
#include "fakes/fakewebservice.h"
#include "qmltestsupport.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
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
    QString screenshotDir() const { return qEnvironmentVariable("MARLO_SCREENSHOT_DIR"); }

    // The paths and queries the wallpaper site was asked for, in order.
    Q_INVOKABLE QStringList webTargets() const
    {
        QStringList targets;
        for (const FakeWebRequest &request : web.requests())
            targets << QString::fromUtf8(request.target);
        return targets;
    }
    // A JPEG of that size: a colour band with a lighter disc, so that every picture looks its own.
    Q_INVOKABLE QString makePicture(const QString &name, int width, int height, const QString &colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(colour));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(colour).lighter(160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(width * 0.6, height * 0.45), height * 0.3, height * 0.3);
        painter.end();
        const QString path = files.path() + QLatin1Char('/') + name;
        return image.save(path, "JPG") ? path : QString();
    }
    Q_INVOKABLE bool saveDir() const { return QDir().mkpath(screenshotDir()); }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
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
