// The fake phone agent itself: how it frames, unescapes and recognises what the PC sends, and how
// it follows its scripts, so tests that rely on it can trust it.
#include "fakes/fakeagent.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// One agent listens for the whole class, and each test talks to it over real sockets on the local
// host. init() wipes scripts and records before each test and each data row, so commands and
// counts checked in one never come from another.
class FakeAgentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void recognisesCommands_data();
    void recognisesCommands();
    void followUpsOnOneConnection();
    void closeServerIsAnsweredByClosing();
    void escaping_data();
    void escaping();
    void bulkStreamForms_data();
    void bulkStreamForms();
    void tricklesItsAnswer();
    void endlessAnswerNeverEnds();
    void diesAtACommand_data();
    void diesAtACommand();

private:
    QByteArray exchange(QTcpSocket &socket, const QByteArray &bytes, int expectedReplyBytes);
    FakePhoneAgent m_agent;
};

void FakeAgentTest::initTestCase()
{
    // listen() gives the port it got, and 0 means that it could not listen; the other tests
    // connect to m_agent.port().
    QVERIFY(m_agent.listen() != 0);
}

void FakeAgentTest::init()
{
    m_agent.clearScripts();
    m_agent.clearRecord();
}

// Sends the bytes and gathers the answer until at least expectedReplyBytes have come or 3 seconds
// are up. It does not fail by itself: a short answer is returned as it is, and so is a longer one,
// since readAll() takes whatever has arrived. The caller's comparison decides. The expected number
// includes the closing '$'.
QByteArray FakeAgentTest::exchange(QTcpSocket &socket, const QByteArray &bytes, int expectedReplyBytes)
{
    socket.write(bytes);
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    // Waiting in slices of 100 ms lets the loop look at the clock again. These waits do not run
    // this thread's event loop, so the agent has to answer without it.
    while (reply.size() < expectedReplyBytes && timer.elapsed() < 3000) {
        if (socket.waitForReadyRead(100))
            reply += socket.readAll();
    }
    return reply;
}

void FakeAgentTest::recognisesCommands_data()
{
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("unescaped");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("object") << QByteArray("{\"cmd\":\"contact_starred\",\"id\":\"12\",\"star\":\"1\"}$") << "contact_starred"
                            << QByteArray("{\"cmd\":\"contact_starred\",\"id\":\"12\",\"star\":\"1\"}") << "star" << "1";
    // Here the object sits inside an array; the command and its fields must be found all the same.
    QTest::newRow("batch") << QByteArray("[{\"cmd\":\"new_initSdcard\"}]$") << "new_initSdcard"
                           << QByteArray("[{\"cmd\":\"new_initSdcard\"}]") << "cmd" << "new_initSdcard";
    // The package name has no quotes, so this is not valid JSON. The command must still be
    // recognised, and the empty field name makes the test skip the field check.
    QTest::newRow("bare package name") << QByteArray("{\"cmd\":\"uninstallation\",\"packageName\":com.a.b}$") << "uninstallation"
                                       << QByteArray("{\"cmd\":\"uninstallation\",\"packageName\":com.a.b}") << "" << "";
    // On the wire "#&" stands for '#' and "#@" for '$', so a#&b#@ reads as a#b$. Only the bare '$'
    // at the end closes the message.
    QTest::newRow("escaped value") << QByteArray("{\"cmd\":\"groups_insert\",\"title\":\"a#&b#@\"}$") << "groups_insert"
                                   << QByteArray("{\"cmd\":\"groups_insert\",\"title\":\"a#b$\"}") << "title" << "a#b$";
}

void FakeAgentTest::recognisesCommands()
{
    QFETCH(QByteArray, wire);
    QFETCH(QString, command);
    QFETCH(QByteArray, unescaped);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(socket.waitForConnected(3000));
    // No script is set, so the agent gives its standard answer: 19 bytes of JSON and the '$' make
    // 20.
    const QByteArray reply = exchange(socket, wire, 20);
    QCOMPARE(reply, QByteArray("{\"state\":\"success\"}$"));
    QVERIFY(m_agent.waitForCommand(command));
    // Taking the first is right because init() cleared the record before this row and the wait
    // above has seen the command arrive.
    const FakeAgentMessage message = m_agent.messagesFor(command).first();
    // The raw form keeps the escapes and the closing '$'; the unescaped form has neither.
    QCOMPARE(message.raw, wire);
    QCOMPARE(message.unescaped, unescaped);
    if (!field.isEmpty())
        QCOMPARE(message.fields.value(field).toString(), value);
}

void FakeAgentTest::followUpsOnOneConnection()
{
    // The steps answer the command that opens the connection. Later commands on the same
    // connection are looked up by name in followUps, each with its own list of answers.
    FakeAgentScript script;
    script.steps << FakeAgentReply::message("{\"state\":\"start\"}");
    script.followUps.insert(QStringLiteral("progress_query"),
                            {FakeAgentReply::message("{\"current\":\"1\"}"), FakeAgentReply::message("{\"current\":\"2\"}")});
    script.followUps.insert(QStringLiteral("finish"), {FakeAgentReply::done()});
    m_agent.setScript(QStringLiteral("sms_backup"), script);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(socket.waitForConnected(3000));
    QCOMPARE(exchange(socket, "{\"cmd\":\"sms_backup\"}$", 18), QByteArray("{\"state\":\"start\"}$"));
    QCOMPARE(exchange(socket, "{\"cmd\":\"progress_query\"}$", 16), QByteArray("{\"current\":\"1\"}$"));
    QCOMPARE(exchange(socket, "{\"cmd\":\"progress_query\"}$", 16), QByteArray("{\"current\":\"2\"}$"));
    // The list for progress_query holds two answers and this is the third question: the last
    // answer is repeated once the list is used up.
    QCOMPARE(exchange(socket, "{\"cmd\":\"progress_query\"}$", 16), QByteArray("{\"current\":\"2\"}$"));
    QCOMPARE(exchange(socket, "{\"cmd\":\"finish\"}$", 17), QByteArray("{\"state\":\"done\"}$"));
    const QList<FakeAgentMessage> all = m_agent.messages();
    QCOMPARE(all.size(), 5);
    // Each message remembers the command that opened its connection, so "finish" still belongs to
    // sms_backup. The index counts from 0, which gives the fifth message 4.
    QCOMPARE(all.last().connectionCommand, QStringLiteral("sms_backup"));
    QCOMPARE(all.last().index, 4);
}

void FakeAgentTest::closeServerIsAnsweredByClosing()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(socket.waitForConnected(3000));
    socket.write("[{\"cmd\":\"close_server\"}]$");
    // The state is looked at first because waitForDisconnected() returns false on a socket that is
    // already closed, which can happen when the agent is quick.
    QVERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(3000));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("close_server")));
}

void FakeAgentTest::escaping_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("none") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("both") << QByteArray("#$") << QByteArray("#&#@");
    // Plain text that looks like escapes has to survive the round trip. Each '#' becomes "#&" and
    // the other characters stay, so "#@#&" turns into "#&@#&&". Unescaping must read it once from
    // left to right; a second pass would turn the restored "#@" into '$'.
    QTest::newRow("escape-like text") << QByteArray("#@#&") << QByteArray("#&@#&&");
}

void FakeAgentTest::escaping()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, escaped);
    QCOMPARE(fakeagent::escape(plain), escaped);
    QCOMPARE(fakeagent::unescape(escaped), plain);
}

void FakeAgentTest::bulkStreamForms_data()
{
    // What the PC writes, message by message, and the whole answer the fake gives.
    QTest::addColumn<QList<QByteArray>>("sent");
    QTest::addColumn<QByteArray>("answer");
    // Three rows at two to an array give two arrays, each closed by its own '$', and then the done
    // message. The canned value "#$" goes out escaped as "#&#@".
    QTest::newRow("a table in arrays, then done")
        << QList<QByteArray>{R"([{"cmd":"new_getSms"}]$)"}
        << QByteArray(R"([{"_id":"1"},{"_id":"2"}]$[{"_id":"3","b":"#&#@"}]${"state":"done"}$)");
    // The query is answered with the count alone; the rows follow only after the PC has sent
    // "ready".
    QTest::newRow("the app list after its count and the go-ahead")
        << QList<QByteArray>{R"({"cmd":"app_query","index":0,"items":-1}$)", R"({"state":"ready"}$)"}
        << QByteArray(R"({"total":2}$[{"p":"a"},{"p":"b"}]$)");
    // Three messages get three answers: the app's description, its icon after the first "ready",
    // and the success message after the second, when no icon is left. The icon bytes I$1 travel as
    // I#@1.
    QTest::newRow("icons in lock-step")
        << QList<QByteArray>{R"({"cmd":"app_query_icons","index":0,"items":0}$)", R"({"state":"ready"}$)",
                             R"({"state":"ready"}$)"}
        << QByteArray(R"({"packageName":"a"}$I#@1${"state":"success"}$)");
    // The answers follow the order of the ids asked for, not the order in which the items were
    // set. Id 5 has no photo and still gets its place, an empty part, hence the two '$' in a row
    // before "done".
    QTest::newRow("photos of the ids asked for")
        << QList<QByteArray>{R"({"cmd":"contact_photos","id":"9,7,5"}$)"} << QByteArray("P9$P7$$done$");
    QTest::newRow("thumbnails of the paths asked for")
        << QList<QByteArray>{R"({"cmd":"getThumbnail","paths":["/a.jpg"]}$)"} << QByteArray("TA$done$");
}

// Sets up the same canned phone for each row, sends the row's messages in lock-step and compares
// the whole byte stream, so both the order of the parts and their end marks are checked.
void FakeAgentTest::bulkStreamForms()
{
    QFETCH(QList<QByteArray>, sent);
    QFETCH(QByteArray, answer);
    m_agent.setTableRowsPerArray(2);
    m_agent.setAppIcons({{R"({"packageName":"a"})", "I$1"}});
    m_agent.setItems(QStringLiteral("contact_photos"), {{"7", "P7"}, {"9", "P9"}});
    m_agent.setItems(QStringLiteral("getThumbnail"), {{"/a.jpg", "TA"}});
    QTemporaryDir dir;
    // The file closes when the lambda returns, so the text is complete on disk before the canned
    // phone is loaded. A failed QVERIFY leaves only the lambda, though it still marks the test as
    // failed.
    auto write = [&](const char *name, const QByteArray &text) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The part of the file name before ".reply" is the command it answers. The text is stored
    // unescaped; the agent cuts it into arrays and escapes it when sending.
    write("new_getSms.reply", R"([{"_id":"1"},{"_id":"2"},{"_id":"3","b":"#$"}])");
    write("app_query.reply", R"([{"p":"a"},{"p":"b"}])");
    // The return value is the number of replies loaded, one for each file written above.
    QCOMPARE(m_agent.loadCannedPhone(dir.path()), 2);

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(socket.waitForConnected(3000));
    QByteArray received;
    for (const QByteArray &message : sent) {
        socket.write(message);
        // Lock-step: the next message goes out only once the agent has answered this one.
        const int before = received.size();
        QElapsedTimer timer;
        timer.start();
        // Two conditions are needed: from the second message on, the data already ends with the
        // '$' of the answer before, so that alone would end the wait before anything new had come.
        while (timer.elapsed() < 3000 && (received.size() == before || !received.endsWith('$'))) {
            if (socket.waitForReadyRead(50))
                received += socket.readAll();
        }
    }
    // An answer can have several parts that each end with '$', so the loop above may stop after
    // the first. This collects the rest, until the expected length is reached or 500 ms pass
    // without data.
    while (received.size() < answer.size() && socket.waitForReadyRead(500))
        received += socket.readAll();
    QCOMPARE(received, answer);
}

void FakeAgentTest::tricklesItsAnswer()
{
    // The canned answer, in writes of 4 bytes 10 ms apart: all of it, in order, and not at once.
    m_agent.trickle(QStringLiteral("battery_query"), 10, 4);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(socket.waitForConnected(3000));
    // Started before the request goes out, so the time measured covers all the gaps between the
    // writes.
    QElapsedTimer timer;
    timer.start();
    const QByteArray reply = exchange(socket, "{\"cmd\":\"battery_query\"}$", 20);
    QCOMPARE(reply, QByteArray("{\"state\":\"success\"}$"));
    QVERIFY(timer.elapsed() >= 4 * 10);   // five writes, four gaps
}

void FakeAgentTest::endlessAnswerNeverEnds()
{
    // The repeated block is 10000 bytes long and has no '$', so the reader never sees an end of
    // message.
    m_agent.endless(QStringLiteral("new_getSms"), QByteArray("0123456789").repeated(1000));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(socket.waitForConnected(3000));
    // Asks for 4 MiB (4194304 bytes), far more than one block, so the agent must keep repeating
    // it; exchange() gives it 3 seconds for that.
    const QByteArray reply = exchange(socket, "[{\"cmd\":\"new_getSms\"}]$", 4 << 20);
    QVERIFY(reply.size() >= 4 << 20);
    QVERIFY(!reply.contains('$'));
    QVERIFY(reply.startsWith("01234567890123456789"));
    // Cuts the connection at once while the agent still has data to send, which must not stop it
    // from serving others.
    socket.abort();

    // The fake goes on serving other connections.
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(next.waitForConnected(3000));
    QCOMPARE(exchange(next, "{\"cmd\":\"battery_query\"}$", 20), QByteArray("{\"state\":\"success\"}$"));
}

void FakeAgentTest::diesAtACommand_data()
{
    QTest::addColumn<bool>("behindForward");
    QTest::newRow("its port closed") << false;
    QTest::newRow("behind an adb forward") << true;
}

// The agent killed when a command arrives: every open connection is cut, and a new one is refused
// or, behind a forward, closed before a byte; revived, it answers again.
void FakeAgentTest::diesAtACommand()
{
    QFETCH(bool, behindForward);
    // The unanswered command keeps a second connection open, so the test can see that the agent's
    // death also cuts connections other than the one that caused it.
    m_agent.silence(QStringLiteral("new_getCalls"));
    m_agent.dieAt(QStringLiteral("new_getSms"), behindForward);
    QTcpSocket waiting;
    waiting.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(waiting.waitForConnected(3000));
    waiting.write("[{\"cmd\":\"new_getCalls\"}]$");
    // A finished connect does not yet show that the agent has taken the connection; once the
    // command is recorded, the count below can be relied on.
    QVERIFY(m_agent.waitForCommand(QStringLiteral("new_getCalls")));
    QCOMPARE(m_agent.openConnectionCount(), 1);

    QTcpSocket killer;
    killer.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(killer.waitForConnected(3000));
    killer.write("[{\"cmd\":\"new_getSms\"}]$");
    // As the agent may cut the socket before this line runs, an already closed socket counts as
    // well.
    QVERIFY(killer.state() == QAbstractSocket::UnconnectedState || killer.waitForDisconnected(3000));
    QVERIFY(waiting.state() == QAbstractSocket::UnconnectedState || waiting.waitForDisconnected(3000));
    QVERIFY(m_agent.isDead());
    QCOMPARE(m_agent.openConnectionCount(), 0);

    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, m_agent.port());
    // An adb forward accepts connections itself whether or not anything listens on the phone.
    // Connecting therefore succeeds, and the only sign of a dead agent is a close without data.
    if (behindForward) {
        QVERIFY(late.waitForConnected(3000));
        QVERIFY(late.state() == QAbstractSocket::UnconnectedState || late.waitForDisconnected(3000));
        QCOMPARE(late.bytesAvailable(), qint64(0));
    } else {
        QVERIFY(!late.waitForConnected(3000));
        QCOMPARE(late.error(), QAbstractSocket::ConnectionRefusedError);
    }

    // Needed for the tests that follow too, since all of them share this agent.
    m_agent.revive();
    QVERIFY(!m_agent.isDead());
    QTcpSocket next;
    next.connectToHost(QHostAddress::LocalHost, m_agent.port());
    QVERIFY(next.waitForConnected(3000));
    // This command has no script, so the standard answer shows that normal service is back.
    QCOMPARE(exchange(next, "{\"cmd\":\"battery_query\"}$", 20), QByteArray("{\"state\":\"success\"}$"));
}

QTEST_GUILESS_MAIN(FakeAgentTest)
#include "tst_fakeagent.moc"
