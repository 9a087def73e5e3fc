// The camera album of a phone with 10,000 pictures: one list batch (30064) into the picture model,
// alone and through the album page (parse, rows, the grid's cells and the page's thumbnail request),
// and one thumbnail notice (60029), alone and through the page's handler. Goals: the batch at most
// 100 ms, a thumbnail notice at most 0.1 ms.
//   build/bench/bench_picturelist        (off screen on a machine without a display)
#include "agent/reply/startupreading.h"
#include "app/qmltypes.h"
#include "media/picturelistmodel.h"

#include "benchpool.h"
#include "benchtiming.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>

#include <cstdio>

int main(int argc, char **argv)
{
    drawOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    constexpr int count = 10000;
    QList<STUTAIMAGE> rows;
    for (int i = 0; i < count; ++i) {
        STUTAIMAGE picture;
        picture.id = QString::number(20000 + i);
        picture.displayName = QStringLiteral("IMG_2013%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        picture.title = picture.displayName.left(picture.displayName.size() - 4);
        picture.size = QString::number(1500000 + i * 37);
        picture.dateModified = QString::number(1356998400 + i * 60);
        picture.folder = QStringLiteral("/sdcard/DCIM/Camera/");
        picture.path = picture.folder + picture.displayName;
        picture.thumbnailPath = QStringLiteral("/sdcard/DCIM/.thumbnails/%1.jpg").arg(i);
        rows << picture;
    }
    const QString json = picturesJson(rows);

    // The model alone.
    PictureListModel model;
    const qint64 bestModel = bestMicroseconds(5, [&] { model.setPictures(json); });
    QRandomGenerator random(7);
    constexpr int notices = 20000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < notices; ++i)
        model.setThumbnail(QString::number(20000 + random.bounded(count)), QStringLiteral("/tmp/nail%1.jpg").arg(i));
    const double modelNoticeUs = clock.nsecsElapsed() / 1000.0 / notices;

    // Through the album page in a window.
    registerMarloPictureTypes();
    qmlRegisterType<BenchPool>("MyDataPool", 1, 1, "DataPool");
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(750, 600);
    view.setSource(QUrl(QStringLiteral("qrc:/UI/qml/wallpaper/rightWallpaper/WallPaperPhonePhoto.qml")));
    if (view.status() != QQuickView::Ready || !view.rootObject()) {
        std::fprintf(stderr, "the album page did not load\n");
        return 1;
    }
    view.show();
    view.rootObject()->setProperty("isconnect", true);
    QQuickItem *grid = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("wallpaperGrid"));
    if (!grid) {
        std::fprintf(stderr, "the album page has no grid\n");
        return 1;
    }
    const QStringList batch{QStringLiteral("/sdcard/DCIM/Camera/"), json};
    const qint64 bestPage = bestMicroseconds(5, [&] {
        BenchPool::sent() = 0;
        BenchPool::respondAll(false, 30064, batch);
        // The grid lays out its cells for the new rows now rather than at the next frame.
        QMetaObject::invokeMethod(grid, "forceLayout");
    });
    const int asked = BenchPool::sent();
    clock.restart();
    for (int i = 0; i < notices; ++i)
        BenchPool::notifyAll(false, 60029, {QString::number(20000 + random.bounded(count)), QStringLiteral("/tmp/p%1.jpg").arg(i)});
    const double pageNoticeUs = clock.nsecsElapsed() / 1000.0 / notices;

    std::printf("%d pictures, one 30064 batch into the model: %.2f ms (goal <= 100 ms)\n", count, bestModel / 1000.0);
    std::printf("%d pictures, one 30064 batch through the album page with its thumbnail request (%d sent): %.2f ms "
                "(goal <= 100 ms)\n",
                count, asked, bestPage / 1000.0);
    std::printf("one 60029 thumbnail notice into the model: %.4f ms (goal <= 0.1 ms)\n", modelNoticeUs / 1000.0);
    std::printf("one 60029 thumbnail notice through the album page's handlers: %.4f ms (goal <= 0.1 ms)\n",
                pageNoticeUs / 1000.0);
    return 0;
}
