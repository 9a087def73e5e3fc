// The local-query thread, the query base, the JSON text escaping and the group queries.
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "store/abstractdbmanager.h"
#include "store/cdbquerythread.h"
#include "store/contactmodelfeed.h"
#include "store/jsontext.h"
#include "store/phonedatabase.h"
#include "store/querycontactgroup.h"

#include <QJSEngine>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include "screenlistener.h"

namespace {

// The numbers matter beyond the factory: later tests compare against written-out texts such as
// "2:a", so RecordCode has to stay 2.
enum TestCode { BlockingCode = 1, RecordCode = 2, JsonCode = 3 };

// Both semaphores start with no permits and are shared by the tests here. Each blocking query
// gives one blockerEntered permit and takes one blockerRelease permit. A test must therefore use
// up the first and supply the second exactly once, because a leftover permit would let a later
// blocking query run straight through.
QSemaphore blockerEntered;
QSemaphore blockerRelease;
// Guards the two lists below and also FakeFeed::shown, since queries write them on the query
// thread while the test thread reads them.
QMutex recordLock;
QStringList recorded;   // "code:first argument", in the order the queries ran
QList<Qt::HANDLE> queryThreads;

// Holds the thread until the test lets it go, so the test can queue behind it.
class BlockingQuery : public AbstractDbManager
{
public:
    // Emits no answer, so a blocking query never adds to the answer counts that the tests wait
    // for.
    void execute(int, QStringList) override
    {
        blockerEntered.release();
        blockerRelease.acquire();
    }
};

class RecordingQuery : public AbstractDbManager
{
public:
    // The entry is written before the answer is emitted, so a test that has seen the answer can
    // rely on finding the entry. The inner block drops the lock before the emit, because a slot
    // called directly could otherwise block on the same non-recursive mutex.
    void execute(int code, QStringList args) override
    {
        {
            QMutexLocker locker(&recordLock);
            // value(0) gives an empty string for an empty argument list, so code 2 without
            // arguments is recorded as "2:".
            recorded << QStringLiteral("%1:%2").arg(code).arg(args.value(0));
            queryThreads << QThread::currentThreadId();
        }
        emit signalResponseDataReady(false, code, args);
    }
};

// Answers with a JSON array of one object, built the way the local queries build theirs.
class JsonQuery : public AbstractDbManager
{
public:
    void execute(int code, QStringList args) override
    {
        // Only the name passes through escapeJsonText; the surrounding syntax is literal. The name
        // say "hi" gives [{"name":"say \"hi\"","id":7}].
        QString json = QStringLiteral("[{\"name\":\"") + escapeJsonText(args.value(0)) + QStringLiteral("\",\"id\":7}]");
        emit signalResponseDataReady(false, code, {json});
    }
};

// The factory handed to CDBQueryThread in place of createLocalQuery. It builds a new object per
// call and returns null for a code it doesn't know, which codeWithoutQueryAnswersNothing depends
// on.
AbstractDbManager *testQueries(int code)
{
    switch (code) {
    case BlockingCode: return new BlockingQuery;
    case RecordCode: return new RecordingQuery;
    case JsonCode: return new JsonQuery;
    // The real refill codes map to the recorder, so a test can count how often each refill ran
    // without a message store.
    case CommandCode::QUERY_GET_ALL_THREADS_DATA:
    case CommandCode::QUERY_GET_ALL_SMS_DATA: return new RecordingQuery;
    default: return nullptr;
    }
}

// Copies and clears under one lock; with two separate locks, an entry added in between would be
// lost. Taking the record also empties it, so a second comparison in the same test starts from
// nothing.
QStringList takeRecorded()
{
    QMutexLocker locker(&recordLock);
    QStringList out = recorded;
    recorded.clear();
    queryThreads.clear();
    return out;
}

// The contacts side as the group queries see it: a fixed contact list and a model that records
// which contacts it was given.
class FakeFeed : public ContactModelFeed
{
public:
    struct Contact { QString id; QStringList groupIds; QString star; };
    QList<Contact> contacts;
    QList<QStringList> shown;

    // For polling while a query thread may still be in showContacts. The mutex is a file-level
    // object, so this const method can lock it.
    int shownCount() const
    {
        QMutexLocker locker(&recordLock);
        return shown.size();
    }

    // Reads contacts without the lock, so a test must fill that list before a query can run. A
    // selection that matches nothing still appends an empty list, which lets tests tell "shown as
    // empty" from "never called".
    void showContacts(const Selector &select) override
    {
        QStringList ids;
        for (const Contact &contact : contacts) {
            if (select(contact.groupIds, contact.star))
                ids << contact.id;
        }
        QMutexLocker locker(&recordLock);
        shown << ids;
    }
};

} // namespace

// Most checks follow one path: a test queues codes on a CDBQueryThread, the factory turns each
// code into a query on that thread, and the results are seen through ScreenListener's answers or
// the recorded list. QTRY_COMPARE keeps the main event loop running while it polls, so answers
// from the other thread can arrive.
class LocalQueryThreadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void escapeJsonText_data();
    void escapeJsonText();
    void escapeGroupTitle_data();
    void escapeGroupTitle();
    void jsonReachesTheScreens_data();
    void jsonReachesTheScreens();
    void burstInOrder();
    void waitingRefillServesABurst();
    void codeWithoutQueryAnswersNothing();
    void phoneChangeDropsQueuedQueries();
    void stopEndsTheLoop();
    void queryTable();
    void groupQueries_data();
    void groupQueries();
    void groupQueriesThroughTheThread();

private:
    // The returned pointer is borrowed from m_thread and stays valid until the next startThread()
    // or init().
    CDBQueryThread *startThread();
    std::unique_ptr<CDBQueryThread> m_thread;
};

// Runs once, before the first init() and before any query thread is started, so no query can be
// the first to ask for the notifier.
void LocalQueryThreadTest::initTestCase()
{
    UiNotifier::instance();   // lives in the test's main thread, as in the program
}

void LocalQueryThreadTest::init()
{
    // The old thread goes before the record is cleared. In the other order, a query it was still
    // running could leave an entry in the next test's record.
    m_thread.reset();
    takeRecorded();
}

CDBQueryThread *LocalQueryThreadTest::startThread()
{
    m_thread = std::make_unique<CDBQueryThread>(testQueries, 0);
    m_thread->start();
    return m_thread.get();
}

void LocalQueryThreadTest::escapeJsonText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Ann Lee" << "Ann Lee";
    // The text is a backslash and a quote, and the result is three backslashes and a quote. It
    // fixes the order of the replacements: escaping the quote first and doubling backslashes
    // afterwards would give four backslashes and a bare quote, which ends the JSON string early.
    QTest::newRow("backslash then quote") << "\\\"" << "\\\\\\\"";
    QTest::newRow("quotes") << "say \"hi\"" << "say \\\"hi\\\"";
    QTest::newRow("line break") << "a\nb" << "a\\nb";
    QTest::newRow("CRLF and tab") << "a\r\n\tb" << "a\\r\\n\\tb";
    QTest::newRow("other control") << QString("a") + QChar(1) + "b" << "a\\u0001b";
    QTest::newRow("chinese") << QString::fromUtf8("张三") << QString::fromUtf8("张三");
    QTest::newRow("empty") << "" << "";
}

void LocalQueryThreadTest::escapeJsonText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class.
    QCOMPARE(::escapeJsonText(text), escaped);
}

void LocalQueryThreadTest::escapeGroupTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("system group") << "System Group: My Contacts" << "My Contacts";
    // The prefix is removed together with its trailing space, so "A ", "B " and "C" join to "A B
    // C".
    QTest::newRow("anywhere, every time") << "A System Group: B System Group: C" << "A B C";
    // The quotes that remain after the prefix is removed must still come out escaped, as the title
    // goes into JSON text too.
    QTest::newRow("after escaping") << "System Group: \"VIP\"" << "\\\"VIP\\\"";
    QTest::newRow("own group") << "Friends" << "Friends";
}

void LocalQueryThreadTest::escapeGroupTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, escaped);
    QCOMPARE(::escapeGroupTitle(title), escaped);
}

void LocalQueryThreadTest::jsonReachesTheScreens_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes") << "O\"Brien \"Bo\"";
    QTest::newRow("backslashes") << "C:\\temp\\ \\\\x";
    QTest::newRow("line break") << "first\nsecond\r\nthird";
    QTest::newRow("all at once") << "\"\\\n\t\\\"" + QString(QChar(0x1f)) + QString::fromUtf8("张 \xF0\x9F\x98\x80");
    // Unescaped, this name would close the string, the object and the array. It has to come back
    // as ordinary text.
    QTest::newRow("script-like") << "\"}];alert(1);//";
}

void LocalQueryThreadTest::jsonReachesTheScreens()
{
    QFETCH(QString, name);
    // Created before the query is queued so that it can't miss the answer. The reference below
    // follows the live list, so it sees answers that arrive later.
    testsupport::ScreenListener screens;
    const auto &answers = screens.answers;
    startThread()->addQuery(JsonCode, {name});
    QTRY_COMPARE(answers.size(), 1);
    const QString json = answers.first().data.value(0);

    // The screens read it the way the QML does.
    QJSEngine engine;
    // The JSON is passed as a property and not pasted into the script, so only JSON.parse
    // interprets its escapes and no JavaScript string rules interfere.
    engine.globalObject().setProperty("answer", json);
    const QJSValue parsed = engine.evaluate("JSON.parse(answer)");
    // A failed parse comes back as an error value, not a C++ exception, so it must be checked
    // before the properties are read.
    QVERIFY2(!parsed.isError(), qPrintable(parsed.toString() + " in " + json));
    QCOMPARE(parsed.property("length").toInt(), 1);
    QCOMPARE(parsed.property(0).property("name").toString(), name);
    QCOMPARE(parsed.property(0).property("id").toInt(), 7);
}

void LocalQueryThreadTest::burstInOrder()
{
    testsupport::ScreenListener screens;
    const auto &answers = screens.answers;
    CDBQueryThread *thread = startThread();
    QStringList expected;
    // Queued from several threads in a known order: each producer finishes before the next.
    for (int producer = 0; producer < 3; ++producer) {
        // The lambda appends to expected without a lock. That holds only because wait() below ends
        // each producer before the next one starts and before the test reads the list. The entries
        // run from "2:0-0" to "2:2-9".
        std::unique_ptr<QThread> source(QThread::create([thread, producer, &expected] {
            for (int n = 0; n < 10; ++n) {
                const QString arg = QStringLiteral("%1-%2").arg(producer).arg(n);
                thread->addQuery(RecordCode, {arg});
                expected << QStringLiteral("%1:%2").arg(int(RecordCode)).arg(arg);
            }
        }));
        source->start();
        source->wait();
    }
    // Three producers with ten queries each give 30 answers. As recording comes before answering,
    // the record is complete once the last answer is in.
    QTRY_COMPARE(answers.size(), 30);
    QCOMPARE(takeRecorded(), expected);
    for (int i = 0; i < answers.size(); ++i)
        QCOMPARE(answers.at(i).data, QStringList{expected.at(i).section(':', 1)});
}

// Fifty pushed messages while the thread is busy: each list is refilled once, as the refill reads
// the mirror when it runs; a refill asked after it has run is run again.
void LocalQueryThreadTest::waitingRefillServesABurst()
{
    using namespace CommandCode;
    CDBQueryThread *thread = startThread();
    thread->addQuery(BlockingCode, {});
    // Once this permit arrives the thread is inside the blocking query, so everything queued below
    // really waits. The time limit turns a thread that never starts into a failure instead of a
    // hang.
    QVERIFY(blockerEntered.tryAcquire(1, 5000));
    for (int n = 0; n < 50; ++n) {
        thread->addQuery(QUERY_GET_ALL_THREADS_DATA, {QString()});
        thread->addQuery(QUERY_GET_ALL_SMS_DATA, {QString()});
    }
    // Two identical ordinary queries must both run: only the refills are merged, not whatever
    // happens to have equal arguments.
    thread->addQuery(RecordCode, {"a"});
    thread->addQuery(RecordCode, {"a"});
    blockerRelease.release();
    const auto ran = [] {
        QMutexLocker locker(&recordLock);
        return recorded.size();
    };
    // One run for each of the two refill codes plus the two "a" queries makes 4, although 102 were
    // queued.
    QTRY_COMPARE(ran(), 4);
    // The poll above ends as soon as the count reaches 4, so a surplus refill needs this extra
    // time to show up.
    QTest::qWait(50);   // nothing else comes
    QCOMPARE(takeRecorded(), (QStringList{QStringLiteral("%1:").arg(int(QUERY_GET_ALL_THREADS_DATA)),
                                              QStringLiteral("%1:").arg(int(QUERY_GET_ALL_SMS_DATA)), "2:a", "2:a"}));
    thread->addQuery(QUERY_GET_ALL_SMS_DATA, {QString()});
    QTRY_COMPARE(ran(), 1);
    QCOMPARE(takeRecorded(), QStringList{QStringLiteral("%1:").arg(int(QUERY_GET_ALL_SMS_DATA))});
}

void LocalQueryThreadTest::codeWithoutQueryAnswersNothing()
{
    testsupport::ScreenListener screens;
    const auto &answers = screens.answers;
    const auto &notices = screens.notices;
    CDBQueryThread *thread = startThread();
    thread->addQuery(30002, {"x"});
    thread->addQuery(100024, {"x"});
    // Queries run in the order they were queued, so when the marker's answer is the first and only
    // one, the two unknown codes before it have been passed over without an answer.
    thread->addQuery(RecordCode, {"marker"});
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first().code, int(RecordCode));
    QCOMPARE(notices.size(), 0);
}

void LocalQueryThreadTest::phoneChangeDropsQueuedQueries()
{
    testsupport::ScreenListener screens;
    const auto &answers = screens.answers;
    setPhoneDatabasePath("/db/first");
    CDBQueryThread *thread = startThread();
    thread->addQuery(BlockingCode, {});
    blockerEntered.acquire();   // the thread is busy: what follows waits in the queue
    thread->addQuery(RecordCode, {"first phone"});
    thread->addQuery(RecordCode, {"first phone again"});
    // The path changes while two queries wait behind the blocker. Those two must be dropped, and
    // the one queued after the change must still run.
    setPhoneDatabasePath("/db/second");
    thread->addQuery(RecordCode, {"second phone"});
    blockerRelease.release();
    QTRY_COMPARE(answers.size(), 1);
    // A closing query flushes the queue: once it is answered, any earlier query that had survived
    // would already be in the record.
    thread->addQuery(RecordCode, {"end"});
    QTRY_COMPARE(answers.size(), 2);
    QCOMPARE(takeRecorded(), (QStringList{"2:second phone", "2:end"}));
}

void LocalQueryThreadTest::stopEndsTheLoop()
{
    CDBQueryThread *thread = startThread();
    thread->addQuery(BlockingCode, {});
    blockerEntered.acquire();
    thread->addQuery(RecordCode, {"queued before stop"});
    // Stop is called while the blocker still holds the thread, with one query queued before it and
    // one after. The running query may finish once released, but neither of the others may start.
    thread->stop();
    thread->addQuery(RecordCode, {"after stop"});
    blockerRelease.release();
    // The record is read only after the thread has ended, so an empty list means that nothing ran,
    // not that it hadn't run yet.
    QVERIFY(thread->wait(5000));
    QCOMPARE(takeRecorded(), QStringList());
}

void LocalQueryThreadTest::queryTable()
{
    const QList<int> built{CommandCode::QUERY_CONTACT_GROUP, CommandCode::QUERY_CONTACT_GROUPS};
    for (int code : built) {
        std::unique_ptr<AbstractDbManager> query(createLocalQuery(code));
        QVERIFY2(query, qPrintable(QString::number(code)));
    }
    // The codes are written as numbers here, which ties each number to its class whatever the
    // constants are called. The temporary unique_ptr lives until the end of the full statement, so
    // the cast sees a live object that is then deleted.
    QVERIFY(dynamic_cast<QueryContactGroup *>(std::unique_ptr<AbstractDbManager>(createLocalQuery(100016)).get()));
    QVERIFY(dynamic_cast<QueryContactGroups *>(std::unique_ptr<AbstractDbManager>(createLocalQuery(100017)).get()));
    for (int code : {0, -1, 30002, 100024, 100025, 999999})
        QVERIFY(!std::unique_ptr<AbstractDbManager>(createLocalQuery(code)));
}

void LocalQueryThreadTest::groupQueries_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("one group") << int(CommandCode::QUERY_CONTACT_GROUP) << QStringList{"2"} << QStringList{"a", "c"};
    QTest::newRow("no group") << int(CommandCode::QUERY_CONTACT_GROUP) << QStringList{"-1"} << QStringList{"b", "d"};
    QTest::newRow("unknown group") << int(CommandCode::QUERY_CONTACT_GROUP) << QStringList{"9"} << QStringList();
    // Contacts a and c are in groups "2" and "12". Group "1" must match neither, so ids are
    // compared whole and not as parts of a text.
    QTest::newRow("prefix is no match") << int(CommandCode::QUERY_CONTACT_GROUP) << QStringList{"1"} << QStringList();
    // A missing group id selects nobody, unlike the groups query below, which shows the whole
    // list.
    QTest::newRow("no argument") << int(CommandCode::QUERY_CONTACT_GROUP) << QStringList() << QStringList();
    QTest::newRow("all contacts") << int(CommandCode::QUERY_CONTACT_GROUPS) << QStringList{""}
                                  << QStringList{"a", "b", "c", "d"};
}

void LocalQueryThreadTest::groupQueries()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(QStringList, shown);
    FakeFeed feed;
    // Contacts a and c hold the same two groups in opposite order, so a match has to be found at
    // either position. The star values differ, yet no expected result depends on them.
    feed.contacts = {{"a", {"2", "12"}, "1"}, {"b", {"-1"}, "0"}, {"c", {"12", "2"}, ""}, {"d", {"-1"}, "1"}};
    setContactModelFeed(&feed);
    std::unique_ptr<AbstractDbManager> query(createLocalQuery(code));
    testsupport::ScreenListener screens;
    const auto &answers = screens.answers;
    // Called directly on the test's thread, so feed.shown is complete when execute returns and
    // needs no polling or lock.
    query->execute(code, args);
    // Unset before the checks, because a failing QCOMPARE returns from the function at once and
    // would leave the global pointer aimed at a destroyed local feed.
    setContactModelFeed(nullptr);
    QCOMPARE(feed.shown, QList<QStringList>{shown});   // one replace of the model, in list order
    // Gives any queued answer signal the chance to arrive, without which the zero below would
    // prove little.
    QCoreApplication::processEvents();
    QCOMPARE(answers.size(), 0);                        // the model is the answer
}

void LocalQueryThreadTest::groupQueriesThroughTheThread()
{
    // Declared before the thread, so it is destroyed after it and outlives the queries that use
    // it.
    FakeFeed feed;
    setContactModelFeed(&feed);
    // An empty contact list empties the model.
    CDBQueryThread thread(createLocalQuery, 0);
    thread.start();
    thread.addQuery(CommandCode::QUERY_CONTACT_GROUPS, {""});
    thread.addQuery(CommandCode::QUERY_CONTACT_GROUP, {"-1"});
    QTRY_COMPARE(feed.shownCount(), 2);
    // After stop() and wait() no query can touch the feed, so it can be unset and its list read
    // without the lock.
    thread.stop();
    thread.wait();
    setContactModelFeed(nullptr);
    QCOMPARE(feed.shown, (QList<QStringList>{{}, {}}));
}

// Needs no display, but still provides the application object and event loop that carry answers
// from the query threads to the main thread.
QTEST_GUILESS_MAIN(LocalQueryThreadTest)
#include "tst_localquerythread.moc"
