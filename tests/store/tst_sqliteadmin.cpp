// The database gate: readers together, a writer alone, no lost write, no busy database.
#include "store/dbstatement.h"
#include "store/sqliteadmin.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

#include <atomic>
#include <functional>

namespace {

// Runs a function on a thread of its own.
class Worker : public QThread
{
public:
    explicit Worker(std::function<void()> body) : m_body(std::move(body)) {}
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

void createTable(const QString &path)
{
    DbConnection db(path, DbModeWrite);
    QVERIFY(db.isOpen());
    QVERIFY(db.exec("create table t (writer INTEGER, n INTEGER)"));
}

} // namespace

class SqliteAdminTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readersTogether();
    void writerWaitsForReaders();
    void readerWaitsForWriter();
    void waitingWriterHoldsNewReadersBack();
    void waitingWriterCanGiveUp();
    void failedOpens_data();
    void failedOpens();
    void unknownMode();
    void stopKeepsTheGateWorking();
    void stopEndsTheThreadAtOnce();
    void writtenDatabaseIsOwnerOnly();
    void stress();

private:
    QTemporaryDir m_dir;
    QString m_db;
    sqliteAdmin *gate() { return dbAdminInstance(); }
};

void SqliteAdminTest::init()
{
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("phone-%1").arg(QTest::currentTestFunction()) + QString::fromLatin1(QTest::currentDataTag()));
    createTable(m_db);
}

void SqliteAdminTest::cleanup()
{
    QCOMPARE(gate()->readerCount(), 0);
    QCOMPARE(gate()->writerActive(), false);
    QCOMPARE(gate()->readersWaiting(), 0);
    QCOMPARE(gate()->writersWaiting(), 0);
}

void SqliteAdminTest::readersTogether()
{
    DbConnection first(m_db, DbModeRead);
    DbConnection second(m_db, DbModeRead);
    QVERIFY(first.isOpen() && second.isOpen());
    QCOMPARE(gate()->readerCount(), 2);
    first.close();
    QCOMPARE(gate()->readerCount(), 1);
    second.close();
    QCOMPARE(gate()->readerCount(), 0);
}

void SqliteAdminTest::writerWaitsForReaders()
{
    auto *reader = new DbConnection(m_db, DbModeRead);
    QAtomicInt writerIn = 0;
    Worker writer([&] {
        DbConnection db(m_db, DbModeWrite);
        writerIn = 1;
        QCOMPARE(gate()->readerCount(), 0);
    });
    writer.start();
    QTRY_COMPARE(gate()->writersWaiting(), 1);
    QCOMPARE(int(writerIn), 0);          // it is waiting, so it cannot be in
    QCOMPARE(gate()->writerActive(), false);
    delete reader;
    QVERIFY(writer.wait(5000));
    QCOMPARE(int(writerIn), 1);
}

void SqliteAdminTest::readerWaitsForWriter()
{
    auto *writerConnection = new DbConnection(m_db, DbModeWrite);
    QVERIFY(gate()->writerActive());
    QAtomicInt readerIn = 0;
    Worker reader([&] {
        DbConnection db(m_db, DbModeRead);
        readerIn = 1;
        QCOMPARE(gate()->writerActive(), false);
    });
    reader.start();
    QTRY_COMPARE(gate()->readersWaiting(), 1);
    QCOMPARE(int(readerIn), 0);
    delete writerConnection;
    QVERIFY(reader.wait(5000));
    QCOMPARE(int(readerIn), 1);
}

void SqliteAdminTest::waitingWriterHoldsNewReadersBack()
{
    auto *firstReader = new DbConnection(m_db, DbModeRead);
    QStringList order;
    QMutex orderLock;
    auto note = [&](const QString &what) { QMutexLocker l(&orderLock); order << what; };
    Worker writer([&] { DbConnection db(m_db, DbModeWrite); note("writer"); });
    writer.start();
    QTRY_COMPARE(gate()->writersWaiting(), 1);
    Worker lateReader([&] { DbConnection db(m_db, DbModeRead); note("late reader"); });
    lateReader.start();
    QTRY_COMPARE(gate()->readersWaiting(), 1);
    QCOMPARE(gate()->readerCount(), 1);   // not admitted past the waiting writer
    delete firstReader;
    QVERIFY(writer.wait(5000));
    QVERIFY(lateReader.wait(5000));
    QCOMPARE(order, (QStringList{"writer", "late reader"}));
}

void SqliteAdminTest::waitingWriterCanGiveUp()
{
    // A writer that stops waiting (its exchange was aborted) leaves the gate as if it never came:
    // the readers it held back go on, and nothing is closed for it.
    auto *firstReader = new DbConnection(m_db, DbModeRead);
    QAtomicInt keepWaiting(1);
    std::atomic<bool> opened{true};
    Worker writer([&] {
        DbConnection db(m_db, DbModeWrite, [&] { return keepWaiting.loadRelaxed() != 0; });
        opened = db.isOpen();
    });
    writer.start();
    QTRY_COMPARE(gate()->writersWaiting(), 1);
    Worker lateReader([&] { DbConnection db(m_db, DbModeRead); });
    lateReader.start();
    QTRY_COMPARE(gate()->readersWaiting(), 1);
    keepWaiting = 0;
    QVERIFY(writer.wait(5000));
    QVERIFY(!opened.load());
    QVERIFY(lateReader.wait(5000));   // admitted while the first reader still reads
    QCOMPARE(gate()->readerCount(), 1);
    delete firstReader;
    DbConnection next(m_db, DbModeWrite, [] { return false; });   // the gate is free: no waiting asked
    QVERIFY(next.isOpen());
}

void SqliteAdminTest::failedOpens_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("missingFolder");
    QTest::newRow("write, no folder") << int(DbModeWrite) << true;
    QTest::newRow("read, no folder") << int(DbModeRead) << true;
    QTest::newRow("read, no file") << int(DbModeRead) << false;
}

void SqliteAdminTest::failedOpens()
{
    QFETCH(int, mode);
    QFETCH(bool, missingFolder);
    const QString path = m_dir.filePath(missingFolder ? "nowhere/phone" : "absent-phone");
    sqlite3 *db = nullptr;
    QVERIFY(gate()->open(path, mode, &db) != SQLITE_OK);
    gate()->close(db, mode);
    // A read never creates the file it looks for.
    QVERIFY(!QFile::exists(path));
    // The gate is as before: the next write passes at once.
    DbConnection next(m_db, DbModeWrite);
    QVERIFY(next.isOpen());
}

void SqliteAdminTest::unknownMode()
{
    sqlite3 *db = nullptr;
    QCOMPARE(gate()->open(m_db, 3, &db), SQLITE_MISUSE);
    QVERIFY(!db);
    DbConnection reader(m_db, DbModeRead);
    gate()->close(db, 3);
    QCOMPARE(gate()->readerCount(), 1);   // closing in the unknown mode took nobody's place
}

void SqliteAdminTest::stopKeepsTheGateWorking()
{
    gate()->stop();
    DbConnection db(m_db, DbModeWrite);
    QVERIFY(db.isOpen());
    QVERIFY(db.exec("insert into t values (0, 0)"));
}

void SqliteAdminTest::stopEndsTheThreadAtOnce()
{
    // A gate of its own: the program's one keeps serving the other tests.
    sqliteAdmin gate;
    gate.start();
    QTest::qWait(50);
    QElapsedTimer timer;
    timer.start();
    gate.stop();
    QVERIFY(gate.wait(QDeadlineTimer(5000)));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

void SqliteAdminTest::writtenDatabaseIsOwnerOnly()
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser;
    // A new mirror (made by init) and an old one left readable by others, once written to.
    QCOMPARE(QFile::permissions(m_db), ownerOnly);
    QVERIFY(QFile::setPermissions(m_db, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        DbConnection reader(m_db, DbModeRead);
        QVERIFY(reader.isOpen());
    }
    QVERIFY(QFile::permissions(m_db) & QFileDevice::ReadOther);   // a read changes nothing
    {
        DbConnection writer(m_db, DbModeWrite);
        QVERIFY(writer.isOpen());
        QVERIFY(writer.exec("begin immediate"));
        QVERIFY(writer.exec("insert into t values (1, 1)"));
        // The journal SQLite makes for the transaction takes the database's mode.
        const QString journal = m_db + QStringLiteral("-journal");
        QVERIFY(QFile::exists(journal));
        QCOMPARE(QFile::permissions(journal), ownerOnly);
        QVERIFY(writer.exec("commit"));
    }
    QCOMPARE(QFile::permissions(m_db), ownerOnly);
}

void SqliteAdminTest::stress()
{
    // Several threads read and write through the gate at once. Each writer appends its own
    // numbered rows in transactions; readers check that a writer's rows are always complete
    // (never a half-done transaction). Nothing may fail or see a busy database.
    constexpr int writers = 4, readers = 4, writesEach = 40, readsEach = 60;
    QAtomicInt failures = 0;
    QSemaphore go;
    QList<Worker *> workers;
    for (int w = 0; w < writers; ++w) {
        workers << new Worker([&, w] {
            go.acquire();
            for (int n = 0; n < writesEach; ++n) {
                DbConnection db(m_db, DbModeWrite);
                DbStatement insert(db.handle(), "insert into t values (?, ?)");
                // Alone at the gate: no reader and nobody else writing.
                bool ok = db.isOpen() && gate()->readerCount() == 0 && db.exec("begin immediate") && insert.isValid();
                for (int part = 0; ok && part < 2; ++part) {   // two rows per write: n and -n
                    ok = insert.bindInt(1, w + 1) && insert.bindInt(2, part ? -n : n) && insert.run();
                    insert.reset();
                }
                if (!(ok && db.exec("commit")))
                    failures.fetchAndAddOrdered(1);
            }
        });
    }
    for (int r = 0; r < readers; ++r) {
        workers << new Worker([&] {
            go.acquire();
            for (int n = 0; n < readsEach; ++n) {
                DbConnection db(m_db, DbModeRead);
                DbStatement sum(db.handle(), "select count(*), ifnull(sum(n), 0) from t where writer > 0");
                if (!db.isOpen() || gate()->writerActive() || !sum.next() || sum.columnInt(0) % 2 != 0
                    || sum.columnInt(1) != 0)
                    failures.fetchAndAddOrdered(1);
            }
        });
    }
    for (Worker *worker : workers)
        worker->start();
    go.release(writers + readers);
    for (Worker *worker : workers) {
        QVERIFY(worker->wait(60000));
        delete worker;
    }
    QCOMPARE(int(failures), 0);
    DbConnection db(m_db, DbModeRead);
    DbStatement count(db.handle(), "select count(*) from t where writer > 0");
    QVERIFY(count.next());
    QCOMPARE(count.columnInt(0), writers * writesEach * 2);
}

QTEST_GUILESS_MAIN(SqliteAdminTest)
#include "tst_sqliteadmin.moc"
