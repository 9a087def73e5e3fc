// Walk-through of the wallpaper page and its picture viewer with mouse and keys only: the page from
// the top bar, the camera album and the picture library with their thumbnails; "删除", "导出" and
// "设为壁纸" with nothing selected; the viewer opened with a double-click, its buttons and keys;
// a picture set as the wallpaper, two chosen with Ctrl exported through the folder dialog, a
// picture of the PC added through the file dialog, one deleted, and "刷新".
#include "app/mentions.h"
#include "core/constants.h"
#include "widgets/ibutton.h"

#include "filedialoganswer.h"
#include "walktestsupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

#include <algorithm>

using namespace CommandCode;
using testsupport::clickAt;

namespace {

// A picture file's bytes: one colour, of the size given.
QByteArray pictureBytes(const QSize &size, const QColor &colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class WalkPicturesTest : public QObject
{
    Q_OBJECT
public slots:
    void noteStatusLine() { m_statusLines << m_strip->property("tipshowtext").toString(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void albumAndLibrary();
    void nothingSelectedSaysSo_data();
    void nothingSelectedSaysSo();
    void viewerButtons();
    void viewerKeys();
    void setAsWallpaper();
    void exportTwoChosenWithCtrl();
    void importThroughTheFileDialog();
    void deleteSelected();
    void refresh();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    QQuickItem *album() { return shown("wallPaperPhonePhoto"); }
    QQuickItem *library() { return shown("wallPaperAllImg"); }
    // The grid's pictures of a page, by their phone id, as the grid shows them: by row, then column.
    QStringList pictureIds(QQuickItem *page)
    {
        QList<QQuickItem *> cells = testsupport::shownNamed(page, QStringLiteral("wallpaperImageItem"));
        std::sort(cells.begin(), cells.end(), [](QQuickItem *a, QQuickItem *b) {
            const QPointF at = a->mapToScene(QPointF()), bt = b->mapToScene(QPointF());
            return at.y() < bt.y() || (at.y() == bt.y() && at.x() < bt.x());
        });
        QStringList ids;
        for (QQuickItem *cell : cells)
            ids << cell->property("pictureId").toString();
        return ids;
    }
    QQuickItem *cell(QQuickItem *page, const QString &id)
    {
        for (QQuickItem *cell : testsupport::shownNamed(page, QStringLiteral("wallpaperImageItem"))) {
            if (cell->property("pictureId").toString() == id)
                return cell;
        }
        return nullptr;
    }
    // Every thumbnail of the page drawn from its file on the PC.
    bool thumbnailsDrawn(QQuickItem *page)
    {
        const QList<QQuickItem *> thumbs = testsupport::shownNamed(page, QStringLiteral("wallpaperThumbnail"));
        for (QQuickItem *thumb : thumbs) {
            if (!thumb->property("source").toUrl().isLocalFile() || thumb->property("status").toInt() != 1)
                return false;
        }
        return !thumbs.isEmpty();
    }
    QString countShown(QQuickItem *page) { return shown("wallpaperCount", page)->property("text").toString(); }
    QQuickItem *viewer() { return shown("wallPaperPictureView", album()); }
    bool viewerOpen() { return viewer() && viewer()->property("opacity").toReal() == 1.0; }
    QString viewerTitle()
    {
        QQuickItem *title = viewer() ? shown("viewerTitle", viewer()) : nullptr;
        return title ? title->property("text").toString() : QString();
    }
    // The shown picture: drawn from the PC, and wider than high (or not).
    bool viewerShowsLandscape(bool landscape)
    {
        QQuickItem *picture = shown("viewerPicture", viewer());
        if (!picture || picture->property("status").toInt() != 1 || !picture->property("source").toUrl().isLocalFile())
            return false;
        const qreal width = picture->property("implicitWidth").toReal();
        const qreal height = picture->property("implicitHeight").toReal();
        return landscape ? width > height : height > width;
    }
    int received(const char *command) { return m_program.agent().messagesFor(QLatin1String(command)).size(); }
    QQuickWidget *mainView() { return m_program.window()->mainView(); }

    testsupport::WalkProgram m_program;
    QHash<QString, QByteArray> m_pictures;   // the phone's pictures by path
    QQuickItem *m_strip = nullptr;           // the status strip under the window's top bar
    QStringList m_statusLines;               // every line it showed
};

void WalkPicturesTest::initTestCase()
{
    // The phone's pictures: landscape beach and river, portrait forest, and the library's poster.
    m_pictures = {{QStringLiteral("/sdcard/DCIM/Camera/beach.jpg"), pictureBytes(QSize(160, 90), Qt::yellow, "JPG")},
                  {QStringLiteral("/sdcard/DCIM/Camera/forest.jpg"), pictureBytes(QSize(90, 160), Qt::darkGreen, "JPG")},
                  {QStringLiteral("/sdcard/DCIM/Camera/river.jpg"), pictureBytes(QSize(200, 100), Qt::blue, "JPG")},
                  {QStringLiteral("/sdcard/Pictures/poster.png"), pictureBytes(QSize(100, 100), Qt::red, "PNG")}};
    m_program.agent().answer(QStringLiteral("image_data"),
                             FakeAgentReply::message(testsupport::readFixture(QStringLiteral("walkmedia/image_data.reply")).trimmed()));
    // The thumbnails (the pictures themselves will do) and the full pictures.
    m_program.agent().setItems(QStringLiteral("getThumbnail"), m_pictures);
    m_program.agent().setItems(QStringLiteral("media_backup"), m_pictures);

    m_program.start();
    m_strip = m_program.root()->findChild<QQuickItem *>(QStringLiteral("statusTip"));
    QVERIFY(m_strip);
    QVERIFY(connect(m_strip, SIGNAL(tipshowtextChanged()), this, SLOT(noteStatusLine())));
    m_program.connectByClick();
    WALK_CLICK(m_program.text(QStringLiteral("壁纸")));
    QTRY_VERIFY(shown("wallpaperPage"));
}

void WalkPicturesTest::cleanupTestCase()
{
    m_program.stop();
}

void WalkPicturesTest::albumAndLibrary()
{
    // The camera album, newest first, with the thumbnails the phone sent.
    QTRY_VERIFY(album());
    QTRY_COMPARE_WITH_TIMEOUT(pictureIds(album()), (QStringList{"31", "32", "33"}), 15000);
    QCOMPARE(countShown(album()), QStringLiteral("3张"));
    QVERIFY(m_program.text(QStringLiteral("手机相册"), album()));
    QTRY_VERIFY_WITH_TIMEOUT(thumbnailsDrawn(album()), 20000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-pictures-1-album"));

    // The library: the picture outside the camera folder.
    WALK_CLICK(shown("wallpaperEntry_phoneImgLib"));
    QTRY_VERIFY(library());
    QVERIFY(!album());
    QTRY_COMPARE(pictureIds(library()), QStringList{"34"});
    QCOMPARE(countShown(library()), QStringLiteral("1张"));
    QVERIFY(m_program.text(QStringLiteral("手机图片"), library()));
    QTRY_VERIFY_WITH_TIMEOUT(thumbnailsDrawn(library()), 20000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-pictures-2-library"));

    WALK_CLICK(shown("wallpaperEntry_phonePhoto"));
    QTRY_VERIFY(album());
    QVERIFY(!library());
}

void WalkPicturesTest::nothingSelectedSaysSo_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("删除") << "wallpaperButton_delete";
    QTest::newRow("导出") << "wallpaperButton_export";
    QTest::newRow("设为壁纸") << "wallpaperButton_wallpaper";
}

// With no picture selected the buttons say so and ask the phone nothing.
void WalkPicturesTest::nothingSelectedSaysSo()
{
    QFETCH(QString, button);
    m_program.agent().clearRecord();
    testsupport::expectNothingCheckedTip(m_program.one(button, album()), txtSelectPicture, txtNoPictureSelected);
    QCOMPARE(received("deleteFile") + received("setWallpaper") + received("media_backup"), 0);
}

// A double-click opens the viewer on that picture; its buttons step, stop at the ends and turn it;
// the cross closes it.
void WalkPicturesTest::viewerButtons()
{
    QVERIFY(!viewerOpen());
    m_program.agent().clearRecord();
    clickAt(cell(album(), QStringLiteral("32")), QPointF(-1, -1), Qt::LeftButton, true);
    QTRY_VERIFY(viewerOpen());
    QCOMPARE(viewerTitle(), QStringLiteral("forest"));
    // The full picture comes from the phone.
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("media_backup"), 1, 20000));
    QCOMPARE(m_program.agent().messagesFor(QStringLiteral("media_backup")).last().fields.value("path").toString(),
             QStringLiteral("/sdcard/DCIM/Camera/forest.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(viewerShowsLandscape(false), 20000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-pictures-3-viewer"));

    WALK_CLICK(shown("viewerButton_next", viewer()));
    QTRY_COMPARE(viewerTitle(), QStringLiteral("river"));
    QTRY_VERIFY_WITH_TIMEOUT(viewerShowsLandscape(true), 20000);
    WALK_CLICK(shown("viewerButton_next", viewer()));
    QTRY_COMPARE(shown("viewerEdgeText", viewer())->property("text").toString(), QStringLiteral("已是最后一张！"));
    QCOMPARE(viewerTitle(), QStringLiteral("river"));
    WALK_CLICK(shown("viewerButton_previous", viewer()));
    WALK_CLICK(shown("viewerButton_previous", viewer()));
    QTRY_COMPARE(viewerTitle(), QStringLiteral("beach"));
    WALK_CLICK(shown("viewerButton_previous", viewer()));
    QTRY_COMPARE(shown("viewerEdgeText", viewer())->property("text").toString(), QStringLiteral("已是第一张！"));
    QCOMPARE(viewerTitle(), QStringLiteral("beach"));

    // The turns: right a quarter, then left twice.
    QQuickItem *picture = shown("viewerPicture", viewer());
    WALK_CLICK(shown("viewerButton_turnRight", viewer()));
    QTRY_COMPARE(picture->rotation(), 90.0);
    WALK_CLICK(shown("viewerButton_turnLeft", viewer()));
    WALK_CLICK(shown("viewerButton_turnLeft", viewer()));
    QTRY_COMPARE(picture->rotation(), 270.0);
    m_program.shoot(m_program.root(), QStringLiteral("walk-pictures-4-turned"));
    // Another picture is shown upright.
    WALK_CLICK(shown("viewerButton_next", viewer()));
    QTRY_COMPARE(viewerTitle(), QStringLiteral("forest"));
    QCOMPARE(picture->rotation(), 0.0);

    WALK_CLICK(shown("viewerClose", viewer()));
    QTRY_VERIFY(!viewer());
    QCOMPARE(pictureIds(album()), (QStringList{"31", "32", "33"}));
}

// The arrow keys step through the pictures, Escape closes the viewer, and so does a double-click.
void WalkPicturesTest::viewerKeys()
{
    clickAt(cell(album(), QStringLiteral("31")), QPointF(-1, -1), Qt::LeftButton, true);
    QTRY_VERIFY(viewerOpen());
    QCOMPARE(viewerTitle(), QStringLiteral("beach"));
    testsupport::keyInto(viewer(), Qt::Key_Right);
    QTRY_COMPARE(viewerTitle(), QStringLiteral("forest"));
    testsupport::keyInto(viewer(), Qt::Key_Right);
    QTRY_COMPARE(viewerTitle(), QStringLiteral("river"));
    testsupport::keyInto(viewer(), Qt::Key_Left);
    QTRY_COMPARE(viewerTitle(), QStringLiteral("forest"));
    testsupport::keyInto(viewer(), Qt::Key_Escape);
    QTRY_VERIFY(!viewer());

    clickAt(cell(album(), QStringLiteral("33")), QPointF(-1, -1), Qt::LeftButton, true);
    QTRY_VERIFY(viewerOpen());
    QCOMPARE(viewerTitle(), QStringLiteral("river"));
    // A double-click on the picture's surroundings closes it.
    clickAt(viewer(), QPointF(20, viewer()->height() / 2), Qt::LeftButton, true);
    QTRY_VERIFY(!viewer());
}

void WalkPicturesTest::setAsWallpaper()
{
    m_program.agent().clearRecord();
    m_statusLines.clear();
    clickAt(cell(album(), QStringLiteral("31")));
    QTRY_VERIFY(cell(album(), QStringLiteral("31"))->property("selected").toBool());
    WALK_CLICK(shown("wallpaperButton_wallpaper", album()));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("setWallpaper"), 1, 20000));
    QCOMPARE(m_program.agent().messagesFor(QStringLiteral("setWallpaper")).first().fields.value("path").toString(),
             QStringLiteral("/sdcard/DCIM/Camera/beach.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(m_statusLines.contains(QStringLiteral("壁纸设置成功")), 20000);
}

// Ctrl held adds a picture to the selection; the two are written into the folder chosen.
void WalkPicturesTest::exportTwoChosenWithCtrl()
{
    testsupport::activateWindowOf(album());
    QTest::keyPress(mainView(), Qt::Key_Control);
    clickAt(cell(album(), QStringLiteral("33")));
    QTest::keyRelease(mainView(), Qt::Key_Control);
    QTRY_VERIFY(cell(album(), QStringLiteral("33"))->property("selected").toBool());
    QVERIFY(cell(album(), QStringLiteral("31"))->property("selected").toBool());
    QVERIFY(!cell(album(), QStringLiteral("32"))->property("selected").toBool());

    const QString folder = m_program.env().home() + QStringLiteral("/exported pictures");
    QVERIFY(QDir().mkpath(folder));
    testsupport::FileDialogAnswer answer(folder);
    WALK_CLICK(shown("wallpaperButton_export", album()));
    QTRY_VERIFY(answer.answered());
    QCOMPARE(answer.caption(), QStringLiteral("选择路径"));
    // The export pop-up says it is done; only then are the files whole (each is written as it arrives).
    QQuickItem *progress = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((progress = shown("mediaOparationMention")) != nullptr, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(progress->property("endText").toString(), QStringLiteral("成功导出2张图片，共2张"), 20000);
    for (const char *name : {"beach.jpg", "river.jpg"}) {
        QFile written(folder + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), m_pictures.value(QStringLiteral("/sdcard/DCIM/Camera/") + QLatin1String(name)));
    }
    QVERIFY(!QFile::exists(folder + QStringLiteral("/forest.jpg")));
    // Its button closes it.
    m_program.shoot(m_program.root(), QStringLiteral("walk-pictures-5-exported"));
    WALK_CLICK(shown("mentionButton", progress));
    QTRY_VERIFY(!shown("mediaOparationMention"));
}

// "添加": a picture of the PC goes to the phone and joins the library.
void WalkPicturesTest::importThroughTheFileDialog()
{
    const QString local = m_program.env().home() + QStringLiteral("/holiday shot.png");
    QVERIFY(testsupport::writePicture(local, QSize(64, 48), QColor("#2b86d1")));
    QFile file(local);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    m_program.agent().clearRecord();
    m_statusLines.clear();
    testsupport::FileDialogAnswer answer(local);
    WALK_CLICK(shown("wallpaperButton_import", album()));
    QTRY_VERIFY(answer.answered());
    QCOMPARE(answer.caption(), QStringLiteral("选择图片"));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("media_resume"), 1, 20000));
    QCOMPARE(m_program.agent().messagesFor(QStringLiteral("media_resume")).first().fields.value("path").toString(),
             QStringLiteral("sdcard/image/holiday shot.png"));
    QVERIFY(m_program.agent().waitForConnectionMessages(QStringLiteral("media_resume"), 2, 20000));
    bool sent = false;
    for (const FakeAgentMessage &message : m_program.agent().messages())
        sent = sent || (message.connectionCommand == QLatin1String("media_resume") && message.unescaped == bytes);
    QVERIFY(sent);
    QTRY_VERIFY_WITH_TIMEOUT(m_statusLines.contains(QStringLiteral("图片导入成功")), 20000);

    WALK_CLICK(shown("wallpaperEntry_phoneImgLib"));
    QTRY_VERIFY(library());
    // The new picture comes first.
    QTRY_COMPARE(pictureIds(library()).size(), 2);
    QCOMPARE(pictureIds(library()).last(), QStringLiteral("34"));
    QCOMPARE(countShown(library()), QStringLiteral("2张"));
    QTRY_VERIFY_WITH_TIMEOUT(thumbnailsDrawn(library()), 20000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-pictures-6-imported"));
    WALK_CLICK(shown("wallpaperEntry_phonePhoto"));
    QTRY_VERIFY(album());
}

void WalkPicturesTest::deleteSelected()
{
    m_program.agent().clearRecord();
    m_statusLines.clear();
    clickAt(cell(album(), QStringLiteral("33")));
    QTRY_VERIFY(cell(album(), QStringLiteral("33"))->property("selected").toBool());
    QVERIFY(!cell(album(), QStringLiteral("31"))->property("selected").toBool());
    WALK_CLICK(shown("wallpaperButton_delete", album()));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("deleteFile"), 1, 20000));
    const QJsonArray paths = m_program.agent().messagesFor(QStringLiteral("deleteFile")).first().fields.value("path").toArray();
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().toString(), QStringLiteral("/sdcard/DCIM/Camera/river.jpg"));
    QTRY_COMPARE_WITH_TIMEOUT(pictureIds(album()), (QStringList{"31", "32"}), 20000);
    QCOMPARE(countShown(album()), QStringLiteral("2张"));
    QTRY_VERIFY_WITH_TIMEOUT(m_statusLines.contains(QStringLiteral("图片删除成功")), 20000);
}

// "刷新" asks the phone for its pictures again and shows what it answers.
void WalkPicturesTest::refresh()
{
    m_program.agent().clearRecord();
    WALK_CLICK(shown("wallpaperButton_refresh", album()));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("image_data"), 1, 20000));
    QTRY_COMPARE_WITH_TIMEOUT(pictureIds(album()), (QStringList{"31", "32", "33"}), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(thumbnailsDrawn(album()), 20000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-pictures-7-refreshed"));
}

QTEST_MAIN(WalkPicturesTest)
#include "walk_pictures.moc"
