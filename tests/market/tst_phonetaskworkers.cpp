// The uninstall and picture-push workers against the fake adb client, which answers as Debian's
// adb does: success on stdout with exit code 0, errors on stderr with exit code 1. Names with
// blanks or the word "error" are one argument each; a hung client is stopped by the time limit.
#include "core/commandcode.h"
#include "market/taskworkers.h"
#include "tasktestsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using testsupport::FakeAdb;
using testsupport::TaskTestEnv;
using testsupport::pictureTask;
using testsupport::uninstallTask;

namespace {

// Each worker is started with this serial, and uninstall() and push() expect it back as the
// argument after -s.
const QString serial = QStringLiteral("0123456789ABCDEF");

// Takes the task from the first argument of each emission, in the order sent. The uninstall and
// push status signals both carry the task first, so one helper serves both.
QStringList statuses(const QSignalSpy &spy)
{
    QStringList out;
    for (const QVariantList &args : spy)
        out << args.at(0).value<STUDOWNLOAD>().status;
    return out;
}

} // namespace

class PhoneTaskWorkersTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void uninstall_data();
    void uninstall();
    void uninstallOutput_data();
    void uninstallOutput();
    void push_data();
    void push();
    void abortStopsAHungClient();
    void deletingRunningWorkersKillsTheirClients();

private:
    // Runs the worker's posted start, then holds the event loop until its adb client has logged
    // the call: a short time limit cannot kill a hung client before it has said what it was called
    // with, however slow the machine is to start it. False when no call came.
    bool calledBeforeTheLimit(QObject &worker);

    // Built once in initTestCase() and shared by all tests and rows; init() clears what a row
    // leaves in the fake adb.
    std::unique_ptr<TaskTestEnv> m_env;
};

bool PhoneTaskWorkersTest::calledBeforeTheLimit(QObject &worker)
{
    // Delivers only the queued calls addressed to this worker. Timers and process events get no
    // turn here, so the time limit cannot fire yet.
    QCoreApplication::sendPostedEvents(&worker, QEvent::MetaCall);
    return m_env->adb->waitForCallsHoldingEvents(1);
}

void PhoneTaskWorkersTest::initTestCase()
{
    m_env = std::make_unique<TaskTestEnv>();
}

// Qt Test runs this before each data row too, so a rule, a logged call or a 300 ms limit of one
// row does not reach the next.
void PhoneTaskWorkersTest::init()
{
    m_env->adb->setRules({});
    m_env->adb->clearCalls();
    taskTimeouts() = TaskTimeouts();
}

// The ok column is the outcome, while adbCalled separates a name refused beforehand from a call
// that adb answered with a failure.
void PhoneTaskWorkersTest::uninstall_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("adbCalled");

    const QJsonObject succeeds = FakeAdb::uninstallSucceeds();
    QTest::newRow("Success") << "com.example.notes" << succeeds << true << true;
    QTest::newRow("Failure [DELETE_FAILED_INTERNAL_ERROR]")
        << "com.example.notes" << FakeAdb::uninstallFails() << false << true;
    // This helper's pattern begins at the command, while rule() and hangs() below are given -s and
    // the serial as well.
    QTest::newRow("device not found") << "com.example.notes" << FakeAdb::deviceNotFound({"uninstall", "*"}) << false
                                      << true;
    // Silence counts as a failure: the uninstall succeeded only if the client said so.
    QTest::newRow("nothing said") << "com.example.notes"
                                  << FakeAdb::rule({"-s", "*", "uninstall", "*"}, QString()) << false << true;
    QTest::newRow("hung client") << "com.example.notes" << FakeAdb::hangs({"-s", "*", "uninstall", "*"}) << false
                                 << true;
    // Names that are no package names never reach adb.
    QTest::newRow("blank") << "com.example notes" << succeeds << false << false;
    QTest::newRow("quote") << "com.example.\"notes" << succeeds << false << false;
    // adb would read a name with a leading dash as an option; uninstall -k keeps the app's data.
    QTest::newRow("option") << "-k" << succeeds << false << false;
    // The dot gives this one two parts like a package name, so a check for dots alone would let
    // the option through.
    QTest::newRow("option with dots") << "--user.0" << succeeds << false << false;
    QTest::newRow("empty") << "" << succeeds << false << false;
}

void PhoneTaskWorkersTest::uninstall()
{
    QFETCH(QString, package);
    QFETCH(QJsonObject, rule);
    QFETCH(bool, ok);
    QFETCH(bool, adbCalled);
    m_env->adb->addRule(rule);
    // Only the hung client meets the limit; a busy machine may be slow to start the others.
    if (rule.contains(QStringLiteral("sleepMs")))
        taskTimeouts().uninstallMs = 300;

    AppUninstall worker;
    // The spies are attached before the task is set, so a status sent from setUninstallTask()
    // would be counted as well.
    QSignalSpy status(&worker, &UninstallWorker::signalUninstallStatus);
    QSignalSpy done(&worker, &UninstallWorker::signalUninstallRet);
    worker.setUninstallTask(uninstallTask(package), serial);
    worker.start();
    // Has to come before done.wait(): once the event loop runs, the 300 ms limit may kill the
    // client before its call is logged.
    if (rule.contains(QStringLiteral("sleepMs")))
        QVERIFY(calledBeforeTheLimit(worker));
    // wait() counts only signals that arrive while it waits, so the result must come from the
    // event loop and not from within start(), for refused names too. The two minutes only bound a
    // stuck run.
    QVERIFY(done.wait(120000));
    // Both steps are reported in every row, even when the name is refused and adb is never
    // started.
    QCOMPARE(statuses(status), QStringList({"43", "44"}));
    const STUDOWNLOAD task = done.at(0).at(0).value<STUDOWNLOAD>();
    QCOMPARE(task.status, ok ? QStringLiteral("45") : QStringLiteral("42"));
    QCOMPARE(done.at(0).at(1).toBool(), ok);
    // The reason is 5 for each failure here, whether adb refused, said nothing, hung or was never
    // called.
    QCOMPARE(done.at(0).at(2).toString(), ok ? QStringLiteral("0") : QStringLiteral("5"));
    QCOMPARE(task.appname, QStringLiteral("Notes"));
    // Comparing the whole call list shows that the package is one argument and that no second
    // attempt was made.
    if (adbCalled)
        QCOMPARE(m_env->adb->calls(), QList<QStringList>({{"-s", serial, "uninstall", package}}));
    else
        QVERIFY(m_env->adb->calls().isEmpty());
    // One more turn of the event loop lets a second result show up, such as one from the end of a
    // killed client.
    QCoreApplication::processEvents();
    QCOMPARE(done.size(), 1);
}

// Text and exit code must agree: Success with exit code 1 fails, and so does a Failure line with
// exit code 0.
void PhoneTaskWorkersTest::uninstallOutput_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("ok");

    QTest::newRow("Success") << QByteArray("Success\n") << 0 << true;
    QTest::newRow("Success with CRLF") << QByteArray("Success\r\n") << 0 << true;
    QTest::newRow("Success but exit 1") << QByteArray("Success\n") << 1 << false;
    QTest::newRow("Failure") << QByteArray("Failure [DELETE_FAILED_INTERNAL_ERROR]\n") << 0 << false;
    // A search that ignores case would find "success" inside this word.
    QTest::newRow("success inside another word") << QByteArray("Unsuccessful\n") << 0 << false;
    QTest::newRow("nothing") << QByteArray() << 0 << false;
}

void PhoneTaskWorkersTest::uninstallOutput()
{
    QFETCH(QByteArray, out);
    QFETCH(int, exitCode);
    QTEST(AppUninstall::uninstallSucceeded(out, exitCode, false), "ok");
    // With the third argument set, even Success with exit code 0 must not count.
    QVERIFY(!AppUninstall::uninstallSucceeded(out, exitCode, true));
}

// No adbCalled column is needed, since each of these rows reaches adb.
void PhoneTaskWorkersTest::push_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<bool>("ok");

    QTest::newRow("pushed") << "200357.jpg" << FakeAdb::pushSucceeds() << true;
    QTest::newRow("adb: error, exit 1") << "200357.jpg" << FakeAdb::pushFails() << false;
    QTest::newRow("device not found") << "200357.jpg" << FakeAdb::deviceNotFound({"push", "*", "*"}) << false;
    // The outcome must not hang on finding "error" anywhere in adb's text, because adb may repeat
    // the file's name there.
    QTest::newRow("blanks and error in the name") << "my error pic 2.jpg" << FakeAdb::pushSucceeds() << true;
    // Without adb's "pushed" line nothing says the file arrived.
    QTest::newRow("nothing said") << "200357.jpg" << FakeAdb::rule({"-s", "*", "push", "*", "*"}, QString()) << false;
    QTest::newRow("hung client") << "200357.jpg" << FakeAdb::hangs({"-s", "*", "push", "*", "*"}) << false;
}

void PhoneTaskWorkersTest::push()
{
    QFETCH(QString, name);
    QFETCH(QJsonObject, rule);
    QFETCH(bool, ok);
    m_env->adb->addRule(rule);
    if (rule.contains(QStringLiteral("sleepMs")))
        taskTimeouts().pushMs = 300;
    const QString file = m_env->home() + QStringLiteral("/download/pictures/") + name;
    TaskTestEnv::write(file, "jpeg bytes");

    STUDOWNLOAD task;
    task.softid = QStringLiteral("57");
    task.imarkettype = 2003;
    task.idownloadtype = DOWNLOADPIC;
    // 24 is what a finished picture download reports; the worker has to go on to 31 and 32 by
    // itself.
    task.status = QStringLiteral("24");
    PicPush worker;
    QSignalSpy status(&worker, &PushWorker::signalPicPushStatus);
    QSignalSpy done(&worker, &PushWorker::signalPicPushReturn);
    worker.setTask(task, file, serial);
    worker.start();
    if (rule.contains(QStringLiteral("sleepMs")))
        QVERIFY(calledBeforeTheLimit(worker));
    QVERIFY(done.wait(120000));
    QCOMPARE(statuses(status), QStringList({"31", "32"}));
    QCOMPARE(done.at(0).at(0).value<STUDOWNLOAD>().status, ok ? QStringLiteral("33") : QStringLiteral("35"));
    QCOMPARE(done.at(0).at(1).toString(), file);
    QCOMPARE(done.at(0).at(2).toString(), ok ? QStringLiteral("0") : QStringLiteral("5"));
    // The path stays one argument even with blanks in it. The trailing slash names a folder, so
    // the picture keeps its file name on the phone.
    QCOMPARE(m_env->adb->calls(), QList<QStringList>({{"-s", serial, "push", file, "/sdcard/DCIM/"}}));
}

void PhoneTaskWorkersTest::abortStopsAHungClient()
{
    // The time limits keep their defaults here, so that abort() and not a short limit ends the
    // client.
    m_env->adb->addRule(FakeAdb::hangs({"-s", "*", "uninstall", "*"}));
    AppUninstall worker;
    QSignalSpy done(&worker, &UninstallWorker::signalUninstallRet);
    QSignalSpy status(&worker, &UninstallWorker::signalUninstallStatus);
    worker.setUninstallTask(uninstallTask(QStringLiteral("com.example.notes")), serial);
    worker.start();
    // The client must be running before the abort, otherwise there would be nothing to kill.
    QTRY_COMPARE_WITH_TIMEOUT(m_env->adb->calls().size(), 1, 10000);
    QElapsedTimer clock;
    clock.start();
    worker.abort();
    // Killed, not waited for: the client would have slept a minute.
    QVERIFY(clock.elapsed() < 5000);
    // Gives a late end of the killed client the chance to be reported; an aborted worker must stay
    // silent.
    QCoreApplication::processEvents();
    QVERIFY(done.isEmpty());
}

// A phone change releases the running install, push and uninstall: each is deleted with its adb
// still running, which must be killed without its end reaching the half-destroyed worker.
void PhoneTaskWorkersTest::deletingRunningWorkersKillsTheirClients()
{
    // One rule has to hang install, push and uninstall, whose argument counts differ, hence the **
    // after the serial.
    m_env->adb->addRule(FakeAdb::hangs({"-s", "*", "**"}));
    const QString file = m_env->home() + QStringLiteral("/download/pictures/200357.jpg");
    TaskTestEnv::write(file, "jpeg bytes");
    const STUDOWNLOAD picture = pictureTask(QStringLiteral("57"));

    auto *setup = new AppSetup;
    QSignalSpy setupDone(setup, &SetupWorker::signalSetupReturn);
    setup->setSetupTask(uninstallTask(QStringLiteral("com.example.notes")), file, serial, 0, STUDECOMPRESSION(), false);
    setup->start();
    auto *push = new PicPush;
    QSignalSpy pushDone(push, &PushWorker::signalPicPushReturn);
    push->setTask(picture, file, serial);
    push->start();
    auto *uninstall = new AppUninstall;
    QSignalSpy uninstallDone(uninstall, &UninstallWorker::signalUninstallRet);
    uninstall->setUninstallTask(uninstallTask(QStringLiteral("com.example.notes")), serial);
    uninstall->start();
    // Three logged calls mean that three clients are running; deleting earlier could miss the case
    // under test.
    QTRY_COMPARE_WITH_TIMEOUT(m_env->adb->calls().size(), 3, 10000);

    QElapsedTimer clock;
    clock.start();
    // The five seconds cover all three destructors together, so none of them may wait for its
    // client's sleep to end.
    delete setup;
    delete push;
    delete uninstall;
    QVERIFY(clock.elapsed() < 5000);
    // A signal sent during destruction would be in the spies by now, and afterwards the sender is
    // gone, so no further event loop turn is needed.
    QVERIFY(setupDone.isEmpty());
    QVERIFY(pushDone.isEmpty());
    QVERIFY(uninstallDone.isEmpty());
}

QTEST_MAIN(PhoneTaskWorkersTest)
#include "tst_phonetaskworkers.moc"
