// Writing a large phone into the mirror: the eight tables through the program's bulk writers, and
// the same rows through a bare prepared-statement insert loop into the same schema. Prints rows
// per second for both and their ratio (writers / bare loop), the figure we track.
//   bench_mirror [path of the createdb script]
#include "store/bulkwriters.h"
#include "store/sqlfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Generates one phone in memory and writes it repeatedly into new databases, first through the
// bulk writers and then through a plain SQLite loop. Both sides get the same rows in the same
// table order, and the schema is created before the clock starts, so the difference lies in the
// writing alone. The best round of each side becomes a rate, and the two rates become the ratio. A
// negative time stands for failure and ends the program before any rate is computed.
constexpr int contactCount = 5000;
constexpr int dataPerContact = 10;
constexpr int smsCount = 50000;
constexpr int threadCount = 4000;
constexpr int callCount = 10000;
constexpr int groupCount = 20;
constexpr int rounds = 3;

// Holds all rows before any timing starts, so making the strings costs neither side anything. Both
// sides read it through a const reference and leave it unchanged for the next round.
struct Phone
{
    QList<STUTACONSTTYPE> constants;
    QList<STUTAGROUPROW> groups;
    QList<STUTACALL> calls;
    QList<STUTADATA> data;
    QList<STUTARAWCONTACT> rawContacts;
    QList<STUTATHREADROW> threads;
    QList<STUTASMSROW> sms;
    QList<STUTACANONICALADDRESS> addresses;

    // With the constants above this is 26 + 20 + 10000 + 50000 + 5000 + 4000 + 50000 + 4000 =
    // 123046, the row count behind both rates.
    int rows() const
    {
        return constants.size() + groups.size() + calls.size() + data.size() + rawContacts.size() + threads.size()
               + sms.size() + addresses.size();
    }
};

QString number(int i)
{
    // For i = 12345 the parts are 1000 + 3345 and 2345, giving "+86 138-4345-2345". The two
    // remainders repeat together only after 90000, so the indexes used here, at most 50009, give
    // different numbers.
    return QStringLiteral("+86 138-%1-%2").arg(1000 + i % 9000).arg(i % 10000, 4, 10, QLatin1Char('0'));
}

Phone makePhone()
{
    Phone p;
    const char *kinds[] = {"vnd.android.cursor.item/name", "vnd.android.cursor.item/group_membership",
                           "vnd.android.cursor.item/email_v2", "vnd.android.cursor.item/phone_v2",
                           "vnd.android.cursor.item/organization", "vnd.android.cursor.item/im",
                           "vnd.android.cursor.item/postal-address_v2", "vnd.android.cursor.item/note"};
    for (int i = 1; i <= 18; ++i)
        p.constants.append({QString::number(i), QStringLiteral("data%1").arg(1 + i % 3)});
    // Continues after the 18 ids of the loop above; the two id ranges must not overlap.
    for (int i = 0; i < 8; ++i)
        p.constants.append({QString::number(19 + i), QString::fromLatin1(kinds[i])});
    for (int g = 1; g <= groupCount; ++g)
        p.groups.append({QString::number(g), "me@example.org", "com.google", QStringLiteral("src%1").arg(g),
                         QStringLiteral("Group %1 \"家人\"").arg(g)});
    int dataId = 1;
    for (int c = 1; c <= contactCount; ++c) {
        p.rawContacts.append({QString::number(c), QString::number(c % 7 == 0), "me@example.org", "com.google", ""});
        for (int k = 0; k < dataPerContact; ++k) {
            STUTADATA row;
            row.id = QString::number(dataId++);
            // Ten rows over eight kinds: k = 8 and k = 9 wrap round to the first two kinds again.
            row.mimetype = QString::fromLatin1(kinds[k % 8]);
            row.rawContactId = QString::number(c);
            // The first row of a contact mixes Chinese text, an apostrophe and an emoji, so the
            // writers have to cope with quoting and with UTF-8 characters of up to four bytes.
            row.data1 = k == 0 ? QStringLiteral("联系人 %1 O'Neil \U0001F600").arg(c) : number(c * 10 + k);
            row.data2 = QString::number(k % 4);
            // Rows 0, 3, 6 and 9 of a contact get a text; the others keep a null string, so empty
            // columns are written as well.
            row.data3 = k % 3 == 0 ? QStringLiteral("Work") : QString();
            p.data.append(row);
        }
    }
    for (int t = 1; t <= threadCount; ++t) {
        p.threads.append({QString::number(t), QString::number(smsCount / threadCount), "1700000000000",
                          QString::number(t), QStringLiteral("snippet %1").arg(t), "1"});
        p.addresses.append({QString::number(t), number(t)});
    }
    for (int s = 1; s <= smsCount; ++s) {
        STUTASMSROW row;
        row.id = QString::number(s);
        row.thread_id = QString::number(1 + s % threadCount);
        // The same index as the thread id on the line above, so the message carries exactly the
        // address stored for its thread.
        row.address = number(1 + s % threadCount);
        row.date = QString::number(1700000000000LL + qint64(s) * 61000);
        row.read = QString::number(s % 3 != 0);
        row.status = "-1";
        row.type = QString::number(1 + s % 2);
        // Message 250 reads "costs $50 #5". The dollar sign, the hash and the Chinese words have
        // to arrive as plain data.
        row.body = QStringLiteral("Message %1: see you at 5, costs $%2 #%3 你好").arg(s).arg(s % 100).arg(s % 7);
        row.sim = QString::number(s % 2);
        p.sms.append(row);
    }
    for (int c = 1; c <= callCount; ++c) {
        STUTACALL row;
        row.id = QString::number(c);
        row.number = number(c % 3000);
        row.type = QString::number(1 + c % 3);
        row.date = QString::number(1700000000000LL + qint64(c) * 3600000);
        row.duration = QString::number(c % 600);
        // Only odd calls have a name. Calls 3000 apart share a number, and as 3000 is even they
        // also agree on having a name or not.
        row.name = c % 2 ? QStringLiteral("联系人 %1").arg(c % 3000) : QString();
        row.numberType = "2";
        row.newFlag = "0";
        row.sim = "-1";
        p.calls.append(row);
    }
    return p;
}

// The bare loop: one connection, one transaction and one statement per table, the same text and
// number conversions as the writers, nothing else.
class BareTable
{
public:
    // Opens the transaction at once with the write lock, then prepares the statement that serves
    // all rows of the table. SQLite does not nest such transactions, so one object must be gone
    // before the next is made on the same connection.
    BareTable(sqlite3 *db, const char *sql) : m_db(db)
    {
        sqlite3_exec(m_db, "begin immediate", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr);
    }
    // Ends the table: the statement is released first, then its rows are committed. The commit
    // therefore falls inside the measured time.
    ~BareTable()
    {
        sqlite3_finalize(m_stmt);
        sqlite3_exec(m_db, "commit;", nullptr, nullptr, nullptr);
    }
    BareTable &text(int i, const QString &v)
    {
        const QByteArray b = v.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b dies on return,
        // before step() runs. Parameter indexes start at 1. A null string is bound as empty text
        // and not as NULL, since constData() of an empty array is still a valid pointer.
        sqlite3_bind_text(m_stmt, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        return *this;
    }
    BareTable &num(int i, const QString &v)
    {
        // toInt() gives 0 for an empty or unreadable text, so such a value is stored as 0.
        sqlite3_bind_int(m_stmt, i, v.toInt());
        return *this;
    }
    // Runs the insert and makes the statement ready for the next row. A reset keeps the old
    // bindings, so each row has to bind all its columns or it would inherit values from the row
    // before. It returns nothing and so ends the chain.
    void step()
    {
        sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// Each table has its own block, so that the destructor commits it before the next block begins a
// transaction.
void bareLoop(const QString &path, const Phone &p)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    {
        BareTable t(db, "insert into consttypes(_id,type) values(?,?)");
        for (const auto &r : p.constants) t.num(1, r.id).text(2, r.value).step();
    }
    {
        BareTable t(db, "insert into groups(_id,account_name,account_type,sourceid,title) values(?,?,?,?,?)");
        for (const auto &r : p.groups)
            t.num(1, r.id).text(2, r.accountName).text(3, r.accountType).text(4, r.sourceId).text(5, r.title).step();
    }
    {
        BareTable t(db, "insert into calls(_id,number,date,duration,type,new,name,numbertype,sim) values(?,?,?,?,?,?,?,?,?)");
        // The date is bound as text: a millisecond time such as 1700003600000 does not fit an int,
        // and num() would store 0.
        for (const auto &r : p.calls)
            t.num(1, r.id).text(2, r.number).text(3, r.date).num(4, r.duration).num(5, r.type).num(6, r.newFlag)
                .text(7, r.name).num(8, r.numberType).num(9, r.sim).step();
    }
    {
        BareTable t(db, "insert into data(_id,mimetype,raw_contact_id,data1,data2,data3,data4,data5,data6,data7,data8,"
                        "data9,data10,data11) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // The generated rows fill only data1 to data3; the remaining columns are still bound, as
        // empty texts.
        for (const auto &r : p.data)
            t.num(1, r.id).text(2, r.mimetype).num(3, r.rawContactId).text(4, r.data1).text(5, r.data2).text(6, r.data3)
                .text(7, r.data4).text(8, r.data5).text(9, r.data6).text(10, r.data7).text(11, r.data8).text(12, r.data9)
                .text(13, r.data10).text(14, r.data11).step();
    }
    {
        BareTable t(db, "insert into contact_star(contact_id,star,account_name,account_type,sourceid) values(?,?,?,?,?)");
        for (const auto &r : p.rawContacts)
            t.num(1, r.contactId).num(2, r.starred).text(3, r.accountName).text(4, r.accountType).text(5, r.sourceId).step();
    }
    {
        BareTable t(db, "insert into threads(_id,date,message_count,recipient_ids,snippet,read) values(?,?,?,?,?,?)");
        // The numbers follow the column list of the statement, where the date comes before the
        // message count, and not the order in which makePhone fills the row.
        for (const auto &r : p.threads)
            t.num(1, r.id).text(2, r.date).num(3, r.messageCount).text(4, r.recipientIds).text(5, r.snippet).num(6, r.read).step();
    }
    {
        BareTable t(db, "insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values(?,?,?,?,?,?,?,?,?)");
        for (const auto &r : p.sms)
            t.num(1, r.id).num(2, r.thread_id).text(3, r.address).text(4, r.date).num(5, r.read).num(6, r.status)
                .num(7, r.type).text(8, r.body).num(9, r.sim).step();
    }
    {
        BareTable t(db, "insert into canonical_addresses(_id,address) values(?,?)");
        for (const auto &r : p.addresses) t.num(1, r.id).text(2, r.address).step();
    }
    // Closing works only once the statements are finalized, which the blocks above have done by
    // now.
    sqlite3_close(db);
}

// Stops at the first writer that does not return 0; the tables written before it stay in the file,
// and bestMs gives up on the measurement.
bool writers(const QString &path, const Phone &p)
{
    return g_insertConstTypes(path, p.constants) == 0 && g_insertGroups(path, p.groups) == 0
           && g_insertCalls(path, p.calls) == 0 && g_insertData(path, p.data) == 0
           && g_insertContactStar(path, p.rawContacts) == 0 && g_insertThreads(path, p.threads) == 0
           && g_insertSms(path, p.sms) == 0 && g_insertCanonicalAddresses(path, p.addresses) == 0;
}

// Best of the rounds, in milliseconds, each into a fresh database.
double bestMs(const QString &script, QTemporaryDir &dir, const std::function<bool(const QString &)> &write)
{
    // Shared by both calls from main, so the writers get PHONE1 to PHONE3 and the bare loop PHONE4
    // to PHONE6, and no round meets rows of an earlier one.
    static int counter = 0;
    double best = 1e18;
    for (int round = 0; round < rounds; ++round) {
        const QString path = dir.filePath(QStringLiteral("PHONE%1").arg(++counter));
        if (g_execSqlFile(path, script) != 0) {
            std::fprintf(stderr, "cannot create the schema from %s\n", qPrintable(script));
            return -1;
        }
        QElapsedTimer timer;
        timer.start();
        if (!write(path)) {
            std::fprintf(stderr, "a writer failed\n");
            return -1;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        // Frees the disk space between rounds, after the clock has been read.
        QFile::remove(path);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString script = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : app.applicationDirPath() + QStringLiteral("/../app/Resources/sqlfile/createdb");
    QTemporaryDir dir;
    const Phone phone = makePhone();
    const int rows = phone.rows();

    const double writerMs = bestMs(script, dir, [&](const QString &path) { return writers(path, phone); });
    const double bareMs = bestMs(script, dir, [&](const QString &path) {
        bareLoop(path, phone);
        return true;
    });
    // Both sides have run by now, even if the first failed. The check has to precede the
    // divisions, as -1 would give a negative rate.
    if (writerMs < 0 || bareMs < 0)
        return 1;
    // Milliseconds become seconds here: 123046 rows in 500 ms are 246092 rows per second.
    const double writerRate = rows / (writerMs / 1000);
    const double bareRate = rows / (bareMs / 1000);
    std::printf("phone: %d contacts (%d data rows), %d sms in %d threads, %d calls: %d rows in 8 tables\n",
                contactCount, int(phone.data.size()), smsCount, threadCount, callCount, rows);
    std::printf("bulk writers:     %9.1f ms  %10.0f rows/s\n", writerMs, writerRate);
    std::printf("bare insert loop: %9.1f ms  %10.0f rows/s\n", bareMs, bareRate);
    // The row count cancels out, so this equals bareMs / writerMs. Writers at 500 ms against a
    // loop at 400 ms give 0.800; above 1 the writers are the faster side. The figure is only
    // printed and does not change the exit code.
    std::printf("ratio (writers / bare loop): %.3f\n", writerRate / bareRate);
    return 0;
}
