// Runs the app page tests of its folder with the program's resources, a fake DataPool and the
// real app list models as MyMarketModel and MyMarketCanUpModel.
#include "market/marketdatamodel.h"
#include "marketrows.h"
#include "qmltestsupport.h"
#include "processors/marketprocessors.h"
#include "qmlerrors.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

// Fills the two models and reads fixtures for the tests.
class AppRowsFixture : public QObject
{
    Q_OBJECT
public:
    MarketDataModel installed;
    MarketDataModel updatable;

    Q_INVOKABLE void fillInstalled(const QVariantList &rows) { installed.setMarketModel(testsupport::marketRows(rows)); }
    Q_INVOKABLE void fillUpdatable(const QVariantList &rows) { updatable.setMarketModel(testsupport::marketRows(rows)); }
    Q_INVOKABLE void setMoveState(const QString &packageName, int state, int onSdCard)
    {
        installed.markMoveState(packageName, state, onSdCard);
    }
    Q_INVOKABLE QString fixture(const QString &name) const
    {
        QFile file(QStringLiteral(MARLO_TEST_FIXTURES "/") + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // The details answer (20002) the program makes of a market reply.
    Q_INVOKABLE QStringList detailsAnswer(const QString &body, const QString &package) const
    {
        return appDetailsAnswer(body.toUtf8(), package);
    }
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        testsupport::failOnQmlErrors(engine);
        testsupport::registerRecordingScreens(engine);
        static AppRowsFixture rows;
        engine->rootContext()->setContextProperty(QStringLiteral("appRows"), &rows);
        engine->rootContext()->setContextProperty(QStringLiteral("MyMarketModel"), &rows.installed);
        engine->rootContext()->setContextProperty(QStringLiteral("MyMarketCanUpModel"), &rows.updatable);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "qml_market", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "qml_market_main.moc"
