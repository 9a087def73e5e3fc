// The bulk writers: every batch writer stores exactly its rows (or none of them), the contact-data
// replacement keeps one spelling per contact, the update information replaces per package.
#include "mirrortestdb.h"

#include "store/bulkwriters.h"
#include "store/contactdb.h"
#include "store/namespelling.h"

#include <QtTest>

#include <functional>

using testsupport::MirrorTestDb;

namespace {

using Writer = std::function<int(const QString &path)>;

// Shared by the six label writers, whose tables differ but whose record type is the same.
STUTALABEL label(const QString &id, const QString &text)
{
    STUTALABEL row;
    row.id = id;
    row.label = text;
    return row;
}

// Fills data1 onwards from values in order. A shorter list leaves the remaining fields at their
// defaults, which is how the empty-value case gets its row.
STUTADATA dataRow(const QString &id, const QString &mimetype, const QString &contact, const QStringList &values)
{
    STUTADATA row;
    row.id = id;
    row.mimetype = mimetype;
    row.rawContactId = contact;
    // Pointers to the members let a loop fill fields that have separate names. They point into the
    // local row, so they are of use only inside this function.
    QString *fields[] = {&row.data1, &row.data2, &row.data3, &row.data4, &row.data5, &row.data6,
                         &row.data7, &row.data8, &row.data9, &row.data10, &row.data11};
    // Both bounds are needed: the first stops at the end of a short list, the second keeps a list
    // longer than eleven from running past the pointer array.
    for (int i = 0; i < values.size() && i < 11; ++i)
        *fields[i] = values.at(i);
    return row;
}

// Only id and number vary. The name carries a single quote and double quotes, so a writer that
// pasted values into its SQL text unescaped would fail or store something else.
STUTACALL call(const QString &id, const QString &number)
{
    STUTACALL row;
    row.id = id;
    row.number = number;
    row.type = "2";
    row.date = "1700000000123";
    row.duration = "65";
    row.name = "O'Brien \"Bob\"";
    row.numberType = "1";
    row.newFlag = "1";
    row.sim = "-1";
    return row;
}

// Sets recipient_ids although the sms table has no place for it; the case "sms, recipients not
// written" relies on it being filled here and absent from the stored row.
STUTASMSROW sms(const QString &id, const QString &thread, const QString &body)
{
    STUTASMSROW row;
    row.id = id;
    row.thread_id = thread;
    row.address = "+8613800138000";
    row.date = "1700000000000";
    row.read = "1";
    row.status = "-1";
    row.type = "1";
    row.body = body;
    row.sim = "0";
    row.recipient_ids = "3 4";
    return row;
}

struct WriterCase
{
    // Becomes the name of the test row, so it has to tell the cases apart in the test output.
    const char *name;
    Writer write;
    // Run after the write. Where the storage class matters the query asks for typeof(), because
    // the rows are compared as text and the integer 19 and the text "19" would look the same.
    QString select;
    QList<QStringList> expected;
};

// Builds the list anew on each call. The data slot and the test slot both call it and share only
// an index, so the order must not depend on anything that changes between calls.
QList<WriterCase> writerCases()
{
    // The UTF-8 bytes of one character beyond 16 bits, which a QString holds as two units, and a
    // blank. It shows that such text survives the way into the table and back.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80 ");
    QList<WriterCase> cases;
    // Two rows go in and one comes out: "x" is no number, so its row is left out, yet the write
    // still counts as a success and returns 0.
    cases << WriterCase{"consttypes, id no number",
                        [](const QString &p) { return g_insertConstTypes(p, {{"19", "vnd.android.cursor.item/name"}, {"x", "data1"}}); },
                        "select _id,typeof(_id),type from consttypes",
                        {{"19", "integer", "vnd.android.cursor.item/name"}}};
    // An empty id counts as no number too, so only the row with id 3 is stored. The blanks and the
    // dash in its address must stay as they are.
    cases << WriterCase{"canonical addresses",
                        [](const QString &p) { return g_insertCanonicalAddresses(p, {{"3", "+86 138-0013 8000"}, {"", "10086"}}); },
                        "select _id,address from canonical_addresses", {{"3", "+86 138-0013 8000"}}};
    // Ids are 64-bit; blanks around a number are read past; a row whose id is no number is left out.
    cases << WriterCase{"sms, ids beyond 32 bits and no number",
                        [](const QString &p) {
                            // Four rows, three stored: 5000000000 does not fit in 32 bits, "abc"
                            // is dropped, " 7 " becomes 7, and the last id is the smallest 64-bit
                            // integer, the edge of what can be stored.
                            return g_insertSms(p, {sms("5000000000", "1", "a"), sms("abc", "1", "b"), sms(" 7 ", "1", "c"),
                                                   sms("-9223372036854775808", "1", "d")});
                        },
                        "select _id,typeof(_id),body from sms order by rowid",
                        {{"5000000000", "integer", "a"}, {"7", "integer", "c"}, {"-9223372036854775808", "integer", "d"}}};
    const struct { const char *name; int (*writer)(const QString &, const QList<STUTALABEL> &); const char *table; } labels[] = {
        {"org labels", g_insertOrgLabels, "org_labels"},       {"phone labels", g_insertPhoneLabels, "phone_labels"},
        {"location labels", g_insertLocationLabels, "location_labels"}, {"group labels", g_insertGroupLabels, "group_labels"},
        {"im labels", g_insertImLabels, "im_labels"},          {"email labels", g_insertEmailLabels, "email_labels"},
    };
    for (const auto &l : labels) {
        // Copied out of the array so that the lambda can hold it by value. The lambda runs after
        // this function has returned, when the array and the reference l are gone.
        auto writer = l.writer;
        cases << WriterCase{l.name, [writer, emoji](const QString &p) { return writer(p, {label("1", "Home"), label("2", emoji + "私人")}); },
                            QStringLiteral("select _id,label from %1").arg(l.table), {{"1", "Home"}, {"2", emoji + "私人"}}};
    }
    // Bound by name: the record keeps the reply's order (type before date), the table its own.
    const QList<QStringList> callRow{{"7", "+86 138-0013", "1700000000123", "text", "65", "integer", "2", "1",
                                      "O'Brien \"Bob\"", "1", "-1"}};
    // Names its columns in the order of callRow. The two typeof() columns pin down that date is
    // stored as text and duration as an integer, although the record holds both as strings.
    const QString callSelect = "select _id,number,date,typeof(date),duration,typeof(duration),type,new,name,numbertype,sim from calls";
    cases << WriterCase{"calls", [](const QString &p) { return g_insertCalls(p, {call("7", "+86 138-0013")}); }, callSelect, callRow};
    // Shares select and expected row with "calls": on an empty table the two writers must store
    // the same thing. They differ only when the id is already there.
    cases << WriterCase{"changed calls", [](const QString &p) { return g_insertChangedCalls(p, {call("7", "+86 138-0013")}); },
                        callSelect, callRow};
    // Each data field gets its own number as value, so two swapped columns would show up in the
    // "select *" result.
    cases << WriterCase{"data",
                        [](const QString &p) {
                            return g_insertData(p, {dataRow("11", "vnd.android.cursor.item/phone_v2", "5",
                                                            {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"})});
                        },
                        "select * from data",
                        {{"11", "vnd.android.cursor.item/phone_v2", "5", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}}};
    // No values are passed, so data1 to data11 keep their defaults. The texts must arrive as empty
    // text and not as null, and the empty contact id is read back as 0.
    cases << WriterCase{"data, empty values are empty texts",
                        [](const QString &p) { return g_insertData(p, {dataRow("1", "", "", {})}); },
                        "select raw_contact_id,typeof(mimetype),typeof(data11) from data", {{"0", "text", "text"}}};
    cases << WriterCase{"groups",
                        [](const QString &p) { return g_insertGroups(p, {{"2", "me@example.org", "com.google", "6b", "Friends \\ Family"}}); },
                        "select * from groups", {{"2", "me@example.org", "com.google", "6b", "Friends \\ Family"}}};
    // "select *" shows that nothing beyond these nine columns is stored; the "3 4" that sms() sets
    // as recipients does not appear. The body mixes quotes, a line break, "$5" and "#1", which
    // must all come back unchanged.
    cases << WriterCase{"sms, recipients not written",
                        [](const QString &p) { return g_insertSms(p, {sms("41", "7", "it's \"done\"\n$5 #1")}); },
                        "select * from sms",
                        {{"41", "7", "+8613800138000", "1700000000000", "1", "-1", "1", "it's \"done\"\n$5 #1", "0"}}};
    cases << WriterCase{"threads",
                        [](const QString &p) {
                            // Filled by position: the message count "12" comes before the date
                            // here, while the select below asks for the date first. A writer that
                            // mixed up the two would fail the comparison.
                            STUTATHREADROW row{"7", "12", "1700000000000", "3 4", "see you", "0"};
                            return g_insertThreads(p, {row});
                        },
                        "select _id,date,message_count,recipient_ids,snippet,read from threads",
                        {{"7", "1700000000000", "12", "3 4", "see you", "0"}}};
    // The empty source id must be stored as text. A null would make typeof(sourceid) answer
    // "null".
    cases << WriterCase{"contact star",
                        [](const QString &p) { return g_insertContactStar(p, {{"5", "1", "me@example.org", "com.google", ""}}); },
                        "select contact_id,star,account_name,account_type,sourceid,typeof(sourceid) from contact_star",
                        {{"5", "1", "me@example.org", "com.google", "", "text"}}};
    cases << WriterCase{"apps, flags as numbers",
                        [](const QString &p) {
                            STUAPPDETAILSINFO app;
                            app.packageName = "org.example.notes";
                            app.appName = "Notes";
                            app.appPath = "/data/app/notes.apk";
                            app.versionCode = "12";
                            app.versionName = "1.2";
                            app.appSize = "2048";
                            app.time = "1700000000";
                            app.firstLetter = "notes";
                            // The three flags are set to true, false, true so that the stored 1,
                            // 0, 1 tells the middle one from its neighbours.
                            app.canVisiable = true;
                            app.isSDCard = false;
                            app.canMove = true;
                            app.moveStates = 2;
                            return g_insertApps(p, {app});
                        },
                        "select * from apps",
                        {{"org.example.notes", "Notes", "/data/app/notes.apk", "12", "1.2", "2048", "1700000000", "notes",
                          "1", "0", "1", "2"}}};
    cases << WriterCase{"app icons in package order",
                        [](const QString &p) {
                            // The entries are given with org.b first, but the map sorts by key, so
                            // org.a is written first and gets the lower rowid.
                            return g_insertAppIcons(p, {{"org.b", "/icons/b.png"}, {"org.a", "/icons/a.png"}});
                        },
                        "select packagename,photourl from apps_icons order by rowid",
                        {{"org.a", "/icons/a.png"}, {"org.b", "/icons/b.png"}}};
    // The same for a QMap with integer keys: 9 is given before 2, and 2 is stored first.
    cases << WriterCase{"spellings in id order",
                        [](const QString &p) { return g_insertContactFullSpelling(p, {{9, "zhang"}, {2, "li"}}); },
                        "select _id,fullspelling from contact_fullspelling order by rowid", {{"2", "li"}, {"9", "zhang"}}};
    return cases;
}

// Each family member with an empty batch, and with a batch whose third row repeats the first's key.
struct BatchWriter
{
    // Names the test row. failedRowStoresNothing_data() also picks out "changed calls" by this
    // text, so renaming that entry means changing the comparison there.
    const char *name;
    const char *table;
    // The column that failedRowStoresNothing() puts its unique index on. It has to be the one the
    // batch repeats, or no row would clash.
    const char *key;
    std::function<int(const QString &, bool)> write;   // bool: the repeating batch, else empty
};

// One entry per writer, each able to make both batches itself, since the record types differ and a
// table of entries needs one common signature.
QList<BatchWriter> batchWriters()
{
    // Builds the rows with ids "1", "2", "1" and takes the list's element type from what make
    // returns. With a unique key two rows go in before the third one fails, which is what a
    // rollback test needs.
    auto three = [](auto make) {
        return QList<decltype(make(QString()))>{make("1"), make("2"), make("1")};
    };
    QList<BatchWriter> writers;
    // The helper is captured by value because the stored function is called after batchWriters()
    // has returned.
    writers << BatchWriter{"consttypes", "consttypes", "_id", [three](const QString &p, bool full) {
        return g_insertConstTypes(p, full ? three([](const QString &id) { return STUTACONSTTYPE{id, "v"}; }) : QList<STUTACONSTTYPE>());
    }};
    writers << BatchWriter{"canonical_addresses", "canonical_addresses", "_id", [three](const QString &p, bool full) {
        return g_insertCanonicalAddresses(p, full ? three([](const QString &id) { return STUTACANONICALADDRESS{id, "1"}; })
                                                  : QList<STUTACANONICALADDRESS>());
    }};
    const struct { const char *table; int (*writer)(const QString &, const QList<STUTALABEL> &); } labels[] = {
        {"org_labels", g_insertOrgLabels}, {"phone_labels", g_insertPhoneLabels}, {"location_labels", g_insertLocationLabels},
        {"group_labels", g_insertGroupLabels}, {"im_labels", g_insertImLabels}, {"email_labels", g_insertEmailLabels},
    };
    for (const auto &l : labels) {
        auto writer = l.writer;
        writers << BatchWriter{l.table, l.table, "_id", [three, writer](const QString &p, bool full) {
            return writer(p, full ? three([](const QString &id) { return label(id, "x"); }) : QList<STUTALABEL>());
        }};
    }
    writers << BatchWriter{"calls", "calls", "_id", [three](const QString &p, bool full) {
        return g_insertCalls(p, full ? three([](const QString &id) { return call(id, "1"); }) : QList<STUTACALL>());
    }};
    // Writes to the same table as "calls", so name and table differ here.
    writers << BatchWriter{"changed calls", "calls", "_id", [three](const QString &p, bool full) {
        return g_insertChangedCalls(p, full ? three([](const QString &id) { return call(id, "1"); }) : QList<STUTACALL>());
    }};
    writers << BatchWriter{"data", "data", "_id", [three](const QString &p, bool full) {
        return g_insertData(p, full ? three([](const QString &id) { return dataRow(id, "m", "1", {}); }) : QList<STUTADATA>());
    }};
    writers << BatchWriter{"groups", "groups", "_id", [three](const QString &p, bool full) {
        return g_insertGroups(p, full ? three([](const QString &id) { return STUTAGROUPROW{id, "", "", "", "t"}; })
                                      : QList<STUTAGROUPROW>());
    }};
    writers << BatchWriter{"sms", "sms", "_id", [three](const QString &p, bool full) {
        return g_insertSms(p, full ? three([](const QString &id) { return sms(id, "1", "b"); }) : QList<STUTASMSROW>());
    }};
    writers << BatchWriter{"threads", "threads", "_id", [three](const QString &p, bool full) {
        return g_insertThreads(p, full ? three([](const QString &id) { return STUTATHREADROW{id, "1", "", "", "", "1"}; })
                                       : QList<STUTATHREADROW>());
    }};
    // The key column is contact_id here, not _id; the index and the stored row of the failure test
    // follow it.
    writers << BatchWriter{"contact_star", "contact_star", "contact_id", [three](const QString &p, bool full) {
        return g_insertContactStar(p, full ? three([](const QString &id) { return STUTARAWCONTACT{id, "0", "", "", ""}; })
                                           : QList<STUTARAWCONTACT>());
    }};
    // Only the package name is set, as it is the key; the other fields keep their defaults.
    writers << BatchWriter{"apps", "apps", "packagename", [three](const QString &p, bool full) {
        return g_insertApps(p, full ? three([](const QString &id) {
            STUAPPDETAILSINFO app;
            app.packageName = id;
            return app;
        }) : QList<STUAPPDETAILSINFO>());
    }};
    // Map writers cannot repeat a key; their third entry collides with a row stored beforehand.
    writers << BatchWriter{"apps_icons", "apps_icons", "packagename", [](const QString &p, bool full) {
        // Key 3 is the row that failedRowStoresNothing() stores first. The map hands out its keys
        // sorted, so 0 and 1 are written before 3 clashes.
        return g_insertAppIcons(p, full ? std::map<QString, QString>{{"0", "a"}, {"1", "b"}, {"3", "c"}}
                                        : std::map<QString, QString>());
    }};
    // The same keys as integers, which sort the same way, so the clash again comes last.
    writers << BatchWriter{"contact_fullspelling", "contact_fullspelling", "_id", [](const QString &p, bool full) {
        return g_insertContactFullSpelling(p, full ? QMap<int, QString>{{0, "a"}, {1, "b"}, {3, "c"}} : QMap<int, QString>());
    }};
    return writers;
}

} // namespace

// Qt Test runs the private slots as tests and, where a slot of the same name ending in _data
// exists, calls that first for the rows. Tests that touch a table make a MirrorTestDb of their
// own, so none depends on rows left by another.
class BulkWritersTest : public QObject
{
    Q_OBJECT

private slots:
    void writers_data();
    void writers();
    void emptyBatchCommitsNothing_data();
    void emptyBatchCommitsNothing();
    void failedRowStoresNothing_data();
    void failedRowStoresNothing();
    void unopenableDatabase();
    void replacingBatchIsAllOrNothing();
    void replaceContactData_data();
    void replaceContactData();
    void replaceContactDataKeepsOneSpelling();
    void replaceContactDataFailureKeepsOldRows();
    void saveAppUpdateInfo();

private:
    // Kept out of the private slots, or Qt Test would run it as a test of its own.
    void addBatchRows();
};

// The column holds an index and not the case itself, because a case contains a std::function and
// test data columns need types known to Qt's meta-type system.
void BulkWritersTest::writers_data()
{
    QTest::addColumn<int>("index");
    const QList<WriterCase> cases = writerCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

void BulkWritersTest::writers()
{
    QFETCH(int, index);
    // Builds the list again and picks the same position as the data slot did.
    const WriterCase c = writerCases().at(index);
    MirrorTestDb db;
    QVERIFY(db.isValid());
    QCOMPARE(c.write(db.path()), 0);
    // Compares the complete result, so an extra row fails the test just as a missing or altered
    // one does.
    QCOMPARE(db.rows(c.select), c.expected);
    QVERIFY(testsupport::gateIdle());
}

// Rows for every batch writer. The failure test cannot use it because it has to leave one writer
// out.
void BulkWritersTest::addBatchRows()
{
    QTest::addColumn<int>("index");
    const QList<BatchWriter> writers = batchWriters();
    for (int i = 0; i < writers.size(); ++i)
        QTest::newRow(writers.at(i).name) << i;
}

void BulkWritersTest::emptyBatchCommitsNothing_data()
{
    addBatchRows();
}

void BulkWritersTest::emptyBatchCommitsNothing()
{
    QFETCH(int, index);
    const BatchWriter w = batchWriters().at(index);
    MirrorTestDb db;
    // false asks for the empty batch. Having nothing to write is a success, not an error.
    QCOMPARE(w.write(db.path(), false), 0);
    QCOMPARE(db.value(QStringLiteral("select count(*) from %1").arg(w.table)), QString("0"));
    QVERIFY(testsupport::gateIdle());
}

void BulkWritersTest::failedRowStoresNothing_data()
{
    // A clash with a stored key makes each batch fail, except the pushed calls': they replace the
    // row of their id by design.
    QTest::addColumn<int>("index");
    const QList<BatchWriter> writers = batchWriters();
    for (int i = 0; i < writers.size(); ++i) {
        // The index i stays the position in the full list even though one entry is skipped;
        // counting only the added rows would make the test fetch the wrong writer. QByteArray
        // makes != compare the text, where two char pointers would compare addresses.
        if (QByteArray(writers.at(i).name) != "changed calls")
            QTest::newRow(writers.at(i).name) << i;
    }
}

void BulkWritersTest::failedRowStoresNothing()
{
    QFETCH(int, index);
    const BatchWriter w = batchWriters().at(index);
    MirrorTestDb db;
    // Makes a repeated key an error for this test. The index goes on first, so it already covers
    // the row stored next.
    QVERIFY(db.exec(QStringLiteral("create unique index test_key on %1(%2)").arg(w.table, w.key)));
    // This row is the clash for the map writers. For the list writers, whose ids are 1, 2, 1, it
    // is a bystander that must survive.
    QVERIFY(db.exec(QStringLiteral("insert into %1(%2) values('3')").arg(w.table, w.key)));
    QCOMPARE(w.write(db.path(), true), -1);
    // One row is the stored '3'. A writer that kept the rows before the failing one would leave
    // three.
    QCOMPARE(db.value(QStringLiteral("select count(*) from %1").arg(w.table)), QString("1"));
    QVERIFY(testsupport::gateIdle());
}

void BulkWritersTest::unopenableDatabase()
{
    // SQLite can create a missing file but not a missing folder, so opening fails for all three
    // writers.
    const QString nowhere = QStringLiteral("/nonexistent-folder/PHONE");
    QCOMPARE(g_insertSms(nowhere, {sms("1", "1", "b")}), -1);
    QCOMPARE(g_replaceContactData(nowhere, {dataRow("1", "m", "1", {})}), -1);
    QCOMPARE(g_saveAppUpdateInfo(nowhere, {STUAPPUPDATEINFO()}), -1);
    // Checked after three failures in a row: the early way out must leave the gate idle as well.
    QVERIFY(testsupport::gateIdle());
    // The next writer passes the gate.
    MirrorTestDb db;
    QCOMPARE(g_insertSms(db.path(), {sms("1", "1", "b")}), 0);
}

void BulkWritersTest::replacingBatchIsAllOrNothing()
{
    MirrorTestDb db;
    // Without this index the two rows with id 3 below would both be accepted and the batch would
    // not fail.
    QVERIFY(db.exec("create unique index test_key on sms(_id)"));
    QCOMPARE(g_insertSms(db.path(), {sms("1", "1", "a"), sms("2", "1", "b")}), 0);
    // A batch that fails half-way leaves the table as it was, the emptying included.
    QCOMPARE(g_insertSms(db.path(), {sms("3", "1", "c"), sms("3", "1", "d")}, WriteMode::ReplaceTable), -1);
    // Had the emptying been committed on its own, the table would be empty here; had the first row
    // of the batch stayed, "c" would be listed.
    QCOMPARE(db.column("select body from sms order by _id"), (QStringList{"a", "b"}));
    QCOMPARE(g_insertSms(db.path(), {sms("5", "1", "e")}, WriteMode::ReplaceTable), 0);
    QCOMPARE(db.column("select body from sms order by _id"), QStringList{"e"});
    // In this mode an empty batch still empties the table: row 5 goes and the call returns 0. In
    // the default mode an empty batch changes nothing.
    QCOMPARE(g_insertSms(db.path(), {}, WriteMode::ReplaceTable), 0);
    QCOMPARE(db.value("select count(*) from sms"), QString("0"));
    QVERIFY(testsupport::gateIdle());
}

// Each row gives the constants to store, the data to pass and what both tables must hold
// afterwards. No speller is set here, so the expected spelling is the name text itself.
void BulkWritersTest::replaceContactData_data()
{
    QTest::addColumn<QString>("nameColumn");   // consttypes 18; empty: no entry
    QTest::addColumn<QString>("nameKind");     // consttypes 19; empty: no entry
    QTest::addColumn<QList<QStringList>>("rows");        // id, mimetype, contact, data1, data10
    QTest::addColumn<QList<QStringList>>("dataAfter");   // raw_contact_id, _id
    QTest::addColumn<QList<QStringList>>("spellingsAfter");

    const QString name = "vnd.android.cursor.item/name";
    const QString phone = "vnd.android.cursor.item/phone_v2";
    // Stored before every row: contact 5 (data 1, 2, spelling "old") and contact 6 (data 3).
    QTest::newRow("only the first row's contact is cleared")
        << "data1" << name
        << QList<QStringList>{{"10", name, "5", "Li Lei", ""}, {"11", phone, "6", "10086", ""}}
        << QList<QStringList>{{"5", "10"}, {"6", "3"}, {"6", "11"}}
        << QList<QStringList>{{"5", "Li Lei"}};
    // The name is taken from data10, so "ignored" in data1 must not become the spelling. Contact 7
    // is not the first row's contact, yet its name row gives it a spelling too.
    QTest::newRow("name column data10")
        << "data10" << name
        << QList<QStringList>{{"10", name, "5", "ignored", "Han Meimei"}, {"12", name, "7", "", "Lily"}}
        << QList<QStringList>{{"5", "10"}, {"6", "3"}, {"7", "12"}}
        << QList<QStringList>{{"5", "Han Meimei"}, {"7", "Lily"}};
    // With no entry 19 the kind is empty, and it matches the row whose mimetype is empty. Row 10
    // does not count as a name then, although its mimetype says so, and "blank kind" becomes the
    // spelling.
    QTest::newRow("no name kind: rows without mimetype are names")
        << "data1" << QString()
        << QList<QStringList>{{"10", name, "5", "Li Lei", ""}, {"11", "", "5", "blank kind", ""}}
        << QList<QStringList>{{"5", "10"}, {"5", "11"}, {"6", "3"}}
        << QList<QStringList>{{"5", "blank kind"}};
    // Contact 5 comes back with a phone row only. Its old data and the spelling "old" are both
    // removed, so the list of spellings ends up empty.
    QTest::newRow("no name row: the old spelling goes with the name")
        << "data1" << name
        << QList<QStringList>{{"11", phone, "5", "10086", ""}}
        << QList<QStringList>{{"5", "11"}, {"6", "3"}}
        << QList<QStringList>();
}

void BulkWritersTest::replaceContactData()
{
    QFETCH(QString, nameColumn);
    QFETCH(QString, nameKind);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<QStringList>, dataAfter);
    QFETCH(QList<QStringList>, spellingsAfter);

    MirrorTestDb db;
    // An empty column means that the constant is not stored at all, which is a different state
    // from storing an empty text.
    if (!nameColumn.isEmpty())
        QVERIFY(db.exec(QStringLiteral("insert into consttypes values(18,'%1')").arg(nameColumn)));
    if (!nameKind.isEmpty())
        QVERIFY(db.exec(QStringLiteral("insert into consttypes values(19,'%1')").arg(nameKind)));
    // Contact 5 has two rows, to show that all of them are cleared, and contact 6 has one that
    // must outlive the call in each case.
    QVERIFY(db.exec("insert into data(_id,mimetype,raw_contact_id,data1) values(1,'vnd.android.cursor.item/name',5,'Old'),"
                    "(2,'x',5,'y'),(3,'x',6,'z')"));
    QVERIFY(db.exec("insert into contact_fullspelling values(5,'old')"));

    QList<STUTADATA> data;
    for (const QStringList &r : rows) {
        // data10 is set separately; passing it through dataRow() would need eight fillers between
        // the two values.
        STUTADATA row = dataRow(r.at(0), r.at(1), r.at(2), {r.at(3)});
        row.data10 = r.at(4);
        data << row;
    }
    QCOMPARE(g_replaceContactData(db.path(), data), 0);
    // Sorted by contact and then by id, the order in which dataAfter is written.
    QCOMPARE(db.rows("select raw_contact_id,_id from data order by raw_contact_id,_id"), dataAfter);
    QCOMPARE(db.rows("select _id,fullspelling from contact_fullspelling order by _id"), spellingsAfter);
    QVERIFY(testsupport::gateIdle());
}

void BulkWritersTest::replaceContactDataKeepsOneSpelling()
{
    MirrorTestDb db;
    db.addStandardConstants();
    // The star is stored once and apart from the data, so it has to survive the three
    // replacements.
    QVERIFY(db.exec("insert into contact_star(contact_id,star) values(5,1)"));
    const QString name = "vnd.android.cursor.item/name";
    // Lower case makes the spelling differ from the name: "Li Lei 3" must be listed as "li lei 3",
    // which shows that the speller was used.
    setContactNameSpeller([](const QString &text) { return text.toLower(); });
    // The same contact and data id three times over. A spelling added without removing the
    // previous one would leave three for contact 5.
    for (const char *changed : {"Li Lei", "Li Lei 2", "Li Lei 3"})
        QCOMPARE(g_replaceContactData(db.path(), {dataRow("10", name, "5", {changed})}), 0);
    // The speller is not tied to this database, so it is taken out again for the tests that
    // follow.
    setContactNameSpeller(nullptr);

    // Each change replaces the spelling: the contact is listed once and starred once.
    QCOMPARE(db.rows("select contact_id,fullspelling,star from v_contacts"), (QList<QStringList>{{"5", "li lei 3", "1"}}));
    // Starts at -1, so a call that returns 0 without setting the count fails the next check.
    int starred = -1;
    QCOMPARE(g_getStarredContactCount(db.path(), &starred), 0);
    QCOMPARE(starred, 1);
    // Unlike the insert writers, which return 0 for an empty batch, this one refuses it: there is
    // no first row to say whose data is to be replaced.
    QCOMPARE(g_replaceContactData(db.path(), {}), -1);
}

void BulkWritersTest::replaceContactDataFailureKeepsOldRows()
{
    MirrorTestDb db;
    db.addStandardConstants();
    // Lets data id 3 clash; the index is made for this test only.
    QVERIFY(db.exec("create unique index test_key on data(_id)"));
    QVERIFY(db.exec("insert into data(_id,mimetype,raw_contact_id,data1) values(1,'vnd.android.cursor.item/name',5,'Old'),"
                    "(3,'x',6,'other contact')"));
    QVERIFY(db.exec("insert into contact_fullspelling values(5,'old')"));
    // The second row collides with contact 6's row: nothing of the call stays.
    QCOMPARE(g_replaceContactData(db.path(), {dataRow("10", "vnd.android.cursor.item/name", "5", {"New"}),
                                              dataRow("3", "x", "5", {"dup"})}),
             -1);
    // Row 1 must be back although the call had to clear contact 5 before writing, and the new row
    // 10 must be gone.
    QCOMPARE(db.rows("select _id,raw_contact_id,data1 from data order by _id"),
             (QList<QStringList>{{"1", "5", "Old"}, {"3", "6", "other contact"}}));
    // The spelling lives in another table, so this shows that the rollback covers both.
    QCOMPARE(db.column("select fullspelling from contact_fullspelling"), QStringList{"old"});
    QVERIFY(testsupport::gateIdle());
}

void BulkWritersTest::saveAppUpdateInfo()
{
    MirrorTestDb db;
    // One package that the batch updates and one that it does not mention; the second must keep
    // its row.
    QVERIFY(db.exec("insert into apps_updateinfo values('org.old','0','u',1,'i','a'),('org.keep','0','u',1,'i','a')"));
    STUAPPUPDATEINFO first{"org.old", false, "http://127.0.0.1/1.apk", 4, "http://127.0.0.1/1.png", "11"};
    // The same package twice in one batch: the later record wins, so flag, links, 3.25 stars and
    // id 12 all come from here and none from first.
    STUAPPUPDATEINFO later{"org.old", true, "http://127.0.0.1/2.apk", 3.25, "http://127.0.0.1/2.png", "12"};
    STUAPPUPDATEINFO whole{"org.new", false, "", 4, "", ""};
    QCOMPARE(g_saveAppUpdateInfo(db.path(), {first, later, whole}), 0);
    // stars is read back as a floating-point number, hence "1.0" and "4.0" for whole values. The
    // flag comes back as 0 or 1.
    QCOMPARE(db.rows("select packagename,isupdate,updateurl,stars,photourl,appid from apps_updateinfo order by packagename"),
             (QList<QStringList>{{"org.keep", "0", "u", "1.0", "i", "a"},
                                 {"org.new", "0", "", "4.0", "", ""},
                                 {"org.old", "1", "http://127.0.0.1/2.apk", "3.25", "http://127.0.0.1/2.png", "12"}}));
    // Nothing to save is a success, as with the insert writers.
    QCOMPARE(g_saveAppUpdateInfo(db.path(), {}), 0);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(BulkWritersTest)
#include "tst_bulkwriters.moc"
