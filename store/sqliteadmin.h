// The database gate: every connection to a phone's local database is opened and closed here,
// so that any number of readers or one writer use the file at a time.
#pragma once

#include <QString>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

struct sqlite3;

// Open modes of the gate.
enum DbOpenMode { DbModeRead = 1, DbModeWrite = 2 };

class sqliteAdmin : public QThread
{
public:
    explicit sqliteAdmin(QObject *parent = nullptr);
    ~sqliteAdmin() override;

    // Waits at the gate for the mode, then opens the file into *db and returns SQLite's result
    // (0 = success). The gate is passed even when the open fails: the caller closes in the same
    // mode on every path. A read never creates a missing file; a write does. An unknown mode is
    // refused (SQLITE_MISUSE, *db null) and neither counts nor waits. A write open leaves the file
    // owner-only (0600).
    int open(const QString &path, int mode, sqlite3 **db);
    // The same, for a caller that may have to stop waiting (a phone that went away, a time limit):
    // keepWaiting is asked every few milliseconds while the gate is closed; once it says no, the
    // open gives up with SQLITE_BUSY, *db null, without passing the gate (nothing to close).
    int open(const QString &path, int mode, sqlite3 **db, const std::function<bool()> &keepWaiting);
    // Closes the handle (a null handle is fine; an open transaction is rolled back) and leaves the
    // gate in the mode it was opened with. Returns sqlite3_close's result.
    int close(sqlite3 *db, int mode);
    // Clears the running flag and ends the thread's event loop; open and close keep working afterwards.
    void stop();

    // A snapshot of the gate's counters, for the shutdown check and the tests.
    int readerCount() const;
    bool writerActive() const;
    int readersWaiting() const;
    int writersWaiting() const;

    // How long a connection waits for SQLite's own file lock (another process) before giving up.
    static constexpr int busyTimeoutMs = 5000;

protected:
    void run() override;

private:
    bool m_running = false;
    // The counters below are tested and changed only under this mutex, in one step.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_readers = 0;
    int m_readersWaiting = 0;
    int m_writersWaiting = 0;   // waiting writers hold new readers back, so reads never starve a write
    bool m_writer = false;
};

// The one gate of the program. The start-up takes it through dbAdminInstance() and starts it
// before any database function runs; the gate also works unstarted (tests, tools).
extern sqliteAdmin *dbAdmin;
sqliteAdmin *dbAdminInstance();

// A connection through the gate that closes in the mode it opened, on every path.
//   DbConnection db(path, DbModeRead);
//   if (!db.isOpen()) return -1;
class DbConnection
{
public:
    DbConnection(const QString &path, int mode);
    // Gives up waiting at the gate once keepWaiting says no (see sqliteAdmin::open); isOpen() false.
    DbConnection(const QString &path, int mode, const std::function<bool()> &keepWaiting);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    bool isOpen() const { return m_ok; }
    sqlite3 *handle() const { return m_db; }
    // Runs SQL text that carries no outside values ("begin immediate", "commit", fixed DDL).
    bool exec(const char *sql);
    // Closes now; later calls and the destructor do nothing.
    void close();

private:
    sqlite3 *m_db = nullptr;
    int m_mode;
    bool m_ok = false;
    bool m_closed = false;   // also when the gate was never passed
};
