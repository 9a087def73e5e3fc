// App moves between phone memory and SD card: the USB worker against the fake adb (the path handed
// to the phone's shell as one quoted word, Debian's adb answers, a hung client), the WLAN worker
// against the fake agent (markers whole, split, missing, errors, silence), and the task manager's
// queue (one move at a time, skipped and cancelled moves, a phone change). Every step is checked
// where it is kept: the phone's database, both app list models and the returned record.
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "core/phonestate.h"
#include "fakes/fakeagent.h"
#include "market/appmoves.h"
#include "market/marketdatamodel.h"
#include "market/taskmanager.h"
#include "marketrows.h"
#include "mirrortestdb.h"
#include "tasktestsupport.h"

#include <QJsonArray>
#include <QPointer>
#include <QtTest>

using testsupport::FakeAdb;
using testsupport::MirrorTestDb;
using testsupport::TaskTestEnv;
using testsupport::selectPhone;

namespace {

// Holds a blank, a single quote and a command substitution: unquoted, the phone's shell would
// split it or run part of it.
const QString trickyPath = QStringLiteral("/data/app/a b'$(x).apk");

// Builds a move in state 2, which means waiting. Target 1 is the SD card and 0 the phone's memory.
// Without a path it uses the package name, so a.one gets /data/app/a.one.apk.
STUAPPMOVE appMove(const QString &package, int target, const QString &path = QString())
{
    return STUAPPMOVE{package, path.isEmpty() ? QStringLiteral("/data/app/%1.apk").arg(package) : path, target, 2};
}

// A setup worker that never ends: its task stays an install task.
class EndlessSetup : public SetupWorker
{
public:
    void setSetupTask(const STUDOWNLOAD &, const QString &, const QString &, int, const STUDECOMPRESSION &,
                      bool) override
    {
    }
    // Returning without any signal is what keeps the task in the install list.
    void start() override {}
};

} // namespace

// The environment with the fake adb is made once and serves all tests, while the database and the
// two models are new for each test and each data row. The tests compare places as
// "package:place:state" strings, with place 1 for the SD card and state 0 idle, 1 moving or 2
// waiting, so the database and the models can be checked in one form.
class AppMovesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shellQuoting_data();
    void shellQuoting();
    void usbMove_data();
    void usbMove();
    void wifiMove_data();
    void wifiMove();
    void wifiRequestIsEscaped();
    void queueRunsOneAtATime();
    void movesNotQueued_data();
    void movesNotQueued();
    void skippedAndUnwrittenMoves();
    void wlanQueueGoesOnAfterASilentMove();
    void phoneChangeEndsTheMove();
    void moveManagerKeepsOnePerPackage();

private:
    // package:sdcard:movestatus of every app row
    QStringList dbRows() const;
    // package:isSDCard:moveStates of a model's rows
    static QStringList modelRows(const MarketDataModel &model);

    std::unique_ptr<TaskTestEnv> m_env;
    std::unique_ptr<MirrorTestDb> m_db;
    std::unique_ptr<MarketDataModel> m_installed;
    std::unique_ptr<MarketDataModel> m_updatable;
};

void AppMovesTest::initTestCase()
{
    m_env = std::make_unique<TaskTestEnv>();
}

void AppMovesTest::init()
{
    m_db = std::make_unique<MirrorTestDb>();
    QVERIFY(m_db->isValid());
    // Two apps start in phone memory and b.two on the SD card, all idle. The models below start
    // with the same places, so a later difference comes from the move under test.
    QVERIFY(m_db->exec("insert into apps(packagename,appname,apppath,sdcard,move,movestatus) values"
                       "('a.one','One','/data/app/a.one.apk',0,1,0),"
                       "('b.two','Two','/mnt/asec/b.two.apk',1,1,0),"
                       "('c.three','Three','/data/app/c.three.apk',0,1,0)"));
    m_installed = std::make_unique<MarketDataModel>();
    m_updatable = std::make_unique<MarketDataModel>();
    m_installed->setMarketModel(testsupport::marketRows(
        {QVariantMap{{"packageName", "a.one"}, {"appName", "One"}},
         QVariantMap{{"packageName", "b.two"}, {"appName", "Two"}, {"isSDCard", true}},
         QVariantMap{{"packageName", "c.three"}, {"appName", "Three"}}}));
    // Only one of them has an update.
    m_updatable->setMarketModel(
        testsupport::marketRows({QVariantMap{{"packageName", "b.two"}, {"appName", "Two"}, {"isSDCard", true}}}));
    // The move code keeps using these two models until it is given others, so cleanup() has to
    // take them back before they are deleted.
    setAppMoveModels(m_installed.get(), m_updatable.get());
    m_env->adb->setRules({});
    m_env->adb->clearCalls();
    // These limits are shared by the whole process. Without the reset, the 300 ms that some tests
    // set would also apply to the tests after them.
    taskTimeouts() = TaskTimeouts();
    setAgentTimeLimits(AgentTimeLimits());
    sdCardPresent = true;
    phoneRooted = false;
    selectPhone(QStringLiteral("SER1"));
}

void AppMovesTest::cleanup()
{
    // This comes before the resets, so nothing can reach a model that is gone.
    setAppMoveModels(nullptr, nullptr);
    m_installed.reset();
    m_updatable.reset();
    m_db.reset();
}

// Sorted by package, so the result can be compared as a whole list, with entries such as
// "b.two:1:0".
QStringList AppMovesTest::dbRows() const
{
    QStringList out;
    for (const QStringList &row : m_db->rows("select packagename,sdcard,movestatus from apps order by packagename"))
        out << row.join(QLatin1Char(':'));
    return out;
}

// Gives the rows in the model's own order and in the form of dbRows(), turning the SD card flag
// into 1 or 0.
QStringList AppMovesTest::modelRows(const MarketDataModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        out << index.data(MarketDataModel::PackageNameRole).toString() + QLatin1Char(':')
                + QString::number(index.data(MarketDataModel::IsSDCardRole).toBool() ? 1 : 0) + QLatin1Char(':')
                + index.data(MarketDataModel::MoveStatesRole).toString();
    }
    return out;
}

void AppMovesTest::shellQuoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "/data/app/com.a-1.apk";
    QTest::newRow("blanks, quote, command") << trickyPath;
    QTest::newRow("only quotes") << "'''";
    QTest::newRow("backticks and variables") << "/x/`id`$HOME;rm -rf \"y\" \\ z";
    QTest::newRow("empty") << "";
}

void AppMovesTest::shellQuoting()
{
    // The phone's shell must read the quoted word back as the text itself.
    QFETCH(QString, text);
    QProcess shell;
    // A real shell does the reading. printf repeats its format for each word, so a text that fell
    // apart at a blank would show: "a b" would come back as "ab".
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + phoneShellQuoted(text)});
    QVERIFY(shell.waitForFinished(5000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), text);
}

void AppMovesTest::usbMove_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<bool>("hangs");
    QTest::addColumn<bool>("moved");

    QTest::newRow("to SD card, Success") << 1 << FakeAdb::pmInstallSucceeds() << false << true;
    QTest::newRow("to phone, Success") << 0 << FakeAdb::pmInstallSucceeds() << false << true;
    QTest::newRow("Failure on stdout, exit 1")
        << 1 << FakeAdb::pmInstallFails(QStringLiteral("INSTALL_FAILED_INVALID_INSTALL_LOCATION")) << false << false;
    // The word "Success" inside a failure text must not be taken for a finished move.
    QTest::newRow("Failure naming Success, exit 1")
        << 1 << FakeAdb::pmInstallFails(QStringLiteral("INSTALL_FAILED_VERIFICATION_FAILURE: Success not confirmed"))
        << false << false;
    QTest::newRow("device not found") << 1 << FakeAdb::deviceNotFound({"**"}) << false << false;
    // The client never ends by itself here, so only the install time limit can finish the move.
    QTest::newRow("hung adb") << 1 << FakeAdb::hangs({"-s", "*", "shell", "pm", "install", "**"}) << true << false;
}

// Runs one USB move directly on the worker, without the task manager, and checks the call made,
// the record returned, the database and both models.
void AppMovesTest::usbMove()
{
    QFETCH(int, target);
    QFETCH(QJsonObject, answer);
    QFETCH(bool, hangs);
    QFETCH(bool, moved);
    m_env->adb->setRules(QJsonArray{answer});
    // A short limit lets this row end soon; init() restores the default before the next one.
    if (hangs)
        taskTimeouts().installMs = 300;
    // a.one lies in phone memory: to the SD card it moves; c.three "to phone" is tried the same way.
    const QString package = target == 1 ? QStringLiteral("a.one") : QStringLiteral("c.three");

    UsbAppMove worker;
    QList<STUAPPMOVE> returned;
    connect(&worker, &UsbAppMove::signalMoveReturn, this, [&](STUAPPMOVE move) { returned << move; });
    // The path differs from the one in the database on purpose: the row is still found and
    // updated, so the package name is what counts.
    worker.setAppMove(appMove(package, target, trickyPath), QStringLiteral("SER1"));
    worker.start();
    // The move begins in the posted call; from then on the install time limit runs. The event
    // loop stays still until the adb client has logged its call, so a hung client killed at that
    // limit has been seen, and the running state is read before the limit can end it.
    QCoreApplication::sendPostedEvents(&worker, QEvent::MetaCall);
    QVERIFY(m_env->adb->waitForCallsHoldingEvents(1));

    // While it runs: state 1, shown at its old place.
    if (hangs) {
        QCOMPARE(m_db->value("select movestatus from apps where packagename='" + package + "'"), QString("1"));
        QVERIFY(modelRows(*m_installed).contains(package + QStringLiteral(":0:1")));
    }
    QTRY_COMPARE_WITH_TIMEOUT(returned.size(), 1, 120000);

    const QList<QStringList> calls = m_env->adb->calls();
    QCOMPARE(calls.size(), 1);
    // The path reaches adb as one argument, already quoted for the phone's shell. The single quote
    // inside it closes the quoted text, is added as \' and opens it again, which gives '\''. The
    // option -s asks for the SD card and -f for phone memory.
    QCOMPARE(calls.first(), (QStringList{"-s", "SER1", "shell", "pm", "install", "-r", target == 1 ? "-s" : "-f",
                                         "'/data/app/a b'\\''$(x).apk'"}));

    // A move that fails leaves the app where it was, the opposite of its target: target 1 failing
    // gives place 0. The returned record's target is set to this real place, so the receiver needs
    // no separate result flag.
    const int place = moved ? target : 1 - target;
    QCOMPARE(returned.first().state, 0);
    QCOMPARE(returned.first().target, place);
    QCOMPARE(returned.first().packageName, package);
    QCOMPARE(m_db->value("select sdcard || ':' || movestatus from apps where packagename='" + package + "'"),
             QString::number(place) + QStringLiteral(":0"));
    QVERIFY(modelRows(*m_installed).contains(package + QLatin1Char(':') + QString::number(place) + QStringLiteral(":0")));
    // The app is not in the updatable list: that list is left as it was.
    QCOMPARE(modelRows(*m_updatable), QStringList{"b.two:1:0"});
    // Lets events that are still pending run, to show that the move is reported once and not a
    // second time.
    QCoreApplication::processEvents();
    QCOMPARE(returned.size(), 1);
}

void AppMovesTest::wifiMove_data()
{
    QTest::addColumn<QList<FakeAgentReply>>("replies");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("moved");

    using R = FakeAgentReply;
    QTest::newRow("}$") << QList<R>{R::raw("{\"state\":\"success\"}$")} << false << true;
    // The JSON text is 19 bytes long, so the cut falls between '}' and '$': the worker must
    // recognise a marker that arrives in two reads.
    QTest::newRow("marker split over two writes")
        << QList<R>{R::raw("{\"state\":\"success\"}$").split({19})} << false << true;
    // A done message straight after the success must not spoil the result.
    QTest::newRow("reply and done marker") << QList<R>{R::raw("{\"state\":\"success\"}${\"state\":\"done\"}$")}
                                           << false << true;
    QTest::newRow("error") << QList<R>{R::error()} << false << false;
    QTest::newRow("exception") << QList<R>{R::exception("NullPointer")} << false << false;
    // The done message also ends in "}$", but on its own it does not count as a successful move.
    QTest::newRow("done marker only") << QList<R>{R::done()} << false << false;
    // The connection closes in the middle of the answer, so the move fails although "succ" has
    // arrived.
    QTest::newRow("closed without a marker") << QList<R>{R::raw("{\"state\":\"succ").thenClose()} << false << false;
    QTest::newRow("silence") << QList<R>() << true << false;
}

// Runs one WLAN move on a worker of its own and checks what the agent received, the returned
// record, the database and the model; the same checks apply to success and failure.
void AppMovesTest::wifiMove()
{
    QFETCH(QList<FakeAgentReply>, replies);
    QFETCH(bool, silent);
    QFETCH(bool, moved);
    FakePhoneAgent agent;
    const quint16 port = agent.listen();
    QVERIFY(port != 0);
    if (silent)
        agent.silence(QStringLiteral("app_move"));
    else
        agent.answerSteps(QStringLiteral("app_move"), replies);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = port;
    AgentTimeLimits limits;
    // Short enough for the silent row to end quickly, as only this limit stops a worker whose
    // agent says nothing.
    limits.replyIdleMs = 300;
    setAgentTimeLimits(limits);

    // The worker is on the heap because it is deleted through deleteLater() once its thread has
    // finished. The QPointer turns null at that moment, which is how the test sees that the worker
    // is gone; the test must not touch the worker after that.
    auto *worker = new WifiAppMove;
    QPointer<WifiAppMove> alive(worker);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    QList<STUAPPMOVE> returned;
    connect(worker, &WifiAppMove::signalMoveReturn, this, [&](STUAPPMOVE move) { returned << move; });
    worker->setAppMove(appMove(QStringLiteral("a.one"), 1));
    worker->start();

    QTRY_COMPARE(returned.size(), 1);
    QTRY_VERIFY(!alive);   // the thread ended and the worker went with it
    const QList<FakeAgentMessage> sent = agent.messagesFor(QStringLiteral("app_move"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().fields.value("path").toString(), QString("/data/app/a.one.apk"));
    // moveState carries the target of the move, 1 for the SD card, and not the state field of the
    // record, which is 2 here.
    QCOMPARE(sent.first().fields.value("moveState").toString(), QString("1"));

    const int place = moved ? 1 : 0;
    QCOMPARE(returned.first().target, place);
    QCOMPARE(returned.first().state, 0);
    QCOMPARE(m_db->value("select sdcard || ':' || movestatus from apps where packagename='a.one'"),
             QString::number(place) + QStringLiteral(":0"));
    // The database must be right by now, while the model is given time to follow.
    QTRY_VERIFY(modelRows(*m_installed).contains(QStringLiteral("a.one:%1:0").arg(place)));
    QCOMPARE(returned.size(), 1);
}

void AppMovesTest::wifiRequestIsEscaped()
{
    // A path the phone reports may hold anything: it stays one JSON string, escaped for the wire.
    FakePhoneAgent agent;
    const quint16 port = agent.listen();
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = port;
    // Without escaping, the quotes would close the path early and add a second moveState of 0, and
    // the '$' would end the message in the middle.
    const QString path = QStringLiteral("/data/app/x\",\"moveState\":\"0$#y.apk");
    // Two layers are at work: JSON puts a backslash before each quote, then the wire escape turns
    // "$#" into "#@#&". The last '$' stays bare because it ends the message.
    QCOMPARE(wifiAppMoveRequest(appMove("a.one", 1, path)),
             QStringLiteral("{\"cmd\":\"app_move\",\"path\":\"/data/app/x\\\",\\\"moveState\\\":\\\"0#@#&y.apk\","
                            "\"moveState\":\"1\"}$"));
    WifiAppMove worker;
    QList<STUAPPMOVE> returned;
    connect(&worker, &WifiAppMove::signalMoveReturn, this, [&](STUAPPMOVE move) { returned << move; });
    worker.setAppMove(appMove("a.one", 1, path));
    worker.start();
    QTRY_COMPARE(returned.size(), 1);
    // This worker is on the stack, and a QThread must not be destroyed while its thread still
    // runs, so the test waits for it to end.
    QVERIFY(worker.wait(5000));
    const QList<FakeAgentMessage> sent = agent.messagesFor(QStringLiteral("app_move"));
    QCOMPARE(sent.size(), 1);
    // After the agent has undone both layers, the path is the original text again, and moveState
    // below is the real one.
    QCOMPARE(sent.first().fields.value("path").toString(), path);
    QCOMPARE(sent.first().fields.value("moveState").toString(), QString("1"));
}

// Follows three moves through the manager: queued, one cancelled while it waits, the other two run
// in the order given. After each stage the database and the models are compared.
void AppMovesTest::queueRunsOneAtATime()
{
    m_env->adb->setRules(QJsonArray{FakeAdb::pmInstallSucceeds()});
    TaskManager tasks(TaskWorkerFactory{});
    tasks.addAppMoveTasks({appMove("a.one", 1), appMove("b.two", 0), appMove("c.three", 1)});

    // The first runs, the others wait, shown as waiting at their place.
    QCOMPARE(tasks.appMovesRunning().size(), 1);
    QCOMPARE(tasks.appMovesRunning().first().packageName, QString("a.one"));
    QCOMPARE(tasks.appMovesWaiting().size(), 3);
    QVERIFY(appMovesQueued());
    // While a move waits, the database already has the target place and the models still show the
    // old one: a.one is 1 here and 0 in the model. The event loop has not run since the moves were
    // added, so even the first one still has state 2.
    QCOMPARE(dbRows(), (QStringList{"a.one:1:2", "b.two:0:2", "c.three:1:2"}));
    QCOMPARE(modelRows(*m_installed), (QStringList{"a.one:0:2", "b.two:1:2", "c.three:0:2"}));
    QCOMPARE(modelRows(*m_updatable), QStringList{"b.two:1:2"});

    // A waiting move taken back: back at its place, state 0, never run.
    tasks.cancelAppMove(QStringLiteral("b.two"));
    QCOMPARE(tasks.appMovesWaiting().size(), 2);
    QCOMPARE(m_db->value("select sdcard || ':' || movestatus from apps where packagename='b.two'"), QString("1:0"));
    QCOMPARE(modelRows(*m_updatable), QStringList{"b.two:1:0"});

    QTRY_VERIFY(tasks.appMovesWaiting().isEmpty());
    QVERIFY(tasks.appMovesRunning().isEmpty());
    QVERIFY(!appMovesQueued());
    QList<QStringList> calls = m_env->adb->calls();
    // Only two calls were made, so the cancelled b.two never reached adb.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).last(), QString("'/data/app/a.one.apk'"));
    QCOMPARE(calls.at(1).last(), QString("'/data/app/c.three.apk'"));
    QCOMPARE(dbRows(), (QStringList{"a.one:1:0", "b.two:1:0", "c.three:1:0"}));
    QCOMPARE(modelRows(*m_installed), (QStringList{"a.one:1:0", "b.two:1:0", "c.three:1:0"}));
}

void AppMovesTest::movesNotQueued_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<bool>("sdCard");
    QTest::addColumn<bool>("rooted");
    // The phone is rooted here, so the missing SD card alone must be enough to refuse the move.
    QTest::newRow("no SD card") << "SER1" << false << true;
    // Over WLAN a move also needs a rooted phone; the USB tests run with phoneRooted false.
    QTest::newRow("WLAN, not rooted") << "127.0.0.1" << true << false;
}

void AppMovesTest::movesNotQueued()
{
    QFETCH(QString, phone);
    QFETCH(bool, sdCard);
    QFETCH(bool, rooted);
    // Listens only so that a connection made by mistake would be counted; the count must stay 0.
    FakePhoneAgent agent;
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = agent.listen();
    selectPhone(phone);
    sdCardPresent = sdCard;
    phoneRooted = rooted;
    TaskManager tasks(TaskWorkerFactory{});
    tasks.addAppMoveTasks({appMove("a.one", 1)});
    QVERIFY(tasks.appMovesWaiting().isEmpty());
    // A refused move leaves no trace: neither the waiting state nor the target place was written.
    QCOMPARE(dbRows(), (QStringList{"a.one:0:0", "b.two:1:0", "c.three:0:0"}));
    QCOMPARE(modelRows(*m_installed), (QStringList{"a.one:0:0", "b.two:1:0", "c.three:0:0"}));
    QCOMPARE(agent.connectionCount(), 0);
    QVERIFY(m_env->adb->calls().isEmpty());
}

void AppMovesTest::skippedAndUnwrittenMoves()
{
    // An app with an install task is not moved; a move whose database write fails waits, unshown,
    // until the move before it ends.
    TaskWorkerFactory workers;
    workers.appSetup = [] { return new EndlessSetup; };
    TaskManager tasks(workers);
    // The endless worker keeps this task for c.three in the list, which makes the manager leave
    // out the move of c.three below.
    tasks.slotAddToSetupList(testsupport::marketTask("7", "c.three", "http://127.0.0.1:9/c.apk"),
                             m_env->appDir() + "/c.three_20007.apk", 0, STUDECOMPRESSION(), false);
    m_env->adb->setRules(QJsonArray{FakeAdb::pmInstallSucceeds()});

    const QString dbPath = phoneDatabasePath();
    // The folder does not exist, so the waiting state of a.one cannot be written. The move stays
    // in the queue but does not start, and the models keep showing the app as idle.
    setPhoneDatabasePath(m_env->home() + "/no/such/folder/db");
    tasks.addAppMoveTasks({appMove("a.one", 1), appMove("c.three", 1)});
    QCOMPARE(tasks.appMovesWaiting().size(), 1);
    QVERIFY(tasks.appMovesRunning().isEmpty());
    QCOMPARE(modelRows(*m_installed), (QStringList{"a.one:0:0", "b.two:1:0", "c.three:0:0"}));

    // From here on writes go to the test database again, so the next move can be queued normally.
    setPhoneDatabasePath(dbPath);
    tasks.addAppMoveTasks({appMove("b.two", 0)});
    QTRY_VERIFY(tasks.appMovesWaiting().isEmpty());
    const QList<QStringList> calls = m_env->adb->calls();
    QCOMPARE(calls.size(), 2);
    // b.two goes first although a.one was queued before it: adding b.two starts b.two, and a.one
    // gets its turn when that move ends.
    QCOMPARE(calls.at(0).last(), QString("'/data/app/b.two.apk'"));
    QCOMPARE(calls.at(1).last(), QString("'/data/app/a.one.apk'"));
    QCOMPARE(dbRows(), (QStringList{"a.one:1:0", "b.two:0:0", "c.three:0:0"}));
}

void AppMovesTest::wlanQueueGoesOnAfterASilentMove()
{
    // The agent never answers the first move: it fails at the silence limit and the next one runs.
    FakePhoneAgent agent;
    FakeAgentScript script;
    // An empty list means no answer at all, which is what a.one gets. Other paths get "{}$", and
    // that counts as success although it names no state.
    script.responder = [](const QJsonObject &fields) {
        return fields.value("path").toString().contains("a.one") ? QList<FakeAgentReply>()
                                                                 : QList<FakeAgentReply>{FakeAgentReply::raw("{}$")};
    };
    agent.setScript(QStringLiteral("app_move"), script);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = agent.listen();
    AgentTimeLimits limits;
    limits.replyIdleMs = 300;
    setAgentTimeLimits(limits);
    selectPhone(QStringLiteral("127.0.0.1"));
    // Needed because moves over WLAN are refused on a phone that is not rooted.
    phoneRooted = true;

    TaskManager tasks(TaskWorkerFactory{});
    tasks.addAppMoveTasks({appMove("a.one", 1), appMove("c.three", 1)});
    QTRY_VERIFY(tasks.appMovesWaiting().isEmpty());
    // Both requests arrived, so the failed first move did not hold up the queue.
    QCOMPARE(agent.messagesFor(QStringLiteral("app_move")).size(), 2);
    QCOMPARE(dbRows(), (QStringList{"a.one:0:0", "b.two:1:0", "c.three:1:0"}));
    QTRY_COMPARE(modelRows(*m_installed), (QStringList{"a.one:0:0", "b.two:1:0", "c.three:1:0"}));
}

// Covers abortAppMoves() for both kinds of worker: over USB it has to stop a running adb client,
// over WLAN an open connection to the agent. In both cases the app must end up idle at its old
// place.
void AppMovesTest::phoneChangeEndsTheMove()
{
    m_env->adb->setRules(QJsonArray{FakeAdb::hangs({"-s", "*", "shell", "pm", "install", "**"})});
    auto tasks = std::make_unique<TaskManager>(TaskWorkerFactory{});
    tasks->addAppMoveTasks({appMove("a.one", 1), appMove("c.three", 1)});
    // Once the call is logged the hung client is really running, so the abort below meets a live
    // process and not a move that has yet to begin.
    QTRY_COMPARE(m_env->adb->calls().size(), 1);

    QElapsedTimer clock;
    clock.start();
    tasks->abortAppMoves();
    QVERIFY(clock.elapsed() < 5000);   // the hung client was killed, not waited for
    QVERIFY(tasks->appMovesWaiting().isEmpty());
    QVERIFY(tasks->appMovesRunning().isEmpty());
    QVERIFY(!appMovesQueued());
    // The move that was stopped is back at its place; nothing else starts.
    QCOMPARE(m_db->value("select sdcard || ':' || movestatus from apps where packagename='a.one'"), QString("0:0"));
    // Gives the queue a chance to go on; the number of calls must stay at 1, so c.three was
    // dropped and not started.
    QCoreApplication::processEvents();
    QCOMPARE(m_env->adb->calls().size(), 1);

    // WLAN: the connection is aborted and the worker goes.
    FakePhoneAgent agent;
    agent.silence(QStringLiteral("app_move"));
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = agent.listen();
    selectPhone(QStringLiteral("127.0.0.1"));
    phoneRooted = true;
    // The same manager accepts new moves after an abort, now for the WLAN phone.
    tasks->addAppMoveTasks({appMove("a.one", 1)});
    // Makes sure the worker is waiting for an answer when the abort comes.
    QVERIFY(agent.waitForCommand(QStringLiteral("app_move")));
    tasks->abortAppMoves();
    // The manager is destroyed straight after the abort, and the database row must still come back
    // to 0:0; it may take a moment, hence the retrying check.
    tasks.reset();
    QTRY_COMPARE(m_db->value("select sdcard || ':' || movestatus from apps where packagename='a.one'"),
                 QString("0:0"));
}

void AppMovesTest::moveManagerKeepsOnePerPackage()
{
    AppMoveManager moves;
    // The second entry for a.one is dropped and the first one stays, so its target remains 1.
    moves.addAppMoves({appMove("a.one", 1), appMove("b.two", 0), appMove("a.one", 0)});
    // b.two is known from the call before, so only c.three is new: of five moves asked for, three
    // are kept.
    moves.addAppMoves({appMove("b.two", 1), appMove("c.three", 1)});
    QCOMPARE(moves.moves().size(), 3);
    QCOMPARE(moves.moves().at(0).target, 1);
    // The search goes by package name alone: this record has target 0 while the stored one has 1,
    // and it is still found at place 2. An unknown package gives -1.
    QCOMPARE(moves.indexOfTask(appMove("c.three", 0)), 2);
    QCOMPARE(moves.indexOfTask(appMove("d.four", 0)), -1);
}

QTEST_MAIN(AppMovesTest)
#include "tst_appmoves.moc"
