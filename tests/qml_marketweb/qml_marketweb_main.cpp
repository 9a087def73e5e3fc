// Runs the market screen's tests with the real web page item against fake web services on
// loopback (the market's pages and one site the program does not know) and a fake DataPool.
#include "app/core/constants.h"
#include "app/qmltypes.h"
#include "app/qwheelarea.h"
#include "fakes/fakewebservice.h"
#include "fakes/recordingdatapool.h"

#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>
#include <QtQuickTest>

// What the screens sent (through the recording pools) and the two web services.
class MarketHub : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString partner READ partner CONSTANT)
    Q_PROPERTY(QString foreign READ foreign CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
public:
    static MarketHub *instance()
    {
        static MarketHub hub;
        return &hub;
    }
    FakeWebService market;
    FakeWebService elsewhere;

    QString partner() const { return QStringLiteral("http://") + market.hostAndPort(); }
    QString foreign() const { return QStringLiteral("http://") + elsewhere.hostAndPort(); }
    QString screenshotDir() const { return qEnvironmentVariable("MARLO_SCREENSHOT_DIR"); }

    Q_INVOKABLE void notify(bool error, int code, const QStringList &data)
    {
        RecordingPoolHub::instance()->notify(error, code, data);
    }
    Q_INVOKABLE void respond(bool error, int code, const QStringList &data)
    {
        RecordingPoolHub::instance()->respond(error, code, data);
    }
    Q_INVOKABLE QVariantList requests() const { return RecordingPoolHub::instance()->requests(); }
    Q_INVOKABLE void clear() { RecordingPoolHub::instance()->clear(); }
    // The request targets the market's pages received, in order ("/1", "/search?q=...").
    Q_INVOKABLE QStringList webTargets() const
    {
        QStringList targets;
        for (const FakeWebRequest &request : market.requests())
            targets << QString::fromUtf8(request.target);
        return targets;
    }
    Q_INVOKABLE int webCount(const QString &path) const
    {
        int count = 0;
        for (const FakeWebRequest &request : market.requests())
            count += QString::fromUtf8(request.path()) == path;
        return count;
    }
    Q_INVOKABLE bool saveDir() const { return QDir().mkpath(screenshotDir()); }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        MarketHub *hub = MarketHub::instance();
        if (!hub->market.listen() || !hub->elsewhere.listen())
            qFatal("the fake web services did not start");
        hub->market.loadFixtures(QStringLiteral(MARLO_TEST_FIXTURES "/marketweb"));
        hub->elsewhere.loadFixtures(QStringLiteral(MARLO_TEST_FIXTURES "/marketweb-foreign"));
        // The market's pages are ours; the outside market sits on the same fake under /mayi.
        applyWebEndpoints(hub->market.hostAndPort(), QString(), QString());
        applyMarketPageUrls(hub->partner() + QStringLiteral("/mayi"), QString());

        registerMarloResources();
        registerMarloWebTypes();
        qmlRegisterType<RecordingDataPool>("MyDataPool", 1, 1, "DataPool");
        qmlRegisterType<QWheelArea>("MyWheelArea", 1, 1, "MyWheelArea");
        engine->rootContext()->setContextProperty(QStringLiteral("marketHub"), hub);
    }
};

int main(int argc, char **argv)
{
    // The web pages need a widget application.
    QApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qml_marketweb", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "qml_marketweb_main.moc"
