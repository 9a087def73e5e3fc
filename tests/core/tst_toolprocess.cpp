// Running an external tool: its output and error kept apart or merged, its exit code, a tool that
// cannot start, its input at its end, and a tool that leaves a program running on its pipes.
#include "core/toolprocess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class ToolProcessTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { std::signal(SIGPIPE, SIG_IGN); }
    void runs_data();
    void runs();
    void missingProgramDoesNotStart();
    void endsWithTheToolNotWithWhatItLeftRunning();
    void timeLimitKillsTheTool();
};

void ToolProcessTest::runs_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("errorOutput");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("output and error apart") << "echo out; echo err >&2" << false << QByteArray("out\n")
                                            << QByteArray("err\n") << 0;
    QTest::newRow("merged in order") << "echo one; echo two >&2; echo three" << true
                                     << QByteArray("one\ntwo\nthree\n") << QByteArray() << 0;
    QTest::newRow("exit code") << "echo failed >&2; exit 3" << false << QByteArray() << QByteArray("failed\n") << 3;
    // Its input is at its end: a tool reading it goes on at once.
    QTest::newRow("input at its end") << "cat; echo after" << false << QByteArray("after\n") << QByteArray() << 0;
    QTest::newRow("ended by a signal") << "echo before; kill -9 $$" << false << QByteArray("before\n")
                                       << QByteArray() << -1;
    // More than a pipe holds: the tool is read while it writes, nothing is lost.
    QTest::newRow("large output") << "head -c 1000000 /dev/zero | tr '\\0' x" << false
                                  << QByteArray(1000000, 'x') << QByteArray() << 0;
    // This process ignores SIGPIPE (as Qt's network code makes the program do); the tool does not:
    // "yes" ends quietly when its reader goes, where with the signal ignored it would complain.
    QTest::newRow("broken pipe not ignored") << "yes | head -c 3; echo" << false << QByteArray("y\ny\n")
                                             << QByteArray() << 0;
}

void ToolProcessTest::runs()
{
    QFETCH(QString, script);
    QFETCH(bool, merge);
    int started = 0;
    const ToolRun run = runTool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, 60000, merge,
                                [&started] { ++started; });
    QVERIFY(run.started);
    QVERIFY(run.finished);
    QCOMPARE(started, 1);
    QTEST(run.output, "output");
    QTEST(run.errorOutput, "errorOutput");
    QTEST(run.exitCode, "exitCode");
}

void ToolProcessTest::missingProgramDoesNotStart()
{
    bool called = false;
    const ToolRun run = runTool(QStringLiteral("/nonexistent/tool"), {}, 60000, false, [&called] { called = true; });
    QVERIFY(!run.started);
    QVERIFY(!run.finished);
    QVERIFY(!called);
    QVERIFY(!run.succeeded());
}

void ToolProcessTest::endsWithTheToolNotWithWhatItLeftRunning()
{
    // As "adb start-server" does: the tool starts a program that keeps its output pipe and goes.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const ToolRun run = runTool(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("sleep 600 & echo $! > '%1'; echo started").arg(pidFile)},
        300000);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const int leftRunning = file.readAll().trimmed().toInt();
    QVERIFY(leftRunning > 0);
    ::kill(leftRunning, SIGKILL);
    // Without the tool's own end being watched this would be cut at the time limit, not finished.
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, QByteArray("started\n"));
}

void ToolProcessTest::timeLimitKillsTheTool()
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const ToolRun run = runTool(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1'; exec sleep 600").arg(pidFile)},
                                2000);
    QVERIFY(run.started);
    QVERIFY(!run.finished);
    QCOMPARE(run.exitCode, -1);
    QFile file(pidFile);
    if (file.open(QIODevice::ReadOnly)) {   // on a busy machine the shell may not have got that far
        const int pid = file.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), -1);   // killed and reaped
    }
}

QTEST_GUILESS_MAIN(ToolProcessTest)
#include "tst_toolprocess.moc"
