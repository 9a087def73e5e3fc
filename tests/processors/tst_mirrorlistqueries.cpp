// The local queries of the call-log and message lists against the mirror phone: the refills bind
// every call, message and conversation partner to its contact, tell the screens in order and set
// their ready flags; the answers of one conversation, one contact's calls and the contact picker
// are strict JSON, read back with JSON.parse.
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "processors/storedatabasehooks.h"
#include "store/abstractdbmanager.h"
#include "store/cdbquerythread.h"
#include "store/contactmodelfeed.h"
#include "store/messagemodelfeed.h"
#include "store/messagequeries.h"
#include "store/mirrorlists.h"

#include "mirrorlistsphone.h"
#include "mirrortestdb.h"
#include "screenlistener.h"

#include <QJSEngine>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::ScreenListener;

namespace {

// Reduces the messages to their codes in the order received, so one comparison checks which were
// sent, how often and in what order.
QList<int> codes(const QList<testsupport::ScreenMessage> &messages)
{
    QList<int> out;
    for (const auto &m : messages)
        out << m.code;
    return out;
}

// Runs a local query by its code in the calling thread and then delivers what it posted, so
// callers can check lists, flags and screens straight away.
void runQuery(int code, const QStringList &args = {})
{
    std::unique_ptr<AbstractDbManager> query(createLocalQuery(code));
    // A failed check returns from this helper only. The caller goes on, but the test is already
    // marked as failed.
    QVERIFY2(query, qPrintable(QString::number(code)));
    query->execute(code, args);
    // Delivering a queued event can post another one, which the second pass picks up.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// What a screen's script gets from JSON.parse of the text, written back by JSON.stringify.
QString parsedByScript(const QString &text)
{
    QJSEngine engine;
    // The text is handed over as a property, not pasted into the script, so its quotes and
    // backslashes reach JSON.parse unchanged.
    engine.globalObject().setProperty("answer", text);
    const QJSValue value = engine.evaluate("JSON.stringify(JSON.parse(answer))");
    // Text that is not JSON comes back as "error: " with the script's message, and
    // conversationAnswer looks for that beginning.
    return value.isError() ? QStringLiteral("error: ") + value.toString() : value.toString();
}

// The pinyin goes into firstLetter, which the contact picker's answer gives out as "firstletter".
// The star and groups stay unset, so a test that needs them adds them.
STUTACONTACTDATA contact(const QString &id, const QString &name, const QString &pinyin, const QStringList &numbers)
{
    STUTACONTACTDATA c;
    c.id = id;
    c.name = name;
    c.firstLetter = pinyin;
    c.addresses = numbers;
    return c;
}

// The id is "7" for each message, and thread, name and contact are left empty. The expected JSON
// therefore shows id "7" in both objects and empty contact fields.
STUSMSQUERY message(const QString &sim, const QString &date, const QString &address, const QString &body)
{
    STUSMSQUERY m;
    m.sim = sim;
    m.id = "7";
    m.address = address;
    m.date = date;
    m.read = "1";
    m.status = "-1";
    m.type = "1";
    m.body = body;
    return m;
}

// Passes every change on to the program's lists and keeps the size of each list it was handed.
class SizeRecordingLists : public MirrorLists
{
public:
    // The inner lists are borrowed, not owned, and must outlive this object.
    explicit SizeRecordingLists(MirrorLists *inner) : m_inner(inner) {}
    QList<STUTACONTACTDATA> contacts() const override { return m_inner->contacts(); }
    SmsList messages() const override { return m_inner->messages(); }
    QList<STUTATHREAD> threads() const override { return m_inner->threads(); }
    QList<STUAPPDETAILSINFO> apps() const override { return m_inner->apps(); }
    QList<STUAPPDETAILSINFO> updatableApps() const override { return m_inner->updatableApps(); }
    void setCallLogs(QList<STUTACALLLOG> calls) override { m_inner->setCallLogs(std::move(calls)); }
    void setMessages(SmsList messages) override
    {
        // The size is noted before the list is moved on, because a moved-from list no longer tells
        // it.
        sizes << QStringLiteral("messages %1").arg(messages.size());
        m_inner->setMessages(std::move(messages));
    }
    void setThreads(QList<STUTATHREAD> threads) override
    {
        sizes << QStringLiteral("threads %1").arg(threads.size());
        m_inner->setThreads(std::move(threads));
    }
    void setApps(QList<STUAPPDETAILSINFO> apps) override
    {
        sizes << QStringLiteral("apps %1").arg(apps.size());
        m_inner->setApps(std::move(apps));
    }
    void setUpdatableApps(QList<STUAPPDETAILSINFO> apps) override { m_inner->setUpdatableApps(std::move(apps)); }

    // One entry for each call of setMessages, setThreads or setApps, in call order, such as "apps
    // 2". Call logs and updatable apps are passed on without an entry.
    QStringList sizes;

private:
    MirrorLists *m_inner;
};

// One object serves as both feeds. Each show call clears its own list first, so a list holds the
// result of the latest query only.
class RecordingFeeds : public ContactModelFeed, public MessageModelFeed
{
public:
    void showContacts(const Selector &select) override
    {
        contacts.clear();
        // The query supplies only the rule and the rows come from allContacts, so that list has to
        // be filled before a contact query runs.
        for (const STUTACONTACTDATA &c : allContacts.snapshot()) {
            if (select(c.groups, c.star))
                contacts << c.id;
        }
    }
    void showMessages(const SmsList &rows) override
    {
        messages.clear();
        for (const STUSMSQUERY &m : rows)
            messages << m.id;
    }
    void showConversations(const QList<STUTACONVERSATION> &rows) override
    {
        conversations.clear();
        // Written as thread:numbers:contact ids, with "|" between partners. A partner without a
        // contact still has an empty place, so two of them give a lone "|" at the end.
        for (const STUTACONVERSATION &c : rows)
            conversations << c.threadId + ':' + c.numbers.join('|') + ':' + c.contactIds.join('|');
    }
    QStringList contacts;
    QStringList messages;
    QStringList conversations;
};

} // namespace

class MirrorListQueriesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refillsBindContacts();
    void refillOfEmptySmsTable();
    void failedRefillKeepsItsRows_data();
    void failedRefillKeepsItsRows();
    void appRefills();
    void refillsNeverShowAnEmptyList();
    void modelsAndCounts();
    void conversationAnswer_data();
    void conversationAnswer();
    void conversationQueryArguments();
    void contactCallsAnswer();
    void numberContactListGolden();
    void numberContactList_data();
    void numberContactList();

private:
    // Registered by pointer for both feeds in initTestCase and withdrawn in cleanupTestCase, so no
    // query is left with a pointer to it after the tests.
    RecordingFeeds m_feeds;
};

void MirrorListQueriesTest::initTestCase()
{
    registerReplyMetaTypes();
    installStoreDatabaseHooks();
    setContactModelFeed(&m_feeds);
    setMessageModelFeed(&m_feeds);
    UiNotifier::instance();
}

void MirrorListQueriesTest::cleanupTestCase()
{
    // Null withdraws the feeds before the test object that holds them is destroyed.
    setContactModelFeed(nullptr);
    setMessageModelFeed(nullptr);
}

void MirrorListQueriesTest::refillsBindContacts()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    // The fill takes no database argument and works on the selected phone's one, so it has to come
    // after db is set up.
    testsupport::fillMirrorListsDatabase();
    // The flags are shared by all tests. Cleared here, they can only be true afterwards because
    // the refills set them.
    for (auto &flag : dataReadyFlags)
        flag = false;
    ScreenListener screens;
    runQuery(QUERY_GET_ALL_CALLS_DATA);
    runQuery(QUERY_GET_ALL_THREADS_DATA);
    runQuery(QUERY_GET_ALL_SMS_DATA);
    // Two notices come from the calls, two from the conversations and three from the messages, so
    // this list depends on the order of the queries above.
    QCOMPARE(codes(screens.notices),
             (QList<int>{CALLS_GROUPS_DATA_CHANGED, CONTACT_MODEL_DATA_CHANGED, MSG_MODEL_DATA_CHANGED,
                         SET_SMS_THREAD_TOTAL_COUNT, MSG_MODEL_DATA_CHANGED, SET_UNREAD_SMS_TOTAL_COUNT,
                         SET_DRAFT_SMS_TOTAL_COUNT}));
    QVERIFY(dataReadyFlags[ReadyCallLogs]);
    QVERIFY(dataReadyFlags[ReadyThreads]);
    QVERIFY(dataReadyFlags[ReadySms]);

    // Calls: "+86 138-0013-8000" and "8613800138000" are Lee's (5), whose number Ann (8) shares
    // later in the list; a number no contact has is its own name; type 4 is not listed.
    QStringList calls;
    // Each entry reads id:number:contactId:name. The name is written only when no contact was
    // found, where it must equal the number.
    for (const STUTACALLLOG &c : allCallLogs.snapshot())
        calls << c.id + ':' + c.number + ':' + c.contactId + ':' + (c.contactId.isEmpty() ? c.name : QString());
    QCOMPARE(calls, (QStringList{"1:+86 138-0013-8000:5:", "2:10086::10086", "3:8613800138000:5:",
                                 "4:+44 20 7946 0000::+44 20 7946 0000"}));

    QStringList messages;
    for (const STUSMSQUERY &m : allSms.snapshot())
        messages << m.id + ':' + m.address + ':' + m.contactId + ':' + (m.contactId.isEmpty() ? m.contactName : QString());
    QCOMPARE(messages.mid(0, 5), (QStringList{"42:+8613800138000:5:", "41:+8613800138000:5:", "43:10086::10086",
                                              "44:86 138 0013 8000:5:", "54:+44 20 7946 0000::+44 20 7946 0000"}));
    // Nine agrees with the message counts of the four conversations below: 2 + 1 + 1 + 5.
    QCOMPARE(messages.size(), 9);

    QStringList threads;
    // Each entry reads thread:count:partners, a partner being shown by its contact id or, without
    // a contact, by its name. Thread 8 is a group of two, and thread 9 has no partner at all,
    // which leaves the end empty.
    for (const STUTATHREAD &t : allThreads.snapshot()) {
        QStringList partners;
        for (const STUTARECIPIENT &r : t.recipients)
            partners << r.number + '=' + (r.contactId.isEmpty() ? r.name : r.contactId);
        threads << t.threadId + ':' + t.count + ':' + partners.join('|');
    }
    QCOMPARE(threads, (QStringList{"7:2:+8613800138000=5", "8:1:10086=10086|+44 20 7946 0000=+44 20 7946 0000",
                                   "9:1:", "10:5:+44 20 7946 0000=+44 20 7946 0000"}));
    // Call 1 and message 42 write Lee's number differently, yet both must carry the same contact
    // name.
    const QString leeName = allSms.snapshot().first().contactName;
    QVERIFY(leeName.startsWith("Lee"));
    QCOMPARE(allCallLogs.snapshot().first().name, leeName);
}

void MirrorListQueriesTest::refillOfEmptySmsTable()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    testsupport::fillMirrorListsDatabase();
    QVERIFY(db.exec("delete from sms"));
    // One old row is put in so that an empty list afterwards proves the refill replaced it. A
    // table without rows is a valid result, unlike a failed read, which keeps the old rows.
    allSms.replace({STUSMSQUERY()});
    dataReadyFlags[ReadySms] = false;
    ScreenListener screens;
    runQuery(QUERY_GET_ALL_SMS_DATA);
    QVERIFY(allSms.snapshot().isEmpty());
    QCOMPARE(codes(screens.notices), (QList<int>{MSG_MODEL_DATA_CHANGED, SET_UNREAD_SMS_TOTAL_COUNT, SET_DRAFT_SMS_TOTAL_COUNT}));
    // The notices carry no counts. They only say that something changed, and a screen asks for the
    // number itself, as modelsAndCounts does.
    for (const auto &notice : screens.notices)
        QVERIFY(notice.data.isEmpty());
    QVERIFY(dataReadyFlags[ReadySms]);
}

void MirrorListQueriesTest::failedRefillKeepsItsRows_data()
{
    // QTest checks each value against the type of its column, hence the int() around the codes and
    // flag indices below.
    QTest::addColumn<int>("query");
    QTest::addColumn<int>("flag");
    // The notices are compared as a sequence, so they stand in the order the refill sends them.
    QTest::addColumn<QList<int>>("notices");
    QTest::newRow("contacts") << int(QUERY_GET_ALL_CONTACT_DATA) << int(ReadyContacts)
                              << QList<int>{GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, CONTACT_LABELS_CHANGED,
                                            STARRED_NUMBER_CHANGED, CONTACT_MODEL_DATA_CHANGED, MSG_MODEL_DATA_CHANGED};
    QTest::newRow("calls") << int(QUERY_GET_ALL_CALLS_DATA) << int(ReadyCallLogs)
                           << QList<int>{CALLS_GROUPS_DATA_CHANGED, CONTACT_MODEL_DATA_CHANGED};
    QTest::newRow("conversations") << int(QUERY_GET_ALL_THREADS_DATA) << int(ReadyThreads)
                                   << QList<int>{MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT};
    QTest::newRow("messages") << int(QUERY_GET_ALL_SMS_DATA) << int(ReadySms)
                              << QList<int>{MSG_MODEL_DATA_CHANGED, SET_UNREAD_SMS_TOTAL_COUNT, SET_DRAFT_SMS_TOTAL_COUNT};
    QTest::newRow("apps") << int(QUERY_GET_ALL_APPS_DATA) << int(ReadyApps)
                          << QList<int>{LOCAL_SOFT_COUNT, MARKET_MODEL_DATA_CHANGED};
    QTest::newRow("updatable apps") << int(QUERY_GET_ALL_UPDATE_APPS_DATA) << int(ReadyUpdatableApps)
                                    << QList<int>{UPDATE_SOFT_COUNT, MARKET_MODEL_DATA_CHANGED};
}

// A mirror that cannot be read: every list keeps the rows it had, the screens hear of it (the
// refill's notices with the error flag set) and the page's ready flag is set, so the page's
// refresh can ask again.
void MirrorListQueriesTest::failedRefillKeepsItsRows()
{
    QFETCH(int, query);
    QFETCH(int, flag);
    QFETCH(QList<int>, notices);
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    // Set after db, which has already selected its own path. The folder does not exist, so the
    // database cannot be opened.
    setPhoneDatabasePath(QDir::temp().filePath(QStringLiteral("no such folder/phone.db")));
    STUTACONTACTDATA kept;
    kept.id = QStringLiteral("kept");
    // Every list gets one row, not just the one being refilled, so a failed refill that clears a
    // different list is caught too.
    allContacts.replace({kept});
    allCallLogs.replace({STUTACALLLOG()});
    allThreads.replace({STUTATHREAD()});
    allSms.replace({STUSMSQUERY()});
    allApps.replace({STUAPPDETAILSINFO()});
    updatableApps.replace({STUAPPDETAILSINFO()});
    for (auto &f : dataReadyFlags)
        f = false;
    ScreenListener screens;
    runQuery(query);
    QCOMPARE(allContacts.snapshot().size(), 1);
    // The id shows that this is still the old row and not another single row put in its place.
    QCOMPARE(allContacts.snapshot().first().id, QStringLiteral("kept"));
    QCOMPARE(allCallLogs.snapshot().size(), 1);
    QCOMPARE(allThreads.snapshot().size(), 1);
    QCOMPARE(allSms.snapshot().size(), 1);
    QCOMPARE(allApps.snapshot().size(), 1);
    QCOMPARE(updatableApps.snapshot().size(), 1);
    QCOMPARE(codes(screens.notices), notices);
    for (const auto &notice : screens.notices)
        QVERIFY(notice.error);
    QVERIFY(dataReadyFlags[flag]);
    // The flags are shared, so they are left set for the tests that follow.
    for (auto &f : dataReadyFlags)
        f = true;
}

void MirrorListQueriesTest::appRefills()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    // The app c.three is stored with isvisiable 0 and still counts: the full list has all three.
    QVERIFY(db.exec("insert into apps(packagename,appname,isvisiable,sdcard,move,movestatus) values"
                    "('a.one','One',1,0,1,0),('b.two','Two',1,1,0,0),('c.three','Three',0,0,0,0)"));
    // Only a.one has isupdate 1. b.two has an entry that says 0 and c.three has none, so one app
    // is left as updatable.
    QVERIFY(db.exec("insert into apps_updateinfo(packagename,isupdate,updateurl,stars,photourl,appid) values"
                    "('a.one',1,'http://m/one.apk',4.5,'http://m/one.png','11'),('b.two',0,'','','','12')"));
    for (auto &flag : dataReadyFlags)
        flag = false;
    ScreenListener screens;
    runQuery(QUERY_GET_ALL_APPS_DATA);
    runQuery(QUERY_GET_ALL_UPDATE_APPS_DATA);
    QCOMPARE(allApps.snapshot().size(), 3);
    const QList<STUAPPDETAILSINFO> updatable = updatableApps.snapshot();
    // A wrong size ends the test here, so first() below is not called on an empty list.
    QCOMPARE(updatable.size(), 1);
    QCOMPARE(updatable.first().packageName, QString("a.one"));
    QCOMPARE(updatable.first().updateUrl, QString("http://m/one.apk"));
    QCOMPARE(updatable.first().iconUrl, QString("http://m/one.png"));
    QCOMPARE(updatable.first().appStars, 4.5);
    QVERIFY(updatable.first().canUpdate);
    // Each of the two refills sends its own count notice and then the market model notice, which
    // is why that one appears twice.
    QCOMPARE(codes(screens.notices), (QList<int>{LOCAL_SOFT_COUNT, MARKET_MODEL_DATA_CHANGED, UPDATE_SOFT_COUNT,
                                                 MARKET_MODEL_DATA_CHANGED}));
    QVERIFY(dataReadyFlags[ReadyApps]);
    QVERIFY(dataReadyFlags[ReadyUpdatableApps]);
    for (auto &flag : dataReadyFlags)
        flag = true;
}

// Other threads read the lists while they are read again (a search, the app pages): a refill
// hands each list over once, whole, never emptied first.
void MirrorListQueriesTest::refillsNeverShowAnEmptyList()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    testsupport::fillMirrorListsDatabase();
    QVERIFY(db.exec("insert into apps(packagename,appname,isvisiable,sdcard,move,movestatus) values"
                    "('a.one','One',1,0,1,0),('b.two','Two',1,1,0,0)"));
    // The program's own lists are remembered, both to pass the changes on to them and to put them
    // back afterwards.
    MirrorLists *program = mirrorLists();
    QVERIFY(program);
    SizeRecordingLists recording(program);
    setMirrorLists(&recording);
    runQuery(QUERY_GET_ALL_APPS_DATA);
    runQuery(QUERY_GET_ALL_THREADS_DATA);
    runQuery(QUERY_GET_ALL_SMS_DATA);
    // The recorder is a local, so the program's lists must be back in place before it goes out of
    // scope.
    setMirrorLists(program);
    // Three refills with one hand-over each give three entries. A refill that emptied its list
    // first would add one more, ending in " 0".
    QCOMPARE(recording.sizes.size(), 3);
    QCOMPARE(recording.sizes.at(0), QStringLiteral("apps 2"));
    // The space before the 0 matters: without it a size such as "messages 10" would count as empty
    // too.
    for (const QString &size : recording.sizes)
        QVERIFY2(!size.endsWith(QLatin1String(" 0")), qPrintable(recording.sizes.join(", ")));
    for (auto &flag : dataReadyFlags)
        flag = true;
}

void MirrorListQueriesTest::modelsAndCounts()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    testsupport::fillMirrorListsDatabase();
    runQuery(QUERY_GET_ALL_THREADS_DATA);
    runQuery(QUERY_GET_ALL_SMS_DATA);
    allContacts.replace({contact("5", "Lee", "", {}), contact("6", "Li", "", {}), contact("8", "Ann", "", {})});
    // The stars are set afterwards because contact() leaves them empty. Li gets "01", which equals
    // 1 as a number but not as text, and must not be listed as starred.
    allContacts.edit([](QList<STUTACONTACTDATA> &list) {
        list[0].star = "1";
        list[1].star = "01";
        list[2].star = "1";
    });
    runQuery(QUERY_CONTACT_STAR, {""});
    QCOMPARE(m_feeds.contacts, (QStringList{"5", "8"}));

    // The next two queries take the same argument and differ only in their code. The first finds
    // one message and the second finds two, and each result replaces the one before in the feed.
    runQuery(QUERY_MSG_CUSTOM_TOTAL, {"3"});
    QCOMPARE(m_feeds.messages, QStringList{"44"});
    runQuery(QUERY_MSG_CUSTOM_NO_READ, {"3"});
    QCOMPARE(m_feeds.messages, (QStringList{"42", "44"}));
    runQuery(QUERY_MSG_SESSION_TOTAL, {"3"});
    QCOMPARE(m_feeds.conversations, (QStringList{"7:+8613800138000:5", "8:10086|+44 20 7946 0000:|", "9::",
                                                 "10:+44 20 7946 0000:"}));

    ScreenListener screens;
    runQuery(SET_SMS_THREAD_TOTAL_COUNT, {""});
    runQuery(SET_UNREAD_SMS_TOTAL_COUNT, {""});
    runQuery(SET_DRAFT_SMS_TOTAL_COUNT, {""});
    // The codes the refills send as bare notices arrive here as answers, because a screen asked
    // for them, and now they carry the number.
    QCOMPARE(codes(screens.answers),
             (QList<int>{SET_SMS_THREAD_TOTAL_COUNT, SET_UNREAD_SMS_TOTAL_COUNT, SET_DRAFT_SMS_TOTAL_COUNT}));
    // This is the number of messages over all conversations, 2 + 1 + 1 + 5, not the number of
    // conversations, which is four.
    QCOMPARE(screens.answers.at(0).data, QStringList{"9"});
    QCOMPARE(screens.answers.at(1).data, QStringList{"2"});
    QCOMPARE(screens.answers.at(2).data, QStringList{"1"});
}

void MirrorListQueriesTest::conversationAnswer_data()
{
    QTest::addColumn<QList<STUSMSQUERY>>("messages");
    QTest::addColumn<QString>("json");
    // A numeric sim and date are written without quotes, and an empty sim becomes -1. The two
    // objects show that the escaping is applied to each message and that the first one's values do
    // not carry over.
    QTest::newRow("empty sim, quotes, backslashes and line feeds in two objects")
        << QList<STUSMSQUERY>{message("", "1700000000000", "a\nb", "say \"hi\"\nnow \\"),
                              message("2", "1700000000000", "c\nd", "x")}
        << QString("[{\"sim\":-1,\"id\":\"7\",\"address\":\"a\\nb\",\"date\":1700000000000,"
                   "\"sectionDate\":\"2023-11-14\",\"read\":\"1\",\"status\":\"-1\",\"type\":\"1\","
                   "\"body\":\"say \\\"hi\\\"\\nnow \\\\\",\"name\":\"\",\"thread_id\":\"3\",\"contact_id\":\"\","
                   "\"firstletter\":\"\",\"photo_url\":\"\"},"
                   "{\"sim\":2,\"id\":\"7\",\"address\":\"c\\nd\",\"date\":1700000000000,"
                   "\"sectionDate\":\"2023-11-14\",\"read\":\"1\",\"status\":\"-1\",\"type\":\"1\","
                   "\"body\":\"x\",\"name\":\"\",\"thread_id\":\"3\",\"contact_id\":\"\","
                   "\"firstletter\":\"\",\"photo_url\":\"\"}]");
    // "1x" and "soon" would break the JSON if written bare, so they are quoted. The section date
    // is whatever formatMsDate makes of the same text, so the two must agree.
    QTest::newRow("a date that is no number stays a text")
        << QList<STUSMSQUERY>{message("1x", "soon", "1", "b")}
        << QString("[{\"sim\":\"1x\",\"id\":\"7\",\"address\":\"1\",\"date\":\"soon\",\"sectionDate\":\"%1\","
                   "\"read\":\"1\",\"status\":\"-1\",\"type\":\"1\",\"body\":\"b\",\"name\":\"\",\"thread_id\":\"3\","
                   "\"contact_id\":\"\",\"firstletter\":\"\",\"photo_url\":\"\"}]")
               .arg(formatMsDate("soon"));
    // No messages still give a valid document, "[]", which a script can parse.
    QTest::newRow("empty conversation") << QList<STUSMSQUERY>{} << QString("[]");
}

void MirrorListQueriesTest::conversationAnswer()
{
    QFETCH(QList<STUSMSQUERY>, messages);
    QFETCH(QString, json);
    // The "thread_id" in each object comes from the second argument, since the messages themselves
    // have no thread set.
    const QString text = messagesJson(messages, "3");
    QCOMPARE(text, json);
    QVERIFY2(!parsedByScript(text).startsWith("error"), qPrintable(parsedByScript(text)));
    QJSEngine engine;
    engine.globalObject().setProperty("answer", text);
    // The body read back by the script must equal the one put in, quotes, backslash and line feed
    // included. An empty conversation has no first object to look at.
    if (!messages.isEmpty())
        QCOMPARE(engine.evaluate("JSON.parse(answer)[0].body").toString(), messages.first().body);
}

void MirrorListQueriesTest::conversationQueryArguments()
{
    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    testsupport::fillMirrorListsDatabase();
    ScreenListener screens;
    // The query wants exactly one thread id. With none or with two it sends no answer at all, not
    // an empty or failed one.
    runQuery(TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION, {});
    runQuery(TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION, {"7", "8"});
    QVERIFY(screens.answers.isEmpty());
    runQuery(TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION, {"7"});
    QCOMPARE(screens.answers.size(), 1);
    // Here the JSON comes first and the thread id second. The answers for one contact's calls and
    // for the contact picker have it the other way round.
    QCOMPARE(screens.answers.first().data.value(1), QString("7"));
    QJSEngine engine;
    engine.globalObject().setProperty("answer", screens.answers.first().data.value(0));
    QCOMPARE(engine.evaluate("JSON.parse(answer).map(function (m) { return m.id + '/' + m.sim; }).join()").toString(),
             QString("42/-1,41/0"));   // 42 came without a sim
    // The body holds "$", "#", a character outside the 16-bit range and a line feed, and all of
    // them must arrive unchanged.
    QCOMPARE(engine.evaluate("JSON.parse(answer)[0].body").toString(), QString("cost $5 #1 😀\nbye"));
}

void MirrorListQueriesTest::contactCallsAnswer()
{
    STUTACALLLOG call;
    call.id = "3";
    call.newFlag = "1";
    call.duration = "0";
    call.contactId = "5";
    call.number = "8613800138000";
    call.date = "1700000000000";
    call.type = "3";
    call.name = "Lee \"Q\" \\\nx";
    call.sim = "1";
    // The second call differs in its id only, so one pattern with the id as %1 describes both
    // objects.
    STUTACALLLOG second = call;
    second.id = "4";
    // All values are quoted here, the date and sim too, unlike in the conversation answer, where
    // they are numbers if they can be.
    const QString object = "{\"id\":\"%1\",\"new\":\"1\",\"duration\":\"0\",\"contactsId\":\"5\",\"number\":\"8613800138000\","
                           "\"date\":\"1700000000000\",\"sectionDate\":\"2023-11-14\",\"type\":\"3\","
                           "\"contactsName\":\"Lee \\\"Q\\\" \\\\\\nx\",\"sim\":\"1\"}";
    const QString text = contactCallsJson({call, second});
    QCOMPARE(text, '[' + object.arg("3") + ',' + object.arg("4") + ']');
    QJSEngine engine;
    engine.globalObject().setProperty("answer", text);
    // Reads the second object, so a mistake in the escaped name of the first would show as well:
    // the whole text has to parse.
    QCOMPARE(engine.evaluate("JSON.parse(answer)[1].contactsName").toString(), call.name);

    testsupport::MirrorTestDb db;
    QVERIFY(db.isValid());
    testsupport::fillMirrorListsDatabase();
    ScreenListener screens;
    // Without an argument there is no contact to answer for, so nothing is sent.
    runQuery(TRADE_MESSAGE_GETCONTACT_CALLLOGS, {});
    QVERIFY(screens.answers.isEmpty());
    runQuery(TRADE_MESSAGE_GETCONTACT_CALLLOGS, {"6"});   // 李雷 has no number
    runQuery(TRADE_MESSAGE_GETCONTACT_CALLLOGS, {"five"});
    runQuery(TRADE_MESSAGE_GETCONTACT_CALLLOGS, {"5"});
    QCOMPARE(screens.answers.size(), 3);
    // A contact without a number is answered with its id and an empty text, not with "[]", so a
    // screen has to check for empty text before parsing. An id that is no number gets the same.
    QCOMPARE(screens.answers.at(0).data, (QStringList{"6", ""}));
    QCOMPARE(screens.answers.at(1).data, (QStringList{"five", ""}));
    engine.globalObject().setProperty("answer", screens.answers.at(2).data.value(1));
    // Calls 1 and 3 are the two that refillsBindContacts ties to contact 5, although one number is
    // stored with a plus sign, spaces and hyphens and the other as bare digits.
    QCOMPARE(engine.evaluate("JSON.parse(answer).map(function (c) { return c.id; }).join()").toString(),
             QString("1,3"));
}

void MirrorListQueriesTest::numberContactListGolden()
{
    STUTACONTACTDATA lee = contact("5", "Lee \"Q\"\n\\", "Lee", {"+86 138-0013-8000"});
    // The photo path has quotes as well, so escaping the name alone would not be enough.
    lee.photoUrl = "/p/\"5\".png";
    // The exact text fixes the order of the fields and leaves no room for spaces between them.
    // That also lets the comparison below hold, since JSON.stringify writes no spaces and keeps
    // the order of the keys.
    QCOMPARE(contactNumbersJson({lee}),
             QString("[{\"id\":\"5\",\"name\":\"Lee \\\"Q\\\"\\n\\\\\",\"address\":\"+86 138-0013-8000\","
                     "\"firstletter\":\"Lee\",\"photourl\":\"/p/\\\"5\\\".png\",\"iscontactSelect\":\"0\"}]"));
    // JSON.parse reads it, and writes it back the same.
    QCOMPARE(parsedByScript(contactNumbersJson({lee})), contactNumbersJson({lee}));
}

void MirrorListQueriesTest::numberContactList_data()
{
    QTest::addColumn<QList<STUTACONTACTDATA>>("contacts");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("order");   // name/number of every entry, from JSON.parse
    // Three of these four contacts have a number, and they are given out of order. Contact 3 has
    // two numbers and makes two entries, while contact 4 has none and makes no entry.
    const QList<STUTACONTACTDATA> three{contact("1", "Liu", "Liu", {"1"}), contact("2", "Lin", "lin", {"2"}),
                                        contact("3", "Li \"x\\", "Li", {"3a", "3b"}), contact("4", "No", "No", {})};
    // Compared with regard to case, the small "lin" would come after "Liu". Both entries of
    // contact 3 stay together in the order of its numbers.
    QTest::newRow("sorted by spelling, regardless of case") << three << QStringList{"w1"} << true << false
                                                           << "Li \"x\\/3a,Li \"x\\/3b,Lin/2,Liu/1";
    QTest::newRow("no argument") << three << QStringList{} << false << false << "";
    QTest::newRow("two arguments") << three << QStringList{"w1", "w2"} << false << false << "";
    // When no contact has a number the screen does get an answer, but with the error flag set and
    // an empty text.
    QTest::newRow("no number at all") << QList<STUTACONTACTDATA>{contact("4", "No", "No", {})} << QStringList{"w1"}
                                      << true << true << "";
}

void MirrorListQueriesTest::numberContactList()
{
    QFETCH(QList<STUTACONTACTDATA>, contacts);
    QFETCH(QStringList, args);
    QFETCH(bool, answered);
    QFETCH(bool, error);
    QFETCH(QString, order);
    // The picker's answer is built from this list, so the test needs no phone database.
    allContacts.replace(contacts);
    ScreenListener screens;
    runQuery(TRADE_MESSAGE_GETCONTACT_LIST, args);
    QCOMPARE(screens.answers.size(), answered ? 1 : 0);
    // Rows with a wrong number of arguments end here, as there is no first answer to look at.
    if (!answered)
        return;
    QCOMPARE(screens.answers.first().error, error);
    // The argument comes back as the first value, followed by the JSON.
    QCOMPARE(screens.answers.first().data.value(0), QString("w1"));
    QCOMPARE(screens.answers.first().data.size(), 2);
    const QString text = screens.answers.first().data.value(1);
    // An empty order marks the row without numbers, where the text must be empty and there is
    // nothing to parse.
    if (order.isEmpty()) {
        QCOMPARE(text, QString());
        return;
    }
    QJSEngine engine;
    engine.globalObject().setProperty("answer", text);
    QCOMPARE(engine.evaluate("JSON.parse(answer).map(function (e) { return e.name + '/' + e.address; }).join()").toString(),
             order);
    // Object.keys gives the names in the order they were written, so this checks both the fields
    // and their order.
    QCOMPARE(engine.evaluate("Object.keys(JSON.parse(answer)[0]).join()").toString(),
             QString("id,name,address,firstletter,photourl,iscontactSelect"));
}

// This sets up a QCoreApplication, which runQuery needs to deliver events, and no display is
// required.
QTEST_GUILESS_MAIN(MirrorListQueriesTest)
#include "tst_mirrorlistqueries.moc"
