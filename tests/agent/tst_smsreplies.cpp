// The message and device-state reply parsers and their wrappers, on fixture replies.
#include "agent/reply/devicestatereplies.h"
#include "agent/reply/replydatabase.h"
#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "agent/reply/smsreplies.h"
#include "agent/reply/smsreplyreading.h"
#include "testsupport.h"

#include <QtTest>

namespace {

// Fixture bytes are decoded as UTF-8, since the parsers take text. The name is relative to the
// "replies/" folder.
QString fixture(const QString &name)
{
    return QString::fromUtf8(testsupport::readFixture(QStringLiteral("replies/") + name));
}

// The send request's values as the screens build them.
QStringList sendValues()
{
    // The first three entries show up in the saved rows: the body, the numbers joined by ";" and
    // the SIM slot. Two numbers are given so that pairing with the reply's ids can be checked by
    // position.
    return {"see you", "13800000001;13800000002", "1", "c1;c2", "Ann;Bob", "an;bo", ";", "w1"};
}

// One call of the database's save function. Keeping the path with its rows lets a test check how
// many calls were made as well as what each one carried.
struct SaveCall
{
    QString path;
    QList<STUTASMSROW> rows;
};

// Sets just the two fields that removal by path depends on; the rest keep their defaults.
STUTASONGITEM song(const QString &id, const QString &path)
{
    STUTASONGITEM item;
    item.id = id;
    item.path = path;
    return item;
}

} // namespace

// Feeds reply texts to the parsers and checks either the returned value, the rows captured in
// m_saved or the shared result stores. Qt Test calls init() before each test function and again
// before each data row, so a row starts with an empty recorder. A slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class SmsRepliesTest : public QObject
{
    Q_OBJECT

    QList<SaveCall> m_saved;

private slots:
    // The database and the result stores are shared by the whole program, so they are set again
    // here; otherwise one row's results could satisfy the next row's checks.
    void init()
    {
        m_saved.clear();
        ReplyDatabase database;
        database.phoneDbPath = [] { return QStringLiteral("/db/SERIAL1"); };
        // Records the call instead of writing, and returns 0 as its result. It captures this, so
        // it must not be called after the test object is gone.
        database.saveSms = [this](const QString &path, const QList<STUTASMSROW> &rows) {
            m_saved.append(SaveCall{path, rows});
            return 0;
        };
        setReplyDatabase(database);
        clearPhoneResultStores();
    }

    // What an SMS send's reply is, read as the message it is rather than by the words it holds.
    void sendProgressOrAnswer_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("progress");
        QTest::newRow("progress") << R"({"current":2}$)" << true;
        QTest::newRow("end report") << R"({"current":-1}$)" << true;
        QTest::newRow("end of data") << R"({"state":"done"}$)" << true;
        // Two messages can arrive in a single read, each closed by its own "$", and the text still
        // counts as progress.
        QTest::newRow("two reports in one read") << R"({"current":2}${"current":-1}$)" << true;
        QTest::newRow("final answer") << fixture("sms_send_two.txt") << false;
        // The word "current" appears here as the value of another property. A plain text search
        // for it would take this final answer for progress.
        QTest::newRow("final answer holding current")
            << R"({"ids":["41"],"thread_ids":["7"],"send_time":["1"],"recipient_ids":["3"],"state":"current"}$)" << false;
        // The property has the right name but holds a word, not a number, so it is not progress.
        QTest::newRow("a text named current") << R"({"current":"soon"}$)" << false;
        QTest::newRow("an array") << R"([{"current":2}]$)" << false;
        QTest::newRow("no JSON") << R"(current$)" << false;
    }
    void sendProgressOrAnswer()
    {
        QFETCH(QString, reply);
        QFETCH(bool, progress);
        QCOMPARE(isSmsSendProgress(reply), progress);
    }

    // The same ids, times and threads arrive in two shapes. Both must lead to identical rows, so
    // they share one set of checks.
    void sendSavesOneRowPerRecipient_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("arrays") << "sms_send_two.txt";
        QTest::newRow("separated texts") << "sms_send_two_texts.txt";
    }
    void sendSavesOneRowPerRecipient()
    {
        QFETCH(QString, file);
        parseSmsSendReply(sendValues(), fixture(file));
        // Both recipients go into a single save call, not one call each.
        QCOMPARE(m_saved.size(), 1);
        QCOMPARE(m_saved.first().path, QStringLiteral("/db/SERIAL1"));
        const QList<STUTASMSROW> rows = m_saved.first().rows;
        QCOMPARE(rows.size(), 2);
        // The second row is the one that reveals a pairing error: number 2 of the request,
        // 13800000002, has to meet entry 2 of each reply list, such as id 42 and thread 9.
        const STUTASMSROW &second = rows.at(1);
        QCOMPARE(second.id, QStringLiteral("42"));
        QCOMPARE(second.thread_id, QStringLiteral("9"));
        QCOMPARE(second.address, QStringLiteral("13800000002"));
        QCOMPARE(second.date, QStringLiteral("1700000000001"));
        QCOMPARE(second.recipient_ids, QStringLiteral("5"));
        // These values do not vary by recipient. The body and SIM slot come from request entries 0
        // and 2, and are repeated on both rows.
        for (const STUTASMSROW &row : rows) {
            QCOMPARE(row.read, QStringLiteral("1"));
            QCOMPARE(row.status, QStringLiteral("-1"));
            QCOMPARE(row.type, QStringLiteral("2"));
            QCOMPARE(row.body, QStringLiteral("see you"));
            QCOMPARE(row.sim, QStringLiteral("1"));
        }
        QCOMPARE(rows.at(0).address, QStringLiteral("13800000001"));
    }

    // Saving is all or nothing: when the reply and the request cannot be matched one to one, no
    // row is written, not even for the recipients that would fit.
    void sendSavesNothing_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("file");
        QTest::newRow("three ids for two numbers") << sendValues() << "sms_send_three_ids.txt";
        QTest::newRow("no send_time") << sendValues() << "sms_send_no_send_time.txt";
        QTest::newRow("truncated reply") << sendValues() << "sms_send_truncated.txt";
        // The reply is the one that saves two rows elsewhere; only the request differs, with one
        // number against two ids.
        QTest::newRow("one number for two ids") << QStringList{"hi", "13800000001", "1"} << "sms_send_two.txt";
        // Dropping the third value is enough to stop the save, although the numbers and ids agree
        // in count.
        QTest::newRow("no SIM slot in the request") << QStringList{"hi", "13800000001;13800000002"}
                                                    << "sms_send_two.txt";
        QTest::newRow("no request values") << QStringList() << "sms_send_two.txt";
        QTest::newRow("a progress reply") << sendValues() << "sms_backup_end.txt";
    }
    void sendSavesNothing()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, file);
        parseSmsSendReply(values, fixture(file));
        QVERIFY(m_saved.isEmpty());
    }

    // A default ReplyDatabase replaces the recorder from init(), so m_saved could not grow anyway.
    // What this checks is that the parser returns normally with no save function supplied.
    void sendWithoutDatabaseDoesNotCrash()
    {
        setReplyDatabase(ReplyDatabase());
        parseSmsSendReply(sendValues(), fixture("sms_send_two.txt"));
        QVERIFY(m_saved.isEmpty());
    }

    // The import parser hands the number back as text. A reply without "current" and one that is
    // not valid JSON both give an empty text, so callers cannot tell them apart.
    void importProgress_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("step") << "{\"current\":7}$" << "7";
        QTest::newRow("end") << "{\"current\":-1}$" << "-1";
        QTest::newRow("no current") << "{\"state\":\"ready\"}$" << "";
        QTest::newRow("not JSON") << "{\"current\":$" << "";
    }
    void importProgress()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        QCOMPARE(parseSmsImportReply(reply), expected);
    }

    // The order of the replies matters: the total is stored under the backup's number first, and
    // later progress is checked against it. With a total of 120, 40 is reported and 130 is dropped
    // as out of range, while the end value -1 passes.
    void backupProgressFollowsTheAnnouncedTotal()
    {
        const qint64 backup = 11;
        QCOMPARE(parseSmsBackupReply(backup, fixture("sms_backup_total.txt")), QString());
        QCOMPARE(smsBackupTotals.total(backup), 120);
        QCOMPARE(parseSmsBackupReply(backup, fixture("sms_backup_current_40.txt")), QStringLiteral("40"));
        QCOMPARE(parseSmsBackupReply(backup, fixture("sms_backup_current_130.txt")), QString());
        QCOMPARE(parseSmsBackupReply(backup, fixture("sms_backup_end.txt")), QStringLiteral("-1"));
        QCOMPARE(parseSmsBackupReply(backup, fixture("sms_backup_data.txt")), QString());
    }

    // Two backups are interleaved to show that totals are looked up by backup number. The same 40
    // is within 120 for backup 1 but beyond 10 for backup 2. A value equal to the total, 10 of 10,
    // is still reported.
    void backupsKeepTheirOwnTotals()
    {
        parseSmsBackupReply(1, QStringLiteral("{\"total\":120}$"));
        parseSmsBackupReply(2, QStringLiteral("{\"total\":10}$"));
        QCOMPARE(parseSmsBackupReply(1, QStringLiteral("{\"current\":40}$")), QStringLiteral("40"));
        QCOMPARE(parseSmsBackupReply(2, QStringLiteral("{\"current\":40}$")), QString());
        QCOMPARE(parseSmsBackupReply(2, QStringLiteral("{\"current\":10}$")), QStringLiteral("10"));
    }

    void backupOddReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("total as text") << "{\"total\":\"5\"}$" << "";
        QTest::newRow("broken total") << "{\"total\":$" << "";
        QTest::newRow("broken current") << "{\"current\":}$" << "";
        // The value 1 is within the total of 2, so it is the second property that makes the parser
        // return nothing.
        QTest::newRow("current beside a date") << "{\"current\":1,\"date\":2}$" << "";
        QTest::newRow("current zero") << "{\"current\":0}$" << "0";
        QTest::newRow("current as text") << "{\"current\":\"1\"}$" << "1";
        QTest::newRow("ready marker") << "{\"state\":\"ready\"}$" << "";
    }
    void backupOddReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        // A total of 2 leaves room for the values 0 and 1, so an empty result for one of them
        // cannot be blamed on the range check.
        int total = 2;
        RESTASmsBackup parser;
        QCOMPARE(parser.parse(reply, total), expected);
    }

    // The total is passed by reference and changed only by a reply that has one. Text "5" is
    // converted to 5, and 7.9 is cut to 7, not rounded to 8.
    void backupTotalReadAsInteger()
    {
        int total = 0;
        RESTASmsBackup parser;
        parser.parse(QStringLiteral("{\"total\":\"5\"}$"), total);
        QCOMPARE(total, 5);
        parser.parse(QStringLiteral("{\"total\":7.9}$"), total);
        QCOMPARE(total, 7);
        parser.parse(QStringLiteral("{\"totals\":[]}$"), total); // no property named total
        QCOMPARE(total, 7);
    }

    void queryContactWithEmptyMapsIsEmpty()
    {
        // Old content is planted first, so the check proves that an empty result overwrites the
        // store instead of leaving it alone.
        contactSmsJson.replace(QStringLiteral("stale"));
        parseSmsQueryContactReply({"x", "13800000001"});
        QCOMPARE(contactSmsJson.snapshot(), QString());
    }

    void queryContactListsTheNumbersConversation()
    {
        STUTACONVERSATION single;
        single.threadId = "9";
        // The stored number has a country prefix, a blank and dashes, yet it must match the plain
        // 13800000001 of the query.
        single.numbers = QStringList{"+86 138-0000-0001"};
        STUTACONVERSATION group;
        group.threadId = "4";
        // The queried number is also in this group. Message 3 belongs to the group's thread and
        // must stay out of the result.
        group.numbers = QStringList{"13800000001", "10086"};
        threadsById.replace({{"4", group}, {"9", single}});
        STUSMSQUERY older;
        older.id = "1";
        older.threadId = "9";
        older.date = "100";
        older.body = "say \"hi\"";
        STUSMSQUERY newer = older;
        newer.id = "2";
        newer.date = "200";
        newer.body = "ok";
        STUSMSQUERY other = older;
        other.id = "3";
        other.threadId = "4";
        smsById.replace({{"1", older}, {"2", newer}, {"3", other}});

        parseSmsQueryContactReply({"x", "13800000001"});
        const QString json = contactSmsJson.snapshot();
        // The newest message comes first: id 2 has date 200, id 1 has date 100.
        QVERIFY(json.startsWith(QLatin1String("[{\"sim\":\"\",\"id\":\"2\"")));
        // The quotes in the body must be escaped, or the built JSON would end the text early.
        QVERIFY(json.contains(QLatin1String("\"body\":\"say \\\"hi\\\"\"")));
        QVERIFY(!json.contains(QLatin1String("\"id\":\"3\"")));
        QVERIFY(json.indexOf(QLatin1String("\"id\":\"2\"")) < json.indexOf(QLatin1String("\"id\":\"1\"")));

        parseSmsQueryContactReply({"x", "10086"}); // only in a group conversation
        QCOMPARE(contactSmsJson.snapshot(), QString());
        parseSmsQueryContactReply({"x"});
        QCOMPARE(contactSmsJson.snapshot(), QString());
    }

    void whetherRoot_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("done marker after") << fixture("whether_root_done.txt") << "{\"root\":\"1\"}";
        QTest::newRow("not rooted") << "{\"root\":\"0\"}$" << "{\"root\":\"0\"}";
        // "$" closes a message, so a dollar inside the content travels as "#@" and is turned back
        // after the closing sign is cut.
        QTest::newRow("escaped dollar") << "{\"root\":\"#@\"}$" << "{\"root\":\"$\"}";
        QTest::newRow("not JSON") << "Exception$" << "Exception";
        QTest::newRow("empty") << "" << "";
    }
    void whetherRoot()
    {
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        RESTAWhetherRoot parser;
        QCOMPARE(parser.parse(reply), QStringList{expected});
        // Two old values are stored so that the check can tell replacing from appending: exactly
        // one entry must remain.
        whetherRootResult.replace({"old", "values"});
        parseWhetherRootReply(reply);
        QCOMPARE(whetherRootResult.snapshot(), QStringList{expected});
    }

    void removeSongsByPath_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("remaining");
        // The first path removes song 1; the repeated path then finds nothing and takes no other
        // song with it.
        QTest::newRow("two paths of one song") << QStringList{"/m/a.mp3", "/m/a.mp3"} << QStringList{"2", "3"};
        // Songs 2 and 3 share this path. One path removes one song, the first by key, so 2 goes
        // and 3 stays.
        QTest::newRow("first song in key order") << QStringList{"/m/same.mp3"} << QStringList{"1", "3"};
        QTest::newRow("unknown path") << QStringList{"/m/none.mp3"} << QStringList{"1", "2", "3"};
        QTest::newRow("case matters") << QStringList{"/M/A.MP3"} << QStringList{"1", "2", "3"};
        QTest::newRow("no paths") << QStringList() << QStringList{"1", "2", "3"};
    }
    void removeSongsByPath()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, remaining);
        // The call below needs its leading "::", because this slot has the same name as the free
        // function and would hide it.
        songsById.replace({{"1", song("1", "/m/a.mp3")}, {"2", song("2", "/m/same.mp3")},
                           {"3", song("3", "/m/same.mp3")}});
        ::removeSongsByPath(paths);
        QCOMPARE(songsById.snapshot().keys(), remaining);
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included next
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(SmsRepliesTest)
#include "tst_smsreplies.moc"
