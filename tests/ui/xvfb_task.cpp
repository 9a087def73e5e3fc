// The task list in the main window under a real X server: the main window reports tasks in their
// states, a click opens the band below the top bar, the tiles show what each task does, the done
// tab shows the finished one; the folder button opens the download folder and a tile's delete
// button goes through the main window to the task manager and back.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "core/appenv.h"
#include "platform/desktopopen.h"
#include "testsupport.h"
#include "xvfbtestsupport.h"
#include "qmlerrors.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QtTest>

namespace {

// Builds a download task without a real market. The address points at the loopback interface, so a
// request for it would not leave the machine. softid serves as onlyId too, which keeps tasks of
// different softid apart; the caller sets the state through report().
STUDOWNLOAD appTask(const QString &softid, const QString &name, const QString &status)
{
    STUDOWNLOAD task;
    task.softid = softid;
    task.appurl = QStringLiteral("http://127.0.0.1:9/apps/") + softid + QStringLiteral(".apk");
    task.appname = name;
    task.isize = 5 * 1024 * 1024;
    task.packagename = QStringLiteral("com.example.") + name.toLower();
    task.version = QStringLiteral("1.0");
    task.status = status;
    task.imarkettype = 2000;
    task.idownloadtype = 2;
    task.onlyId = softid;
    return task;
}

// Builds an uninstall task, which has no market entry: softid and both type fields are -1, so the
// package name is what tells two of these tasks apart. The shown name is the last part of the
// package, e.g. "echo" for "com.example.echo".
STUDOWNLOAD uninstallTask(const QString &package, const QString &status)
{
    STUDOWNLOAD task;
    task.softid = QStringLiteral("-1");
    task.appname = package.section(QLatin1Char('.'), -1);
    task.packagename = package;
    task.status = status;
    task.imarkettype = -1;
    task.idownloadtype = -1;
    return task;
}

} // namespace

// The test functions share one running window and build on each other, and Qt Test runs them in
// the order declared here. The first one reports seven tasks and leaves the band open, the done
// tab is visited and left again, the deletion takes one task away, and the last one closes the
// band. Moving or dropping one changes what the next finds.
class XvfbTaskTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bandShowsTheGoingTasks();
    void doneTabShowsTheFinishedTask();
    void folderButtonOpensTheDownloadFolder();
    void deletingATileGoesThroughTheTaskManager();
    void closingTheBandGivesTheRoomBack();

private:
    QQuickItem *root() const { return m_window->mainView()->rootObject(); }
    // Gives null when no item has that name; click() turns that into a test failure.
    QQuickItem *item(const char *name) const { return testsupport::itemsNamed(root(), QLatin1String(name)).value(0); }
    void report(const STUDOWNLOAD &task, const QStringList &states);
    void click(QQuickItem *target);
    QImage shoot(const QString &name);

    testsupport::AppFolder m_folder;
    MARLO *m_window = nullptr;
    // The settings as they were after start-up, put back in cleanupTestCase because the deletion
    // test changes them.
    SettingValues m_settings;
};

// The order matters: the QML error check is in place before any screen loads, and the application
// folder is set before startMarlo(), so the program starts on the test's own folder.
void XvfbTaskTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    MARLO::setApplicationFolder(m_folder.path());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // root() is of use only from here on: the view has no root object until its QML is loaded.
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());
    m_settings = settingValues();
}

void XvfbTaskTest::cleanupTestCase()
{
    // Done here as well as in the folder test, which returns before its own reset when one of its
    // checks fails.
    setLocalPathOpener({});
    setSettingValues(m_settings);
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

// Walks one task through its states as the task manager would report them. Each state goes out on
// a fresh copy, so the status the caller's task came with is never sent; for {"21", "23"} the
// window gets two notices and the task stays at 23.
void XvfbTaskTest::report(const STUDOWNLOAD &task, const QStringList &states)
{
    for (const QString &status : states) {
        STUDOWNLOAD copy = task;
        copy.status = status;
        m_window->slotTaskStatus(copy);
    }
}

// Clicks the centre of an item with a real mouse event. Scene coordinates are used as the view's
// own. A failed check in here ends this helper only; the calling test function goes on with the
// failure recorded.
void XvfbTaskTest::click(QQuickItem *target)
{
    QVERIFY(target);
    QVERIFY(target->isVisible());
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QImage XvfbTaskTest::shoot(const QString &name)
{
    // 400 ms: the band's 250 ms opening and the tiles' pictures
    return testsupport::shootScreenArea(QRect(m_window->x(), m_window->y(), m_window->width(), m_window->height()),
                                        name, 400);
}

void XvfbTaskTest::bandShowsTheGoingTasks()
{
    QQuickItem *model = item("taskModel");
    QVERIFY(model);
    report(appTask("101", "Alpha", {}), {"21"});
    report(appTask("102", "Bravo", {}), {"21", "23"});
    // The id is the task's imarkettype followed by its softid: 2000 and 102 give "2000102", so
    // this progress belongs to Bravo. 2.25 of 5.00 is the 45 percent the bar check below looks
    // for.
    m_window->slotTaskProcess(QStringLiteral("2000102"), 45, QStringLiteral("2.25"), QStringLiteral("5.00"));
    report(appTask("103", "Charlie", {}), {"21", "23", "26"});
    report(appTask("104", "Delta", {}), {"21", "23", "24", "31", "35"});
    report(uninstallTask("com.example.echo", {}), {"41", "43", "44", "42"});
    report(uninstallTask("com.example.fox", {}), {"41", "43", "44"});
    report(appTask("105", "Golf", {}), {"21", "23", "24", "31", "32", "33"});
    // Seven tasks were reported and only Golf, which ended at 33, counts as finished. Charlie at
    // 26 and echo at 42 stay among the six going ones.
    QTRY_COMPARE(model->property("going_Num").toInt(), 6);
    QCOMPARE(model->property("success_Num").toInt(), 1);

    QCOMPARE(root()->property("taskOpenHeight").toInt(), 0);
    QVERIFY(!item("taskTabs")->isVisible());
    click(item("taskPulldown"));
    QTRY_COMPARE(root()->property("taskOpenHeight").toInt(), 120);
    QQuickItem *top = root()->property("topMenu").value<QQuickItem *>();
    // The top menu grows by the height of the band: 126 + 120 = 246.
    QTRY_COMPARE(top->height(), 246.0);
    QTRY_COMPARE(item("taskBand")->height(), 120.0);
    QVERIFY(item("taskTabs")->isVisible());
    QVERIFY(item("taskRetryAll")->isVisible());

    const QImage shot = shoot(QStringLiteral("task-1-band-going.png"));
    // the band's light ground below the header, the tiles drawn on it, the page below pushed down
    const QColor ground = shot.pixelColor(m_window->width() - 60, 126 + 110);
    // Red and blue may each be off by at most 5 from 0xef (239), so 234 to 244 passes. The sampled
    // point lies at y 236, ten pixels above the band's lower edge at 246.
    QVERIFY2(qAbs(ground.red() - 0xef) < 6 && qAbs(ground.blue() - 0xef) < 6, qPrintable(ground.name()));
    // Six places of 90 pixels, one for each going task. Bare ground would give hardly more than
    // one colour, so over 30 means tiles were drawn.
    QVERIFY(testsupport::distinctColours(shot, QRect(39, 126, 6 * 90, 110)) > 30);
    QVERIFY(testsupport::distinctColours(shot, QRect(0, 92, m_window->width(), 34)) > 10);
    // the download at 45 %: green over a little under half of its bar
    QQuickItem *going = item("taskGoingList");
    // Without this flag the loop would pass when no visible bar stands at 45.
    bool sawBar = false;
    const QList<QQuickItem *> bars = testsupport::itemsNamed(going, QStringLiteral("taskTileBar"));
    for (QQuickItem *bar : bars) {
        if (bar->isVisible() && qFuzzyCompare(bar->property("value").toReal(), 45.0)) {
            // A quarter of the width lies well inside a 45 percent fill: on a bar 80 wide the fill
            // ends at 36 and the sample is taken at 20.
            const QPointF at = bar->mapToScene(QPointF(bar->width() * 0.25, bar->height() / 2));
            const QColor fill = shot.pixelColor(at.toPoint());
            QVERIFY2(fill.green() > fill.red() + 40, qPrintable(fill.name()));
            sawBar = true;
        }
    }
    QVERIFY(sawBar);
}

void XvfbTaskTest::doneTabShowsTheFinishedTask()
{
    click(item("taskTabDone"));
    QQuickItem *model = item("taskModel");
    QTRY_VERIFY(model->property("isSuccessList").toBool());
    QVERIFY(!item("taskRetryAll")->isVisible());
    QVERIFY(item("taskSuccessList")->isVisible());
    const QImage shot = shoot(QStringLiteral("task-2-band-done.png"));
    // Searched below the success list, so a tile of the going list cannot be taken for it.
    QQuickItem *finished = testsupport::itemsNamed(item("taskSuccessList"), QStringLiteral("taskTileFinished")).value(0);
    QVERIFY(finished && finished->isVisible());
    QQuickItem *name = testsupport::itemsNamed(item("taskSuccessList"), QStringLiteral("taskTileText")).value(0);
    QCOMPARE(name->property("text").toString(), QStringLiteral("Golf"));
    QVERIFY(testsupport::distinctColours(shot, QRect(39, 126, 90, 100)) > 10);
    // The deletion test looks for its tile in the going list, so that tab is left open.
    click(item("taskTabGoing"));
    QTRY_VERIFY(!model->property("isSuccessList").toBool());
}

void XvfbTaskTest::folderButtonOpensTheDownloadFolder()
{
    QList<QUrl> opened;
    // Notes the address instead of starting a file manager, and returns true as if it had opened.
    // The lambda holds a reference to the local list, so it must be taken out again before this
    // function ends.
    setLocalPathOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    click(item("taskOpenFolder"));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), QUrl::fromLocalFile(sysInfoPaths().downloadDir));
    setLocalPathOpener({});
}

void XvfbTaskTest::deletingATileGoesThroughTheTaskManager()
{
    // the user chose earlier not to be asked and to keep the files
    SettingValues settings = settingValues();
    settings.delDownloadSig = QStringLiteral("1");
    settings.delSignalLocal = QStringLiteral("0");
    setSettingValues(settings);

    QQuickItem *model = item("taskModel");
    QQuickItem *going = item("taskGoingList");
    QQuickItem *failedDownload = nullptr;
    // The tile is found by its softid and not by its place, so the order of the list does not
    // matter here.
    for (QQuickItem *tile : going->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (tile->property("softid").toString() == QLatin1String("103"))
            failedDownload = tile;
    }
    QVERIFY(failedDownload);
    // 26 is the last state reported for task 103.
    QCOMPARE(failedDownload->property("status").toInt(), 26);
    click(testsupport::itemsNamed(failedDownload, QStringLiteral("taskTileDelete")).value(0));
    QTRY_COMPARE(model->property("going_Num").toInt(), 5);
    auto *rows = qobject_cast<QAbstractItemModel *>(model->property("downloadTipListModel").value<QObject *>());
    QVERIFY(rows);
    // Role numbers belong to the model, so the one for softid is looked up by its name.
    const int softidRole = rows->roleNames().key("softid");
    // The count alone would also fall to 5 if another task had been removed; this makes sure that
    // 103 is the one gone.
    for (int r = 0; r < rows->rowCount(); ++r)
        QVERIFY(rows->index(r, 0).data(softidRole).toString() != QLatin1String("103"));
    shoot(QStringLiteral("task-3-deleted.png"));
}

void XvfbTaskTest::closingTheBandGivesTheRoomBack()
{
    // The same button that opened the band closes it, so this relies on the band still being open
    // from the first test.
    click(item("taskPulldown"));
    QTRY_COMPARE(root()->property("taskOpenHeight").toInt(), 0);
    QQuickItem *top = root()->property("topMenu").value<QQuickItem *>();
    QTRY_COMPARE(top->height(), 126.0);
    QTRY_VERIFY(!item("taskBand")->isVisible());
    QVERIFY(!item("taskTabs")->isVisible());
    const QImage shot = shoot(QStringLiteral("task-4-closed.png"));
    // the running ring turns while tasks go: the header is more than its gradient
    QVERIFY(item("taskRunning")->isVisible());
    QVERIFY(testsupport::distinctColours(shot, QRect(m_window->width() - 60, 86, 50, 45)) > 8);
}

QTEST_MAIN(XvfbTaskTest)
#include "xvfb_task.moc"
