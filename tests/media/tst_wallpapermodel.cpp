// The picture pages' list model: rows from the native side's JSON, thumbnails and originals found by
// id after the rows moved, deletions by path, imports kept unique, and the selection the tool bar uses.
#include "media/picturelistmodel.h"

#include <QSignalSpy>
#include <QtTest>

// The tests fill a PictureListModel from JSON text, change it through its own methods and check
// the rows and the signals a view would rely on. No phone, file or window is involved: picture()
// and list() build the input, and paths() reads the order back. Rows shift when pictures are
// removed or inserted at the top, so later updates address a picture by id or path and not by row
// number. The selection and the rotation belong to the rows and are tested along with them.
class WallpaperModelTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsFromJson_data();
    void rowsFromJson();
    void thumbnailsFollowTheirRows();
    void removePathsTakesEveryListedRow();
    void importKeepsPathsUnique();
    void selectionInListOrder();
    void rotateTurnsOnlySelected();

private:
    static QString picture(const QString &id, const QString &path)
    {
        // Every %2 takes the id, which stands unquoted in its own field and so is a JSON number.
        // Passing both values in one arg() call keeps a percent sign in the path from being taken
        // for a place marker. The path is not escaped, so it must hold no quotes or backslashes.
        return QStringLiteral("{\"path\":\"%1\",\"id\":%2,\"dateModified\":1356998400,\"title\":\"t%2\","
                              "\"displayName\":\"d%2\",\"size\":2048,\"localpath\":\"\",\"localthumbnailPath\":\"\","
                              "\"isSelect\":\"0\"}")
            .arg(path, id);
    }
    // Ids run from 1 to n in row order, so in a fresh list id 5 is at row 4.
    static QString list(int n)
    {
        QStringList items;
        for (int i = 1; i <= n; ++i)
            items << picture(QString::number(i), QStringLiteral("/sdcard/DCIM/Camera/%1.jpg").arg(i));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    static QStringList paths(const PictureListModel &model)
    {
        QStringList out;
        for (int row = 0; row < model.count(); ++row)
            out << model.at(row).path;
        return out;
    }
};

void WallpaperModelTest::rowsFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("array as the program sends it") << list(3) << QStringList{"1", "2", "3"}
                                                   << QStringList{"t1", "t2", "t3"};
    // An object's members are the pictures, in document order, whatever their keys.
    QTest::newRow("object in document order")
        << QStringLiteral("{\"b\":{\"id\":\"9\",\"path\":\"/p/9\",\"title\":\"nine\"},\"a\":{\"id\":4,\"path\":\"/p/4\",\"title\":\"four\"}}")
        << QStringList{"9", "4"} << QStringList{"nine", "four"};
    // The id is too large for 32 bits and must come out digit by digit, not rounded or in exponent
    // form. The missing title reads as empty.
    QTest::newRow("numbers keep their digits") << QStringLiteral("[{\"id\":123456789012,\"path\":\"/p\"}]")
                                               << QStringList{"123456789012"} << QStringList{""};
    QTest::newRow("non-objects skipped") << QStringLiteral("[1,\"x\",null,{\"id\":\"5\",\"path\":\"/p/5\"}]")
                                         << QStringList{"5"} << QStringList{""};
    // The array is cut off, and the text is refused as a whole.
    QTest::newRow("no JSON leaves the list empty") << QStringLiteral("[{\"id\":1,") << QStringList{} << QStringList{};
    QTest::newRow("empty text") << QString() << QStringList{} << QStringList{};
}

void WallpaperModelTest::rowsFromJson()
{
    QFETCH(QString, json);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, titles);
    PictureListModel model;
    model.setPictures(list(5));   // an older list is replaced, never extended
    // A selection in the old list must not carry over to whatever picture takes its row.
    model.selectOnly(1);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(model.setPictures(json), ids.size());
    // The view gets one reset even when the new text holds no pictures, because the old rows are
    // gone in that case too.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.ids(), ids);
    QCOMPARE(model.selectedCount(), 0);
    for (int row = 0; row < ids.size(); ++row) {
        QCOMPARE(model.data(model.index(row), PictureListModel::TitleRole).toString(), titles.at(row));
        QCOMPARE(model.get(row).value(QStringLiteral("id")).toString(), ids.at(row));
        QCOMPARE(model.get(row).value(QStringLiteral("localthumbnailPath")).toString(), QString());
    }
}

void WallpaperModelTest::thumbnailsFollowTheirRows()
{
    PictureListModel model;
    model.setPictures(list(6));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // An unknown id changes nothing, so no view is told to repaint.
    QVERIFY(!model.setThumbnail(QStringLiteral("77"), QStringLiteral("/tmp/x.jpg")));
    QCOMPARE(changed.count(), 0);

    // Rows 2 and 3 go, and an import comes in at the top: ids still find their own rows.
    QCOMPARE(model.removePaths({"/sdcard/DCIM/Camera/2.jpg", "/sdcard/DCIM/Camera/3.jpg"}), 2);
    QVERIFY(model.insertPicture(picture(QStringLiteral("50"), QStringLiteral("/sdcard/image/new.jpg"))));
    QVERIFY(model.setThumbnail(QStringLiteral("5"), QStringLiteral("/tmp/nail5.jpg")));
    QCOMPARE(changed.count(), 1);
    const int row = changed.first().at(0).value<QModelIndex>().row();
    // After the removal and the import the ids are 50, 1, 4, 5, 6, so id 5 is now at row 3, where
    // a row number remembered from the first list would have been 4.
    QCOMPARE(row, 3);
    QCOMPARE(model.at(row).id, QStringLiteral("5"));
    QCOMPARE(model.at(row).localthumbnailPath, QStringLiteral("/tmp/nail5.jpg"));
    // Only the thumbnail role is announced, so a view need not refresh the other fields.
    QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{PictureListModel::LocalThumbnailPathRole});
    for (int other = 0; other < model.count(); ++other) {
        if (other != row)
            QCOMPARE(model.at(other).localthumbnailPath, QString());
    }
    QVERIFY(model.setLocalPath(QStringLiteral("50"), QStringLiteral("/tmp/orig.jpg")));
    QCOMPARE(model.at(0).localpath, QStringLiteral("/tmp/orig.jpg"));
    QVERIFY(model.removeId(QStringLiteral("1")));
    // A thumbnail can arrive after its picture was deleted; it is refused and must not land on a
    // neighbour.
    QVERIFY(!model.setThumbnail(QStringLiteral("1"), QStringLiteral("/tmp/nail1.jpg")));
    QCOMPARE(model.rowOfId(QStringLiteral("6")), model.count() - 1);
}

// The paths are given out of order on purpose of the check: rows are removed by membership,
// whatever the order of the request.
void WallpaperModelTest::removePathsTakesEveryListedRow()
{
    PictureListModel model;
    model.setPictures(list(7));
    model.setAllSelected(true);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy counted(&model, &PictureListModel::countChanged);
    // Two runs of neighbours and one path the list does not have.
    QCOMPARE(model.removePaths({"/sdcard/DCIM/Camera/7.jpg", "/sdcard/DCIM/Camera/2.jpg", "/x.jpg",
                                "/sdcard/DCIM/Camera/3.jpg", "/sdcard/DCIM/Camera/6.jpg"}),
             4);
    QCOMPARE(paths(model), (QStringList{"/sdcard/DCIM/Camera/1.jpg", "/sdcard/DCIM/Camera/4.jpg",
                                        "/sdcard/DCIM/Camera/5.jpg"}));
    // Paths 2 and 3 are neighbours, as are 6 and 7, so four rows leave in two removals, while the
    // count is announced once for the whole call.
    QCOMPARE(removed.count(), 2);
    QCOMPARE(counted.count(), 1);
    // The three rows that stay keep their selection, and the removed ones no longer count.
    QCOMPARE(model.selectedCount(), 3);
    QVERIFY(model.allSelected());
    QCOMPARE(model.removePaths({}), 0);
}

void WallpaperModelTest::importKeepsPathsUnique()
{
    PictureListModel model;
    model.setPictures(list(2));
    // The path decides whether a picture is already there; a new id does not make it a new
    // picture.
    QVERIFY(!model.insertPicture(picture(QStringLiteral("99"), QStringLiteral("/sdcard/DCIM/Camera/2.jpg"))));
    QVERIFY(!model.insertPicture(QStringLiteral("not json")));
    // An import takes a single object; an array is refused, although setPictures() accepts one.
    QVERIFY(!model.insertPicture(QStringLiteral("[1]")));
    QCOMPARE(model.count(), 2);
    QVERIFY(model.insertPicture(picture(QStringLiteral("99"), QStringLiteral("/sdcard/image/a b#1.jpg"))));
    QVERIFY(!model.insertPicture(picture(QStringLiteral("100"), QStringLiteral("/sdcard/image/a b#1.jpg"))));
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.at(0).path, QStringLiteral("/sdcard/image/a b#1.jpg"));
}

void WallpaperModelTest::selectionInListOrder()
{
    PictureListModel model;
    model.setPictures(list(4));
    QCOMPARE(model.lastSelectedPath(), QString());
    model.selectOnly(3);
    model.toggleSelect(0);
    model.toggleSelect(1);
    QCOMPARE(model.selectedPaths(), (QStringList{"/sdcard/DCIM/Camera/1.jpg", "/sdcard/DCIM/Camera/2.jpg",
                                                 "/sdcard/DCIM/Camera/4.jpg"}));
    // Last means last in list order: row 1 was toggled last, but row 3 is the lowest selected one.
    QCOMPARE(model.lastSelectedPath(), QStringLiteral("/sdcard/DCIM/Camera/4.jpg"));
    QVERIFY(!model.allSelected());
    model.selectOnly(2);
    QCOMPARE(model.selectedPaths(), QStringList{"/sdcard/DCIM/Camera/3.jpg"});
    // Toggling the only selected row leaves nothing selected, unlike selectOnly(), which always
    // names its row.
    model.toggleSelect(2);
    QCOMPARE(model.selectedCount(), 0);
    model.setAllSelected(true);
    QVERIFY(model.allSelected());
    model.selectOnly(-1);   // outside the list: nothing changes
    model.toggleSelect(9);
    QCOMPARE(model.selectedCount(), 4);
    model.clear();
    // An empty list does not count as fully selected, although no row in it is unselected.
    QVERIFY(!model.allSelected());
    QCOMPARE(model.selectedCount(), 0);
}

void WallpaperModelTest::rotateTurnsOnlySelected()
{
    PictureListModel model;
    model.setPictures(list(2));
    model.selectOnly(1);
    // The angle is kept within one turn: 0 - 90 becomes 270, the next 90 makes 360 and so 0, and
    // one more gives 90.
    model.rotateSelected(-90);
    QCOMPARE(model.at(1).rotation, 270);
    QCOMPARE(model.at(0).rotation, 0);
    model.rotateSelected(90);
    model.rotateSelected(90);
    QCOMPARE(model.at(1).rotation, 90);
}

// The model needs no window, so an application object without a graphical part is enough.
QTEST_GUILESS_MAIN(WallpaperModelTest)
#include "tst_wallpapermodel.moc"
