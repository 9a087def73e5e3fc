// Runs the market screen's tests with the real web page item against fake web services on
// loopback (the market's pages and one site the program does not know) and a fake DataPool.
#include "app/qmltypes.h"
#include "app/qwheelarea.h"
#include "core/constants.h"
#include "fakes/fakewebservice.h"
#include "market/marketdatamodel.h"
#include "qmltestsupport.h"
#include "qmlerrors.h"

#include <QApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// The two web services; what the screens sent is in poolHub.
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
    QString screenshotDir() const { return testsupport::screenshotDir(); }

    // The request targets the market's pages received, in order ("/1", "/search?q=...").
    Q_INVOKABLE QStringList webTargets() const { return market.targets(); }
    Q_INVOKABLE int webCount(const QString &path) const
    {
        int count = 0;
        for (const FakeWebRequest &request : market.requests())
            count += QString::fromUtf8(request.path()) == path;
        return count;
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
        MarketHub *hub = MarketHub::instance();
        if (!hub->market.listen() || !hub->elsewhere.listen())
            qFatal("the fake web services did not start");
        hub->market.loadFixtures(QStringLiteral(MARLO_TEST_FIXTURES "/marketweb"));
        hub->elsewhere.loadFixtures(QStringLiteral(MARLO_TEST_FIXTURES "/marketweb-foreign"));
        // The market's pages are ours; the outside market sits on the same fake under /mayi.
        applyWebEndpoints(hub->market.hostAndPort(), QString(), QString());
        applyMarketPageUrls(hub->partner() + QStringLiteral("/mayi"), QString());

        testsupport::registerRecordingScreens(engine);
        registerMarloWebTypes();
        qmlRegisterType<QWheelArea>("MyWheelArea", 1, 1, "MyWheelArea");
        engine->rootContext()->setContextProperty(QStringLiteral("marketHub"), hub);
        // The screen's two app pages list these, as in the program (empty here).
        static MarketDataModel installedApps, updatableApps;
        engine->rootContext()->setContextProperty(QStringLiteral("MyMarketModel"), &installedApps);
        engine->rootContext()->setContextProperty(QStringLiteral("MyMarketCanUpModel"), &updatableApps);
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
