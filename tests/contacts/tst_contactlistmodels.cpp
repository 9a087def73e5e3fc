// The contact and call-log list models: sorting, lookups, selection, the exact model signals (under
// QAbstractItemModelTester), the exceptions of the C++ functions and their absence from QML, and the
// feeds that hand rows over from the local-query thread.
#include "agent/reply/resultstores.h"
#include "contacts/contactcalllogsmodel.h"
#include "contacts/contactdatamodel.h"
#include "contacts/messagedatamodel.h"
#include "contacts/contactlistfeeds.h"
#include "store/contactlistseams.h"
#include "store/contactmodelfeed.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Builds a contact whose sort key is the spelling; without a name the spelling is shown as the
// name too. An empty number list matters, because the model keeps contacts without a number behind
// the others.
ContactData contact(const QString &id, const QString &spelling, const QStringList &numbers,
                    const QString &name = QString())
{
    ContactData row(name.isEmpty() ? spelling : name, id);
    row.setFirstLetter(spelling);
    row.setAddresses(numbers);
    return row;
}

// The date is a string of digits and decides the row, since the call-log model puts the newest
// call first. Without a pinyin the call has no first letter.
ContactCallogsData call(const QString &id, const QString &date, const QString &number = QStringLiteral("100"),
                        const QString &pinyin = QString())
{
    STUTACALLLOG record;
    record.id = id;
    record.date = date;
    record.number = number;
    record.pinyin = pinyin;
    record.type = QStringLiteral("1");
    return ContactCallogsData(record);
}

// Reads the ids through data() in row order, so comparing the result checks both which rows are
// there and how they are sorted.
QStringList contactIds(const ContactDataModel &model)
{
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.data(model.index(i), ContactDataModel::ContactIdRole).toString();
    return ids;
}

// "id=file" pairs as the photo map.
QHash<QString, QString> photoMap(const QStringList &pairs)
{
    // The key is the part before the first equals sign and the value is all that follows. So "2="
    // gives contact 2 an empty photo, which takes the photo away, and "=/p/none" gives a photo
    // under the empty id.
    QHash<QString, QString> photos;
    for (const QString &pair : pairs)
        photos.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return photos;
}

// The rows each dataChanged named, as "first-last", and the roles it named.
QStringList changedRanges(const QSignalSpy &spy, QVector<int> *roles)
{
    // The arguments of dataChanged are the first index, the last index and the roles. The roles of
    // each signal are appended, so two signals naming the same role leave two entries in the list.
    QStringList ranges;
    for (const QList<QVariant> &change : spy) {
        ranges << QStringLiteral("%1-%2").arg(change.at(0).toModelIndex().row()).arg(change.at(1).toModelIndex().row());
        *roles += change.at(2).value<QVector<int>>();
    }
    return ranges;
}

// The counterpart of contactIds for the call-log model, again in row order.
QStringList callIds(const ContactCalllogsModel &model)
{
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.data(model.index(i), ContactCalllogsModel::CalllogIdRole).toString();
    return ids;
}

} // namespace

// Most tests fill a model, attach signal spies once it is set up, make one call and compare rows
// and signals. The spies come late on purpose, so that the filling itself is not counted.
// QAbstractItemModelTester watches beside them and turns a breach of the model rules, such as a
// row count that disagrees with the signals, into a test failure.
class ContactListModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void contactRoles();
    void contactSort_data();
    void contactSort();
    void letterLookup_data();
    void letterLookup();
    void firstLetterOfRow();
    void singleSelectionAndCheckedLists();
    void refillKeepsChecksAndOrder();
    void photosSetInPlace_data();
    void photosSetInPlace();
    void callLogPhotosSetInPlace();
    void messagePhotosSetInPlace();
    void sameRowsNotResetAgain_data();
    void sameRowsNotResetAgain();
    void highlightByName();
    void badIndexChangesNothing();
    void groupFilterSignalsEveryRow();

    void callLogRoles();
    void callLogNewestFirstThenTime();
    void callLogSortByNameLowerCase();
    void callLogLookups();
    void callLogExceptions_data();
    void callLogExceptions();
    void callLogCheckStateSignalsOnlyOnChange();
    void callLogInsertAndRemoveSignals();
    void callLogCheckedNumbersKeepDuplicates();
    void callLogRefillKeepsChecks();
    void qmlCallsNeverThrow();

    void feedsHandRowsToTheGuiThread();
};

void ContactListModelsTest::contactRoles()
{
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The roles are checked by number and not by enumerator, so that a renumbering shows up here.
    // They run from 33 to 47, which gives the 15 names.
    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(roles.value(33), QByteArray("contactId"));
    QCOMPARE(roles.value(42), QByteArray("firstLetter"));
    QCOMPARE(roles.value(43), QByteArray("contactVisible"));
    QCOMPARE(roles.value(47), QByteArray("isUp"));
    QCOMPARE(roles.size(), 15);

    STUTACONTACTDATA record;
    record.id = QStringLiteral("7");
    record.name = QStringLiteral("Ann \"A\"");
    record.addresses = QStringList{QStringLiteral("123"), QStringLiteral("456")};
    record.groups = QStringList{QStringLiteral("-1")};
    record.star = QStringLiteral("1");
    record.firstLetter = QStringLiteral("ann");
    record.photoUrl = QStringLiteral("/tmp/p.jpg");
    model.setModel({ContactData(record)});
    const QModelIndex row = model.index(0);
    QCOMPARE(model.data(row, 34).toString(), record.name);
    QCOMPARE(model.data(row, 35).toStringList(), record.addresses);
    QCOMPARE(model.data(row, 38).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(row, 41).toString(), record.photoUrl);
    QCOMPARE(model.data(row, 40).toBool(), false);
    // 32 and 48 lie just outside the range of roles and must give an invalid value, as must row 1
    // of a list with one row.
    QVERIFY(!model.data(row, 32).isValid());
    QVERIFY(!model.data(row, 48).isValid());
    QVERIFY(!model.data(model.index(1), 33).isValid());

    // On an empty list both -1 and 0 are out of range, and the lookup answers with an empty
    // string.
    model.setModel({});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getFirstLetterByIndex(-1), QString());
    QCOMPARE(model.getFirstLetterByIndex(0), QString());
}

void ContactListModelsTest::contactSort_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("order");
    // "b" has no number and "e" neither: both stay behind in their old order, in either direction.
    QTest::newRow("ascending") << true << QStringList{"a", "c", "d", "b", "e"};
    // Only the contacts with a number turn round, from a, c, d to d, c, a; b still comes before e.
    QTest::newRow("descending") << false << QStringList{"d", "c", "a", "b", "e"};
}

void ContactListModelsTest::contactSort()
{
    QFETCH(bool, ascending);
    QFETCH(QStringList, order);
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Upper-case keys sort as their lower-case form, not before every lower-case letter.
    model.setModel({contact("c", "Cora", {"1"}), contact("b", "bob", {}), contact("a", "anna", {"2"}),
                    contact("d", "DAN", {"3"}), contact("e", "eve", {})});
    // setModel sorts by itself, ascending, before mySort is called. A comparison by character code
    // would put Cora and DAN before anna.
    QCOMPARE(contactIds(model), (QStringList{"a", "c", "d", "b", "e"}));
    QCOMPARE(model.data(model.index(0), 47).toBool(), true);
    model.mySort(ascending);
    QCOMPARE(contactIds(model), order);
    // Every row reports the direction of the sort through role 47, so the rows without a number
    // carry it too.
    for (int i = 0; i < model.rowCount(); ++i)
        QCOMPARE(model.data(model.index(i), 47).toBool(), ascending);
}

// The phone reports a change and the list is filled again: the contacts the user checked (the
// chosen one among them) stay checked while they are there, and the order stays the one the
// header shows. A list cleared first (another page) starts unchecked.
void ContactListModelsTest::refillKeepsChecksAndOrder()
{
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setModel({contact("1", "anna", {"1"}), contact("2", "bob", {"2"}), contact("3", "cora", {"3"})});
    model.mySort(false);
    // The descending sort has moved the rows: cora is at 0 and anna at 2. The index is therefore
    // looked up by id just before it is used.
    model.setContactCheckedByIndex(model.getContactIndexById("1"), true);
    model.setContactCheckedByIndex(model.getContactIndexById("3"), true);

    // Cora left the phone, Dan came.
    model.setModel({contact("1", "anna", {"1"}), contact("2", "bob", {"2"}), contact("4", "dan", {"4"})});
    // Filled in ascending order, the list still comes out descending: dan, bob, anna.
    QCOMPARE(contactIds(model), (QStringList{"4", "2", "1"}));
    // Checks follow the contact id and not the row. Anna keeps hers, Cora's goes with her, and Dan
    // does not inherit the check of row 0, where Cora stood.
    QCOMPARE(model.getAllCheckedContactId(), QStringList{"1"});
    QCOMPARE(model.data(model.index(0), ContactDataModel::IsUpRole).toBool(), false);

    // Clearing forgets the checks but not the direction of the sort: the refill below is unchecked
    // and still descending.
    model.clear();
    model.setModel({contact("1", "anna", {"1"}), contact("2", "bob", {"2"})});
    QVERIFY(model.getAllCheckedContactId().isEmpty());
    QCOMPARE(contactIds(model), (QStringList{"2", "1"}));
}

// Photos stored after the list came: only the rows of those contacts change, only their photo,
// told as runs of rows; nothing is reset, the checks and the order stay.
void ContactListModelsTest::photosSetInPlace_data()
{
    QTest::addColumn<QStringList>("before");   // the photo of anna, bob, cora (ids 1, 2, 3)
    QTest::addColumn<QStringList>("photos");
    QTest::addColumn<QStringList>("after");
    // The runs are row numbers, not ids: contact 1 is row 0 and contact 3 is row 2.
    QTest::addColumn<QStringList>("ranges");
    const QStringList none{"", "", ""};
    // Bob lies between the two changed rows and does not change, so they cannot share one run.
    QTest::newRow("first and last") << none << QStringList{"1=/p/1", "3=/p/3"} << QStringList{"/p/1", "", "/p/3"}
                                    << QStringList{"0-0", "2-2"};
    // Rows 1 and 2 touch and are told in a single signal.
    QTest::newRow("neighbours in one run") << none << QStringList{"2=/p/2", "3=/p/3"} << QStringList{"", "/p/2", "/p/3"}
                                           << QStringList{"1-2"};
    // Setting the photo a contact already has is no change and must send no signal.
    QTest::newRow("the same photo again") << QStringList{"", "/p/2", ""} << QStringList{"2=/p/2"}
                                          << QStringList{"", "/p/2", ""} << QStringList{};
    // An empty file name under a known id clears the photo, and that counts as a change.
    QTest::newRow("a photo taken away") << QStringList{"/p/1", "/p/2", ""} << QStringList{"2="}
                                        << QStringList{"/p/1", "", ""} << QStringList{"1-1"};
    QTest::newRow("a contact not listed") << none << QStringList{"9=/p/9"} << none << QStringList{};
}

void ContactListModelsTest::photosSetInPlace()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, photos);
    QFETCH(QStringList, after);
    QFETCH(QStringList, ranges);
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<ContactData> rows{contact("1", "anna", {"1"}), contact("2", "bob", {"2"}), contact("3", "cora", {"3"})};
    // The earlier photos are put into the rows before setModel, so they belong to the first
    // filling and send no dataChanged of their own.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].setPhotoUrl(before.at(i));
    model.setModel(rows);
    // Bob is checked so that the end of the test can show that the photos left the checks alone.
    model.setContactCheckedByIndex(1, true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy photosChanged(&model, &ContactDataModel::photosChanged);

    model.setContactPhotos(photoMap(photos));
    // photosChanged comes once for the whole call, however many runs of rows there are, and not at
    // all when no photo changed.
    QCOMPARE(photosChanged.count(), ranges.isEmpty() ? 0 : 1);
    // A listed contact without a photo gives a valid but empty value, while an unknown id gives an
    // invalid one. Id 9 stays unknown even when the map holds a photo for it.
    QCOMPARE(model.getContactPhotoUrlById("2"), QVariant(after.at(1)));
    QVERIFY(!model.getContactPhotoUrlById("9").isValid());

    QStringList shown;
    for (int i = 0; i < model.rowCount(); ++i)
        shown << model.data(model.index(i), ContactDataModel::PhotoUrlRole).toString();
    QCOMPARE(shown, after);
    QVector<int> roles;
    QCOMPARE(changedRanges(changes, &roles), ranges);
    // With no change the list of roles is empty and this loop checks nothing; the comparison of
    // the ranges covers that case.
    for (int role : qAsConst(roles))
        QCOMPARE(role, int(ContactDataModel::PhotoUrlRole));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(contactIds(model), (QStringList{"1", "2", "3"}));
    QCOMPARE(model.getAllCheckedContactId(), QStringList{"2"});
}

void ContactListModelsTest::callLogPhotosSetInPlace()
{
    ContactCalllogsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Newest first: c (Lee), b (nobody's number), a (Lee).
    QList<ContactCallogsData> calls{call("a", "1"), call("b", "2"), call("c", "3")};
    // The indexes here are those of the list as built, a first. In the model the newest call
    // leads, so a ends up in row 2 and c in row 0.
    calls[0].setContactId(QStringLiteral("5"));
    calls[2].setContactId(QStringLiteral("5"));
    model.setCallogsModel(calls);
    model.setCallogsCheckState(1, true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // A photo keyed by the empty id must not reach the call of nobody.
    model.setContactPhotos(photoMap({"5=/p/5", "=/p/none"}));

    QStringList shown;
    for (int i = 0; i < model.rowCount(); ++i)
        shown << model.data(model.index(i), ContactCalllogsModel::PhotoUrlRole).toString();
    // One photo reaches both calls of contact 5, since the calls are matched by their contact id.
    QCOMPARE(shown, (QStringList{"/p/5", "", "/p/5"}));
    QVector<int> roles;
    // The call in row 1 does not change and splits the change into two runs.
    QCOMPARE(changedRanges(changes, &roles), (QStringList{"0-0", "2-2"}));
    // Two runs make two signals, and each names the photo role alone.
    QCOMPARE(roles, (QVector<int>{ContactCalllogsModel::PhotoUrlRole, ContactCalllogsModel::PhotoUrlRole}));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(callIds(model), (QStringList{"c", "b", "a"}));
    QCOMPARE(model.getAllCheckedId(), QStringList{"b"});
}

void ContactListModelsTest::messagePhotosSetInPlace()
{
    // Ann (contact 5) has messages from two numbers, interleaved by date with Bob's and a stranger's.
    const auto message = [](const QString &id, const QString &address, const QString &contactId, const QString &name) {
        // The date is "100" followed by the id, for example "1003" for message 3, so the dates
        // rise with the ids. Only contact 6 starts with a photo; a message without a name shows
        // its address instead.
        STUSMSQUERY sms;
        sms.id = id;
        sms.date = QStringLiteral("100") + id;
        sms.address = address;
        sms.contactId = contactId;
        sms.contactName = name.isEmpty() ? address : name;
        sms.pinyin = name;
        sms.body = QStringLiteral("text ") + id;
        sms.photoFile = contactId == QLatin1String("6") ? QStringLiteral("/p/bob") : QString();
        return sms;
    };
    const SmsList messages{message("1", "111", "5", "ann"), message("2", "222", "6", "bob"),
                           message("3", "112", "5", "ann"), message("4", "333", "", ""),
                           message("5", "111", "5", "ann")};
    MessageDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setModel(messages);
    model.sortByTime(true);
    // The order is recorded and not written out, so the test makes no assumption about how the
    // model arranges the messages. Later it only has to be the same.
    QStringList order;
    for (int i = 0; i < model.rowCount(); ++i)
        order << model.getMessageId(i);
    model.setMsgCheckedByIndex(1, true);
    // Read back from the model, because which message stands in row 1 depends on that order.
    const QStringList checked = model.getAllCheckedId();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Bob's photo is the one he has; the empty id must not reach the stranger.
    model.setContactPhotos(photoMap({"5=/p/5", "6=/p/bob", "=/p/none"}));

    // Works out from the rows as they stand which photos and which runs the model should give: a
    // run is an unbroken stretch of Ann's rows.
    QStringList expected;
    QStringList expectedRanges;
    int first = -1;
    // The loop goes one step past the last row. There ann is false, which closes a run that
    // reaches the end of the list.
    for (int i = 0; i <= model.rowCount(); ++i) {
        // The bound is tested first, so the extra step does not ask the model for a row it does
        // not have.
        const bool ann = i < model.rowCount()
                         && model.data(model.index(i), MessageDataModel::ContactIdRole).toStringList() == QStringList{"5"};
        if (i < model.rowCount()) {
            // The role gives a list; value(0) yields an empty string when that list is empty, so
            // the stranger falls through to no photo.
            const QString contactId = model.data(model.index(i), MessageDataModel::ContactIdRole).toStringList().value(0);
            expected << (ann ? "/p/5" : contactId == QLatin1String("6") ? "/p/bob" : "");
        }
        if (ann && first < 0)
            first = i;
        if (!ann && first >= 0) {
            // The run ended on the row before this one. With Ann in rows 0, 2 and 4, for example,
            // the ranges would be 0-0, 2-2 and 4-4.
            expectedRanges << QStringLiteral("%1-%2").arg(first).arg(i - 1);
            first = -1;
        }
    }
    QStringList shown;
    for (int i = 0; i < model.rowCount(); ++i)
        shown << model.data(model.index(i), MessageDataModel::PhotoUrlRole).toStringList().value(0);
    QCOMPARE(shown, expected);
    // Messages 1, 3 and 5 are Ann's, although 3 came from another number: the photo goes by
    // contact and not by address.
    QCOMPARE(expected.count(QStringLiteral("/p/5")), 3);
    QVector<int> roles;
    // Bob's photo was in the map but is the one he already has, so his row must not appear in any
    // range.
    QCOMPARE(changedRanges(changes, &roles), expectedRanges);
    for (int role : qAsConst(roles))
        QCOMPARE(role, int(MessageDataModel::PhotoUrlRole));
    QCOMPARE(resets.count(), 0);
    QStringList orderAfter;
    for (int i = 0; i < model.rowCount(); ++i)
        orderAfter << model.getMessageId(i);
    QCOMPARE(orderAfter, order);
    QCOMPARE(model.getAllCheckedId(), checked);
    // The list the model was made from keeps its photos.
    QCOMPARE(messages.photoFile(0), QString());

    // The same photos again change nothing.
    changes.clear();
    // Bob is left out of the map this time. No signal means that a contact who is not mentioned
    // keeps his photo.
    model.setContactPhotos(photoMap({"5=/p/5"}));
    QCOMPARE(changes.count(), 0);
}

void ContactListModelsTest::sameRowsNotResetAgain_data()
{
    QTest::addColumn<QString>("change");
    // True where the new rows differ from the old ones in content, so that the model has to reset.
    QTest::addColumn<bool>("reset");
    QTest::newRow("same rows") << "" << false;
    // The order in which the rows are handed over does not count as a difference, since the model
    // sorts them itself.
    QTest::newRow("same rows, another order") << "reversed" << false;
    QTest::newRow("name") << "name" << true;
    QTest::newRow("number") << "number" << true;
    QTest::newRow("email") << "email" << true;
    QTest::newRow("group") << "group" << true;
    QTest::newRow("star") << "star" << true;
    QTest::newRow("photo") << "photo" << true;
    QTest::newRow("one contact less") << "fewer" << true;
}

void ContactListModelsTest::sameRowsNotResetAgain()
{
    QFETCH(QString, change);
    QFETCH(bool, reset);
    // Builds the same three contacts afresh on each call and then applies the named change; an
    // empty name gives the starting list. Everything except removing and reversing alters Bob
    // alone.
    const auto rows = [](const QString &change) {
        QList<ContactData> list{contact("1", "anna", {"1"}), contact("2", "bob", {"2"}), contact("3", "cora", {"3"})};
        for (ContactData &row : list) {
            row.setEmails({row.contactId() + "@mail"});
            row.setGroups({"7"});
            row.setStar("0");
            row.setPhotoUrl("/p/" + row.contactId());
        }
        // The reference is taken before the chain below. Removing the last row or reversing the
        // list comes last, and bob is not used after that.
        ContactData &bob = list[1];
        if (change == "name")
            bob.setContactName("bobby");
        else if (change == "number")
            bob.setAddresses({"2", "22"});
        else if (change == "email")
            bob.setEmails({"other@mail"});
        else if (change == "group")
            bob.setGroups({"7", "8"});
        else if (change == "star")
            bob.setStar("1");
        else if (change == "photo")
            bob.setPhotoUrl(QString());
        else if (change == "fewer")
            list.removeLast();
        else if (change == "reversed")
            std::reverse(list.begin(), list.end());
        return list;
    };
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setModel(rows(QString()));
    // Row 1 is Bob, who is in the list in every case. That is why the same check can be expected
    // at the end whether or not the model was reset.
    model.setContactCheckedByIndex(1, true);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy unchanged(&model, &ContactDataModel::rowsUnchanged);

    // The calls' refill and the contacts' own both hand the contact list over.
    model.setModel(rows(change));
    QCOMPARE(resets.count(), reset ? 1 : 0);
    // Exactly one of the two signals comes for each refill: a reset when something differs,
    // rowsUnchanged when nothing does.
    QCOMPARE(unchanged.count(), reset ? 0 : 1);
    QStringList names;
    for (int i = 0; i < model.rowCount(); ++i)
        names << model.data(model.index(i), ContactDataModel::ContactNameRole).toString();
    QStringList expected;
    QList<ContactData> wanted = rows(change);
    // Sorting by id gives the order of the model, because ids 1, 2, 3 go with the spellings anna,
    // bob, cora. The renamed Bob keeps his spelling, so bobby stays in the middle.
    std::sort(wanted.begin(), wanted.end(), [](const ContactData &a, const ContactData &b) { return a.contactId() < b.contactId(); });
    for (const ContactData &row : qAsConst(wanted))
        expected << row.contactName();
    QCOMPARE(names, expected);
    QCOMPARE(model.getAllCheckedContactId(), QStringList{"2"});
    // Shows that the new content really arrived in Bob's row, and that the other changes left the
    // star alone.
    QCOMPARE(model.data(model.index(1), ContactDataModel::StarRole).toString(), change == "star" ? "1" : "0");
}

void ContactListModelsTest::letterLookup_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("index");
    // The letter case of the request does not matter: "A" finds the spelling "a", and "z" works as
    // well as "X".
    QTest::newRow("a") << "A" << 0;
    QTest::newRow("x looks for x_") << "X" << 1;
    QTest::newRow("z looks for z_") << "z" << 2;
    // The star stands for the contacts under no letter, kept under the spelling "z_other"; "z"
    // must not land on that row, nor the star on "z_".
    QTest::newRow("star looks for z_other") << "*" << 3;
    QTest::newRow("missing") << "q" << -1;
}

void ContactListModelsTest::letterLookup()
{
    QFETCH(QString, letter);
    QFETCH(int, index);
    ContactDataModel model;
    // The rows are given in the order the model sorts them, "z_" before the longer "z_other", so
    // the expected indexes can be read off this list.
    model.setModel({contact("1", "a", {"1"}), contact("2", "x_", {"1"}), contact("3", "z_", {"1"}),
                    contact("4", "z_other", {"1"})});
    QCOMPARE(model.getIndexByFistLetter(letter), index);
}

void ContactListModelsTest::firstLetterOfRow()
{
    ContactDataModel model;
    model.setModel({contact("1", "wang", {"1"}), contact("2", "", {"1"})});
    QCOMPARE(model.getFirstLetterByIndex(0), QString());  // the empty key sorts first
    // The spelling is "wang"; the letter comes back in upper case. Index 2 below is one past the
    // end and gives an empty string.
    QCOMPARE(model.getFirstLetterByIndex(1), QStringLiteral("W"));
    QCOMPARE(model.getFirstLetterByIndex(2), QString());
}

void ContactListModelsTest::singleSelectionAndCheckedLists()
{
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setModel({contact("1", "a", {"11", "12"}), contact("2", "b", {"21"}), contact("3", "c", {"31"})});
    model.setContactCheckedByIndex(0, true);
    model.setContactCheckedByIndex(1, true);
    // A contact adds all its numbers, and the contacts follow in row order, so two checked
    // contacts give three numbers.
    QCOMPARE(model.getAllCheckedTelNumber(), (QStringList{"11", "12", "21"}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Checking this way leaves the given row as the only one checked, whereas
    // setContactCheckedByIndex adds to the checks.
    model.setContactSignalCheckedByIndex(2, true);
    QCOMPARE(model.getAllCheckedContactId(), QStringList{"3"});
    QCOMPARE(changed.size(), 3);  // two unchecked rows and the chosen one

    // Checks every row, on top of the single selection made just before.
    model.setContactTotalChecked(true);
    QCOMPARE(model.getAllCheckedContactId(), (QStringList{"1", "2", "3"}));
}

void ContactListModelsTest::highlightByName()
{
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setModel({contact("1", "a", {"1"}, "Li"), contact("2", "b", {"1"}, "Wu"), contact("3", "c", {"1"}, "Li")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // This lookup also changes the model: it highlights every contact of that name and returns the
    // last match, row 2 and not row 0.
    QCOMPARE(model.getContactIndex(QStringLiteral("Li")), 2);
    // One signal spans rows 0 to 2. Wu in row 1 lies inside the span but is not highlighted, as
    // role 44 shows below.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
    QVERIFY(model.data(model.index(0), 44).toBool());
    QVERIFY(!model.data(model.index(1), 44).toBool());
    QVERIFY(model.data(model.index(2), 44).toBool());

    changed.clear();
    // A name that nobody has gives -1, and the highlight left by the earlier lookup is gone.
    QCOMPARE(model.getContactIndex(QStringLiteral("nobody")), -1);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!model.data(model.index(0), 44).toBool());
}

void ContactListModelsTest::badIndexChangesNothing()
{
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setModel({contact("1", "a", {"1"})});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // With one row, 1 is the first index past the end; -1 and 99 stand for the values further out
    // on both sides.
    for (int bad : {-1, 1, 99}) {
        model.setContactCheckedByIndex(bad, true);
        model.setContactSignalCheckedByIndex(bad, true);
        model.setContactHighLight(bad, true);
        model.setCallerLoc(bad, QStringLiteral("x"));
        model.setContactStar(bad, QStringLiteral("1"));
        // The getters answer a bad index with an empty string or false.
        QCOMPARE(model.getContactId(bad), QString());
        QCOMPARE(model.getContactStar(bad), QString());
        QVERIFY(!model.isContactChecked(bad));
    }
    // Checked after the loop, so it covers all five setters for all three indexes.
    QCOMPARE(changed.size(), 0);
    QVERIFY(model.getAllCheckedContactId().isEmpty());

    // The constructor takes the name first and the id second. updateContactStar finds the row by
    // that id, so no index is needed.
    ContactData starred(QStringLiteral("a"), QStringLiteral("1"));
    starred.setStar(QStringLiteral("1"));
    model.updateContactStar(starred);
    QCOMPARE(model.getContactStar(0), QStringLiteral("1"));
    QCOMPARE(changed.size(), 1);
    // Nobody has id 99, so the count of signals stays at the one from the update before.
    model.updateContactStar(ContactData(QStringLiteral("z"), QStringLiteral("99")));
    QCOMPARE(changed.size(), 1);
}

void ContactListModelsTest::groupFilterSignalsEveryRow()
{
    ContactDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ContactData inGroup = contact("1", "a", {"1"});
    inGroup.setGroups({QStringLiteral("5")});
    model.setModel({inGroup, contact("2", "b", {"2"})});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Shows the contacts whose groups contain "5" and hides the rest; here this sends one signal
    // for each of the two rows.
    model.setVisibleByTarget(QStringLiteral("groups"), QStringLiteral("5"), true);
    QCOMPARE(changed.size(), 2);
    QVERIFY(model.data(model.index(0), 43).toBool());
    QVERIFY(!model.data(model.index(1), 43).toBool());
    changed.clear();
    // This target shows everyone again whatever their group, so the second contact comes back, and
    // it sends a single signal.
    model.setVisibleByTarget(QStringLiteral("totalGroups"), QString(), true);
    QCOMPARE(changed.size(), 1);
    QVERIFY(model.data(model.index(1), 43).toBool());
}

void ContactListModelsTest::callLogRoles()
{
    ContactCalllogsModel model;
    const QHash<int, QByteArray> roles = model.roleNames();
    QCOMPARE(roles.value(232), QByteArray("calllogId"));
    QCOMPARE(roles.value(235), QByteArray("new"));
    QCOMPARE(roles.value(243), QByteArray("pinyin"));
    // The numbers run from 232 to 243, which makes 12 roles; 244 below is the first one outside.
    QCOMPARE(roles.size(), 12);
    // The members are filled by position. They are all strings, so a new order in STUTACALLLOG
    // would still compile and would only show in the comparisons below.
    STUTACALLLOG record{QStringLiteral("9"), QStringLiteral("3"), QStringLiteral("Ann"), QStringLiteral("1"),
                        QStringLiteral("65"), QStringLiteral("555"), QStringLiteral("1700000000000"),
                        QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("ann"), QStringLiteral("/p")};
    model.setCallogsModel({ContactCallogsData(record)});
    const QModelIndex row = model.index(0);
    QCOMPARE(model.data(row, 233).toString(), QStringLiteral("3"));
    QCOMPARE(model.data(row, 235).toString(), QStringLiteral("1"));
    QCOMPARE(model.data(row, 236).toString(), QStringLiteral("65"));
    QCOMPARE(model.data(row, 239).toString(), QStringLiteral("2"));
    QCOMPARE(model.data(row, 241).toString(), QStringLiteral("/p"));
    QCOMPARE(model.data(row, 243).toString(), QStringLiteral("ann"));
    QVERIFY(!model.data(row, 244).isValid());
    QVERIFY(!model.data(model.index(1), 232).isValid());
}

void ContactListModelsTest::callLogNewestFirstThenTime()
{
    ContactCalllogsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCallogsModel({call("B", "1700000000002"), call("C", "1700000000003"), call("A", "1700000000001")});
    // Without any call to sort, the list is already newest first.
    QCOMPARE(callIds(model), (QStringList{"C", "B", "A"}));
    // True means ascending time, so the oldest call comes first, the reverse of the order after a
    // fill.
    model.sortByTime(true);
    QCOMPARE(callIds(model), (QStringList{"A", "B", "C"}));
    model.setCallogsModel({});
    QCOMPARE(model.getCount(), 0);
}

void ContactListModelsTest::callLogSortByNameLowerCase()
{
    ContactCalllogsModel model;
    model.setCallogsModel({call("1", "1", "1", "Zed"), call("2", "2", "2", "adam"), call("3", "3", "3", "BEN")});
    model.sortByName(true);
    // The order is adam, BEN, Zed. A comparison by character code would put both names with
    // capitals before adam.
    QCOMPARE(callIds(model), (QStringList{"2", "3", "1"}));
    model.sortByName(false);
    QCOMPARE(callIds(model), (QStringList{"1", "3", "2"}));
    QCOMPARE(model.getFirstLetterByIndex(0), QStringLiteral("Z"));
    // This call has no pinyin, so its row, the fourth, has no first letter to give.
    model.appendContactData(call("4", "4"));
    QCOMPARE(model.getFirstLetterByIndex(3), QString());
}

void ContactListModelsTest::callLogLookups()
{
    ContactCalllogsModel model;
    model.setCallogsModel({call("1", "1"), call("2", "2")});
    // The newest call leads, so the call with id 1 is in row 1 and not in row 0.
    QCOMPARE(model.searchCallogDataById(QStringLiteral("1")), 1);
    QCOMPARE(model.searchCallogDataById(QStringLiteral("x")), -1);
    // The dates differ and the call is still found: the id alone decides.
    QVERIFY(model.haveThisCallogData(call("2", "whatever")));
    // The id form answers the other way round: true when no row has the id.
    QVERIFY(!model.haveThisCallogDataById(QStringLiteral("1")));
    QVERIFY(model.haveThisCallogDataById(QStringLiteral("x")));
}

void ContactListModelsTest::callLogExceptions_data()
{
    // The number picks a case of the switch in callLogExceptions, so a new row here needs a new
    // case there.
    QTest::addColumn<int>("step");
    // Calls that take a row number report BadIndex when it is out of range; calls that search by
    // id report NoSuchRow when nothing matches.
    QTest::addColumn<int>("expected");
    QTest::newRow("delete by index = count") << 0 << int(ContactCalllogsModel::BadIndex);
    QTest::newRow("delete by index -1") << 1 << int(ContactCalllogsModel::BadIndex);
    QTest::newRow("delete unknown id") << 2 << int(ContactCalllogsModel::NoSuchRow);
    QTest::newRow("delete unknown record") << 3 << int(ContactCalllogsModel::NoSuchRow);
    QTest::newRow("check bad index") << 4 << int(ContactCalllogsModel::BadIndex);
    QTest::newRow("check unknown id") << 5 << int(ContactCalllogsModel::NoSuchRow);
    QTest::newRow("photo of unknown id") << 6 << int(ContactCalllogsModel::NoSuchRow);
    QTest::newRow("overwrite bad index") << 7 << int(ContactCalllogsModel::BadIndex);
    QTest::newRow("single selection bad index") << 8 << int(ContactCalllogsModel::BadIndex);
}

void ContactListModelsTest::callLogExceptions()
{
    QFETCH(int, step);
    QFETCH(int, expected);
    ContactCalllogsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCallogsModel({call("1", "1"), call("2", "2")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Stays -1 if the call throws nothing, and the comparison below then fails with that value.
    int thrown = -1;
    try {
        switch (step) {
        case 0: model.deleteContactCallogDataByIndex(2); break;
        case 1: model.deleteContactCallogDataByIndex(-1); break;
        case 2: model.deleteContactCallogDataById(QStringLiteral("x")); break;
        // The date "1" exists in the list but the id does not, so the record is not taken for a
        // match.
        case 3: model.deleteContactCallogData(call("x", "1")); break;
        case 4: model.setCallogsCheckState(2, true); break;
        case 5: model.setCallogsCheckStateById(QStringLiteral("x"), true); break;
        case 6: model.setCallogsPhotoUrlById(QStringLiteral("x"), QStringLiteral("/p")); break;
        case 7: model.setCallogs(5, call("9", "9")); break;
        case 8: model.setCalllogsSignalCheckedByIndex(2, true); break;
        }
    } catch (ContactCalllogsModel::ExcptionCallog fault) {
        // The fault is an enumerator and is kept as a number to compare with the table. An
        // exception of another type is not caught here and would fail the test.
        thrown = fault;
    }
    QCOMPARE(thrown, expected);
    // The check has to come before any change: after the throw the rows are as they were and no
    // signal has gone out.
    QCOMPARE(callIds(model), (QStringList{"2", "1"}));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(removed.size(), 0);
}

void ContactListModelsTest::callLogCheckStateSignalsOnlyOnChange()
{
    ContactCalllogsModel model;
    model.setCallogsModel({call("1", "1"), call("2", "2"), call("3", "3")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Row 0 is unchecked already, so setting it to false is no change and stays silent.
    model.setCallogsCheckState(0, false);
    QCOMPARE(changed.size(), 0);
    model.setCallogsCheckStateById(QStringLiteral("1"), true);
    QCOMPARE(changed.size(), 1);
    // The call with id 1 is the oldest and therefore in row 2, which is the row the signal must
    // name.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
    // Now rows 0 and 2 are both checked, so the single selection of row 1 below has two rows to
    // clear and one to set.
    model.setCallogsCheckState(0, true);
    changed.clear();
    model.setCalllogsSignalCheckedByIndex(1, true);
    QCOMPARE(model.getAllCheckedId(), QStringList{"2"});
    // Each of the three rows changes its state and sends its own signal.
    QCOMPARE(changed.size(), 3);
}

void ContactListModelsTest::callLogInsertAndRemoveSignals()
{
    ContactCalllogsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCallogsModel({call("1", "1"), call("2", "2")});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The given position wins over the date: call 9 is the newest but goes in between, at row 1.
    model.addContactCallogData(1, call("9", "9"));
    QCOMPARE(callIds(model), (QStringList{"2", "9", "1"}));
    QCOMPARE(inserted.size(), 1);
    // The arguments of rowsInserted are the parent, the first row and the last row, so this is the
    // first row; rowsRemoved below has the same layout.
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    model.appendContactData(call("8", "8"));
    // There were three rows, so the appended call becomes row 3.
    QCOMPARE(inserted.last().at(1).toInt(), 3);
    model.deleteContactCallogDataById(QStringLiteral("9"));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 1);
    QCOMPARE(callIds(model), (QStringList{"2", "1", "8"}));
}

void ContactListModelsTest::callLogCheckedNumbersKeepDuplicates()
{
    ContactCalllogsModel model;
    // The dates fall from 3 to 1, so the sort keeps this order and rows 0 and 1 are the two calls
    // with the same number.
    model.setCallogsModel({call("1", "3", "555"), call("2", "2", "555"), call("3", "1", "777")});
    model.setCalllogsCheckedByIndex(0, true);
    model.setCalllogsCheckedByIndex(1, true);
    // One entry for each checked call: the same number comes twice and is not merged.
    QCOMPARE(model.getAllCheckedTelNum(), (QStringList{"555", "555"}));
    model.setCalllogsTotalChecked(false);
    QVERIFY(model.getAllCheckedId().isEmpty());
}

// The phone reports a change and the calls are filled again: the checked calls still there stay
// checked, a new call is not; a list cleared first (another page) starts unchecked.
void ContactListModelsTest::callLogRefillKeepsChecks()
{
    ContactCalllogsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setCallogsModel({call("1", "100"), call("2", "200"), call("3", "300")});
    // Checked by id, because the oldest call stands in the last row.
    model.setCallogsCheckStateById(QStringLiteral("1"), true);
    model.setCallogsCheckStateById(QStringLiteral("3"), true);
    // Call 3 is gone and call 4 is new. Call 4 takes row 0, where the checked call 3 stood, and
    // must not take over its check.
    model.setCallogsModel({call("1", "100"), call("2", "200"), call("4", "400")});
    QCOMPARE(model.getAllCheckedId(), QStringList{"1"});
    model.clear();
    model.setCallogsModel({call("1", "100")});
    QVERIFY(model.getAllCheckedId().isEmpty());
}

void ContactListModelsTest::qmlCallsNeverThrow()
{
    // The list type given to QML, not the plain C++ model. A C++ exception cannot pass through the
    // QML engine, so here a bad call must end as a warning.
    CalllogsListModel model;
    model.setCallogsModel({call("1", "1"), call("2", "2")});
    QQmlEngine engine;
    // The engine does not take over the object. The model is declared before the engine and so
    // outlives it.
    engine.rootContext()->setContextProperty(QStringLiteral("MyCalllogsModel"), &model);
    QQmlComponent component(&engine);
    // Three bad calls come first, then a valid one, then the count. The property starts at -1, so
    // a 2 proves that the script reached its last line.
    component.setData("import QtQuick 2.15\n"
                      "QtObject {\n"
                      "  property int after: -1\n"
                      "  Component.onCompleted: {\n"
                      "    MyCalllogsModel.deleteContactCallogDataByIndex(7);\n"
                      "    MyCalllogsModel.deleteContactCallogDataById('x');\n"
                      "    MyCalllogsModel.setCallogsCheckState(-1, true);\n"
                      "    MyCalllogsModel.setCallogsCheckStateById('2', true);\n"
                      "    after = MyCalllogsModel.getCount();\n"
                      "  }\n"
                      "}\n",
                      QUrl());
    // One expected warning for each of the three bad calls. QtTest fails the test if an expected
    // message does not come, so they are also checks. They must be announced before the object is
    // created.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("call-log list"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("call-log list"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("call-log list"));
    // create() runs Component.onCompleted, so all the calls have been made by the time it returns.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("after").toInt(), 2);
    QCOMPARE(model.getAllCheckedId(), QStringList{"2"});  // calls after the bad ones still ran
}

void ContactListModelsTest::feedsHandRowsToTheGuiThread()
{
    ContactDataModel contacts;
    ContactCalllogsModel callLogs;
    // The feeds must be installed before the worker starts, since it reaches the two models only
    // through them.
    installContactListFeeds(&contacts, &callLogs);
    STUTACONTACTDATA starred;
    starred.id = QStringLiteral("1");
    starred.name = QStringLiteral("Star");
    starred.firstLetter = QStringLiteral("star");
    starred.addresses = QStringList{QStringLiteral("1")};
    starred.groups = QStringList{QStringLiteral("-1")};
    starred.star = QStringLiteral("1");
    STUTACONTACTDATA plain = starred;
    plain.id = QStringLiteral("2");
    plain.star = QStringLiteral("0");
    plain.groups = QStringList{QStringLiteral("4")};
    // The two contacts differ in id, star and group. Only the second is in group 4, so only it
    // passes the filter the worker uses.
    allContacts.replace({starred, plain});
    STUTACALLLOG missed;
    missed.id = QStringLiteral("m");
    missed.type = QStringLiteral("3");
    missed.date = QStringLiteral("5");
    missed.contactId = QStringLiteral("2");
    // A copy that differs in id and type alone; the filter for type "3" lets only the missed call
    // through.
    STUTACALLLOG incoming = missed;
    incoming.id = QStringLiteral("i");
    incoming.type = QStringLiteral("1");
    allCallLogs.replace({missed, incoming});

    std::unique_ptr<QThread> worker(QThread::create([] {
        contactModelFeed()->showContacts(
            [](const QStringList &groups, const QString &) { return groups.contains(QStringLiteral("4")); });
        contactListSeams().showCallLogs([](const QString &type) { return type == QLatin1String("3"); });
    }));
    worker->start();
    // Waiting blocks the GUI thread without running its event loop, so whatever the worker posted
    // is still in the queue afterwards.
    QVERIFY(worker->wait(5000));
    QCOMPARE(contacts.rowCount(), 0);  // nothing arrives before the GUI thread runs its queue
    // The retry runs the event loop, and that delivers the rows to the model in the GUI thread.
    QTRY_COMPARE(contacts.rowCount(), 1);
    QCOMPARE(contacts.getContactId(0), QStringLiteral("2"));
    QTRY_COMPARE(callLogs.rowCount(), 1);
    QCOMPARE(callIds(callLogs), QStringList{"m"});

    // Photos stored later reach the rows the same way, in the GUI thread.
    std::unique_ptr<QThread> photos(QThread::create([] {
        // The key is contact id 2. It matches the contact's own row and also the missed call,
        // which names the same contact.
        contactListSeams().showContactPhotos({{QStringLiteral("2"), QStringLiteral("/p/2")}});
    }));
    photos->start();
    QVERIFY(photos->wait(5000));
    // Still empty: the worker has finished, but its photos wait in the queue until the next line
    // runs the events.
    QCOMPARE(contacts.data(contacts.index(0), ContactDataModel::PhotoUrlRole).toString(), QString());
    QTRY_COMPARE(contacts.data(contacts.index(0), ContactDataModel::PhotoUrlRole).toString(), QStringLiteral("/p/2"));
    // Compared without a retry: once the contact shows the photo, the call must show it too.
    QCOMPARE(callLogs.data(callLogs.index(0), ContactCalllogsModel::PhotoUrlRole).toString(), QStringLiteral("/p/2"));

    // The feeds refer to models that are local to this test, so they are taken down before those
    // go out of scope.
    removeContactListFeeds();
    QVERIFY(!contactModelFeed());
    // These stores are shared by the whole program, so they are emptied again once the test has
    // used them.
    allContacts.clear();
    allCallLogs.clear();
}

QTEST_MAIN(ContactListModelsTest)
#include "tst_contactlistmodels.moc"
