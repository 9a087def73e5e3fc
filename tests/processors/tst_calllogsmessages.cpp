// The call-log and message replies from parse to screens: the call log bound to the phone's
// contacts, the progress of backups and restores, the send's tag, the message and conversation
// queries, and the deletions, which change the mirror and the program-wide lists together.
#include "agent/reply/calllogreplies.h"
#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/sessionrecords.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"
#include "processors/messageprocessors.h"
#include "processors/storedatabasehooks.h"
#include "store/abstractdbmanager.h"
#include "store/cdbquerythread.h"
#include "store/phonedatabase.h"

#include "mirrorlistsphone.h"
#include "mirrortestdb.h"
#include "screenlistener.h"

#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::ScreenListener;
using testsupport::withCode;

namespace {

STUTACONTACTDATA contact(const QString &id, const QString &name, const QStringList &numbers)
{
    STUTACONTACTDATA c;
    c.id = id;
    c.name = name;
    c.addresses = numbers;
    return c;
}

// Ann (1) and Bo (2) share a number; 3 has no name.
QMap<QString, STUTACONTACTDATA> phoneContacts()
{
    // The map's key repeats the contact's id, and its order decides who gets a shared number.
    // Ann's copy is written with blanks and Bo's without, so a lookup of "13800138000" finds Ann
    // just when the contact's side is stripped of blanks too.
    return {{"1", contact("1", "Ann", {"10010", "138 0013 8000"})},
            {"2", contact("2", "Bo", {"13800138000"})},
            {"3", contact("3", "", {"95555"})}};
}

// Puts plain text into the form replies arrive in. Escaping comes first, so that a "$" in the text
// is treated as content while the closing "$" stays raw.
QByteArray wire(const QByteArray &text)
{
    return fakeagent::escape(text) + '$';
}

// Runs the processor of a reply on its own thread, to the end, and lets its answers arrive.
void runProcessor(bool error, int code, const QByteArray &text, const QStringList &args = {}, qint64 sequence = 0)
{
    // The factory picks the processor from the error flag and the code. A failed QVERIFY in here
    // returns from this helper alone: the calling test carries on to its own checks.
    STUSKTRES reply;
    reply.code = code;
    reply.sequence = sequence;
    reply.reply = text;
    reply.args = args;
    AbstractDataManager *processor = AbstractDataManagerFactory::createDataManager(error, reply);
    QVERIFY(processor);
    processor->start();
    // The thread must have ended before the stores are compared. What it posted to the main thread
    // still waits in the event queue, which is why the events are run next; without that the
    // listener could still be empty.
    QVERIFY(processor->wait(10000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Keeps order and repeats, so comparing the result with a list checks the sequence of notices and
// that none came twice.
QList<int> codes(const QList<testsupport::ScreenMessage> &messages)
{
    QList<int> out;
    for (const auto &m : messages)
        out << m.code;
    return out;
}

QStringList callIds(const QList<STUTACALLLOG> &calls)
{
    QStringList out;
    for (const STUTACALLLOG &c : calls)
        out << c.id;
    return out;
}

QStringList smsIds(const SmsList &messages)
{
    QStringList out;
    for (const STUSMSQUERY &m : messages)
        out << m.id;
    return out;
}

// One line for a conversation, such as "8:1:1699000000000:hi". The body comes last, so colons or
// line breaks in it do not blur the other parts.
QStringList threadSummary(const QList<STUTATHREAD> &threads)
{
    QStringList out;
    for (const STUTATHREAD &t : threads)
        out << t.threadId + ':' + t.count + ':' + t.date + ':' + t.body;
    return out;
}

// The notices a deletion of messages or conversations must send, in this order; the tests compare
// the whole list.
const QList<int> messageNotices{MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT, SET_UNREAD_SMS_TOTAL_COUNT,
                                SET_DRAFT_SMS_TOTAL_COUNT};

} // namespace

// The stores checked here (allSms, allThreads, contactsById, callLogBackupTotal and others) are
// program-wide and keep their contents from one test to the next. A test therefore fills what it
// depends on first, through loadMirror() or a replace(), and takes nothing from the tests before
// it.
class CallLogsMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findContactByNumberRule_data();
    void findContactByNumberRule();
    void callLogsQueryParse();
    void callLogsQueryMatchesEveryCall_data();
    void callLogsQueryMatchesEveryCall();
    void progressReplies_data();
    void progressReplies();
    void callLogsQueryProcessor();
    void progressProcessors_data();
    void progressProcessors();
    void recordedBackupExchanges();
    void smsSendAnswersWithItsTag();
    void smsQueries();
    void deleteCalls();
    void deleteMessages_data();
    void deleteMessages();
    void deleteConversations();
    void conversationWithoutListedMessages();
    void failedLocalDeleteAnswersWithError_data();
    void failedLocalDeleteAnswersWithError();
    void errorReplyChangesNothing_data();
    void errorReplyChangesNothing();

private:
    // Kept out of the private slots, since Qt Test would otherwise run it as a test of its own.
    void loadMirror();
    // Null until the first loadMirror(). It owns the temporary directory, so the selected phone's
    // database file lives as long as this object.
    std::unique_ptr<testsupport::MirrorTestDb> m_db;
};

void CallLogsMessagesTest::initTestCase()
{
    // The processors run on their own threads, and Qt can carry a record to another thread through
    // a queued connection just when its type is registered. The notifier is also asked for here,
    // on the main thread, before a processor can do so.
    registerSessionMetaTypes();
    registerReplyMetaTypes();
    installStoreDatabaseHooks();
    UiNotifier::instance();
}

// A fresh mirror of the phone, with allCallLogs, allSms and allThreads refilled from it.
void CallLogsMessagesTest::loadMirror()
{
    // The new database is made and selected before the assignment destroys the old one, so the
    // selected path does not point into a removed directory in between.
    m_db = std::make_unique<testsupport::MirrorTestDb>();
    QVERIFY(m_db->isValid());
    testsupport::fillMirrorListsDatabase();
    // The database is filled by now; these local queries copy it into the lists, as the deletions
    // work on both.
    for (int code : {QUERY_GET_ALL_CALLS_DATA, QUERY_GET_ALL_THREADS_DATA, QUERY_GET_ALL_SMS_DATA}) {
        std::unique_ptr<AbstractDbManager> query(createLocalQuery(code));
        QVERIFY(query);
        query->execute(code, {});
    }
    // Runs what the queries posted before the caller makes its ScreenListener, so that a test does
    // not count the loading's notices as its own.
    QCoreApplication::processEvents();
    // With an empty list, the tests that expect unchanged lists would pass without showing
    // anything.
    QVERIFY(!allSms.snapshot().isEmpty());
}

void CallLogsMessagesTest::findContactByNumberRule_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QStringList>("expected");
    // Blanks and dashes go first, giving "+8613800138000"; then "+86" is cut and "13800138000" is
    // compared. The result is the contact's id and the name to show.
    QTest::newRow("blanks, dashes and +86") << "+86 138-0013-8000" << QStringList{"1", "Ann"};
    QTest::newRow("86 prefix") << "8613800138000" << QStringList{"1", "Ann"};
    QTest::newRow("shared number: first contact in key order") << "13800138000" << QStringList{"1", "Ann"};
    // Cutting "86" leaves "10010", Ann's first number, although that is no mobile number.
    QTest::newRow("86 is cut whatever follows") << "8610010" << QStringList{"1", "Ann"};
    // The contact is found, so the id is set, but its empty name is replaced by the stripped
    // number. Without a contact the id stays empty as well.
    QTest::newRow("contact without name: the compared number") << "95-555" << QStringList{"3", "95555"};
    QTest::newRow("no contact: the compared number") << "+86 139-0000 0000" << QStringList{"", "13900000000"};
    // Only one prefix is cut: "86" first, else "+86".
    QTest::newRow("86 then +86 is not cut twice") << "86+8610010" << QStringList{"", "+8610010"};
}

void CallLogsMessagesTest::findContactByNumberRule()
{
    QFETCH(QString, number);
    QFETCH(QStringList, expected);
    QCOMPARE(findContactByNumber(number, phoneContacts()), expected);
}

void CallLogsMessagesTest::callLogsQueryParse()
{
    const QByteArray reply = testsupport::readFixture("fakephone/calllogs_query.reply");
    const QMap<QString, QPair<QString, QString>> photos{{"1", qMakePair(QString("1"), QString("/tmp/ann.png"))}};
    // The leftover entry for "9" must be gone afterwards: parse() rebuilds the counters rather
    // than adding to them.
    QMap<QString, QPair<QString, int>> counters{{"9", qMakePair(QString("9"), 4)}};
    RESTACallLogsQuery parser;
    const QMap<QString, STUTACALLLOG> calls =
        parser.parse(QString::fromUtf8(wire(reply)), {{"7", contact("7", "Ann", {"13800000000"})}}, photos, &counters);
    // Type "4" and the empty id are dropped; the repeated id "10" keeps its later call, counted twice.
    QCOMPARE(calls.keys(), QStringList{"10"});
    const STUTACALLLOG &call = calls.value("10");
    QCOMPARE(call.type, QString("3"));
    // The number is stored as the phone wrote it; the stripped form serves for finding contact 7
    // and is not kept here.
    QCOMPARE(call.number, QString("+86 138-0000-0000"));
    QCOMPARE(call.contactId, QString("7"));
    QCOMPARE(call.name, QString("Ann"));
    QCOMPARE(call.sim, QString("2"));
    QCOMPARE(call.newFlag, QString("1"));
    // One call is left in the map but the total is 2, because both copies of id "10" were counted:
    // the kept one as type 3, the replaced one as type 1. Hence 1 + 0 + 1 in the counters below,
    // where type 2 has an entry although no call of it came.
    QCOMPARE(callLogCount.load(), 2);
    QCOMPARE(counters.keys(), (QStringList{"1", "2", "3"}));
    QCOMPARE(counters.value("1"), qMakePair(QString("1"), 1));
    QCOMPARE(counters.value("2"), qMakePair(QString("2"), 0));
    QCOMPARE(counters.value("3"), qMakePair(QString("3"), 1));
}

void CallLogsMessagesTest::callLogsQueryMatchesEveryCall_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("contactId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("photo");
    QTest::newRow("contact with photo") << "+86 138-0013-8000" << "1" << "Ann" << "/p/ann.png";
    // No contact has this number, so the name falls back to it without "+86" and dashes, while the
    // id and the photo stay empty.
    QTest::newRow("unknown number") << "+86 139-0000-0000" << "" << "13900000000" << "";
    QTest::newRow("contact without name") << "95555" << "3" << "95555" << "";
}

void CallLogsMessagesTest::callLogsQueryMatchesEveryCall()
{
    QFETCH(QString, number);
    QFETCH(QString, contactId);
    QFETCH(QString, name);
    QFETCH(QString, photo);
    // A reply of one call, so the result depends on this number alone.
    const QByteArray reply = "[{\"id\":\"1\",\"type\":\"2\",\"number\":\"" + number.toUtf8() + "\"}]";
    QMap<QString, QPair<QString, int>> counters;
    RESTACallLogsQuery parser;
    const STUTACALLLOG call = parser.parse(QString::fromUtf8(wire(reply)), phoneContacts(),
                                           {{"1", qMakePair(QString("1"), QString("/p/ann.png"))}}, &counters)
                                  .value("1");
    QCOMPARE(call.contactId, contactId);
    QCOMPARE(call.name, name);
    QCOMPARE(call.pinyin, name);   // Latin names and digits spell as themselves
    QCOMPARE(call.photoFile, photo);
}

void CallLogsMessagesTest::progressReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("import");
    QTest::newRow("total announced") << QByteArray("{\"total\":5}") << "" << "";
    // With the total set to 5, a count of 3 is passed on by both parsers. The next row's 9 exceeds
    // the total, so the backup parser gives nothing, whereas the restore parser does not look at
    // the total and gives "9".
    QTest::newRow("count within the total") << QByteArray("{\"current\":3}") << "3" << "3";
    QTest::newRow("count above the total") << QByteArray("{\"current\":9}") << "" << "9";
    QTest::newRow("end") << QByteArray("{\"current\":-1}") << "-1" << "-1";
    // A "current" inside an item of the array is data of a call, not progress; taking it would
    // show a false count of 2.
    QTest::newRow("the calls themselves") << QByteArray("[{\"date\":\"1\",\"x\":{\"current\":2}}]") << "" << "";
    QTest::newRow("no JSON") << QByteArray("garbage") << "" << "";
}

void CallLogsMessagesTest::progressReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, backup);
    QFETCH(QString, import);
    // Set again for each row, so that the result does not depend on which rows ran before.
    callLogBackupTotal = 5;
    QCOMPARE(parseCallLogsBackupReply(QString::fromUtf8(wire(reply))), backup);
    QCOMPARE(parseCallLogsImportReply(QString::fromUtf8(wire(reply))), import);
}

void CallLogsMessagesTest::callLogsQueryProcessor()
{
    ScreenListener screens;
    // Without contacts the calls bind to nobody, which keeps leftovers of other tests out of the
    // result.
    contactsById.replace({});
    runProcessor(false, TRADE_PHONE_ANDROID_CALLLOGS_QUERY,
                 wire("[{\"id\":\"1\",\"type\":\"1\",\"number\":\"10010\"},{\"id\":\"2\",\"type\":\"2\"}]"));
    // The second call came without a number and is still stored and counted.
    QCOMPARE(callLogsById.snapshot().keys(), (QStringList{"1", "2"}));
    QCOMPARE(callLogCount.load(), 2);

    // {"total":0} anywhere in the reply: nothing changes.
    runProcessor(false, TRADE_PHONE_ANDROID_CALLLOGS_QUERY, wire("[{\"id\":\"5\",\"type\":\"1\"}]{\"total\":0}"));
    QCOMPARE(callLogsById.snapshot().keys(), (QStringList{"1", "2"}));

    // An error reply is parsed like any other: without calls the store empties and the counts are 0.
    runProcessor(true, TRADE_PHONE_ANDROID_CALLLOGS_QUERY, wire("{\"error\":\"denied\"}"));
    QVERIFY(callLogsById.snapshot().isEmpty());
    QCOMPARE(callLogCount.load(), 0);
    QCOMPARE(callCountByType.snapshot().value("1").second, 0);
    // The listener has been there since the start, so this covers the three runs: the query fills
    // its stores without telling the screens, with or without an error.
    QVERIFY(screens.answers.isEmpty());
    QVERIFY(screens.notices.isEmpty());
}

void CallLogsMessagesTest::progressProcessors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("answer");
    QTest::newRow("call-log backup end") << int(TRADE_PHONE_ANDROID_CALLLOGS_BACKUP) << false
                                         << wire("{\"current\":-1}") << "-1";
    // On success the answer is the count taken from the reply; on failure the text goes to the
    // screens unparsed, with its closing "$" still on it.
    QTest::newRow("call-log backup failed: the raw reply")
        << int(TRADE_PHONE_ANDROID_CALLLOGS_BACKUP) << true << QByteArray("{\"err\":1}$") << "{\"err\":1}$";
    QTest::newRow("call-log restore") << int(TRADE_PHONE_ANDROID_CALLLOGS_IMPORT) << false << wire("{\"current\":7}") << "7";
    QTest::newRow("call-log restore failed") << int(TRADE_PHONE_ANDROID_CALLLOGS_IMPORT) << true << QByteArray("x$") << "x$";
    QTest::newRow("message restore") << int(TRADE_PHONE_ANDROID_SMS_IMPORT) << false << wire("{\"current\":4}") << "4";
    QTest::newRow("message backup end") << int(TRADE_PHONE_ANDROID_SMS_BACKUP) << false << wire("{\"current\":-1}") << "-1";
    QTest::newRow("message backup failed") << int(TRADE_PHONE_ANDROID_SMS_BACKUP) << true << QByteArray("no$") << "no$";
}

void CallLogsMessagesTest::progressProcessors()
{
    QFETCH(int, code);
    QFETCH(bool, error);
    QFETCH(QByteArray, reply);
    QFETCH(QString, answer);
    ScreenListener screens;
    runProcessor(error, code, reply);
    // One reply gives exactly one answer, carrying the code and the error flag it came with, so a
    // screen can tell whose progress it is.
    QCOMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().code, code);
    QCOMPARE(screens.answers.first().error, error);
    QCOMPARE(screens.answers.first().data, QStringList{answer});
}

// A call-log backup and a message backup as the agent sent them, message by message: each gives
// one answer; the total and the backed-up items give nothing to show.
void CallLogsMessagesTest::recordedBackupExchanges()
{
    ScreenListener screens;
    // The recorded files already hold the form the agent sends, so they go in without wire(),
    // which would escape them a second time.
    for (const char *file : {"calllogs_backup_total.txt", "calllogs_backup_current_2.txt", "calllogs_backup_data.txt",
                             "calllogs_backup_end.txt"})
        runProcessor(false, TRADE_PHONE_ANDROID_CALLLOGS_BACKUP, testsupport::readFixture(QStringLiteral("replies/") + file));
    runProcessor(false, TRADE_PHONE_ANDROID_CALLLOGS_IMPORT, testsupport::readFixture("replies/calllogs_import_current_4.txt"));
    for (const char *file : {"sms_backup_total.txt", "sms_backup_current_40.txt", "sms_backup_data.txt",
                             "sms_backup_current_130.txt", "sms_backup_end.txt"})
        runProcessor(false, TRADE_PHONE_ANDROID_SMS_BACKUP, testsupport::readFixture(QStringLiteral("replies/") + file),
                     {}, 77);
    QStringList seen;
    for (const auto &answer : screens.answers) {
        QVERIFY(!answer.error);
        seen << QString::number(answer.code) + '=' + answer.data.join('|');
    }
    // Written as code=data in order of arrival. Replies with nothing to show still give an empty
    // answer. The restore's 4 is passed on although the total kept from the backup is 3, since
    // that total limits the backup's counts alone.
    QCOMPARE(seen, (QStringList{"30037=", "30037=2", "30037=", "30037=-1", "30079=4", "30022=", "30022=40", "30022=",
                                "30022=", "30022=-1"}));
    // Neither the restore nor the message backup has overwritten the call-log backup's total.
    QCOMPARE(callLogBackupTotal.load(), 3);
}

void CallLogsMessagesTest::smsSendAnswersWithItsTag()
{
    // A final answer is stored in the mirror and reloads the lists, so both must exist first.
    loadMirror();
    // The message text, the numbers parted by ";", a third value, and last the tag, which comes
    // back as the first item of the answer.
    const QStringList args{"hello", "10086", "1", "-1"};
    // Progress reports and the end-of-data marker: passed on, nothing stored.
    for (const QByteArray &progress : {wire("{\"current\":2}"), wire("{\"current\":-1}"), wire("{\"state\":\"done\"}")}) {
        ScreenListener screens;
        runProcessor(false, TRADE_PHONE_ANDROID_SMS_SEND, progress, args);
        QCOMPARE(screens.answers.size(), 1);
        // Progress is answered with two items, the tag and the untouched reply; a final answer has
        // the tag alone. The number of items thus tells the two apart.
        QCOMPARE(screens.answers.first().data, (QStringList{"-1", QString::fromUtf8(progress)}));
        QVERIFY(screens.notices.isEmpty());
    }
    {
        // A final answer that happens to hold the word "current" is a final answer: stored.
        ScreenListener screens;
        // Here "current" is the value of "state", not a key. Taking any reply with that word for
        // progress would lose the sent message.
        runProcessor(false, TRADE_PHONE_ANDROID_SMS_SEND,
                     wire("{\"ids\":[\"61\"],\"thread_ids\":[\"7\"],\"send_time\":[\"1700000000009\"],"
                          "\"recipient_ids\":[\"3\"],\"state\":\"current\"}"),
                     {"the current plan", "10086", "1", "4"});
        QCOMPARE(screens.answers.size(), 1);
        QCOMPARE(screens.answers.first().data, QStringList{"4"});
        QCOMPARE(m_db->value("select count(*) from sms where body = 'the current plan'").toInt(), 1);
    }
    {
        ScreenListener screens;
        runProcessor(true, TRADE_PHONE_ANDROID_SMS_SEND, "x$", args);
        QCOMPARE(screens.answers.size(), 1);
        QVERIFY(screens.answers.first().error);
        // A failed send still names its tag, so the screen can mark the right message; the raw
        // reply is left out.
        QCOMPARE(screens.answers.first().data, QStringList{"-1"});
    }
    {
        // The final answer: the sent message is stored and the lists reloaded with it.
        ScreenListener screens;
        // Two recipients, so the one text becomes two rows in the mirror.
        runProcessor(false, TRADE_PHONE_ANDROID_SMS_SEND, testsupport::readFixture("replies/sms_send_two.txt"),
                     {"hello", "10086;10010", "1", "3"});
        QCOMPARE(screens.answers.size(), 1);
        QVERIFY(!screens.answers.first().error);
        QCOMPARE(screens.answers.first().data, QStringList{"3"});
        QVERIFY(codes(screens.notices).contains(MSG_MODEL_DATA_CHANGED));
        // The list is as long as the table, which shows that it was reloaded after the new rows
        // were stored.
        QCOMPARE(allSms.snapshot().size(), m_db->value("select count(*) from sms").toInt());
        // The progress reports and the failed send above used the text "hello" too. Had one of
        // them been stored, the count would be more than 2.
        QVERIFY(m_db->value("select count(*) from sms where body = 'hello'").toInt() == 2);
    }
    {
        ScreenListener screens;
        // Without arguments there is no tag; the answer still comes, with an empty one.
        runProcessor(false, TRADE_PHONE_ANDROID_SMS_SEND, "x$", {});
        QCOMPARE(screens.answers.first().data, QStringList{""});
    }
}

void CallLogsMessagesTest::smsQueries()
{
    ScreenListener screens;
    // Known contacts and a photo for Ann alone, so the expected names and files below can be
    // traced to these two stores.
    contactsById.replace(phoneContacts());
    contactPhotoById.replace({{"1", qMakePair(QString("1"), QString("/p/ann.png"))}});
    runProcessor(false, TRADE_PHONE_ANDROID_SMS_QUERY,
                 wire(testsupport::readFixture("fakephone/sms_query.reply")));
    const QMap<QString, STUSMSQUERY> messages = smsById.snapshot();
    QCOMPARE(messages.keys(), (QStringList{"1", "2", "3"}));
    // The "$" and "#" of the text survive the escaping and its undoing; a "$" taken for the end of
    // the reply would cut the message short.
    QCOMPARE(messages.value("1").body, QString("hi $5 #1"));
    // None of the three contacts has this number, so the number itself serves as the name.
    QCOMPARE(messages.value("1").contactName, QString("13800000000"));
    QCOMPARE(withCode(screens.answers, SET_UNREAD_SMS_TOTAL_COUNT).value(0).data, QStringList{"1"});
    QCOMPARE(withCode(screens.answers, SET_DRAFT_SMS_TOTAL_COUNT).value(0).data, QStringList{"1"});

    // One conversation with two addresses, and one with an empty thread_id, which is dropped and
    // not counted: the total sent is 1.
    runProcessor(false, TRADE_PHONE_ANDROID_SMS_QUERY_THREADS,
                 wire("[{\"thread_id\":\"7\",\"date\":\"5\",\"body\":\"b\",\"count\":\"2\","
                      "\"address\":\"+86 138-0013-8000;10086\"},{\"thread_id\":\"\"}]"));
    const QMap<QString, STUTACONVERSATION> conversations = threadsById.snapshot();
    QCOMPARE(conversations.keys(), QStringList{"7"});
    // The three lists run parallel to the addresses. The unknown 10086 keeps its place with an
    // empty id and an empty photo; leaving it out would shift later entries to the wrong address.
    QCOMPARE(conversations.value("7").contactIds, (QStringList{"1", ""}));
    QCOMPARE(conversations.value("7").contactNames, (QStringList{"Ann", "10086"}));
    QCOMPARE(conversations.value("7").photoFiles, (QStringList{"/p/ann.png", ""}));
    QCOMPARE(withCode(screens.answers, SET_SMS_THREAD_TOTAL_COUNT).value(0).data, QStringList{"1"});

    // An error reply without messages still replaces the store, and the counts sent are 0.
    runProcessor(true, TRADE_PHONE_ANDROID_SMS_QUERY, "{\"error\":1}$");
    QVERIFY(smsById.snapshot().isEmpty());
    // Position 1, since the same listener still holds the first query's answer at position 0.
    QCOMPARE(withCode(screens.answers, SET_UNREAD_SMS_TOTAL_COUNT).value(1).data, QStringList{"0"});
    QCOMPARE(withCode(screens.answers, SET_DRAFT_SMS_TOTAL_COUNT).value(1).data, QStringList{"0"});
}

void CallLogsMessagesTest::deleteCalls()
{
    loadMirror();
    QCOMPARE(callIds(allCallLogs.snapshot()), (QStringList{"1", "2", "3", "4"}));
    ScreenListener screens;
    // The second "3" finds no second call; "9" is in neither.
    const QStringList ids{"3", "3", "9"};
    runProcessor(false, TRADE_PHONE_ANDROID_CALLLOGS_DELETE, "{\"state\":\"success\"}$", ids);
    QCOMPARE(callIds(allCallLogs.snapshot()), (QStringList{"1", "2", "4"}));
    // The mirror holds a fifth call that the list leaves out. It stays, so the deletion goes by
    // the given ids and not by what the list shows.
    QCOMPARE(m_db->column("select _id from calls order by _id"), (QStringList{"1", "2", "4", "5"}));
    QCOMPARE(codes(screens.notices), (QList<int>{CALLS_GROUPS_DATA_CHANGED, CONTACT_MODEL_DATA_CHANGED}));
    for (const auto &notice : screens.notices)
        QVERIFY(notice.data.isEmpty());
    QCOMPARE(screens.answers.size(), 1);
    QVERIFY(!screens.answers.first().error);
    // The ids come back as they were asked for, with the repeated "3" and the unknown "9".
    QCOMPARE(screens.answers.first().data, ids);
}

void CallLogsMessagesTest::deleteMessages_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("threads");   // id:count:date:body of allThreads after the delete
    QTest::addColumn<QString>("dropFromList"); // a message the list lost before the delete
    const QString t8 = "8:1:1699000000000:hi";
    const QString t9 = "9:1:1698500000000:draft";
    const QString t7 = "7:2:1700000001000:cost $5 #1 😀\nbye";
    // The conversation's count falls from 2 to 0, so conversation 7 itself leaves the list.
    QTest::newRow("both messages of a conversation of 2")
        << QStringList{"41", "42"} << QStringList{t8, t9, "10:5:1696000004000:m4"} << "";
    // Message 54 was the latest of conversation 10. The count goes from 5 to 4, and date and body
    // move from m4 to m3, the first one left in the list.
    QTest::newRow("one of 5: the first remaining message's date and body")
        << QStringList{"54"} << QStringList{t7, t8, t9, "10:4:1696000003000:m3"} << "";
    // The list no longer knows message 43, so no conversation is changed on its account, yet the
    // row must still leave the mirror.
    QTest::newRow("an id the list does not hold") << QStringList{"43"}
                                                  << QStringList{t7, t8, t9, "10:5:1696000004000:m4"} << "43";
}

void CallLogsMessagesTest::deleteMessages()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, threads);
    QFETCH(QString, dropFromList);
    loadMirror();
    if (!dropFromList.isEmpty()) {
        allSms.edit([&](SmsList &list) { list.removeAt(list.indexOfId(dropFromList)); });
    }
    // Taken after the message was dropped from the list, so in that row the expected list equals
    // this one: removeOne() does nothing for an id it does not find.
    const QStringList before = smsIds(allSms.snapshot());
    ScreenListener screens;
    runProcessor(false, TRADE_PHONE_ANDROID_SMS_DELETE, "{\"state\":\"success\"}$", ids);
    QStringList expected = before;
    for (const QString &id : ids)
        expected.removeOne(id);
    QCOMPARE(smsIds(allSms.snapshot()), expected);
    QCOMPARE(threadSummary(allThreads.snapshot()), threads);
    for (const QString &id : ids)
        QCOMPARE(m_db->value("select count(*) from sms where _id = " + id), QString("0"));
    // The notices go out in full even when the list held none of the deleted messages.
    QCOMPARE(codes(screens.notices), messageNotices);
    QCOMPARE(screens.answers.size(), 1);
    QVERIFY(!screens.answers.first().error);
    QCOMPARE(screens.answers.first().data, ids);
}

void CallLogsMessagesTest::deleteConversations()
{
    loadMirror();
    // Conversation 9 is not among the list's conversations: its messages still leave allSms.
    allThreads.edit([](QList<STUTATHREAD> &list) {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).threadId == "9") {
                list.removeAt(i);
                // Leaves at once, as removing an entry shifts the ones behind it and the index
                // would no longer fit.
                return;
            }
        }
    });
    ScreenListener screens;
    const QStringList threadIds{"10", "9"};
    runProcessor(false, TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, "{\"state\":\"success\"}$", threadIds);
    // The messages of conversations 7 and 8 remain, in the list's order. The messages of 9 went by
    // their own thread id, without needing the conversation's entry.
    QCOMPARE(smsIds(allSms.snapshot()), (QStringList{"42", "41", "43"}));
    // Four conversations were loaded; 9 was taken out by hand above and 10 by the deletion, which
    // leaves 7 and 8.
    QCOMPARE(threadSummary(allThreads.snapshot()).size(), 2);
    QCOMPARE(m_db->value("select count(*) from sms where thread_id in (9, 10)"), QString("0"));
    QCOMPARE(codes(screens.notices), messageNotices);
    QCOMPARE(screens.answers.first().data, threadIds);
    QVERIFY(!screens.answers.first().error);
}

// The list no longer holds another message of the conversation while its count says more: the
// conversation stays as it was rather than take a date and text from nowhere.
void CallLogsMessagesTest::conversationWithoutListedMessages()
{
    // Works on hand-made lists without a database, since loaded data would not normally disagree
    // like this: the count says 3, but one message is listed.
    STUSMSQUERY only;
    only.id = "1";
    only.threadId = "4";
    STUTATHREAD thread;
    thread.threadId = "4";
    thread.count = "3";
    thread.date = "9";
    thread.body = "latest";
    SmsList messages{only};
    QList<STUTATHREAD> threads{thread};
    // The first "1" removes the message and the second finds nothing. Two messages should remain
    // by the count but none is listed, so there is no date or body to take over, and the count
    // stays at 3 too.
    removeMessages(messages, threads, {"1", "1"});
    QVERIFY(messages.isEmpty());
    QCOMPARE(threadSummary(threads), QStringList{"4:3:9:latest"});
}

void CallLogsMessagesTest::failedLocalDeleteAnswersWithError_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("ids");
    // The ids in these rows exist in the loaded mirror, so the failure comes from the missing
    // tables and not from an unknown id.
    QTest::newRow("calls") << int(TRADE_PHONE_ANDROID_CALLLOGS_DELETE) << QStringList{"1"};
    QTest::newRow("messages") << int(TRADE_PHONE_ANDROID_SMS_DELETE) << QStringList{"41"};
    QTest::newRow("conversations") << int(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION) << QStringList{"7"};
}

// The phone has deleted, the mirror could not: the screens must keep the rows, so the answer
// carries the error flag, and the lists and the screens are left as they were.
void CallLogsMessagesTest::failedLocalDeleteAnswersWithError()
{
    QFETCH(int, code);
    QFETCH(QStringList, ids);
    loadMirror();
    // The lists are copied before the tables are dropped, and the tables are dropped after
    // loading, which needs them.
    const QStringList calls = callIds(allCallLogs.snapshot());
    const QStringList messages = smsIds(allSms.snapshot());
    const QStringList threads = threadSummary(allThreads.snapshot());
    // A database whose tables are gone: every delete fails.
    QVERIFY(m_db->exec("drop table calls; drop table sms; drop table threads"));
    ScreenListener screens;
    // The phone's reply is a success and the error flag is false; the flag on the answer below can
    // therefore come from the failed local delete alone.
    runProcessor(false, code, "{\"state\":\"success\"}$", ids);
    QCOMPARE(callIds(allCallLogs.snapshot()), calls);
    QCOMPARE(smsIds(allSms.snapshot()), messages);
    QCOMPARE(threadSummary(allThreads.snapshot()), threads);
    QVERIFY(screens.notices.isEmpty());
    QCOMPARE(screens.answers.size(), 1);
    QVERIFY(screens.answers.first().error);
    QCOMPARE(screens.answers.first().data, ids);
}

void CallLogsMessagesTest::errorReplyChangesNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("calls") << int(TRADE_PHONE_ANDROID_CALLLOGS_DELETE) << QStringList{"1"};
    QTest::newRow("messages") << int(TRADE_PHONE_ANDROID_SMS_DELETE) << QStringList{"41"};
    QTest::newRow("conversations") << int(TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION) << QStringList{"7"};
    // The one row without an error flag: there is nothing to delete, so nothing changes and the
    // answer is a plain success with no ids.
    QTest::newRow("calls, no ids") << int(TRADE_PHONE_ANDROID_CALLLOGS_DELETE) << QStringList{};
}

void CallLogsMessagesTest::errorReplyChangesNothing()
{
    QFETCH(int, code);
    QFETCH(QStringList, ids);
    loadMirror();
    // Both counts in one string, such as "5,9", so that a single comparison covers the two tables.
    const QString rows = m_db->value("select (select count(*) from calls) || ',' || (select count(*) from sms)");
    const QStringList messages = smsIds(allSms.snapshot());
    ScreenListener screens;
    // Rows with ids run as error replies, the row without ids as a success. The reply's text holds
    // "error" in either case, but the answer follows this flag and not the text.
    const bool error = !ids.isEmpty();
    runProcessor(error, code, "{\"error\":1}$", ids);
    QCOMPARE(m_db->value("select (select count(*) from calls) || ',' || (select count(*) from sms)"), rows);
    QCOMPARE(smsIds(allSms.snapshot()), messages);
    // The screens get their answer but no notice to reload, as neither the mirror nor the lists
    // have changed.
    QVERIFY(screens.notices.isEmpty());
    QCOMPARE(screens.answers.size(), 1);
    QCOMPARE(screens.answers.first().error, error);
    QCOMPARE(screens.answers.first().data, ids);
}

// A core application is enough: the tests need an event queue for the processors' answers, but no
// windows, so they run without a display.
QTEST_GUILESS_MAIN(CallLogsMessagesTest)
#include "tst_calllogsmessages.moc"
