// Media requests on the agent's single-request road, answered by the fake phone agent and handled
// by their processors: RequestSender -> TManager -> fake agent -> factory -> processor -> screens.
#include "agent/reply/resultstores.h"
#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "agent/request/requestsender.h"
#include "agent/request/tmanager.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "fakes/fakeagent.h"
#include "screenlistener.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"

#include <QtTest>

#include <functional>

using testsupport::ScreenMessage;

class MediaAgentRoadTest : public QObject
{
    Q_OBJECT

    FakePhoneAgent m_agent;

private slots:
    void initTestCase()
    {
        registerSessionMetaTypes();
        const quint16 port = m_agent.listen();
        // A port of 0 is taken as a failed listen, and the test case stops here before agentPort
        // is set to it.
        QVERIFY(port != 0);
        agentPort = port;
        setAgentHost(QStringLiteral("127.0.0.1"));
        CurrentDevice phone;
        phone.selected = true;
        phone.info.device = QStringLiteral("SERIAL-1");
        setCurrentDevice(phone);
        // These are milliseconds. Both waits are shorter than the 5000 ms allowed at the end of
        // each row, so a request that hangs gives up instead of holding up the run.
        AgentTimeLimits limits;
        limits.connectMs = 2000;
        limits.replyIdleMs = 3000;
        limits.pollMs = 20;
        setAgentTimeLimits(limits);
    }

    void repliesReachTheScreens_data();
    void repliesReachTheScreens();
};

using Send = std::function<void(RequestSender &, TManager *)>;
// QTest keeps row values as QVariants, so a std::function can only be a column once it is declared
// as a metatype, ahead of the first addColumn<Send>.
Q_DECLARE_METATYPE(Send)

void MediaAgentRoadTest::repliesReachTheScreens_data()
{
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("answer");

    // The screens get the agent's reply text with a "$" put after it.
    QTest::newRow("wallpaper")
        << Send([](RequestSender &s, TManager *m) { s.sendSetWallPaper(m, {"/sdcard/DCIM/a#1.jpg"}); })
        << "setWallpaper" << QByteArray(R"({"state":"success"})") << 30066 << QStringList{R"({"state":"success"}$)"};
    // A "$" inside the reply must not look like the closing one, so it reaches the screens as
    // "#@": the id "4$" becomes "4#@", and only then comes the final "$".
    QTest::newRow("ringtone")
        << Send([](RequestSender &s, TManager *m) { s.sendSetRingTone(m, {"/sdcard/music/a.mp3"}); })
        << "setRingtone" << QByteArray(R"({"state":"success","id":"4$"})") << 30067
        << QStringList{R"({"state":"success","id":"4#@"})" "$"};
    // Both delete rows use the agent command deleteFile and get the same reply, so only the code
    // tells them apart. For pictures the answer lists the requested paths, not the reply text.
    QTest::newRow("delete pictures")
        << Send([](RequestSender &s, TManager *m) { s.sendDeletePicFile(m, {"/sdcard/a.jpg", "/sdcard/b.jpg"}); })
        << "deleteFile" << QByteArray(R"({"state":"success"})") << 30087 << QStringList{"/sdcard/a.jpg", "/sdcard/b.jpg"};
    // Songs are answered with an empty list. The effect to check is the song leaving songsById.
    QTest::newRow("delete songs")
        << Send([](RequestSender &s, TManager *m) { s.sendDeleteMusicFile(m, {"/sdcard/Music/a.mp3"}); })
        << "deleteFile" << QByteArray(R"({"state":"success"})") << 30086 << QStringList();
}

void MediaAgentRoadTest::repliesReachTheScreens()
{
    QFETCH(Send, send);
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    // The one agent serves all rows, so scripts of the row before must go first.
    m_agent.clearScripts();
    m_agent.answer(command, FakeAgentReply::message(reply));

    // The path equals the one the "delete songs" row sends, which is how an empty store afterwards
    // shows that this song was removed.
    STUTASONGITEM song;
    song.id = "1";
    song.path = "/sdcard/Music/a.mp3";
    songsById.replace({{"1", song}});

    // The listener has to exist before the request is sent, or an early answer would be missed.
    testsupport::ScreenListener screens;
    TManager manager;
    // What the main window does with a reply: the processor of its code, started in its thread.
    connect(&manager, &TManager::signalRecieveMsg, this, [](bool error, const STUSKTRES &result) {
        // The factory's result is checked for null before it is started.
        AbstractDataManager *processor = AbstractDataManagerFactory::createDataManager(error, result);
        if (processor)
            processor->start();
    });
    RequestSender sender;
    send(sender, &manager);

    // The reply is produced outside this function, so the check keeps the event loop running until
    // an answer arrives or the wait runs out.
    QTRY_VERIFY(!screens.answers.isEmpty());
    const ScreenMessage answer = screens.answers.first();
    QCOMPARE(answer.code, code);
    QVERIFY(!answer.error);
    QTEST(answer.data, "answer");
    if (code == CommandCode::TRADE_PHONE_ANDROID_DELETEMUSICFILE)
        QVERIFY(songsById.snapshot().isEmpty());
    // The manager is a local, so the row waits for the request threads to end before it is
    // destroyed and the next row starts.
    QVERIFY(QTest::qWaitFor([] { return AgentRequestThread::activeCount() == 0; }, 5000));
}

QTEST_MAIN(MediaAgentRoadTest)
#include "tst_mediaagentroad.moc"
