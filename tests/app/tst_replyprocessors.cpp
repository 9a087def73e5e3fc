// The reply processors' bases and factories: a processor per reply, on its own thread, that
// reports to the screens and deletes itself; the bulk processors' follow-up requests.
#include "agent/request/chandlerecvdata.h"
#include "app/marlo.h"
#include "core/uinotifier.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "screenlistener.h"

namespace {

// Reports what it was given: code, error flag, reply bytes, argument list and web body.
class EchoProcessor : public AbstractDataManager
{
public:
    using AbstractDataManager::AbstractDataManager;
    // Written by process() on the processor's thread and read by sameCodeTwice after wait() has
    // returned, so it needs no lock.
    Qt::HANDLE ranOn = nullptr;

protected:
    void process() override
    {
        ranOn = QThread::currentThreadId();
        // A zero agent code is taken as the sign that a web reply made this processor, and
        // webReply then supplies the code.
        const int code = reply.code ? reply.code : webReply.code;
        // The three texts have fixed places, which the tests compare: arguments "12" and "1"
        // arrive as "12|1", and the side that was not given arrives as an empty text.
        MARLO::sendResponseDataReady(error, code,
                                     {QString::fromUtf8(reply.reply), reply.args.join('|'), QString::fromUtf8(webReply.body)});
        emit signalGetAllContact();
    }
};

constexpr int EchoCode = 30008;
constexpr int WebEchoCode = 20004;

// The tests hand these tables to createFrom, so the factory's creation path runs with the
// processor above instead of one of the program's own.
const AbstractDataManagerFactory::AgentTable testAgentTable{{EchoCode, &AbstractDataManagerFactory::makeAgent<EchoProcessor>}};
const AbstractDataManagerFactory::WebTable testWebTable{{WebEchoCode, &AbstractDataManagerFactory::makeWeb<EchoProcessor>}};

class FollowUpHandler : public CHandleRecvData
{
public:
    // Passes the item's code through in the first request and a fixed code in the second, so a
    // test can tell the two routes apart by code as well as by argument.
    void handle(bool, STUSKTRES reply) override
    {
        emit signalRequestData(reply.code, {"monitor"});
        emit signalRequestDataEx(20004, {"dispatcher"});
    }
};

} // namespace

class ReplyProcessorsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unknownCodesMakeNoProcessor_data();
    void unknownCodesMakeNoProcessor();
    void agentReplyProcessor();
    void webReplyProcessor();
    void sameCodeTwice();
    void bulkProcessorFollowUps();
};

void ReplyProcessorsTest::initTestCase()
{
    // Arguments of signals queued between threads must be of types the meta-object system knows,
    // so this comes before a processor starts.
    registerSessionMetaTypes();
    // A QObject belongs to the thread that creates it. Asking for the instance here keeps a
    // processor's thread from being the first to do so.
    UiNotifier::instance();
}

void ReplyProcessorsTest::unknownCodesMakeNoProcessor_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("webCode");
    QTest::newRow("not a processor code") << 30002 << 30002;
    QTest::newRow("zero") << 0 << 0;
    // The agent side is given 20004 and the web side 30008, so a code known to one table must not
    // be found through the other.
    QTest::newRow("codes of the other table") << WebEchoCode << EchoCode;
}

void ReplyProcessorsTest::unknownCodesMakeNoProcessor()
{
    QFETCH(int, code);
    QFETCH(int, webCode);
    testsupport::ScreenListener screens;
    const auto &answers = screens.answers;
    STUSKTRES reply;
    reply.code = code;
    QVERIFY(!AbstractDataManagerFactory::createDataManager(false, reply));
    QVERIFY(!AbstractDataManagerFactory::createFrom(testAgentTable, false, reply));
    STUHTTPRES web;
    web.code = webCode;
    QVERIFY(!AbstractDataManagerFactory::createHttpDataManager(false, web));
    QVERIFY(!AbstractDataManagerFactory::createFrom(testWebTable, false, web));
    // Delivers whatever might be queued, so that the zero below means nothing was reported and not
    // merely that nothing has arrived yet.
    QCoreApplication::processEvents();
    QCOMPARE(answers.size(), 0);
}

void ReplyProcessorsTest::agentReplyProcessor()
{
    testsupport::ScreenListener screens;
    const auto &answers = screens.answers;
    // Turns null when the processor is destroyed, which lets the test see the self-deletion
    // without touching a dead object.
    QPointer<AbstractDataManager> processor;
    {
        STUSKTRES reply;   // released right after the call: the processor keeps its own copy
        reply.code = EchoCode;
        reply.reply = "{\"state\":\"1\"}$";
        reply.args = QStringList{"12", "1"};
        processor = AbstractDataManagerFactory::createFrom(testAgentTable, true, reply);
    }
    QVERIFY(processor);
    QCOMPARE(AbstractDataManagerFactory::lastCreated(), processor.data());
    QVERIFY(!processor->isRunning());   // the caller starts it
    // Both spies have to be attached before start(), because the thread may emit before a later
    // connection is made.
    QSignalSpy followUp(processor.data(), &AbstractDataManager::signalGetAllContact);
    QSignalSpy destroyed(processor.data(), &QObject::destroyed);
    processor->start(QThread::InheritPriority);

    QVERIFY(destroyed.wait(5000));       // finished() -> deleteLater() in this thread's loop
    QVERIFY(!processor);
    QCOMPARE(AbstractDataManagerFactory::lastCreated(), nullptr);
    QCOMPARE(followUp.size(), 1);
    // The answer is delivered separately from the destruction, so it may still be under way here
    // and is waited for.
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first().error, true);   // the error flag travels
    QCOMPARE(answers.first().code, EchoCode);
    QCOMPARE(answers.first().data, (QStringList{"{\"state\":\"1\"}$", "12|1", ""}));
}

void ReplyProcessorsTest::webReplyProcessor()
{
    testsupport::ScreenListener screens;
    const auto &answers = screens.answers;
    STUHTTPRES web;
    web.code = WebEchoCode;
    web.body = "{\"data\":[]}";
    QPointer<AbstractDataManager> processor = AbstractDataManagerFactory::createFrom(testWebTable, false, web);
    QVERIFY(processor);
    QSignalSpy destroyed(processor.data(), &QObject::destroyed);
    processor->start();
    QVERIFY(destroyed.wait(5000));
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first().error, false);
    QCOMPARE(answers.first().code, WebEchoCode);
    // An empty agent reply: no bytes, no arguments.
    QCOMPARE(answers.first().data, (QStringList{"", "", "{\"data\":[]}"}));
}

void ReplyProcessorsTest::sameCodeTwice()
{
    STUSKTRES reply;
    reply.code = EchoCode;
    // The cast holds because testAgentTable makes an EchoProcessor for this code.
    auto *first = static_cast<EchoProcessor *>(AbstractDataManagerFactory::createFrom(testAgentTable, false, reply));
    auto *second = static_cast<EchoProcessor *>(AbstractDataManagerFactory::createFrom(testAgentTable, false, reply));
    QVERIFY(first && second && first != second);
    QCOMPARE(AbstractDataManagerFactory::lastCreated(), second);
    QSignalSpy firstGone(first, &QObject::destroyed);
    QSignalSpy secondGone(second, &QObject::destroyed);
    first->start();
    second->start();
    // wait() blocks without running this thread's event loop, so the deferred deletions are still
    // pending and ranOn can be read. QTRY_COMPARE below runs the loop, and after it both pointers
    // dangle.
    QVERIFY(first->wait(5000) && second->wait(5000));
    // Each ran on a thread of its own, neither of them this one.
    QVERIFY(first->ranOn && second->ranOn && first->ranOn != second->ranOn);
    QVERIFY(first->ranOn != QThread::currentThreadId());
    QTRY_COMPARE(firstGone.size() + secondGone.size(), 2);
}

void ReplyProcessorsTest::bulkProcessorFollowUps()
{
    // Nothing in the test connects a handler to these routes; constructing one has to be enough
    // for its signals to come out here.
    QSignalSpy monitor(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toLoadMonitor);
    QSignalSpy dispatcher(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toDispatcher);
    FollowUpHandler *handler = nullptr;
    // The lambda writes the local pointer by reference, so the thread must have ended before this
    // function returns; the wait() below sees to that.
    std::unique_ptr<QThread> worker(QThread::create([&handler] {
        // A receive worker makes its handler and runs it in its own thread.
        handler = new FollowUpHandler;
        STUSKTRES item;
        item.code = 30014;
        handler->handle(false, item);
        delete handler;   // replaced by the next item's handler
    }));
    worker->start();
    QVERIFY(worker->wait(5000));
    // By now the handler is deleted and its thread has ended, so the requests must reach this
    // thread without their sender.
    QTRY_COMPARE(monitor.size(), 1);
    QTRY_COMPARE(dispatcher.size(), 1);
    QCOMPARE(monitor.first().at(0).toInt(), 30014);
    QCOMPARE(monitor.first().at(1).toStringList(), QStringList{"monitor"});
    QCOMPARE(dispatcher.first().at(0).toInt(), 20004);
    QCOMPARE(dispatcher.first().at(1).toStringList(), QStringList{"dispatcher"});
}

QTEST_GUILESS_MAIN(ReplyProcessorsTest)
#include "tst_replyprocessors.moc"
