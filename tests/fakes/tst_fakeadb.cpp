// The fake adb client itself: rule matching, counted rules, outputs, exit codes, files and its log.
#include "fakes/fakeadb.h"

#include <QProcess>
#include <QtTest>

using testsupport::FakeAdb;

namespace {

// Holds what one client run gave; exit keeps -1 until run() fills it, a value no test here
// expects.
struct Result
{
    QByteArray out;
    QByteArray err;
    int exit = -1;
};

// Starts the client as a real child process and blocks until it ends or 10 seconds are up. Both
// streams are read after that and kept apart, so a test can check stdout and stderr separately.
Result run(const FakeAdb &adb, const QStringList &args)
{
    QProcess process;
    process.start(adb.clientPath(), args);
    process.waitForFinished(10000);
    return Result{process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode()};
}

} // namespace

class FakeAdbTest : public QObject
{
    Q_OBJECT

private slots:
    void rulesAndLog();
    void filesInAndOut();
};

void FakeAdbTest::rulesAndLog()
{
    FakeAdb adb;
    // The first two rules share one pattern. The first has a count of 1, so it answers a single
    // call and the next matching call falls through to "later".
    adb.setRules({FakeAdb::rule({"-s", "*", "shell", "pm", "**"}, "first\n", 0, QString(), 1),
                  FakeAdb::rule({"-s", "*", "shell", "pm", "**"}, "later\n"),
                  FakeAdb::rule({"forward", "tcp:1", "tcp:1"}, "", 1, "cannot bind\n")});
    QCOMPARE(run(adb, {"-s", "S", "shell", "pm", "list", "packages"}).out, QByteArray("first\n"));
    // Nothing follows "pm" here, so this also shows that "**" matches an empty rest.
    QCOMPARE(run(adb, {"-s", "S", "shell", "pm"}).out, QByteArray("later\n"));
    const Result failed = run(adb, {"forward", "tcp:1", "tcp:1"});
    QCOMPARE(failed.exit, 1);
    QCOMPARE(failed.err, QByteArray("cannot bind\n"));
    // The third rule needs three words, so this shorter call matches no rule: the client then
    // exits with 0 and prints nothing.
    const Result unmatched = run(adb, {"forward", "tcp:1"});
    QCOMPARE(unmatched.exit, 0);
    QVERIFY(unmatched.out.isEmpty());
    // The log holds one argument list for each run, in order, and includes the call that no rule
    // matched.
    const QList<QStringList> calls = {{"-s", "S", "shell", "pm", "list", "packages"},
                                      {"-s", "S", "shell", "pm"},
                                      {"forward", "tcp:1", "tcp:1"},
                                      {"forward", "tcp:1"}};
    QCOMPARE(adb.calls(), calls);
    adb.clearCalls();
    QVERIFY(adb.calls().isEmpty());
}

void FakeAdbTest::filesInAndOut()
{
    FakeAdb adb;
    QTemporaryDir dir;
    const QString bytes = dir.path() + QStringLiteral("/bytes");
    QFile file(bytes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string: 3 bytes and the 6 of " frame" make 9.
    file.write(QByteArray("\x00\x01\xff frame", 9));
    file.close();
    QJsonObject screencap = FakeAdb::rule({"exec-out", "screencap"}, QString());
    screencap.insert(QStringLiteral("stdoutFile"), bytes);
    QJsonObject pull = FakeAdb::rule({"pull", "*", "*"}, QStringLiteral("1 file pulled\n"));
    // Arguments count from 0: in "pull", "/sdcard/a.txt", local, number 2 is the local path, so
    // that is where the client writes "contents".
    pull.insert(QStringLiteral("writeArg"), 2);
    pull.insert(QStringLiteral("writeText"), QStringLiteral("contents"));
    adb.setRules({screencap, pull});
    QCOMPARE(run(adb, {"exec-out", "screencap"}).out, QByteArray("\x00\x01\xff frame", 9));
    const QString local = dir.path() + QStringLiteral("/local copy.txt");
    run(adb, {"pull", "/sdcard/a.txt", local});
    QFile pulled(local);
    QVERIFY(pulled.open(QIODevice::ReadOnly));
    QCOMPARE(pulled.readAll(), QByteArray("contents"));
}

QTEST_GUILESS_MAIN(FakeAdbTest)
#include "tst_fakeadb.moc"
