// Single agent requests end to end: RequestSender -> TManager -> request thread -> fake phone agent
// -> one STUSKTRES back, for every command, every reply shape and every way a connection can fail.
#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "agent/request/requestsender.h"
#include "agent/request/tmanager.h"
#include "agent/request/webrequest.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "fakes/fakeagent.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
using Send = std::function<void(RequestSender &, TManager *, const QStringList &)>;

// Gives the RequestSender call for a command code, so that table rows can name a command by
// number. An unknown code yields an empty function, and calling that throws, so a code used in a
// row must have an entry here.
Send senderFor(int code)
{
    static const QHash<int, Send> senders{
        {30007, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendContactDelete(m, a); }},
        {30008, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendContactStarred(m, a); }},
        {30011, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendGroupsUpdate(m, a); }},
        {30012, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendGroupsDelete(m, a); }},
        {30019, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendContactUpdate(m, a); }},
        {30073, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendGroupsInsert(m, a); }},
        {30075, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendContactInsert(m, a); }},
        {30076, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendContactNewPhoto(m, a); }},
        {30021, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendSmsDelConversation(m, a); }},
        {30025, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendSmsDelete(m, a); }},
        {30039, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendCallLogsDelete(m, a); }},
        {30052, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendCall(m, a); }},
        {30066, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendSetWallPaper(m, a); }},
        {30067, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendSetRingTone(m, a); }},
        {30086, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendDeleteMusicFile(m, a); }},
        {30087, [](RequestSender &s, TManager *m, const QStringList &a) { s.sendDeletePicFile(m, a); }},
        {30082, [](RequestSender &s, TManager *m, const QStringList &) { s.sendInitSdcard(m); }},
    };
    return senders.value(code);
}

// Fills a request record by hand instead of through a builder, so no sequence number is drawn and
// dispatchDrops() can pair a valid text with any type and code.
STUSKTREQ requestOf(qint64 code, const QByteArray &text, const QStringList &arguments = {})
{
    STUSKTREQ request;
    request.type = 5000;
    request.code = code;
    request.text = QString::fromUtf8(text);
    request.arguments = arguments;
    return request;
}
} // namespace

// Each test scripts m_agent, sends through m_sender and reads the outcome from m_spy, where
// argument 0 is the error flag and argument 1 the STUSKTRES. The agent, its port and the selected
// phone last for the whole run; the manager and the spy are made anew for each test. Host, port,
// time limits, busy flag and sequence counter are global, so a test that changes one must leave it
// fit for the next.
class AgentRequestsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyCommand_data();
    void everyCommand();
    void replyShapes_data();
    void replyShapes();
    void replySplitAtEveryByte();
    void failedConnections_data();
    void failedConnections();
    void silentAgentHitsTheLimit();
    void endlessOrTricklingAgentHitsItsLimit_data();
    void endlessOrTricklingAgentHitsItsLimit();
    void stepwiseErrorSendsNoData_data();
    void stepwiseErrorSendsNoData();
    void contactTextArrivesExactly_data();
    void contactTextArrivesExactly();
    void newPhotoBytes_data();
    void newPhotoBytes();
    void initSdcardIsSingleFlight();
    void initSdcardWaitsForBusyFlag();
    void initSdcardUnreachable();
    void dispatchDrops_data();
    void dispatchDrops();
    void noPhoneNoRequest();
    void relayIsOneAtATimeWithoutDeadlock();
    void cannedPhoneAnswers();
    void webSendersUseTheRegisteredBuilders();

private:
    bool waitIdle(int timeoutMs = 5000);
    QList<QVariantList> results() const { return *m_spy; }

    // One listener serves all tests. init() clears its scripts and its record of messages, so
    // counts such as messages().size() refer to the running test alone.
    FakePhoneAgent m_agent;
    TManager *m_manager = nullptr;
    QSignalSpy *m_spy = nullptr;
    RequestSender m_sender;
    // The normal limits. Tests change a copy, and init() puts these back before the next test.
    AgentTimeLimits m_limits;
};

// Runs once, before init(). The meta types come first because the spy keeps each STUSKTRES in a
// QVariant, and the port can only be set after listen() has returned it.
void AgentRequestsTest::initTestCase()
{
    registerSessionMetaTypes();
    const quint16 port = m_agent.listen();
    QVERIFY(port != 0);
    agentPort = port;
    setAgentHost(QStringLiteral("127.0.0.1"));
    CurrentDevice phone;
    // A selected phone is a precondition for the agent senders: noPhoneNoRequest() shows that
    // without one they start nothing.
    phone.selected = true;
    phone.info.device = QStringLiteral("SERIAL-1");
    setCurrentDevice(phone);
    m_limits.connectMs = 2000;
    m_limits.replyIdleMs = 3000;
    // A short step keeps the single-flight tests quick, since a waiting request looks at the busy
    // flag at this pace.
    m_limits.pollMs = 20;
    setAgentTimeLimits(m_limits);
}

void AgentRequestsTest::init()
{
    m_agent.clearScripts();
    m_agent.clearRecord();
    m_agent.setRefusing(false);
    // Undoes limits set by the test before, also when that test stopped early at a failed check.
    setAgentTimeLimits(m_limits);
    agentBusy = false;
    m_manager = new TManager;
    // Made before anything is sent, so the spy cannot miss a result.
    m_spy = new QSignalSpy(m_manager, &TManager::signalRecieveMsg);
}

// The wait comes before the deletes because a request thread that is still running reports to
// m_manager. The last check makes every test prove that it left the agent free.
void AgentRequestsTest::cleanup()
{
    QVERIFY(waitIdle());
    delete m_spy;
    delete m_manager;
    QVERIFY(!agentBusy);
}

// Waits until every request thread has returned from run(), then delivers what they posted.
bool AgentRequestsTest::waitIdle(int timeoutMs)
{
    // On a timeout this is false, but the events posted so far are still delivered below.
    const bool idle = QTest::qWaitFor([] { return AgentRequestThread::activeCount() == 0; }, timeoutMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return idle;
}

// Each row gives the exact bytes expected on the wire and the parts of the input that must come
// back with the result. In wire, '#' is written "#&", '$' is written "#@", and the closing '$'
// ends the message. Commands differ in where they return their input: some in args, some in text
// and extra, some nowhere.
void AgentRequestsTest::everyCommand_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("resultText");
    QTest::addColumn<QString>("resultExtra");
    QTest::addColumn<QStringList>("resultArgs");

    const QStringList none;
    QTest::newRow("contact_delete") << 30007 << QStringList{"12", "15", "31"} << "contact_delete"
                                    << QByteArray("{\"cmd\":\"contact_delete\",\"id\":\"12,15,31\"}$") << "" << "" << QStringList{"12", "15", "31"};
    QTest::newRow("contact_starred") << 30008 << QStringList{"12", "1"} << "contact_starred"
                                     << QByteArray("{\"cmd\":\"contact_starred\",\"id\":\"12\",\"star\":\"1\"}$") << "12" << "1" << none;
    // The title is escaped only on the wire; the result returns it as it was passed in.
    QTest::newRow("groups_update") << 30011 << QStringList{"4", "Old #friends"} << "groups_update"
                                   << QByteArray("{\"cmd\":\"groups_update\",\"group_id\":\"4\",\"title\":\"Old #&friends\"}$")
                                   << "" << "" << QStringList{"4", "Old #friends"};
    QTest::newRow("groups_delete") << 30012 << QStringList{"4"} << "groups_delete"
                                   << QByteArray("{\"cmd\":\"groups_delete\",\"group_id\":\"4\"}$") << "4" << "" << none;
    // The title arrives with its quotes already escaped, so the builder must send the backslashes
    // as they are and not double them.
    QTest::newRow("groups_insert") << 30073 << QStringList{"A \\\"q\\\""} << "groups_insert"
                                   << QByteArray("{\"cmd\":\"groups_insert\",\"title\":\"A \\\"q\\\"\"}$") << "A \\\"q\\\"" << "" << none;
    // The command carries neither id nor contact. The contact text is a separate second message,
    // as contactTextArrivesExactly() shows; the result returns the id in text and the contact in
    // args.
    QTest::newRow("contact_update") << 30019 << QStringList{"12", "{\"id\":\"12\",\"name\":\"Li\"}"} << "contact_update"
                                    << QByteArray("{\"cmd\":\"contact_update\"}$") << "12" << "" << QStringList{"{\"id\":\"12\",\"name\":\"Li\"}"};
    QTest::newRow("contact_insert") << 30075 << QStringList{"{\"name\":\"Li\"}"} << "contact_insert"
                                    << QByteArray("{\"cmd\":\"contact_insert\"}$") << "" << "" << QStringList{"{\"name\":\"Li\"}"};
    // The command names only the id. The local path stays on this side and returns in args.
    QTest::newRow("contact_new_photo") << 30076 << QStringList{"12", "/nonexistent/p.jpg"} << "contact_new_photo"
                                       << QByteArray("{\"cmd\":\"contact_new_photo\",\"id\":\"12\"}$") << "" << ""
                                       << QStringList{"12", "/nonexistent/p.jpg"};
    QTest::newRow("sms_del_conversation") << 30021 << QStringList{"3", "5"} << "sms_del_conversation"
                                          << QByteArray("{\"cmd\":\"sms_del_conversation\",\"thread_id\":\"3,5\"}$") << "" << "" << QStringList{"3", "5"};
    // An empty id keeps its place, so the list becomes "7,,9" and is not shortened to two entries.
    QTest::newRow("sms_delete") << 30025 << QStringList{"7", "", "9"} << "sms_delete"
                                << QByteArray("{\"cmd\":\"sms_delete\",\"id\":\"7,,9\"}$") << "" << "" << QStringList{"7", "", "9"};
    QTest::newRow("calllogs_delete") << 30039 << QStringList{"21"} << "calllogs_delete"
                                     << QByteArray("{\"cmd\":\"calllogs_delete\",\"id\":\"21\"}$") << "" << "" << QStringList{"21"};
    // Both '#' of the number are escaped, which turns "*#06#" into "*#&06#&". The second argument
    // goes out as a bare JSON number, without quotes.
    QTest::newRow("call") << 30052 << QStringList{"*#06#", "1"} << "call"
                          << QByteArray("{\"cmd\":\"call\",\"number\":\"*#&06#&\",\"sim\":1}$") << "" << "" << none;
    QTest::newRow("setWallpaper") << 30066 << QStringList{"/sdcard/DCIM/\xe5\x9b\xbe.jpg"} << "setWallpaper"
                                  << QByteArray("{\"cmd\":\"setWallpaper\",\"path\":\"/sdcard/DCIM/\xe5\x9b\xbe.jpg\"}$") << "" << "" << none;
    // An unescaped '$' in the path would end the message in the middle of the name.
    QTest::newRow("setRingtone") << 30067 << QStringList{"/sdcard/music/a$.mp3"} << "setRingtone"
                                 << QByteArray("{\"cmd\":\"setRingtone\",\"path\":\"/sdcard/music/a#@.mp3\",\"type\":1}$") << "" << "" << none;
    // This row and the next share the wire command deleteFile, so only the code in the result
    // tells music from pictures.
    QTest::newRow("deleteFile music") << 30086 << QStringList{"/m/a.mp3", "/m/b.mp3"} << "deleteFile"
                                      << QByteArray("{\"cmd\":\"deleteFile\",\"path\":[\"/m/a.mp3\",\"/m/b.mp3\"]}$") << "" << ""
                                      << QStringList{"/m/a.mp3", "/m/b.mp3"};
    QTest::newRow("deleteFile pictures") << 30087 << QStringList{"/p/a.jpg"} << "deleteFile"
                                         << QByteArray("{\"cmd\":\"deleteFile\",\"path\":[\"/p/a.jpg\"]}$") << "" << "" << QStringList{"/p/a.jpg"};
    // The only command here wrapped in a JSON array. Its sender takes no arguments, so the "1" is
    // dropped in senderFor() and appears nowhere.
    QTest::newRow("new_initSdcard") << 30082 << QStringList{"1"} << "new_initSdcard"
                                    << QByteArray("[{\"cmd\":\"new_initSdcard\"}]$") << "" << "" << none;
}

void AgentRequestsTest::everyCommand()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(QString, command);
    QFETCH(QByteArray, wire);
    QFETCH(QString, resultText);
    QFETCH(QString, resultExtra);
    QFETCH(QStringList, resultArgs);

    // Read before sending, because the build takes the present value and then moves the counter
    // on.
    const qint64 sequence = agentRequestSeq.load();
    senderFor(code)(m_sender, m_manager, args);
    QVERIFY(m_spy->wait(5000));
    // Waiting until all threads are done gives a surplus second result time to arrive, so the
    // count of 1 below means exactly one.
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->count(), 1);

    const QList<FakeAgentMessage> received = m_agent.messagesFor(command);
    QCOMPARE(received.size(), 1);
    // Compares the raw form with the escapes still in it, since the escaping itself is under test.
    QCOMPARE(received.first().raw, wire);

    const bool isError = m_spy->first().at(0).toBool();
    const STUSKTRES result = m_spy->first().at(1).value<STUSKTRES>();
    QCOMPARE(isError, false);
    QCOMPARE(result.code, code);
    QCOMPARE(result.sequence, sequence);
    QCOMPARE(result.reply, QByteArray("{\"state\":\"success\"}$"));
    QCOMPARE(result.text, resultText);
    QCOMPARE(result.extra, resultExtra);
    QCOMPARE(result.args, resultArgs);
    QVERIFY(result.data.isEmpty());
}

// split() takes the byte positions at which the agent cuts its reply into separate writes. The
// results column is 0 where the exchange must end without any signal, and bytes is the expected
// reply.
void AgentRequestsTest::replyShapes_data()
{
    QTest::addColumn<FakeAgentReply>("reply");
    QTest::addColumn<int>("results");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray body("{\"deleted\":[\"7\",\"9\"]}$");
    QTest::newRow("whole") << FakeAgentReply::raw(body) << 1 << false << body;
    // Cuts just before the final '$', so the first write looks complete except for the end mark.
    QTest::newRow("suffix split") << FakeAgentReply::raw(body).split({body.size() - 1}) << 1 << false << body;
    QTest::newRow("split in three") << FakeAgentReply::raw(body).split({3, 11}) << 1 << false << body;
    // Both messages come in one read and stay together in one result; the done marker is not cut
    // off.
    QTest::newRow("reply and done in one write") << FakeAgentReply::raw(body + "{\"state\":\"done\"}$") << 1 << false
                                                 << body + "{\"state\":\"done\"}$";
    // A done marker with nothing before it is no answer, so no result is reported, not even an
    // error.
    QTest::newRow("done only") << FakeAgentReply::done() << 0 << false << QByteArray();
    QTest::newRow("done only split") << FakeAgentReply::done().split({5}) << 0 << false << QByteArray();
    QTest::newRow("error marker") << FakeAgentReply::error() << 1 << true << QByteArray("{\"state\":\"error\"}$");
    // The first 12 bytes are {"state":"er and the rest is ror"}$. The marker must be recognised
    // across the cut, while the reply of the failed result holds only the second piece.
    QTest::newRow("error marker split") << FakeAgentReply::error().split({12}) << 1 << true << QByteArray("ror\"}$");
    QTest::newRow("exception") << FakeAgentReply::exception("NullPointer") << 1 << true
                               << QByteArray("{\"error\":\"Exception: NullPointer\"}$");
    // Six bytes precede the character, so a cut at 8 falls after the second of its three bytes.
    // Decoding each read on its own would damage it.
    QTest::newRow("utf8 character split") << FakeAgentReply::raw("{\"n\":\"\xe6\x9d\x8e\"}$").split({8}) << 1 << false
                                          << QByteArray("{\"n\":\"\xe6\x9d\x8e\"}$");
    // The empty bytes value on an error row tells replyShapes() not to compare the reply.
    QTest::newRow("closed before the end") << FakeAgentReply::raw("{\"partial\":").thenClose() << 1 << true
                                           << QByteArray();
}

void AgentRequestsTest::replyShapes()
{
    QFETCH(FakeAgentReply, reply);
    QFETCH(int, results);
    QFETCH(bool, isError);
    QFETCH(QByteArray, bytes);

    m_agent.answer(QStringLiteral("sms_delete"), reply);
    m_sender.sendSmsDelete(m_manager, {"7", "9"});
    // Waits on the agent instead of the spy, because the rows without a result would never raise
    // the signal.
    QVERIFY(m_agent.waitForCommand(QStringLiteral("sms_delete")));
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->count(), results);
    if (results == 0)
        return;
    QCOMPARE(m_spy->first().at(0).toBool(), isError);
    const STUSKTRES result = m_spy->first().at(1).value<STUSKTRES>();
    // A success must match even when bytes is empty; an error is compared only when the row names
    // its bytes.
    if (!bytes.isEmpty() || !isError)
        QCOMPARE(result.reply, bytes);
    // Success or failure, the ids come back with the result.
    QCOMPARE(result.args, QStringList({"7", "9"}));
}

// One reply cut at every byte position: always exactly one result with every byte in order.
void AgentRequestsTest::replySplitAtEveryByte()
{
    // The body has 29 bytes, so the loop makes 28 exchanges; a small gap keeps the total time low
    // while the two writes stay apart.
    m_agent.setSplitGapMs(2);
    const QByteArray body("{\"ok\":\"#&\"}${\"state\":\"done\"}$");
    for (int at = 1; at < body.size(); ++at) {
        // Without this the results of earlier cuts would add up and break the count of 1.
        m_spy->clear();
        m_agent.answer(QStringLiteral("calllogs_delete"), FakeAgentReply::raw(body).split({at}));
        m_sender.sendCallLogsDelete(m_manager, {"1"});
        QVERIFY(m_spy->wait(5000));
        QVERIFY(waitIdle());
        QCOMPARE(m_spy->count(), 1);
        const STUSKTRES result = m_spy->first().at(1).value<STUSKTRES>();
        QVERIFY2(!m_spy->first().at(0).toBool(), qPrintable(QString::number(at)));
        // Complete at "}$": the done marker that follows may or may not be in the same read.
        QVERIFY(result.reply.startsWith("{\"ok\":\"#&\"}$"));
        // Together with the check above this allows just two kinds of reply: the first message
        // alone, or that message plus some leading part of the done marker. Lost or reordered
        // bytes fail.
        QVERIFY(body.startsWith(result.reply));
    }
    // init() makes no call for the gap, so a test that changes it sets it back itself.
    m_agent.setSplitGapMs(5);
}

// Two ways to get no answer: the connection is not accepted at all, or it is accepted and closed
// before any reply.
void AgentRequestsTest::failedConnections_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("refused") << "refused";
    QTest::newRow("closed at once") << "close";
}

void AgentRequestsTest::failedConnections()
{
    QFETCH(QString, how);
    if (how == QLatin1String("refused"))
        m_agent.setRefusing(true);
    else
        m_agent.closeAtOnce(QStringLiteral("contact_delete"));

    m_sender.sendContactDelete(m_manager, {"5", "6"});
    QVERIFY(m_spy->wait(5000));
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->count(), 1);
    QCOMPARE(m_spy->first().at(0).toBool(), true);
    const STUSKTRES result = m_spy->first().at(1).value<STUSKTRES>();
    QCOMPARE(result.code, 30007);
    // The ids must return with the error too, so that the receiver can tell which items the failed
    // request was about.
    QCOMPARE(result.args, QStringList({"5", "6"}));
    QVERIFY(result.reply.isEmpty());
}

void AgentRequestsTest::silentAgentHitsTheLimit()
{
    AgentTimeLimits limits = m_limits;
    // Far shorter than the 3000 ms the spy waits below, so the result can only come in time if
    // this limit is the one that works.
    limits.replyIdleMs = 150;
    setAgentTimeLimits(limits);
    m_agent.silence(QStringLiteral("setRingtone"));
    m_sender.sendSetRingTone(m_manager, {"/a.mp3"});
    QVERIFY(m_spy->wait(3000));
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->count(), 1);
    QCOMPARE(m_spy->first().at(0).toBool(), true);
    QCOMPARE(m_spy->first().at(1).value<STUSKTRES>().code, 30067);

    // A single-flight request on a silent agent ends too, with an error, and frees the agent.
    m_spy->clear();
    m_agent.silence(QStringLiteral("new_initSdcard"));
    m_sender.sendInitSdcard(m_manager);
    QVERIFY(m_spy->wait(3000));
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->first().at(0).toBool(), true);
    QVERIFY(!agentBusy);
}

void AgentRequestsTest::endlessOrTricklingAgentHitsItsLimit_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("singleFlight");
    // Crosses two ways of running a request with two kinds of agent, which gives four rows. Both
    // ways need the limits, as each reads the reply with its own kind of wait.
    for (bool singleFlight : {false, true}) {
        const char *style = singleFlight ? "single-flight" : "event loop";
        QTest::addRow("%s, endless", style) << "endless" << singleFlight;
        QTest::addRow("%s, trickling", style) << "trickle" << singleFlight;
    }
}

// The silence limit never fires on these agents: the reply's size limit ends the endless one, the
// exchange's overall limit the trickling one; either way an error, and the agent is free again.
void AgentRequestsTest::endlessOrTricklingAgentHitsItsLimit()
{
    QFETCH(QString, how);
    QFETCH(bool, singleFlight);
    AgentTimeLimits limits = m_limits;
    // Any byte from the agent restarts the silence limit, and 60 s is also beyond the 10 s wait
    // below, so it cannot be what ends the exchange.
    limits.replyIdleMs = 60000;
    limits.exchangeMs = 400;
    // One MiB: enough for an endless sender to pass quickly, and far above the roughly 2000 bytes
    // of the trickled reply, which therefore never meets this limit.
    limits.replyMaxBytes = 1 << 20;
    if (how == QLatin1String("endless"))
        limits.exchangeMs = 60000;   // only the size limit may end it
    setAgentTimeLimits(limits);

    const QString command = singleFlight ? QStringLiteral("new_initSdcard") : QStringLiteral("setRingtone");
    if (how == QLatin1String("endless")) {
        m_agent.endless(command);
    } else {
        // A reply that would take a minute at a byte every 30 ms.
        m_agent.answer(command, FakeAgentReply::message("{\"state\":\"success\",\"pad\":\"" + QByteArray(2000, 'p') + "\"}"));
        m_agent.trickle(command, 30);
    }
    if (singleFlight)
        m_sender.sendInitSdcard(m_manager);
    else
        m_sender.sendSetRingTone(m_manager, {"/a.mp3"});
    // Ten seconds is well above the 400 ms limit and well below the 60 s ones, so a result in time
    // proves that the intended limit ended the exchange.
    QVERIFY(m_spy->wait(10000));
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->count(), 1);
    QCOMPARE(m_spy->first().at(0).toBool(), true);
    const STUSKTRES result = m_spy->first().at(1).value<STUSKTRES>();
    QVERIFY(!result.reply.endsWith("\"}$"));   // never taken for a complete reply
    if (how == QLatin1String("endless"))
        QVERIFY(result.reply.isEmpty());         // what it sent is not kept
    QVERIFY(!agentBusy);
}

// These three commands send their data as a second message once the agent says it is ready. Here
// the agent answers the first message with a failure instead.
void AgentRequestsTest::stepwiseErrorSendsNoData_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<FakeAgentReply>("reply");
    QTest::newRow("update, error") << 30019 << "contact_update" << QStringList{"12", "{\"id\":\"12\"}"} << FakeAgentReply::error();
    QTest::newRow("insert, exception") << 30075 << "contact_insert" << QStringList{"{\"name\":\"x\"}"}
                                       << FakeAgentReply::exception("busy");
    QTest::newRow("photo, error") << 30076 << "contact_new_photo" << QStringList{"12", "/x.jpg"} << FakeAgentReply::error();
}

void AgentRequestsTest::stepwiseErrorSendsNoData()
{
    QFETCH(int, code);
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(FakeAgentReply, reply);
    m_agent.answer(command, reply);
    senderFor(code)(m_sender, m_manager, args);
    QVERIFY(m_spy->wait(5000));
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->count(), 1);
    QCOMPARE(m_spy->first().at(0).toBool(), true);
    // Counts every message and not just those with this command, because a data message carries no
    // command name and messagesFor() would not show it.
    QCOMPARE(m_agent.messages().size(), 1);
}

void AgentRequestsTest::contactTextArrivesExactly_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("contact");
    // The '#' and '$' force escaping on the wire, the name has a multi-byte character, and the
    // doubled backslash before the n shows that the JSON text is not escaped a second time.
    const QString text = QString::fromUtf8("{\"id\":\"12\",\"name\":\"\xe6\x9d\x8e #1 $2\",\"notes\":[{\"value\":\"a\\\\nb\"}]}");
    QTest::newRow("update") << 30019 << QStringList{"12", text} << text;
    QTest::newRow("insert") << 30075 << QStringList{text} << text;
}

// The contact text reaches the agent byte for byte after the ready hand-shake; the result holds
// only what the agent answered after it.
void AgentRequestsTest::contactTextArrivesExactly()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(QString, contact);
    const QString command = code == 30019 ? QStringLiteral("contact_update") : QStringLiteral("contact_insert");
    const QByteArray answer("{\"id\":\"12\",\"name\":\"x\"}$");
    // Step one answers the command, step two answers the contact text. Both are cut, so the ready
    // marker must also be recognised when it arrives in two reads.
    m_agent.answerSteps(command, {FakeAgentReply::ready().split({17}), FakeAgentReply::raw(answer).split({4})});
    senderFor(code)(m_sender, m_manager, args);
    QVERIFY(m_spy->wait(5000));
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->count(), 1);
    const QList<FakeAgentMessage> received = m_agent.messages();
    QCOMPARE(received.size(), 2);
    // Compared after unescaping, because the '#' and '$' of the contact travel as "#&" and "#@".
    QCOMPARE(received.at(1).unescaped, contact.toUtf8());
    QVERIFY(received.at(1).command.isEmpty());
    QCOMPARE(m_spy->first().at(0).toBool(), false);
    const STUSKTRES result = m_spy->first().at(1).value<STUSKTRES>();
    // The ready marker must be gone from the reply, so what was collected before the second step
    // may not leak into the result.
    QCOMPARE(result.reply, answer);
    QCOMPARE(result.args, QStringList{contact});
    // An insert has no id yet, so its text stays empty, while an update returns the id it was
    // given.
    QCOMPARE(result.text, code == 30019 ? QStringLiteral("12") : QString());
}

void AgentRequestsTest::newPhotoBytes_data()
{
    QTest::addColumn<QByteArray>("photo");
    QTest::newRow("0 bytes") << QByteArray();
    // The whole photo is the end mark itself. Unescaped it would read as an empty message.
    QTest::newRow("1 byte") << QByteArray("$");
    QByteArray large(3 * 1024 * 1024 + 7, '\0');
    // The fixed seed gives the same 3145735 bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(generator.bounded(256));
    // Puts "#@$" into the data. It must travel as "#&@#@"; a bare "#@" would reach the agent as
    // '$'.
    large[100] = '#';
    large[101] = '@';
    large[102] = '$';
    QTest::newRow("large binary") << large;
}

void AgentRequestsTest::newPhotoBytes()
{
    QFETCH(QByteArray, photo);
    QTemporaryDir dir;
    // The '#' in the name checks that the path is used and returned as it is, without the escaping
    // meant for the wire.
    const QString path = dir.filePath(QStringLiteral("photo#1.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(photo);
    // Closing flushes the file, so the sender finds all the bytes when it reads it.
    file.close();

    m_sender.sendContactNewPhoto(m_manager, {"12", path});
    QVERIFY(m_spy->wait(10000));
    QVERIFY(waitIdle());
    const QList<FakeAgentMessage> received = m_agent.messages();
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).raw, QByteArray("{\"cmd\":\"contact_new_photo\",\"id\":\"12\"}$"));
    // The size is compared first because it gives a readable message; the check of the content
    // below only says true or false.
    QCOMPARE(received.at(1).unescaped.size(), photo.size());
    QVERIFY(received.at(1).unescaped == photo);
    QCOMPARE(m_spy->count(), 1);
    const STUSKTRES result = m_spy->first().at(1).value<STUSKTRES>();
    QCOMPARE(m_spy->first().at(0).toBool(), false);
    QCOMPARE(result.args, QStringList({"12", path}));
}

// Two requests started together: the second connects only after the first has let go of the
// agent, at least one polling step later.
void AgentRequestsTest::initSdcardIsSingleFlight()
{
    AgentTimeLimits limits = m_limits;
    limits.pollMs = 40;
    setAgentTimeLimits(limits);
    m_agent.setSplitGapMs(120);
    // The cut makes the first exchange last at least the 120 ms gap, long enough for the second
    // request to find the agent busy.
    m_agent.answer(QStringLiteral("new_initSdcard"), FakeAgentReply::raw("[{\"state\":\"0\"}]$").split({5}));
    m_sender.sendInitSdcard(m_manager);
    m_sender.sendInitSdcard(m_manager);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("new_initSdcard"), 2, 5000));
    QVERIFY(waitIdle());
    m_agent.setSplitGapMs(5);
    QCOMPARE(m_spy->count(), 2);
    const QList<FakeAgentMessage> received = m_agent.messagesFor(QStringLiteral("new_initSdcard"));
    QVERIFY(received.at(0).connection != received.at(1).connection);
    // The first exchange lasted at least the split gap; the second started after it and a poll.
    QVERIFY2(received.at(1).receivedAtMs - received.at(0).receivedAtMs >= 120 + 40,
             qPrintable(QString::number(received.at(1).receivedAtMs - received.at(0).receivedAtMs)));
}

void AgentRequestsTest::initSdcardWaitsForBusyFlag()
{
    // Set by hand, as if another exchange held the agent, so the request has to wait before it
    // connects.
    agentBusy = true;
    m_sender.sendInitSdcard(m_manager);
    // Held off while the flag stays set...
    QVERIFY(!m_agent.waitForCommand(QStringLiteral("new_initSdcard"), 1, 10 * m_limits.pollMs));
    // ...and goes out once the phone-state reset clears it.
    resetAgentTransportState();
    QVERIFY(m_agent.waitForCommand(QStringLiteral("new_initSdcard")));
    QVERIFY(m_spy->wait(5000));
}

// Unlike contact_delete in failedConnections(), which reports an error when refused, this command
// ends without any signal. It must still release the busy flag, or later single-flight requests
// would wait on it.
void AgentRequestsTest::initSdcardUnreachable()
{
    m_agent.setRefusing(true);
    m_sender.sendInitSdcard(m_manager);
    QVERIFY(waitIdle());
    QCOMPARE(m_spy->count(), 0);
    QVERIFY(!agentBusy);
}

void AgentRequestsTest::dispatchDrops_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<bool>("starts");
    QTest::newRow("type 5001") << qint64(5001) << qint64(30008) << false;
    QTest::newRow("type 0") << qint64(0) << qint64(30008) << false;
    // 2^32 + 5000 becomes 5000 when cut to 32 bits, so this row fails if the type is narrowed
    // before it is compared. The row with the high-bit code does the same for 30008.
    QTest::newRow("type with high bits") << (qint64(1) << 32) + 5000 << qint64(30008) << false;
    QTest::newRow("code above range") << qint64(5000) << qint64(160011) << false;
    QTest::newRow("code with high bits") << qint64(5000) << (qint64(1) << 32) + 30008 << false;
    // A valid command code, the one of ftp_info, but not one that TManager sends as a single
    // request.
    QTest::newRow("bulk-channel code") << qint64(5000) << qint64(30050) << false;
    QTest::newRow("known code") << qint64(5000) << qint64(30008) << true;
}

void AgentRequestsTest::dispatchDrops()
{
    QFETCH(qint64, type);
    QFETCH(qint64, code);
    QFETCH(bool, starts);
    // The text is a good contact_starred command in all rows, so only the type and the code decide
    // whether it goes out.
    STUSKTREQ request = requestOf(code, "{\"cmd\":\"contact_starred\",\"id\":\"1\",\"star\":\"0\"}$", {"1", "0"});
    request.type = type;
    m_manager->send(request);
    // A running thread or a message at the agent counts as started, since a quick exchange may
    // already be over. Rows that must be dropped use a limit of 0 ms and do not hold up the run.
    QCOMPARE(AgentRequestThread::activeCount() > 0 || m_agent.waitForCommand(QStringLiteral("contact_starred"), 1, starts ? 5000 : 0),
             starts);
    if (starts)
        QVERIFY(m_spy->wait(5000));
}

// Without a selected phone the senders must return before anything is built: no thread starts and
// no sequence number is used up. The phone is put back at the end because initTestCase() selects
// it only once.
void AgentRequestsTest::noPhoneNoRequest()
{
    const CurrentDevice phone = currentDeviceInfo();
    setCurrentDevice(CurrentDevice());
    const qint64 sequence = agentRequestSeq.load();
    m_sender.sendContactStarred(m_manager, {"1", "1"});
    m_sender.sendInitSdcard(m_manager);
    QCOMPARE(AgentRequestThread::activeCount(), 0);
    QCOMPARE(agentRequestSeq.load(), sequence);
    setCurrentDevice(phone);
}

// A receiver that runs an event loop of its own while handling a result (a dialog, say) gets the
// next result only after it returns, and the relay does not lock up.
void AgentRequestsTest::relayIsOneAtATimeWithoutDeadlock()
{
    QList<int> order;
    int depth = 0;
    bool nested = false;
    connect(m_manager, &TManager::signalRecieveMsg, this, [&](bool, STUSKTRES result) {
        // A depth above 0 on entry means that this handler was called again from inside its own
        // event loop, which the relay must prevent.
        nested = nested || depth > 0;
        ++depth;
        order << int(result.sequence);
        if (order.size() == 1) {
            // Both threads end while this handler still runs; the second result arrives meanwhile.
            const bool idle = QTest::qWaitFor([] { return AgentRequestThread::activeCount() == 0; }, 5000);
            // Runs the event loop a little longer after both threads have ended, so a second
            // result let through too early would show up as a nested call.
            QTest::qWait(idle ? 20 : 0);
        }
        --depth;
    });
    m_agent.setSplitGapMs(60);
    m_agent.answer(QStringLiteral("contact_delete"), FakeAgentReply::raw("{\"a\":1}$"));
    // Cutting the second reply delays its end by the 60 ms gap, so the contact_delete result comes
    // first and the order checked below is settled.
    m_agent.answer(QStringLiteral("sms_delete"), FakeAgentReply::raw("{\"a\":1}$").split({3}));
    const qint64 first = agentRequestSeq.load();
    m_sender.sendContactDelete(m_manager, {"1"});
    m_sender.sendSmsDelete(m_manager, {"2"});
    QVERIFY(QTest::qWaitFor([&] { return order.size() == 2; }, 5000));
    m_agent.setSplitGapMs(5);
    QVERIFY(!nested);
    // The two sends draw consecutive numbers, so the order of the results can be read from their
    // sequence values.
    QCOMPARE(order, QList<int>({int(first), int(first + 1)}));
}

void AgentRequestsTest::cannedPhoneAnswers()
{
    // Loads the agent's answers from the fixture folder; a count of 0 would mean that none were
    // found, and the check below would then fail for an unclear reason.
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    m_sender.sendGroupsInsert(m_manager, {"Friends"});
    QVERIFY(m_spy->wait(5000));
    const STUSKTRES result = m_spy->first().at(1).value<STUSKTRES>();
    QCOMPARE(result.reply, QByteArray("{\"group_id\":\"12\"}$"));
    QCOMPARE(result.text, QStringLiteral("Friends"));
}

namespace {
// Takes the place of the web channel and keeps each request in order of arrival, so the test needs
// no network.
class RecordingSink : public WebRequestSink
{
public:
    void send(const STUHTTPREQ &request) override { sent << request; }
    QList<STUHTTPREQ> sent;
};
} // namespace

// Web requests need no phone; a code whose builder has not been registered builds nothing.
void AgentRequestsTest::webSendersUseTheRegisteredBuilders()
{
    const CurrentDevice phone = currentDeviceInfo();
    setCurrentDevice(CurrentDevice());
    RecordingSink sink;
    // Has to come before the registration below, which this test does not undo: afterwards the
    // same call would build a request.
    m_sender.sendTarnGuessFav(&sink, {"x"});
    QVERIFY(sink.sent.isEmpty());

    // The builder joins its arguments with commas, so "a,b" in extra proves that the sender passed
    // on both arguments in order and used this very function.
    registerWebRequestBuilder(CommandCode::TRADE_TARN_MARKET_GUESS_FAV, [](const QStringList &arguments) {
        STUHTTPREQ request;
        request.type = 2000;
        request.code = CommandCode::TRADE_TARN_MARKET_GUESS_FAV;
        request.extra = arguments.join(QLatin1Char(','));
        return request;
    });
    m_sender.sendTarnGuessFav(&sink, {"a", "b"});
    QCOMPARE(sink.sent.size(), 1);
    QCOMPARE(sink.sent.first().code, 20005);
    QCOMPARE(sink.sent.first().extra, QStringLiteral("a,b"));
    setCurrentDevice(phone);
}

// Creates a QCoreApplication without a GUI. The tests need one for its event loop, which delivers
// the results posted by the request threads.
QTEST_GUILESS_MAIN(AgentRequestsTest)
#include "tst_agentrequests.moc"
