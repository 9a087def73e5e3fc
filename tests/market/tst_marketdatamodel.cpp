// The app list model: its roles (132-151, updateUrl before hasIcon), the sorts, checking, the
// lookups that must leave the model alone when the row is not there, and the app moves of the
// checked rows.
#include "core/commandcode.h"
#include "market/marketdatamodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace CommandCode;

namespace {

// Builds a row from the few fields the tests vary. The path is derived from the package, so "a"
// gives "/data/app/a.apk", which the move test relies on. No app name is set, so the name sorts
// here can depend only on the letter text.
MarketData row(const QString &package, const QString &letter, const QString &size = "1", double stars = 0,
               bool onSdCard = false)
{
    STUAPPDETAILSINFO app;
    app.packageName = package;
    app.firstLetter = letter;
    app.appSize = size;
    app.appStars = stars;
    app.isSDCard = onSdCard;
    app.appPath = "/data/app/" + package + ".apk";
    return MarketData(app);
}

// Lists the packages in the model's present order without sorting them, so a compare checks both
// content and position.
QStringList order(MarketDataModel &model)
{
    QStringList out;
    for (int i = 0; i < model.getCount(); ++i)
        out << model.searchMarketDataByIndex(i).getPackageName();
    return out;
}

} // namespace

// Each test builds its own models and shares nothing with the others, so the tests can run alone
// or in any order.
class MarketDataModelTest : public QObject
{
    Q_OBJECT

private slots:
    void roles();
    void defaultRow();
    void sorts_data();
    void sorts();
    void checking();
    void missingRowsChangeNothing();
    void lookups();
    void checkedAppMoves_data();
    void checkedAppMoves();
};

void MarketDataModelTest::roles()
{
    MarketDataModel model;
    // Watches the model for as long as it lives and checks that its indexes and change signals
    // agree with its rows. In this mode a breach fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    STUAPPDETAILSINFO app;
    app.packageName = "p";
    app.appName = "Name";
    app.versionName = "1.0";
    app.versionCode = "7";
    app.appSize = "2048";
    app.appPath = "/data/app/p.apk";
    app.time = "t";
    app.firstLetter = "n";
    app.canVisiable = true;
    app.canUpdate = true;
    app.updateUrl = "http://u";
    app.iconUrl = "http://i";
    app.appId = "42";
    app.appStars = 3.5;
    app.isSDCard = true;
    app.canMove = false;
    app.moveStates = 1;
    model.setMarketModel({MarketData(app)});

    const QHash<int, QByteArray> names = model.roleNames();
    QCOMPARE(names.value(132), QByteArray("packageName"));
    QCOMPARE(names.value(142), QByteArray("updateUrl"));
    QCOMPARE(names.value(143), QByteArray("hasIcon"));
    QCOMPARE(names.value(151), QByteArray("moveStates"));
    // Roles 132 to 151 inclusive make 20, so this also catches a role added or lost between the
    // four names checked above.
    QCOMPARE(names.size(), 20);

    const QModelIndex at = model.index(0, 0);
    // One value for each role, in role order. Position 11, role 143, is hasIcon: it is false
    // although an icon address is set, so the address alone does not switch it on.
    const QVariantList expected{"p", "Name", "1.0", "7", "2048", "/data/app/p.apk", "t", "n", true, true,
                                "http://u", false, "http://i", false, "42", 3.5, false, true, false, 1};
    // The role minus 132 is the position in the list: role 147, for example, is compared with
    // position 15, the rating 3.5.
    for (int role = 132; role <= 151; ++role)
        QCOMPARE(model.data(at, role), expected.at(role - 132));
    // Comparing variants can accept a value of another type that converts to the same one, so the
    // types of the number roles are checked on their own.
    QCOMPARE(model.data(at, 151).type(), QVariant::Int);
    QCOMPARE(model.data(at, 147).type(), QVariant::Double);
    // One role below the range, one above it and a row past the end each give an invalid variant.
    QVERIFY(!model.data(at, 131).isValid());
    QVERIFY(!model.data(at, 152).isValid());
    QVERIFY(!model.data(model.index(1, 0), 132).isValid());
}

void MarketDataModelTest::defaultRow()
{
    const MarketData empty;
    // A row made without a record counts as on the SD card and movable, not as all false, so code
    // that starts from one must set both itself.
    QVERIFY(empty.getIsSDCard() && empty.getCanMove());
    QVERIFY(!empty.getIsChecked() && !empty.getCanUpdate());
    QCOMPARE(empty.getAppStars(), 0.0);
    QCOMPARE(empty.getMoveStates(), 0);
}

void MarketDataModelTest::sorts_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("expected");
    // Loaded as: e (no letter), b "Beta", a "alpha", c "carrot", d "apple" - sorted by letter, ties in
    // the order they came.
    QTest::newRow("name ascending") << "name" << false << QStringList{"e", "a", "d", "b", "c"};
    // The flag does not mean the same for each sort: true is descending for names, ascending for
    // sizes and higher first for ratings. Ties keep their order in both directions, so a stays
    // before d here as well.
    QTest::newRow("name descending") << "name" << true << QStringList{"c", "b", "a", "d", "e"};
    // Sizes compare as numbers, so 300 comes before 1023, and "abc" sorts below them all. e and a
    // are both 2048 and keep the order they had after loading.
    QTest::newRow("size ascending") << "size" << true << QStringList{"c", "b", "d", "e", "a"};
    QTest::newRow("size descending") << "size" << false << QStringList{"e", "a", "d", "b", "c"};
    QTest::newRow("rating higher first") << "stars" << true << QStringList{"d", "a", "b", "e", "c"};
    QTest::newRow("rating lower first") << "stars" << false << QStringList{"c", "e", "b", "a", "d"};
}

void MarketDataModelTest::sorts()
{
    QFETCH(QString, sort);
    QFETCH(bool, flag);
    QFETCH(QStringList, expected);
    MarketDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMarketModel({row("e", "", "2048", 1), row("b", "Beta", "300", 2), row("a", "alpha", "2048", 3),
                          row("c", "carrot", "abc", 0), row("d", "apple", "1023", 5)});
    // Loading already sorts by letter. This is the order that the sort under test starts from and
    // that decides its ties.
    QCOMPARE(order(model), (QStringList{"e", "a", "d", "b", "c"}));
    // Created after loading, so the reset caused by setMarketModel is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    if (sort == "name")
        model.sortByName(flag);
    else if (sort == "size")
        model.sortByAppSize(flag);
    else
        model.sortByPinfen(flag);
    QCOMPARE(order(model), expected);
    // Two of the cases expect the very order the model was loaded in, so there the reset is the
    // only sign that the sort ran.
    QCOMPARE(resets.size(), 1);

    // An empty model still resets its views.
    MarketDataModel empty;
    QSignalSpy emptyResets(&empty, &QAbstractItemModel::modelReset);
    empty.sortByName(true);
    empty.sortByAppSize(true);
    empty.sortByPinfen(true);
    QCOMPARE(emptyResets.size(), 3);
}

void MarketDataModelTest::checking()
{
    MarketDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMarketModel({row("a", "a"), row("b", "b"), row("c", "c"), row("d", "d")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.setCheckedByIndex(0, true);
    model.setCheckedByIndex(1, true);
    model.setCheckedByIndex(3, true);
    QCOMPARE(model.getAllCheckedId(), (QStringList{"a", "b", "d"}));
    // The three signals from the setup are dropped so that the counts below start at zero.
    changed.clear();

    // The same value: setMarketCheckState tells nothing, setCheckedByIndex tells it again.
    model.setMarketCheckState(0, true);
    QCOMPARE(changed.size(), 0);
    model.setCheckedByIndex(0, true);
    QCOMPARE(changed.size(), 1);
    changed.clear();

    // Single choice: each checked row is unchecked and told, then the chosen row.
    model.setSignalCheckedByIndex(2, true);
    QCOMPARE(model.getAllCheckedId(), QStringList{"c"});
    QList<int> rows;
    for (const QList<QVariant> &signal : changed) {
        const QModelIndex first = signal.at(0).toModelIndex();
        // Each signal covers exactly one row, so its first and last index are the same.
        QCOMPARE(signal.at(1).toModelIndex(), first);
        rows << first.row();
    }
    // Rows 0, 1 and 3 were checked and are told in row order. Row 2 was not checked before, so it
    // appears once, at the end.
    QCOMPARE(rows, (QList<int>{0, 1, 3, 2}));

    model.setTotalChecked(true);
    QCOMPARE(model.getAllCheckedId().size(), 4);
    QVERIFY(model.isMarketChecked(3));
    model.setMarketCheckStateByPackageName("b", false);
    QCOMPARE(model.getAllCheckedId(), (QStringList{"a", "c", "d"}));
}

void MarketDataModelTest::missingRowsChangeNothing()
{
    MarketDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setMarketModel({row("a", "a"), row("b", "b")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // What the screens may call with a row that is gone: nothing happens, nothing is thrown.
    model.deleteMarketDataByIndex(model.rowCount());
    // Both edges are tried: the row count, which is one past the last row, and a negative index.
    model.deleteMarketDataByIndex(-1);
    model.deleteMarketDataByPackageName("zz");
    model.deleteMarketData(row("zz", "z"));
    model.setMarket(2, row("x", "x"));
    model.setMarketCheckState(-1, true);
    model.setMarketCheckStateByPackageName("zz", true);
    model.setMarketPhotoUrl(5, "u");
    model.setMarketPhotoUrlByPackageName("zz", "u");
    model.setMarketMoveStatesByPackageName("zz", 1, 1);
    model.setCheckedByIndex(2, true);
    model.setSignalCheckedByIndex(2, true);
    // With two rows, position 2 would still be a valid place to append. 3 would leave a gap, so it
    // is refused.
    model.addMarketData(3, row("x", "x"));
    model.addMarketData(-1, row("x", "x"));
    QCOMPARE(order(model), (QStringList{"a", "b"}));
    QCOMPARE(changed.size() + inserted.size() + removed.size(), 0);

    // The native forms throw, and change nothing either.
    bool thrown = false;
    try {
        model.markMoveState("zz", 1, 1);
    } catch (MarketDataModel::ExcptionMarket e) {
        // Only the expected value counts. No exception, or one with another value, leaves the
        // variable false and fails the check below.
        thrown = e == MarketDataModel::NoSuchPackage;
    }
    QVERIFY(thrown);
    // Cleared so that the first exception cannot stand in for the second.
    thrown = false;
    try {
        model.rowAt(2);
    } catch (MarketDataModel::ExcptionMarket e) {
        thrown = e == MarketDataModel::BadRowIndex;
    }
    QVERIFY(thrown);

    // Rows that are there.
    model.addMarketData(2, row("c", "c"));
    // Adding at the row count, as on the line above, appends; adding at 0 puts the row in front
    // and moves the others down by one.
    model.addMarketData(0, row("z", "z"));
    QCOMPARE(order(model), (QStringList{"z", "a", "b", "c"}));
    // The first number is the move state and the second the place, 1 for the SD card. b is at row
    // 2 by now, after z and a.
    model.setMarketMoveStatesByPackageName("b", 2, 1);
    QCOMPARE(model.data(model.index(2, 0), MarketDataModel::MoveStatesRole).toInt(), 2);
    QVERIFY(model.data(model.index(2, 0), MarketDataModel::IsSDCardRole).toBool());
    model.deleteMarketDataByIndex(0);
    QCOMPARE(order(model), (QStringList{"a", "b", "c"}));
}

void MarketDataModelTest::lookups()
{
    MarketDataModel model;
    // An empty model answers each lookup quietly: no rows, -1 for the position and false.
    QCOMPARE(model.getCount(), 0);
    QVERIFY(model.getAllCheckedId().isEmpty());
    QCOMPARE(model.searchMarketDataByPackageName("a"), -1);
    QVERIFY(!model.haveThisMarketDataByPackageName("a"));

    MarketData first = row("same", "a", "1");
    MarketData second = row("same", "b", "2");
    // Appending does not look for an equal package, so both rows named "same" stay, at 0 and 1.
    model.appendQueryData(first);
    model.appendQueryData(second);
    model.appendQueryData(row("other", "c"));
    // Equal by package name only: the first one wins.
    QCOMPARE(model.searchMarketData(row("same", "zzz", "99")), 0);
    QVERIFY(model.haveThisMarketData(row("same", "")));
    QVERIFY(model.haveThisMarketDataByPackageName("other"));
    // Package names are compared with their case.
    QVERIFY(!model.haveThisMarketDataByPackageName("Other"));
    model.deleteMarketData(row("same", ""));
    // Only the first "same" was deleted. The one with letter "b" moves up to row 0, and "other"
    // moves from 2 to 1.
    QCOMPARE(model.searchMarketDataByIndex(0).getFirstLetter(), QString("b"));
    model.setMarketPhotoUrlByPackageName("other", "file:///icon.png");
    QCOMPARE(model.searchMarketDataByIndex(1).getIconUrl(), QString("file:///icon.png"));

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clear();
    QCOMPARE(model.getCount(), 0);
    // Clearing tells the views with one reset, not with a removal for each row.
    QCOMPARE(reset.size(), 1);
}

void MarketDataModelTest::checkedAppMoves_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("expected");   // package:path:target:state
    // Only checked rows that are not yet at the target are moved. b is checked but already on the
    // SD card, and d is on the phone but not checked, so a and c remain, with target 1 and state
    // 2.
    QTest::newRow("to SD card") << int(MOVE_APP_TO_SDCARD)
                                << QStringList{"a:/data/app/a.apk:1:2", "c:/data/app/c.apk:1:2"};
    QTest::newRow("to phone") << int(MOVE_APP_TO_PHONE) << QStringList{"b:/data/app/b.apk:0:2"};
    // A code that is neither of the two moves selects nothing, although three rows are checked.
    QTest::newRow("other code") << int(CANCEL_MOVE_APP) << QStringList();
}

void MarketDataModelTest::checkedAppMoves()
{
    QFETCH(int, code);
    QFETCH(QStringList, expected);
    MarketDataModel model;
    // a, c on the phone and checked; b on the SD card and checked; d on the phone, not checked.
    model.setMarketModel({row("a", "a"), row("b", "b", "1", 0, true), row("c", "c"), row("d", "d")});
    model.setCheckedByIndex(0, true);
    model.setCheckedByIndex(1, true);
    model.setCheckedByIndex(2, true);
    QStringList moves;
    // Each move is flattened to one string so that a failed compare shows every field: a becomes
    // "a:/data/app/a.apk:1:2".
    for (const STUAPPMOVE &move : model.checkedAppMoves(code))
        moves << QStringLiteral("%1:%2:%3:%4").arg(move.packageName, move.appPath).arg(move.target).arg(move.state);
    QCOMPARE(moves, expected);
    QVERIFY(MarketDataModel().checkedAppMoves(MOVE_APP_TO_SDCARD).isEmpty());
}

// The model is tested without a view, so no GUI application is needed.
QTEST_GUILESS_MAIN(MarketDataModelTest)
#include "tst_marketdatamodel.moc"
