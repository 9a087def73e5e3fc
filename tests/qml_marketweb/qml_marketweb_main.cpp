// Runs the market screen's tests with the real web page item against fake web services on
// loopback (the market's pages and one site the program does not know) and a fake DataPool.
#include "app/core/constants.h"
#include "app/qmltypes.h"
#include "app/qwheelarea.h"
#include "fakes/fakewebservice.h"

#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>
#include <QtQuickTest>

// Stands in for the program's DataPool: records what the screens send.
class FakeDataPool : public QObject
{
    Q_OBJECT
public:
    explicit FakeDataPool(QObject *parent = nullptr);
    ~FakeDataPool() override;

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalNotifyUI(bool error, int code, QStringList data);

public slots:
    void slotRequestData(int code, QStringList args);
    void slotResponseNotifyUI(bool error, int code, QStringList args);
};

// Every fake pool, what they sent, and the two web services.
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
    QList<FakeDataPool *> pools;
    QVariantList sent;
    FakeWebService market;
    FakeWebService elsewhere;

    QString partner() const { return QStringLiteral("http://") + market.hostAndPort(); }
    QString foreign() const { return QStringLiteral("http://") + elsewhere.hostAndPort(); }
    QString screenshotDir() const { return qEnvironmentVariable("MARLO_SCREENSHOT_DIR"); }

    Q_INVOKABLE void notify(bool error, int code, const QStringList &data)
    {
        for (FakeDataPool *pool : QList<FakeDataPool *>(pools))
            emit pool->signalNotifyUI(error, code, data);
    }
    Q_INVOKABLE void respond(bool error, int code, const QStringList &data)
    {
        for (FakeDataPool *pool : QList<FakeDataPool *>(pools))
            emit pool->signalResponseDataReady(error, code, data);
    }
    Q_INVOKABLE QVariantList requests() const { return sent; }
    Q_INVOKABLE void clear() { sent.clear(); }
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

    void record(const QString &kind, bool error, int code, const QStringList &data)
    {
        sent.append(QVariantMap{{"kind", kind}, {"error", error}, {"code", code}, {"data", data}});
    }
};

FakeDataPool::FakeDataPool(QObject *parent) : QObject(parent)
{
    MarketHub::instance()->pools.append(this);
}

FakeDataPool::~FakeDataPool()
{
    MarketHub::instance()->pools.removeAll(this);
}

void FakeDataPool::slotRequestData(int code, QStringList args)
{
    MarketHub::instance()->record(QStringLiteral("request"), false, code, args);
}

void FakeDataPool::slotResponseNotifyUI(bool error, int code, QStringList args)
{
    MarketHub::instance()->record(QStringLiteral("window"), error, code, args);
}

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
        qmlRegisterType<FakeDataPool>("MyDataPool", 1, 1, "DataPool");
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
