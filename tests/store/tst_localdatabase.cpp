// The phone's local database: the schema scripts, the script runner and the contact views.
#include "store/contactviews.h"
#include "store/dbstatement.h"
#include "store/sqlfile.h"
#include "store/sqliteadmin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// The macro expands to a string literal and is joined to the path at compile time, so the tests
// read the scripts straight from the source tree.
const QString createScript = QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/createdb");
const QString clearScript = QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/cleardb");

// Every table of a phone's database, with its columns in insert order and their declared types.
const QMap<QString, QStringList> &expectedSchema()
{
    // Built once on first use and shared by reference afterwards. The order inside each list
    // matters: createdbColumns() compares it with the table's own order, and other tests take the
    // first entry as the column to insert into.
    static const QMap<QString, QStringList> schema = [] {
        QMap<QString, QStringList> s;
        const QStringList idLabel{"_id INTEGER", "label TEXT"};
        s["threads"] = QStringList{"_id INTEGER", "date TEXT", "message_count INTEGER", "recipient_ids TEXT",
                                   "snippet TEXT", "read INTEGER"};
        s["sms"] = QStringList{"_id INTEGER", "thread_id INTEGER", "address TEXT", "date TEXT", "read INTEGER",
                               "status INTEGER", "type INTEGER", "body TEXT", "sim INTEGER"};
        s["canonical_addresses"] = QStringList{"_id INTEGER", "address TEXT"};
        s["calls"] = QStringList{"_id INTEGER", "number TEXT", "date TEXT", "duration INTEGER", "type INTEGER",
                                 "new INTEGER", "name TEXT", "numbertype INTEGER", "sim INTEGER"};
        QStringList data{"_id INTEGER", "mimetype TEXT", "raw_contact_id INTEGER"};
        // Adds data1 to data11, which gives 14 columns in all. The same range limits the column
        // names that isDataValueColumn accepts.
        for (int i = 1; i <= 11; ++i)
            data << QStringLiteral("data%1 TEXT").arg(i);
        s["data"] = data;
        s["groups"] = QStringList{"_id INTEGER", "account_name TEXT", "account_type TEXT", "sourceid TEXT", "title TEXT"};
        s["consttypes"] = QStringList{"_id INTEGER", "type TEXT"};
        s["contact_star"] = QStringList{"contact_id INTEGER", "star INTEGER", "account_name TEXT", "account_type TEXT",
                                        "sourceid TEXT"};
        s["contact_fullspelling"] = QStringList{"_id INTEGER", "fullspelling TEXT"};
        s["contact_icons"] = QStringList{"_id INTEGER", "path TEXT"};
        // The six label tables have the same two columns, so they share one list.
        for (const char *labels : {"org_labels", "phone_labels", "location_labels", "group_labels", "im_labels", "email_labels"})
            s[labels] = idLabel;
        s["apps"] = QStringList{"packagename TEXT", "appname TEXT", "apppath TEXT", "versioncode TEXT",
                                "versionname TEXT", "size TEXT", "time TEXT", "appnamefullspelling TEXT",
                                "isvisiable INTEGER", "sdcard INTEGER", "move INTEGER", "movestatus INTEGER"};
        s["apps_icons"] = QStringList{"packagename TEXT", "photourl TEXT"};
        s["apps_updateinfo"] = QStringList{"packagename TEXT", "isupdate INTEGER", "updateurl TEXT", "stars REAL",
                                           "photourl TEXT", "appid TEXT"};
        s["picture"] = QStringList{"_id INTEGER"};
        s["image"] = QStringList{"_id INTEGER"};
        return s;
    }();
    return schema;
}

// Direct access for checking, outside the gate (the gate is idle whenever this runs).
class RawDb
{
public:
    // sqlite3_open creates a database that does not exist yet, so asking for tables() after a
    // failed run gives an empty list instead of an error.
    explicit RawDb(const QString &path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    // sqlite3_close refuses to close while a statement is still open, so each query here has to
    // finish its statement before the object goes away.
    ~RawDb() { sqlite3_close(m_db); }
    bool exec(const QString &sql) { return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Returns the first result column only. SQL nulls become "<null>", so a check can tell them
    // from empty text.
    QStringList column(const QString &sql)
    {
        QStringList out;
        DbStatement query(m_db, sql.toUtf8().constData());
        while (query.next())
            out << (query.columnIsNull(0) ? QStringLiteral("<null>") : query.columnText(0));
        return out;
    }
    QList<QStringList> rows(const QString &sql)
    {
        QList<QStringList> out;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        // If the statement cannot be prepared, stmt stays null and the result is an empty list. A
        // mistyped query therefore looks the same as one without rows.
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The returned pointer is null for an SQL null and otherwise valid only until the
                // next step, so the text is copied into the row at once.
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                row << (t ? QString::fromUtf8(t) : QStringLiteral("<null>"));
            }
            out << row;
        }
        // Finalizing a null statement does nothing, so the failed prepare needs no branch of its
        // own.
        sqlite3_finalize(stmt);
        return out;
    }
    // Gives an empty string when there is no row at all, whereas a row with a null gives "<null>".
    QString value(const QString &sql) { return column(sql).value(0); }
    // Views and indexes are left out by the type filter, so creating them does not change the
    // result.
    QStringList tables() { return column("select name from sqlite_master where type='table' order by name"); }

private:
    sqlite3 *m_db = nullptr;
};

// The counter gives each script its own file name. The file is flushed and closed when the
// function returns, so the text is on disk before the runner opens it.
QString writeScript(const QTemporaryDir &dir, const QByteArray &text)
{
    static int counter = 0;
    const QString path = dir.filePath(QStringLiteral("script%1").arg(++counter));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// A failed check returns from this helper only. The calling test is marked as failed but carries
// on with its next line.
void expectGateIdle()
{
    QCOMPARE(dbAdminInstance()->readerCount(), 0);
    QCOMPARE(dbAdminInstance()->writerActive(), false);
}

} // namespace

// The temporary folder is shared by all tests, and isolation comes from a new database file per
// use, numbered by m_dbCounter. Code added here should take its database from freshDb() and not
// reuse a path.
class LocalDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createdbBuildsEveryTable();
    void createdbColumns_data();
    void createdbColumns();
    void scriptsFollowTheRunnerRules();
    void repeatedIdsAreAccepted();
    void columnAffinities();
    void cleardbEmptiesEveryTable();
    void runner_data();
    void runner();
    void unreachableDatabase();
    void views_data();
    void views();
    void viewShapes();
    void refusedColumnNames_data();
    void refusedColumnNames();
    void missingNameColumn();
    void viewsKeepTheirFirstNumbering();

private:
    QString freshDb();
    void fillConstants(const QString &db, const QList<QPair<int, QString>> &constants);

    QTemporaryDir m_dir;
    int m_dbCounter = 0;
};

// Qt Test calls this before each test function and each data row, and skips the test if the check
// fails.
void LocalDatabaseTest::init()
{
    QVERIFY(m_dir.isValid());
}

QString LocalDatabaseTest::freshDb()
{
    const QString path = m_dir.filePath(QStringLiteral("phone%1").arg(++m_dbCounter));
    // The path is new, so the run also creates the file. QVERIFY cannot be used in a function that
    // returns a QString, and no test makes sense without the schema, so a failure ends the whole
    // program.
    if (g_execSqlFile(path, createScript) != 0)
        qFatal("createdb failed");
    return path;
}

void LocalDatabaseTest::createdbBuildsEveryTable()
{
    const QString db = freshDb();
    QStringList expected = expectedSchema().keys();
    expected.sort();
    // The lists must be equal, so an extra table fails as well as a missing one. A new table in
    // the script needs an entry in expectedSchema() too. SQLite sorts by bytes, which for these
    // plain ASCII names is the order sort() gives.
    QCOMPARE(RawDb(db).tables(), expected);
    expectGateIdle();
}

void LocalDatabaseTest::createdbColumns_data()
{
    QTest::addColumn<QString>("table");
    // One data row per table, so a failure names the table and the others are still checked.
    for (auto it = expectedSchema().cbegin(); it != expectedSchema().cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void LocalDatabaseTest::createdbColumns()
{
    QFETCH(QString, table);
    RawDb db(freshDb());
    QStringList columns;
    for (const QStringList &row : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        // cid, name, type, notnull, default, pk: every column nullable, none a key
        QCOMPARE(row.value(3), QStringLiteral("0"));
        // A key column would reject or renumber repeated ids, which the schema has to accept.
        QCOMPARE(row.value(5), QStringLiteral("0"));
        columns << row.value(1) + QLatin1Char(' ') + row.value(2);
    }
    QCOMPARE(columns, expectedSchema().value(table));
    // Field 2 of index_list is the unique flag. Ordinary indexes are allowed, but a unique one
    // would make a second row with the same value fail.
    for (const QStringList &index : db.rows(QStringLiteral("PRAGMA index_list(%1)").arg(table)))
        QVERIFY2(index.value(2) == QLatin1String("0"), qPrintable(index.value(1) + " is unique"));
}

void LocalDatabaseTest::scriptsFollowTheRunnerRules()
{
    for (const QString &path : {createScript, clearScript}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Split on line ends because the runner also works line by line: a statement that goes on
        // to the next line fails, as runner_data() shows.
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QByteArray upper = line.toUpper();
            // The runner undoes everything when a line fails, so a script must not handle
            // transactions itself. This is a plain text search in upper case, so a name that
            // merely contains one of these words is refused too.
            QVERIFY2(!upper.contains("BEGIN") && !upper.contains("COMMIT"), line.constData());
            QVERIFY2(!upper.contains("UNIQUE") && !upper.contains("PRIMARY"), line.constData());
            // one or more whole statements per line
            QVERIFY2(line.trimmed().isEmpty() || sqlite3_complete(line.constData()), line.constData());
        }
    }
}

void LocalDatabaseTest::repeatedIdsAreAccepted()
{
    RawDb db(freshDb());
    for (auto it = expectedSchema().cbegin(); it != expectedSchema().cend(); ++it) {
        // Cuts the column name from its type: "_id INTEGER" gives "_id" and "packagename TEXT"
        // gives "packagename".
        const QString first = it.value().first().section(QLatin1Char(' '), 0, 0);
        // The quoted '5' suits both kinds of first column: an INTEGER column turns it into a
        // number and a TEXT column keeps it.
        const QString insert = QStringLiteral("insert into %1 (%2) values ('5')").arg(it.key(), first);
        // The same row is inserted twice, and the second insert is the real test, since a key or
        // unique index would refuse it.
        QVERIFY2(db.exec(insert) && db.exec(insert), qPrintable(it.key()));
    }
}

void LocalDatabaseTest::columnAffinities()
{
    RawDb db(freshDb());
    // Phone numbers keep their leading zeros in the data columns.
    QVERIFY(db.exec("insert into data (_id, mimetype, raw_contact_id, data1) values (1, 'phone', 7, '00861234')"));
    // With an INTEGER column the value would have been stored as 861234.
    QCOMPARE(db.value("select data1 from data"), QStringLiteral("00861234"));
    // Membership rows are found by comparing a data column with an integer in the statement text...
    QVERIFY(db.exec("insert into data (_id, mimetype, raw_contact_id, data1) values (2, 'group', 7, '3')"));
    // SQLite turns the bare 3 into text before comparing it with a TEXT column, so '3' matches. A
    // column declared without a type would not match here.
    QCOMPARE(db.value("select count(*) from data where data1 = 3"), QStringLiteral("1"));
    // ...and groups join on group ids that data holds as text.
    QVERIFY(db.exec("insert into groups (_id, title) values ('3', 'Friends')"));
    // groups._id is INTEGER, so the inserted '3' is stored as a number. In the join SQLite
    // converts the text from data1 to a number too, and the two are equal.
    QCOMPARE(db.value("select g.title from groups g, data d where d._id = 2 and g._id = d.data1"), QStringLiteral("Friends"));
    // The market's "1" counts as an update; the rating reads back as a number.
    QVERIFY(db.exec("insert into apps_updateinfo (packagename, isupdate, stars) values ('a.b', '1', '4.5')"));
    // The INTEGER column converts the text '1' on insert, so the comparison with the number 1
    // succeeds.
    QCOMPARE(db.value("select count(*) from apps_updateinfo where isupdate = 1"), QStringLiteral("1"));
    QCOMPARE(db.value("select stars * 2 from apps_updateinfo"), QStringLiteral("9.0"));
    // Dates are compared as text: "9" sorts after "10" as a text, not as a number.
    QVERIFY(db.exec("insert into sms (_id, date) values (1, '9'), (2, '10')"));
    QVERIFY(db.exec("insert into calls (_id, date) values (1, '9'), (2, '10')"));
    // As text '9' is at or above '5' but '10' is below it, so only row 1 is found. With a numeric
    // column both rows would match. Date bounds in queries therefore need the same number of
    // digits as the stored dates.
    QCOMPARE(db.column("select _id from sms where date >= '5' order by _id"), QStringList{"1"});
    QCOMPARE(db.column("select _id from calls where date >= '5' order by _id"), QStringList{"1"});
}

void LocalDatabaseTest::cleardbEmptiesEveryTable()
{
    const QString path = freshDb();
    {
        // The inner block closes this connection before the runner opens the same file.
        RawDb db(path);
        for (auto it = expectedSchema().cbegin(); it != expectedSchema().cend(); ++it) {
            const QString first = it.value().first().section(QLatin1Char(' '), 0, 0);
            // Two rows per table, so a script that removed just one of them would be noticed.
            QVERIFY(db.exec(QStringLiteral("insert into %1 (%2) values (1), (2)").arg(it.key(), first)));
        }
    }
    QCOMPARE(g_execSqlFile(path, clearScript), 0);
    RawDb db(path);
    for (const QString &table : expectedSchema().keys())
        QCOMPARE(db.value(QStringLiteral("select count(*) from %1").arg(table)), QStringLiteral("0"));
    // The script must empty the tables and not drop them, so the number of tables stays the same.
    QCOMPARE(db.tables().size(), expectedSchema().size());
    expectGateIdle();
}

void LocalDatabaseTest::runner_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("tables");

    // The runner goes by lines, but one line may hold several statements, and all of them must
    // run.
    QTest::newRow("two statements on one line") << QByteArray("create table a (x);create table b (x);\n") << 0
                                                << QStringList{"a", "b"};
    // An empty line is skipped and does not end the script.
    QTest::newRow("empty line in the middle") << QByteArray("create table a (x);\n\ncreate table b (x);\n") << 0
                                              << QStringList{"a", "b"};
    // The carriage return left at the end of each line must not make the statement fail.
    QTest::newRow("CRLF line ends") << QByteArray("create table a (x);\r\ncreate table b (x);\r\n") << 0
                                    << QStringList{"a", "b"};
    // The last line counts even without a line end or a semicolon.
    QTest::newRow("no final line end") << QByteArray("create table a (x)") << 0 << QStringList{"a"};
    QTest::newRow("empty script") << QByteArray() << 0 << QStringList();
    // The first line is valid and runs, then "create table b (" fails on its own. Table a is
    // undone and c is never created, so the database ends up with no tables.
    QTest::newRow("statement split over two lines")
        << QByteArray("create table a (x);\ncreate table b (\nx);\ncreate table c (x);\n") << -1 << QStringList();
    // The second line fails when it runs, and the table made by the first line goes with it.
    QTest::newRow("failing line halfway") << QByteArray("create table a (x);\ninsert into nowhere values (1);\n") << -1
                                          << QStringList();
    // SQLite allows no BEGIN inside an open transaction, so the script's own one fails and table a
    // is undone.
    QTest::newRow("a transaction of its own") << QByteArray("create table a (x);\nbegin;\n") << -1 << QStringList();
}

void LocalDatabaseTest::runner()
{
    QFETCH(QByteArray, script);
    QFETCH(int, result);
    QFETCH(QStringList, tables);
    // freshDb() is not used here, because its tables would mix with the ones the script creates.
    // The runner starts from a file that does not exist.
    const QString db = m_dir.filePath(QStringLiteral("runner%1").arg(++m_dbCounter));
    QCOMPARE(g_execSqlFile(db, writeScript(m_dir, script)), result);
    QCOMPARE(RawDb(db).tables(), tables);
    expectGateIdle();
}

void LocalDatabaseTest::unreachableDatabase()
{
    // No database folder: the open fails and the gate is left as it was.
    const QString missingFolder = m_dir.filePath("no-such-folder/phone");
    // SQLite creates a missing file but not a missing folder, so the open fails and nothing may be
    // left on disk.
    QCOMPARE(g_execSqlFile(missingFolder, createScript), -1);
    expectGateIdle();
    QVERIFY(!QFile::exists(missingFolder));
    // No script: nothing is created in the database.
    const QString db = m_dir.filePath("noscript");
    // A script that cannot be read is reported as a failure, unlike an empty script, which returns
    // 0.
    QCOMPARE(g_execSqlFile(db, m_dir.filePath("no-such-script")), -1);
    QCOMPARE(RawDb(db).tables(), QStringList());
    expectGateIdle();
    // The next read passes at once.
    DbConnection read(freshDb(), DbModeRead);
    // freshDb() runs its script before this open, so the read follows one successful run as well
    // as the two failed ones.
    QVERIFY(read.isOpen());
}

// Puts the values between single quotes in the statement text, so it suits only names without such
// a quote.
void LocalDatabaseTest::fillConstants(const QString &path, const QList<QPair<int, QString>> &constants)
{
    RawDb db(path);
    for (const auto &constant : constants)
        QVERIFY(db.exec(QStringLiteral("insert into consttypes values (%1, '%2')").arg(constant.first).arg(constant.second)));
}

namespace {
// A phone's constants as a common phone sends them.
QList<QPair<int, QString>> phoneConstants()
{
    // Ids 1 to 18 name columns of the data table, and 19 to 26 hold the mimetypes that tell its
    // rows apart. The list is in id order without gaps, so an id sits at index id - 1, which
    // missingNameColumn() relies on.
    return {{1, "data1"},  {2, "data2"},  {3, "data3"},  {4, "data1"},  {5, "data5"},  {6, "data3"},  {7, "data1"},
            {8, "data1"},  {9, "data2"},  {10, "data4"}, {11, "data2"}, {12, "data3"}, {13, "data1"}, {14, "data2"},
            {15, "data3"}, {16, "data1"}, {17, "data1"}, {18, "data1"},
            {19, "vnd.android.cursor.item/name"},          {20, "vnd.android.cursor.item/group_membership"},
            {21, "vnd.android.cursor.item/email_v2"},      {22, "vnd.android.cursor.item/phone_v2"},
            {23, "vnd.android.cursor.item/organization"},  {24, "vnd.android.cursor.item/im"},
            {25, "vnd.android.cursor.item/postal-address_v2"}, {26, "vnd.android.cursor.item/note"}};
}
}

void LocalDatabaseTest::views_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    // Contact 3 has rows in data but no name row, so it is missing here and still present in the
    // next case.
    QTest::newRow("names") << "select contact_id||':'||name from v_contact_name order by contact_id"
                           << QStringList{"1:Ann", "2:Bo"};
    // Contact 1 has five rows in data: a name, two groups, a number and an im. The view must list
    // it once, not once per row.
    QTest::newRow("every contact once") << "select contact_id from v_all_contacts order by contact_id"
                                        << QStringList{"1", "2", "3"};
    // A contact in two groups gives two rows, and one in none gives a single row with -1, so no
    // contact drops out of this view.
    QTest::newRow("two groups, none") << "select contact_id||':'||groupid from v_groups order by contact_id, groupid"
                                      << QStringList{"1:4", "1:5", "2:-1", "3:-1"};
    // Joining text with a null gives null for the whole line, hence the ifnull calls. Contacts 2
    // and 3 have no star, photo or spelling and must still appear.
    QTest::newRow("contacts with and without partners")
        << "select contact_id||':'||ifnull(star,'N')||':'||ifnull(photourl,'N')||':'||ifnull(fullspelling,'N') "
           "from v_contacts order by contact_id"
        << QStringList{"1:1:/p/1.jpg:ann", "2:N:N:N", "3:N:N:N"};
    QTest::newRow("numbers keep their zeros") << "select contact_id||':'||type||':'||title||':'||address from v_addresses"
                                              << QStringList{"1:2:Mobile:0123 456"};
    QTest::newRow("e-mails") << "select contact_id||':'||type||':'||title||':'||address from v_emails"
                             << QStringList{"2:1:Work:bo@example.org"};
    // The type comes from data5 and the title from data3, as constants 5 and 6 say. The view
    // passes the stored 5 on unchanged.
    QTest::newRow("ims values") << "select title||':'||type||':'||number from v_ims" << QStringList{"Chat:5:ann42"};
    // Here the title is in data4, the column that only constant 10 names. The view has to follow
    // the constants and not a fixed layout.
    QTest::newRow("organisations") << "select contact_id||':'||type||':'||title||':'||org from v_org"
                                   << QStringList{"3:1:Boss:Acme"};
    QTest::newRow("locations") << "select contact_id||':'||type||':'||title||':'||location from v_location"
                               << QStringList{"2:1:Home:1 Main St"};
    QTest::newRow("notes") << "select contact_id||':'||note from v_note" << QStringList{"3:quiet"};
}

void LocalDatabaseTest::views()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    const QString path = freshDb();
    fillConstants(path, phoneConstants());
    {
        // The block closes this connection before the view creators open the file. The rows may
        // come before the views, because a view reads its tables when it is queried.
        RawDb db(path);
        const char *rows[] = {
            "insert into data (raw_contact_id, mimetype, data1) values (1, 'vnd.android.cursor.item/name', 'Ann')",
            "insert into data (raw_contact_id, mimetype, data1) values (2, 'vnd.android.cursor.item/name', 'Bo')",
            "insert into data (raw_contact_id, mimetype, data1) values (1, 'vnd.android.cursor.item/group_membership', '4')",
            "insert into data (raw_contact_id, mimetype, data1) values (1, 'vnd.android.cursor.item/group_membership', '5')",
            "insert into data (raw_contact_id, mimetype, data1, data2, data3) values (1, 'vnd.android.cursor.item/phone_v2', '0123 456', '2', 'Mobile')",
            "insert into data (raw_contact_id, mimetype, data1, data2, data3) values (2, 'vnd.android.cursor.item/email_v2', 'bo@example.org', '1', 'Work')",
            "insert into data (raw_contact_id, mimetype, data1, data3, data5) values (1, 'vnd.android.cursor.item/im', 'ann42', 'Chat', '5')",
            "insert into data (raw_contact_id, mimetype, data1, data2, data4) values (3, 'vnd.android.cursor.item/organization', 'Acme', '1', 'Boss')",
            "insert into data (raw_contact_id, mimetype, data1, data2, data3) values (2, 'vnd.android.cursor.item/postal-address_v2', '1 Main St', '1', 'Home')",
            "insert into data (raw_contact_id, mimetype, data1) values (3, 'vnd.android.cursor.item/note', 'quiet')",
            "insert into contact_star (contact_id, star) values (1, 1)",
            "insert into contact_icons values (1, '/p/1.jpg')",
            "insert into contact_fullspelling values (1, 'ann')",
        };
        for (const char *row : rows)
            QVERIFY2(db.exec(row), row);
    }
    // Has to run before g_createGroupViews, which builds on v_all_contacts.
    QCOMPARE(g_createContactViews(path), 0);
    QCOMPARE(g_createEmailView(path), 0);
    QCOMPARE(g_createGroupViews(path), 0);
    QCOMPARE(g_createAddressView(path), 0);
    QCOMPARE(g_createLocationView(path), 0);
    QCOMPARE(g_createImView(path), 0);
    QCOMPARE(g_createOrgView(path), 0);
    QCOMPARE(g_createNoteView(path), 0);
    expectGateIdle();
    // Each data row rebuilds the database and all views but checks a single query, so one wrong
    // view does not hide the result of the others.
    QCOMPARE(RawDb(path).column(query), expected);
}

void LocalDatabaseTest::viewShapes()
{
    const QString path = freshDb();
    fillConstants(path, phoneConstants());
    // Gives no result to check here. A view it could not create shows up below as an empty column
    // list.
    createAllContactViews(path);
    RawDb db(path);
    const QMap<QString, QStringList> shapes{
        {"v_all_contacts", {"contact_id"}},
        {"v_contact_name", {"contact_id", "name"}},
        {"v_contacts", {"contact_id", "star", "photourl", "fullspelling"}},
        {"v_emails", {"contact_id", "type", "title", "address"}},
        {"v_contact_groups", {"contact_id", "groupid"}},
        {"v_groups", {"contact_id", "groupid"}},
        {"v_addresses", {"contact_id", "type", "title", "address"}},
        {"v_location", {"contact_id", "type", "title", "location"}},
        {"v_ims", {"contact_id", "title", "type", "number"}},
        {"v_org", {"contact_id", "type", "title", "org"}},
        {"v_note", {"contact_id", "note"}},
    };
    for (auto it = shapes.cbegin(); it != shapes.cend(); ++it)
        QCOMPARE(db.column(QStringLiteral("select name from pragma_table_info('%1')").arg(it.key())), it.value());
    // Empty tables give empty views, and the views survive cleardb.
    QCOMPARE(g_execSqlFile(path, clearScript), 0);
    QCOMPARE(db.value("select count(*) from sqlite_master where type = 'view'"), QStringLiteral("11"));
    // Clearing data removes the contacts themselves, so not even the -1 rows for contacts without
    // a group remain.
    QCOMPARE(db.value("select count(*) from v_groups"), QStringLiteral("0"));
}

void LocalDatabaseTest::refusedColumnNames_data()
{
    QTest::addColumn<QString>("name");
    // Starts with a valid name and goes on with more SQL, so checking only the beginning of the
    // text would let it through.
    QTest::newRow("statement") << "data1 from data; drop table sms; --";
    // A column that exists in data but holds no value, so a lookup in the table would not be a
    // sufficient test.
    QTest::newRow("other column") << "mimetype";
    // This case and the next lie just outside the range data1 to data11.
    QTest::newRow("data0") << "data0";
    QTest::newRow("data12") << "data12";
    QTest::newRow("quoted") << "\"data1\"";
    // SQLite itself would take a leading blank or upper case as the same column. The check wants
    // the exact spelling, which keeps the rule simple.
    QTest::newRow("blank") << " data1";
    QTest::newRow("upper case") << "DATA1";
    QTest::newRow("empty") << "";
}

void LocalDatabaseTest::refusedColumnNames()
{
    QFETCH(QString, name);
    QVERIFY(!isDataValueColumn(name));
    const QString path = freshDb();
    QList<QPair<int, QString>> constants = phoneConstants();
    // Works on a copy of the constants and changes only id 16, so a failure can come from no other
    // name.
    for (auto &constant : constants) {
        if (constant.first == 16)   // the e-mail address column
            constant.second = name;
    }
    {
        // Insert through bound parameters: the names themselves are hostile text.
        sqlite3 *raw = nullptr;
        sqlite3_open(path.toUtf8().constData(), &raw);
        for (const auto &constant : constants) {
            // A new statement for each constant, with id and name bound instead of written into
            // the text as fillConstants() does.
            DbStatement insert(raw, "insert into consttypes values (?, ?)");
            QVERIFY(insert.bindInt(1, constant.first) && insert.bindText(2, constant.second) && insert.run());
        }
        sqlite3_close(raw);
    }
    // The creator must refuse the name and release the gate. The checks below make sure that no
    // v_emails was left behind and that the sms table was not dropped.
    QCOMPARE(g_createEmailView(path), -1);
    expectGateIdle();
    RawDb db(path);
    QCOMPARE(db.value("select count(*) from sqlite_master where name = 'v_emails'"), QStringLiteral("0"));
    QCOMPARE(db.value("select count(*) from sqlite_master where name = 'sms'"), QStringLiteral("1"));
    // The other creators do not depend on it.
    QCOMPARE(g_createAddressView(path), 0);
}

void LocalDatabaseTest::missingNameColumn()
{
    const QString path = freshDb();
    QList<QPair<int, QString>> constants = phoneConstants();
    // The ids start at 1 while the list starts at 0, so index 17 is id 18, the column that holds
    // the name.
    constants.removeAt(17);   // id 18
    fillConstants(path, constants);
    // The call fails but is not undone as a whole: v_all_contacts was created first and stays,
    // while v_contact_name and v_contacts are missing from the list below. A result of -1
    // therefore does not mean that nothing changed.
    QCOMPARE(g_createContactViews(path), -1);
    QCOMPARE(g_createGroupViews(path), 0);   // needs v_all_contacts only, which exists
    RawDb db(path);
    QCOMPARE(db.column("select name from sqlite_master where type = 'view' order by name"),
             (QStringList{"v_all_contacts", "v_contact_groups", "v_groups"}));
    expectGateIdle();
}

void LocalDatabaseTest::viewsKeepTheirFirstNumbering()
{
    const QString path = freshDb();
    fillConstants(path, phoneConstants());
    // The view is built while constant 1 still says data1.
    QCOMPARE(g_createNoteView(path), 0);
    {
        RawDb db(path);
        // Moves the note to data7. The row added next has different text in both columns, so the
        // result tells which one the view reads.
        QVERIFY(db.exec("update consttypes set type = 'data7' where _id = 1"));
        QVERIFY(db.exec("insert into data (raw_contact_id, mimetype, data1, data7) values (4, 'vnd.android.cursor.item/note', 'first', 'second')"));
    }
    // A view that already exists counts as success and is left as it is.
    QCOMPARE(g_createNoteView(path), 0);
    // "first" comes from data1, so the old definition still applies. For changed constants to take
    // effect, the view would have to be dropped before it is created again.
    QCOMPARE(RawDb(path).column("select note from v_note"), QStringList{"first"});
}

// No window system is needed, since only files and SQLite are used. The moc include below belongs
// to the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(LocalDatabaseTest)
#include "tst_localdatabase.moc"
