// The wallpaper page of the main window in a real X server: a phone's camera pictures and its
// other pictures arrive as the window's notices, the album asks the dispatcher for its thumbnails,
// each thumbnail reaches its own cell, and a double-click opens the viewer.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/commandcode.h"
#include "testsupport.h"
#include "xvfbtestsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::itemsNamed;

// Drives the wallpaper page without a phone: the test emits the window's signals as if the phone's
// answers had arrived, and a seam records which thumbnails the pages ask for. Qt Test runs the
// functions in the order declared, and the viewer test needs the album that the first one filled.
class XvfbWallpaperWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void albumWithThumbnails();
    void viewerOverTheAlbum();

private:
    QImage shoot(const QString &name);
    // Finds an item whether or not it is visible, and gives null when there is none.
    QQuickItem *item(const char *name) const
    {
        return m_window->mainView()->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    }
    QString picture(const QString &name, const QColor &colour, int width, int height);

    testsupport::AppFolder m_folder;
    // Holds the thumbnails and originals the test writes. It is a member because the window loads
    // these files by path in both test functions.
    QTemporaryDir m_files;
    MARLO *m_window = nullptr;
    // One entry for each request for thumbnails: the command code and the ids, in the order they
    // were made.
    QList<QPair<int, QStringList>> m_pictureIds;
};

// The seam at the end is replaced once the pages exist, so m_pictureIds records only what is asked
// after start-up. The album test counts on that when it expects exactly two requests.
void XvfbWallpaperWindowTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_files.isValid());
    MARLO::setApplicationFolder(m_folder.path());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());
    // What the pages ask of the thumbnail loader.
    shellSeams().setPictureIds = [this](int code, const QStringList &ids) { m_pictureIds.append({code, ids}); };
}

void XvfbWallpaperWindowTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

// Writes a picture of one colour and returns its path, or an empty string when writing failed.
QString XvfbWallpaperWindowTest::picture(const QString &name, const QColor &colour, int width, int height)
{
    const QString path = m_files.path() + QLatin1Char('/') + name;
    return testsupport::writePicture(path, QSize(width, height), colour) ? path : QString();
}

// Takes a fixed 978 by 686 area from the window's top left corner. The tests read pixels at scene
// coordinates, so the picture has to start where the scene does.
QImage XvfbWallpaperWindowTest::shoot(const QString &name)
{
    return testsupport::shootScreenArea(QRect(m_window->x(), m_window->y(), 978, 686), name, 700);
}

void XvfbWallpaperWindowTest::albumWithThumbnails()
{
    QObject *mainObj = m_window->mainView()->rootObject()->property("mainObj").value<QObject *>();
    QVERIFY(mainObj);
    // The QML functions are called by name and take their arguments as QVariant. This brings the
    // window to its connected state with no phone present, before the page is chosen.
    QMetaObject::invokeMethod(mainObj, "emitSignal", Q_ARG(QVariant, "state"), Q_ARG(QVariant, "connectPage"),
                              Q_ARG(QVariant, ""));
    QQuickItem *center = item("centerContent");
    QVERIFY(center);
    QMetaObject::invokeMethod(center, "showPage", Q_ARG(QVariant, 5));
    QTRY_COMPARE(center->property("currentIndex").toInt(), 5);

    QStringList camera, others;
    // For i = 2 the entry has the path /sdcard/DCIM/Camera/IMG_2.jpg, the id 302 and the size
    // 1202000. The id is what ties a thumbnail to its cell later on.
    for (int i = 0; i < 6; ++i)
        camera << QStringLiteral("{\"path\":\"/sdcard/DCIM/Camera/IMG_%1.jpg\",\"id\":%2,\"dateModified\":1356998400,"
                                 "\"title\":\"IMG_%1\",\"displayName\":\"IMG_%1.jpg\",\"size\":%3,\"localpath\":\"\","
                                 "\"localthumbnailPath\":\"\",\"isSelect\":\"0\"}")
                      .arg(i).arg(300 + i).arg(1200000 + i * 1000);
    // Has just a path, an id and a title, so a page also has to cope with entries that lack the
    // other fields.
    others << QStringLiteral("{\"path\":\"/sdcard/Pictures/a.png\",\"id\":900,\"title\":\"a\"}");
    // The first parameter tells the two sets apart: this path marks the camera's pictures, the
    // null string in the next signal the others. The requests are checked below without waiting,
    // so they must have been made by the time each emit returns.
    emit m_window->signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA,
                                           {"/CAMERA/DCIM/", '[' + camera.join(',') + ']'});
    emit m_window->signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA,
                                           {QString(), '[' + others.join(',') + ']'});

    // Each page asked once for the thumbnails of its own pictures, in list order.
    QCOMPARE(m_pictureIds.size(), 2);
    QCOMPARE(m_pictureIds.at(0).first, int(CommandCode::TRADE_IMAGE_GETPHOTOS));
    QCOMPARE(m_pictureIds.at(0).second, (QStringList{"300", "301", "302", "303", "304", "305"}));
    QCOMPARE(m_pictureIds.at(1).first, int(CommandCode::TRADE_IMAGE_GETIMGLIB));
    QCOMPARE(m_pictureIds.at(1).second, QStringList{"900"});

    // The place in this list is the picture's number, so id 300 gets the red and 301 the blue.
    const QList<QColor> colours{QColor("#c0392b"), QColor("#2980b9"), QColor("#27ae60"), QColor("#8e44ad"),
                                QColor("#d35400"), QColor("#16a085")};
    // The thumbnails come in out of order; the third never comes.
    for (int i : {5, 0, 1, 3, 4}) {
        // The heights differ from one thumbnail to the next, from 136 for the first to 186 for the
        // last, while the width stays 190.
        const QString file = picture(QStringLiteral("nail%1.jpg").arg(i), colours.at(i), 190, 136 + i * 10);
        // The id goes with the file, e.g. "305" with nail5.jpg. As the order of arrival differs
        // from that of the list, only the id can lead a thumbnail to the right cell.
        emit m_window->signalNotifyUI(false, CommandCode::TRADE_IMAGE_GETPHOTOS, {QString::number(300 + i), file});
    }
    QQuickItem *album = item("wallPaperPhonePhoto");
    QVERIFY(album && album->isVisible());
    // Searched below the album, so a grid of the same name on another page is not picked up.
    QQuickItem *grid = album->findChild<QQuickItem *>(QStringLiteral("wallpaperGrid"));
    QVERIFY(grid);
    QTRY_COMPARE(grid->property("count").toInt(), 6);
    QList<QQuickItem *> thumbs = itemsNamed(grid, QStringLiteral("wallpaperThumbnail"));
    QCOMPARE(thumbs.size(), 6);
    for (QQuickItem *thumb : thumbs)
        QTRY_COMPARE(thumb->property("status").toInt(), 1);   // Image.Ready, the default face included

    const QImage shot = shoot(QStringLiteral("wallpaper-window-1-album.png"));
    // The first cell shows its own red thumbnail; the third still the default face.
    for (QQuickItem *cell : itemsNamed(grid, QStringLiteral("wallpaperImageItem"))) {
        // Cells are told apart by their picture's id, since the order in which they are found need
        // not be the order on screen.
        const QString id = cell->property("pictureId").toString();
        const QPointF at = cell->mapToScene(QPointF(15, 60));
        const QColor colour = shot.pixelColor(at.toPoint());
        // Colours are compared with a margin, as JPEG does not keep them exactly. The red #c0392b
        // has 192 red against 43 blue, a distance of 149 where 60 is enough; the default face must
        // be light and nearly grey.
        if (id == QLatin1String("300"))
            QVERIFY2(colour.red() > colour.blue() + 60, qPrintable(colour.name()));
        else if (id == QLatin1String("302"))
            QVERIFY2(qAbs(colour.red() - colour.blue()) < 40 && colour.lightness() > 180, qPrintable(colour.name()));
    }
}

// Opens the second picture and sends two originals for it, one after the other: a blue one to show
// that the viewer replaces its picture, then a white one to test the title over a light ground.
void XvfbWallpaperWindowTest::viewerOverTheAlbum()
{
    QQuickItem *album = item("wallPaperPhonePhoto");
    QQuickItem *grid = album->findChild<QQuickItem *>(QStringLiteral("wallpaperGrid"));
    QQuickItem *second = nullptr;
    for (QQuickItem *cell : itemsNamed(grid, QStringLiteral("wallpaperImageItem"))) {
        if (cell->property("pictureId").toString() == QLatin1String("301"))
            second = cell;
    }
    QVERIFY(second);
    // Half of 190 by 136, the thumbnails' width and smallest height, so the point falls inside the
    // picture.
    const QPoint centre = second->mapToScene(QPointF(95, 68)).toPoint();
    QTest::mouseDClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre);
    QQuickItem *viewer = album->findChild<QQuickItem *>(QStringLiteral("wallPaperPictureView"));
    QVERIFY(viewer);
    // The viewer can be found while it is still hidden, so it is its becoming visible that shows
    // the double-click worked.
    QTRY_VERIFY(viewer->isVisible());
    const QString original = picture(QStringLiteral("original.jpg"), QColor("#2980b9"), 1280, 720);
    emit m_window->signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_GETPIC_ORIGINAL,
                                           {QStringLiteral("301"), original});
    QQuickItem *shown = viewer->findChild<QQuickItem *>(QStringLiteral("viewerPicture"));
    QVERIFY(shown);
    // The original has the same blue as the thumbnail of 301, so the colour could not tell them
    // apart; the source path does.
    QTRY_VERIFY(shown->property("source").toUrl().toLocalFile() == original);
    // The source is set before the picture has to be loaded, so the pixels are read only after the
    // status says it is ready.
    QTRY_COMPARE(shown->property("status").toInt(), 1);
    const QImage shot = shoot(QStringLiteral("wallpaper-window-2-viewer.png"));
    const QColor middle = shot.pixelColor(shown->mapToScene(QPointF(shown->width() / 4, shown->height() / 2)).toPoint());
    // #2980b9 has 185 blue against 41 red, well over the 60 asked for.
    QVERIFY2(middle.blue() > middle.red() + 60, qPrintable(middle.name()));

    // A white picture reaching the top edge: the picture's title stays readable over it, light
    // letters on a dark plate.
    const QString white = picture(QStringLiteral("white.jpg"), QColor("#ffffff"), 720, 1280);
    emit m_window->signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_GETPIC_ORIGINAL,
                                           {QStringLiteral("301"), white});
    QTRY_VERIFY(shown->property("source").toUrl().toLocalFile() == white);
    QTRY_COMPARE(shown->property("status").toInt(), 1);
    QQuickItem *title = viewer->findChild<QQuickItem *>(QStringLiteral("viewerTitle"));
    QVERIFY(title && title->isVisible());
    // The title field of the entry with id 301, not its displayName, which would end in .jpg.
    QCOMPARE(title->property("text").toString(), QStringLiteral("IMG_1"));
    const QImage over = shoot(QStringLiteral("wallpaper-window-3-viewer-light-picture.png"));
    const QRect titleArea = title->mapRectToScene(QRectF(0, 0, title->width(), title->height())).toRect();
    // If the picture did not reach under the title, the count below would say nothing about
    // reading it on white.
    QVERIFY(titleArea.intersects(shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())).toRect()));
    int light = 0, dark = 0;
    // QRect's bottom and right are the last row and column inside it, hence the <= in both loops.
    for (int y = titleArea.top(); y <= titleArea.bottom(); ++y) {
        for (int x = titleArea.left(); x <= titleArea.right(); ++x) {
            const int lightness = over.pixelColor(x, y).lightness();
            // Lightness from 90 to 200, such as the soft edges of letters, counts as neither light
            // nor dark.
            light += lightness > 200 ? 1 : 0;
            dark += lightness < 90 ? 1 : 0;
        }
    }
    // Both halves are needed. White letters straight on the white picture would give many light
    // pixels and no dark ones, and a plate without letters would give no light ones.
    QVERIFY2(light > 10 && dark > light, qPrintable(QStringLiteral("%1 light, %2 dark").arg(light).arg(dark)));
}

QTEST_MAIN(XvfbWallpaperWindowTest)
#include "xvfb_wallpaperwindow.moc"
