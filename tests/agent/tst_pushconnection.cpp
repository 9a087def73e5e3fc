// The push connection against the fake phone agent: messages split anywhere arrive whole and in
// order, error markers and dropped connections reconnect, a phone change closes the old connection.
#include "agent/request/agentstate.h"
#include "agent/request/aplongconnection.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "fakes/fakeagent.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

class PushConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void messagesSplitAnywhereArriveInOrder();
    void errorMarkerDropsBufferAndReconnects();
    void agentClosingReconnects();
    void phoneChangeClosesTheOldConnection();
    void resetDropsTheConnection();
    void refusedConnectionBacksOff();
    void switchedOffReadsNothing();
    void stopEndsTheThread_data();
    void stopEndsTheThread();
    void endlessBytesDropAndReopen();

private:
    void selectPhone(const QString &serial);
    bool waitForMessages(int count, int timeoutMs = 5000);

    FakePhoneAgent m_agent;
    std::unique_ptr<APLongConnection> m_push;
    QList<STUSKTRES> m_received;
    AgentTimeLimits m_limits;
};

void PushConnectionTest::selectPhone(const QString &serial)
{
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = serial;
    setCurrentDevice(phone);
}

bool PushConnectionTest::waitForMessages(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_received.size() >= count; }, timeoutMs);
}

void PushConnectionTest::initTestCase()
{
    registerSessionMetaTypes();
    QVERIFY(m_agent.listen() != 0);
    agentPort = m_agent.port();
    setAgentHost(QStringLiteral("127.0.0.1"));
    m_limits.connectMs = 1000;
    m_limits.pollMs = 10;
    m_limits.pushRetryFirstMs = 50;
    m_limits.pushRetryMaxMs = 400;
    setAgentTimeLimits(m_limits);
    m_agent.setSplitGapMs(2);
}

void PushConnectionTest::init()
{
    m_agent.setRefusing(false);
    m_agent.clearRecord();
    m_received.clear();
    selectPhone(QStringLiteral("PHONE-A"));
    longConnectionOn = true;
    m_push.reset(new APLongConnection);
    // Queued into this thread, in the order the push thread emits.
    connect(m_push.get(), &APLongConnection::signalPushMessage, this, [this](STUSKTRES message) { m_received << message; });
}

void PushConnectionTest::cleanup()
{
    m_push->stop();
    QVERIFY(m_push->wait(2000));
    m_push.reset();
    QVERIFY(QTest::qWaitFor([&] { return m_agent.pushConnectionCount() == 0; }, 2000));
}

void PushConnectionTest::messagesSplitAnywhereArriveInOrder()
{
    m_push->start();
    QVERIFY(m_agent.waitForPushConnections(1));
    QCOMPARE(m_agent.messagesFor(QStringLiteral("long_connection")).first().raw,
             QByteArray("{\"cmd\":\"long_connection\"}$"));

    const QList<QByteArray> texts{"{\"flag\":7,\"contacts\":[{\"id\":\"1$#\",\"state\":\"2\"}]}",
                                  QByteArray("{\"flag\":0,\"body\":\"\xe6\x9d\x8e\"}"), "{\"flag\":6,\"packageName\":\"a.b\",\"state\":0}"};
    const FakeAgentReply stream = FakeAgentReply::messages(texts);
    QByteArray expected;
    for (const QByteArray &text : texts)
        expected += fakeagent::escape(text) + '$';

    int total = 0;
    for (int at = 1; at < stream.bytes.size(); at += 3) {
        FakeAgentReply split = stream;
        split.split({at, qMin(at + 7, int(stream.bytes.size()) - 1)});
        m_agent.push(split);
        total += texts.size();
        QVERIFY2(waitForMessages(total), qPrintable(QString::number(at)));
    }
    QCOMPARE(m_received.size(), total);
    for (int i = 0; i < m_received.size(); ++i) {
        const STUSKTRES &message = m_received.at(i);
        QCOMPARE(message.code, int(CommandCode::TRADE_PHONE_ANDROID_LONG_CONNECTION));
        QCOMPARE(message.code, 30024);
        QCOMPARE(message.sequence, qint64(0));
        QCOMPARE(message.reply, fakeagent::escape(texts.at(i % texts.size())) + '$');
        QVERIFY(message.args.isEmpty() && message.text.isEmpty());
    }
    // One connection served all of it.
    QCOMPARE(m_agent.messagesFor(QStringLiteral("long_connection")).size(), 1);
}

void PushConnectionTest::errorMarkerDropsBufferAndReconnects()
{
    m_push->start();
    QVERIFY(m_agent.waitForPushConnections(1));
    m_agent.push(FakeAgentReply::raw("{\"flag\":8}${\"flag\":9,\"half"));
    QVERIFY(waitForMessages(1));
    m_agent.push(FakeAgentReply::error().split({9}));
    // The half message goes with the dropped connection; the command is sent again.
    QVERIFY(m_agent.waitForCommand(QStringLiteral("long_connection"), 2));
    QVERIFY(m_agent.waitForPushConnections(1));
    QVERIFY(QTest::qWaitFor([&] { return m_agent.pushConnectionCount() == 1; }, 2000));
    m_agent.push(FakeAgentReply::message("{\"flag\":10}"));
    QVERIFY(waitForMessages(2));
    QCOMPARE(m_received.size(), 2);
    QCOMPARE(m_received.at(0).reply, QByteArray("{\"flag\":8}$"));
    QCOMPARE(m_received.at(1).reply, QByteArray("{\"flag\":10}$"));
}

void PushConnectionTest::agentClosingReconnects()
{
    m_push->start();
    QVERIFY(m_agent.waitForPushConnections(1));
    m_agent.dropPushConnections();
    QVERIFY(m_agent.waitForCommand(QStringLiteral("long_connection"), 2));
    QVERIFY(m_agent.waitForPushConnections(1));
    m_agent.push(FakeAgentReply::message("{\"flag\":2}"));
    QVERIFY(waitForMessages(1));
}

// One phone's changes never reach the program once another phone is selected: the old connection
// is closed and a new one opened.
void PushConnectionTest::phoneChangeClosesTheOldConnection()
{
    m_push->start();
    QVERIFY(m_agent.waitForPushConnections(1));
    const int oldConnection = m_agent.messagesFor(QStringLiteral("long_connection")).first().connection;

    selectPhone(QStringLiteral("PHONE-B"));
    m_agent.push(FakeAgentReply::message("{\"flag\":7,\"from\":\"A\"}"));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("long_connection"), 2));
    QVERIFY(QTest::qWaitFor([&] { return m_agent.pushConnectionCount() == 1; }, 2000));
    const FakeAgentMessage second = m_agent.messagesFor(QStringLiteral("long_connection")).at(1);
    QVERIFY(second.connection != oldConnection);

    m_agent.push(FakeAgentReply::message("{\"flag\":7,\"from\":\"B\"}"));
    QVERIFY(waitForMessages(1));
    QTest::qWait(20);
    QCOMPARE(m_received.size(), 1);
    QCOMPARE(m_received.first().reply, QByteArray("{\"flag\":7,\"from\":\"B\"}$"));
}

// The phone-state reset closes the connection even when the same phone comes back; what the old
// connection had buffered is not handed on.
void PushConnectionTest::resetDropsTheConnection()
{
    m_push->start();
    QVERIFY(m_agent.waitForPushConnections(1));
    m_agent.push(FakeAgentReply::raw("{\"flag\":7,\"half"));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("long_connection"), 1));
    m_push->resetConnection();
    QVERIFY(m_agent.waitForCommand(QStringLiteral("long_connection"), 2));
    QVERIFY(QTest::qWaitFor([&] { return m_agent.pushConnectionCount() == 1; }, 2000));
    m_agent.push(FakeAgentReply::raw("\"}${\"flag\":9}$"));
    QVERIFY(waitForMessages(1));
    QCOMPARE(m_received.first().reply, QByteArray("\"}$"));
    QVERIFY(waitForMessages(2));
    QCOMPARE(m_received.at(1).reply, QByteArray("{\"flag\":9}$"));
}

// A refused connection is retried with a growing pause, not in a tight loop.
void PushConnectionTest::refusedConnectionBacksOff()
{
    m_agent.setRefusing(true);
    QElapsedTimer clock;
    clock.start();
    m_push->start();
    // Attempts at 0, 50, 150, 350 ms at the earliest (then 750): the fourth comes after pauses of
    // 50, 100 and 200 ms, where a tight loop would have made hundreds by then. A busy machine can
    // only make them later.
    QTRY_VERIFY_WITH_TIMEOUT(m_push->connectionAttempts() >= 4, 120000);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= 350, qPrintable(QStringLiteral("4 attempts in %1 ms").arg(elapsed)));
    m_agent.setRefusing(false);
    QVERIFY(m_agent.waitForPushConnections(1, 120000));
}

void PushConnectionTest::switchedOffReadsNothing()
{
    longConnectionOn = false;
    m_push->start();
    QTest::qWait(50);
    QCOMPARE(m_agent.connectionCount() > 0 && m_agent.pushConnectionCount() > 0, false);

    longConnectionOn = true;
    QVERIFY(m_agent.waitForPushConnections(1));
    // Switched off again: the connection stays open, and what arrives meanwhile waits.
    longConnectionOn = false;
    QTest::qWait(30);
    m_agent.push(FakeAgentReply::message("{\"flag\":4}"));
    QTest::qWait(50);
    QCOMPARE(m_received.size(), 0);
    QCOMPARE(m_agent.pushConnectionCount(), 1);
    longConnectionOn = true;
    QVERIFY(waitForMessages(1));
    QCOMPARE(m_agent.messagesFor(QStringLiteral("long_connection")).size(), 1);
}

void PushConnectionTest::stopEndsTheThread_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("connected") << "connected";
    QTest::newRow("waiting to retry") << "refused";
    QTest::newRow("told before its loop ran") << "at once";
}

// The thread passes only once a minute here: stopping must not wait for the next pass.
void PushConnectionTest::stopEndsTheThread()
{
    QFETCH(QString, state);
    AgentTimeLimits limits = m_limits;
    limits.pollMs = 60000;
    limits.pushRetryFirstMs = 60000;
    setAgentTimeLimits(limits);
    m_agent.setRefusing(state == QLatin1String("refused"));
    m_push->start();
    if (state == QLatin1String("connected"))
        QVERIFY(m_agent.waitForPushConnections(1));
    else if (state == QLatin1String("refused"))
        QVERIFY(QTest::qWaitFor([&] { return m_push->connectionAttempts() == 1; }, 2000));
    m_push->stop();
    QVERIFY(m_push->wait(1000));
    QVERIFY(QTest::qWaitFor([&] { return m_agent.pushConnectionCount() == 0; }, 2000));
    setAgentTimeLimits(m_limits);
}

// Pushed bytes without a message end are not kept beyond the limit: the connection is dropped and
// made again, and the new one works.
void PushConnectionTest::endlessBytesDropAndReopen()
{
    AgentTimeLimits limits = m_limits;
    limits.pushBufferMaxBytes = 256 * 1024;
    setAgentTimeLimits(limits);
    m_push->start();
    QVERIFY(m_agent.waitForPushConnections(1));
    m_agent.push(FakeAgentReply::message("{\"flag\":1}"));
    QVERIFY(waitForMessages(1));
    const int opened = m_agent.connectionCount();

    m_agent.pushEndless();
    QVERIFY(m_agent.waitForCommand(QStringLiteral("long_connection"), 2));
    QVERIFY(QTest::qWaitFor([&] { return m_agent.pushConnectionCount() == 1; }, 2000));
    QVERIFY(m_agent.connectionCount() > opened);
    m_agent.push(FakeAgentReply::message("{\"flag\":2}"));
    QVERIFY(waitForMessages(2));
    QCOMPARE(m_received.size(), 2);
    QCOMPARE(m_received.at(1).reply, QByteArray("{\"flag\":2}$"));
    setAgentTimeLimits(m_limits);
}

QTEST_GUILESS_MAIN(PushConnectionTest)
#include "tst_pushconnection.moc"
