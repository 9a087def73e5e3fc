// The installed and updatable app pages in a real X server with the fixture phone's apps and their
// icons: a row clicked as a user would, the market's details and suggestions in the pane, the
// updatable page with an offered update, and the no-update page. Leaves a screenshot of each.
#include "core/commandcode.h"
#include "fakes/recordingdatapool.h"
#include "market/marketdatamodel.h"
#include "marketrows.h"
#include "processors/marketprocessors.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace CommandCode;

// The slots share one view, two models and the fixture apps, and they lean on their order.
// initTestCase fills the models and shows the host page; installedPageWithDetails works on the
// page shown at the start; updatablePage switches the host to the update page; noUpdatePage sets
// no page itself and goes on from there. Each slot plays the market's part through
// RecordingPoolHub, then takes a picture with shot() and checks single pixels and colour counts in
// it.
class XvfbAppPagesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installedPageWithDetails();
    void updatablePage();
    void noUpdatePage();

private:
    void shot(const QString &name, int minColours, QImage &image);
    QQuickItem *page(const char *name) const;
    QQuickItem *child(QQuickItem *in, const char *name) const;
    void clickRow(int row);

    QTemporaryDir m_dir;
    QVariantList m_apps;
    MarketDataModel m_installed;
    MarketDataModel m_updatable;
    std::unique_ptr<QQuickView> m_view;   // declared last: it goes before the models it shows
};

void XvfbAppPagesTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // shot() reads the picture from the X server's screen, so another platform plugin would not
    // test what is meant here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_dir.isValid());
    // Registered before setSource(), because the QML import is resolved while the host page loads.
    qmlRegisterType<RecordingDataPool>("MyDataPool", 1, 1, "DataPool");
    m_apps = testsupport::fixturePhoneApps(m_dir.filePath(QStringLiteral("icons")));
    // Later slots index this list directly (apps 2 and 3, the first four for the update model), so
    // a shorter fixture should fail here and not there.
    QCOMPARE(m_apps.size(), 12);
    m_installed.setMarketModel(testsupport::marketRows(m_apps));
    m_updatable.setMarketModel(testsupport::marketRows(m_apps.mid(0, 4)));

    m_view = std::make_unique<QQuickView>();
    // Both names must be in the root context before the source is set, or the page's first
    // bindings would not find them. The context does not take the models over; they stay members
    // of the test and have to outlive the view.
    m_view->rootContext()->setContextProperty(QStringLiteral("MyMarketModel"), &m_installed);
    m_view->rootContext()->setContextProperty(QStringLiteral("MyMarketCanUpModel"), &m_updatable);
    m_view->setSource(QUrl::fromLocalFile(QStringLiteral(MARLO_SOURCE_DIR "/tests/ui/AppPagesHost.qml")));
    // A local file loads at once, so an error in the QML shows here without waiting.
    QCOMPARE(m_view->status(), QQuickView::Ready);
    m_view->setPosition(20, 20);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
}

QQuickItem *XvfbAppPagesTest::page(const char *name) const
{
    // Looks through the whole tree by objectName and gives null when nothing matches.
    return m_view->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
}

QQuickItem *XvfbAppPagesTest::child(QQuickItem *in, const char *name) const
{
    // Searches below the given item only, so a name has to be unique within that page, not in the
    // whole host.
    return in->findChild<QQuickItem *>(QLatin1String(name));
}

// A left click in the middle of the name column of a row of the visible page.
void XvfbAppPagesTest::clickRow(int row)
{
    // The first row starts at y = 52 and each row is 48 high, so row 1 is clicked at 52 + 48 + 24
    // = 124. This holds only while the list is not scrolled.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 32 + 20 + 48 * row + 24));
}

// The picture comes back through a parameter because the QVERIFY family needs a void function. A
// failed check leaves only this function, so callers must ask currentTestFailed() before they read
// pixels.
void XvfbAppPagesTest::shot(const QString &name, int minColours, QImage &image)
{
    // The X server shows the change once the scene has been drawn again and the icons, which load
    // in the background, are in: grab until two grabs a moment apart agree.
    QSignalSpy swapped(m_view.get(), &QQuickWindow::frameSwapped);
    // A still scene draws no new frame by itself. The spy is set up first so that the frame asked
    // for here cannot be missed.
    m_view->update();
    QTRY_VERIFY(swapped.count() > 0);
    QScreen *screen = QGuiApplication::primaryScreen();
    const auto grab = [&] {
        // Window id 0 means the whole screen, cut to the view's place on it, so anything lying
        // over the view would be in the picture too.
        return screen->grabWindow(0, m_view->x(), m_view->y(), m_view->width(), m_view->height()).toImage();
    };
    QImage previous;
    // The caller's image starts out null, so the first grab never equals its predecessor and at
    // least two are made. The colour minimum keeps two equal grabs of a still empty window from
    // passing.
    QTRY_VERIFY_WITH_TIMEOUT((previous = image, image = grab(),
                              image == previous && testsupport::distinctColours(image, image.rect()) >= minColours),
                             10000);
    QVERIFY(image.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name));
}

void XvfbAppPagesTest::installedPageWithDetails()
{
    QQuickItem *soft = page("softPage");
    QVERIFY(soft && soft->isVisible());
    clickRow(1);
    // The click has to reach the model: the second row's package becomes the only checked one.
    QTRY_COMPARE(m_installed.getAllCheckedId(), QStringList{m_installed.rowAt(1).getPackageName()});
    const QString chosen = m_installed.rowAt(1).getPackageName();

    // The loop keeps the last detail request, the one the click caused. If there was none,
    // value(2) gives an empty string and the comparison fails instead of reading past the end.
    QVariantList requests = RecordingPoolHub::instance()->requests();
    QStringList detailArgs;
    for (const QVariant &r : requests)
        if (r.toMap().value("code").toInt() == TRADE_TARN_MARKET_DETAIL)
            detailArgs = r.toMap().value("data").toStringList();
    QCOMPARE(detailArgs.value(2), chosen);

    // The market's answers, with pictures laid in the icon folder instead of the web.
    QFile detail(QStringLiteral(MARLO_TEST_FIXTURES "/market/detail.json"));
    QVERIFY(detail.open(QIODevice::ReadOnly));
    const QString icon = m_apps.at(2).toMap().value("iconUrl").toString();
    QByteArray body = detail.readAll();
    body.replace("http://m.test/sky.png", icon.toUtf8());
    RecordingPoolHub::instance()->respond(false, TRADE_TARN_MARKET_DETAIL, appDetailsAnswer(body, chosen));
    QJsonArray suggestions;
    // There are 14 suggestions but 12 apps, so the index wraps: suggestions 12 and 13 repeat apps
    // 0 and 1, under ids 512 and 513 of their own.
    for (int i = 0; i < 14; ++i) {
        const QVariantMap app = m_apps.at(i % m_apps.size()).toMap();
        suggestions.append(QJsonObject{{"id", QString::number(500 + i)}, {"package", app.value("packageName").toString()},
                                       {"icon", app.value("iconUrl").toString()}, {"label", app.value("appName").toString()},
                                       {"download_url", "http://127.0.0.1:9/a.apk"}, {"version_code", "1"}});
    }
    const QString guess = QString::fromUtf8(QJsonDocument(QJsonObject{{"issucc", "1"}, {"data", suggestions}}).toJson());
    RecordingPoolHub::instance()->respond(false, TRADE_TARN_MARKET_GUESS_FAV, {guess, chosen});

    QQuickItem *pane = child(soft, "installedDetailsPane");
    // Checked without waiting: the pane has to be there by the time respond() has returned.
    QVERIFY(pane->isVisible());
    QCOMPARE(pane->property("label").toString(), QStringLiteral("SkyMapPro"));
    child(soft, "installedPermissions")->setProperty("opened", true);
    // The panel must have reached its full height before the picture is taken. The expected value
    // is a double because height() returns one.
    QTRY_COMPARE(child(soft, "limitShow")->height(), 180.0);

    QImage image;
    shot(QStringLiteral("marlo-apps-installed.png"), 60, image);
    // Without this stop a failed shot would go on to pixel checks on a picture that may be null.
    if (QTest::currentTestFailed())
        return;
    // The chosen row is drawn in blue, the others white; the pane lies right of the list.
    const QColor chosenRow = image.pixelColor(300, 32 + 20 + 48 + 10);
    // Row 1 covers y = 100 to 147 and the pixel is taken at 110. White has equal blue and red, so
    // a difference above 60 cannot come from an unmarked row.
    QVERIFY2(chosenRow.blue() > chosenRow.red() + 60, qPrintable(chosenRow.name()));
    const QColor otherRow = image.pixelColor(300, 32 + 20 + 10);
    QVERIFY2(otherRow.lightness() > 230, qPrintable(otherRow.name()));
    // The strip is the left 60 pixels of the first eight rows, y = 52 to 435.
    QVERIFY(testsupport::distinctColours(image, QRect(0, 52, 60, 48 * 8)) > 20);      // row icons drawn
    QVERIFY(testsupport::distinctColours(image, QRect(978 - 280, 32, 280, 80)) > 20);   // pane top with its icon
}

void XvfbAppPagesTest::updatablePage()
{
    m_view->rootObject()->setProperty("page", QStringLiteral("softUpdate"));
    QQuickItem *up = page("upSoftPage");
    QTRY_VERIFY(up->isVisible());
    QVERIFY(child(up, "marketListPage")->isVisible());
    clickRow(0);
    const QString chosen = m_updatable.rowAt(0).getPackageName();
    QTRY_COMPARE(m_updatable.getAllCheckedId(), QStringList{chosen});
    // Any picture from the local icon folder will do for the answer; this one belongs to another
    // app than the chosen row.
    const QString icon = m_apps.at(3).toMap().value("iconUrl").toString();
    const QString update = QString::fromUtf8(QJsonDocument(QJsonObject{
        {"issucc", "1"},
        {"data", QJsonObject{{"icon", icon}, {"label", "New <b>version</b>"}, {"version_name", "9.9"}, {"size", "5120"},
                             {"description", "Faster start-up and fewer crashes."}, {"package", chosen}}}}).toJson());
    RecordingPoolHub::instance()->respond(false, TRADE_TARN_MARKET_SINGLE_UPDATE, {update, chosen});
    QQuickItem *pane = child(up, "upDetailsPane");
    QTRY_VERIFY(pane->property("hasDetails").toBool());
    // The answer's size of 5120 is taken as kilobytes: 5120 / 1024 = 5.0 MB.
    QCOMPARE(child(pane, "upDetailSize")->property("text").toString(), QStringLiteral("大小：5.0MB"));

    QImage image;
    shot(QStringLiteral("marlo-apps-updatable.png"), 50, image);
    if (QTest::currentTestFailed())
        return;
    const QColor chosenRow = image.pixelColor(300, 32 + 20 + 10);
    QVERIFY2(chosenRow.blue() > chosenRow.red() + 60, qPrintable(chosenRow.name()));
    // Four rows end at y = 52 + 192 = 244, so the pixel at 274 lies 30 below the last one.
    const QColor belowList = image.pixelColor(300, 32 + 20 + 48 * 4 + 30);   // four rows only
    QVERIFY2(belowList.lightness() > 230, qPrintable(belowList.name()));
}

void XvfbAppPagesTest::noUpdatePage()
{
    // A function written in QML takes its arguments as QVariant, so both strings are wrapped. The
    // slot leaves the four rows in m_updatable alone; only the reported number changes.
    QMetaObject::invokeMethod(m_view->rootObject(), "state", Q_ARG(QVariant, QStringLiteral("CanUpdateNum")),
                              Q_ARG(QVariant, QStringLiteral("0")));
    QQuickItem *up = page("upSoftPage");
    QQuickItem *noUpdate = child(up, "noUpdateAppUi");
    QTRY_VERIFY(noUpdate->isVisible());
    QVERIFY(!child(up, "marketListPage")->isVisible());
    QImage image;
    // The colour minimum is far lower than for the other pages, since no rows with icons are
    // expected here.
    shot(QStringLiteral("marlo-apps-noupdate.png"), 12, image);
    if (QTest::currentTestFailed())
        return;
    // The picture sits in the middle of the page, the list's rows are gone.
    QVERIFY(testsupport::distinctColours(image, QRect(978 / 2 - 60, 200, 120, 160)) > 6);
    // The same pixel was blue in updatablePage, where the chosen first row lay under it.
    const QColor whereRowsWere = image.pixelColor(300, 32 + 20 + 10);
    QVERIFY2(whereRowsWere.lightness() > 230, qPrintable(whereRowsWere.name()));
}

QTEST_MAIN(XvfbAppPagesTest)
#include "xvfb_apppages.moc"
