#include "store/sqliteadmin.h"

#include <QFile>

#include <chrono>

#include <sqlite3.h>

sqliteAdmin *dbAdmin = nullptr;

sqliteAdmin *dbAdminInstance()
{
    static std::mutex creation;
    std::lock_guard<std::mutex> locker(creation);
    if (!dbAdmin)
        dbAdmin = new sqliteAdmin;   // never deleted: database calls may run until the process ends
    return dbAdmin;
}

sqliteAdmin::sqliteAdmin(QObject *parent)
    : QThread(parent)
{
}

sqliteAdmin::~sqliteAdmin()
{
    quit();
    wait();
}

void sqliteAdmin::run()
{
    {
        std::unique_lock<std::mutex> locker(m_lock);
        m_running = true;
    }
    exec();
}

void sqliteAdmin::stop()
{
    {
        std::unique_lock<std::mutex> locker(m_lock);
        m_running = false;
    }
    // The thread sits in its event loop: end it now, not at the process's end.
    quit();
}

int sqliteAdmin::readerCount() const
{
    std::unique_lock<std::mutex> locker(m_lock);
    return m_readers;
}

bool sqliteAdmin::writerActive() const
{
    std::unique_lock<std::mutex> locker(m_lock);
    return m_writer;
}

int sqliteAdmin::readersWaiting() const
{
    std::unique_lock<std::mutex> locker(m_lock);
    return m_readersWaiting;
}

int sqliteAdmin::writersWaiting() const
{
    std::unique_lock<std::mutex> locker(m_lock);
    return m_writersWaiting;
}

int sqliteAdmin::open(const QString &path, int mode, sqlite3 **db)
{
    return open(path, mode, db, std::function<bool()>());
}

int sqliteAdmin::open(const QString &path, int mode, sqlite3 **db, const std::function<bool()> &keepWaiting)
{
    *db = nullptr;
    int flags = 0;
    {
        std::unique_lock<std::mutex> locker(m_lock);
        // One wait on the gate: without keepWaiting until woken, else in slices that ask it.
        const auto waitOnce = [&] {
            if (!keepWaiting) {
                m_changed.wait(locker);
                return true;
            }
            m_changed.wait_for(locker, std::chrono::milliseconds(20));
            return keepWaiting();
        };
        if (mode == DbModeRead) {
            ++m_readersWaiting;
            while (m_writer || m_writersWaiting > 0) {
                if (!waitOnce()) {
                    --m_readersWaiting;
                    return SQLITE_BUSY;
                }
            }
            --m_readersWaiting;
            ++m_readers;
            // Without the create flag: a read never makes a missing database. Read-write all the
            // same, so a reader can recover the journal a crashed writer left behind.
            flags = SQLITE_OPEN_READWRITE;
        } else if (mode == DbModeWrite) {
            ++m_writersWaiting;
            while (m_writer || m_readers > 0) {
                if (!waitOnce()) {
                    --m_writersWaiting;
                    m_changed.notify_all();   // readers held back by this writer may go on
                    return SQLITE_BUSY;
                }
            }
            --m_writersWaiting;
            m_writer = true;
            flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        } else {
            return SQLITE_MISUSE;
        }
    }
    const int result = sqlite3_open_v2(path.toUtf8().constData(), db, flags, nullptr);
    if (*db)
        sqlite3_busy_timeout(*db, busyTimeoutMs);
    // A phone's mirror holds its contacts and messages: the owner's alone. SQLite gives its
    // journal files the database file's mode.
    if (result == SQLITE_OK && mode == DbModeWrite) {
        QFile file(path);
        if (file.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                   | QFileDevice::WriteUser))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return result;
}

int sqliteAdmin::close(sqlite3 *db, int mode)
{
    // sqlite3_close fails only while statements are unfinalized; the handle is then released
    // once they are, instead of keeping the file open behind the gate.
    const int result = sqlite3_close_v2(db);
    std::unique_lock<std::mutex> locker(m_lock);
    if (mode == DbModeWrite) {
        m_writer = false;
        m_changed.notify_all();
    } else if (mode == DbModeRead) {
        if (m_readers > 0 && --m_readers == 0)
            m_changed.notify_all();
    }
    return result;
}

DbConnection::DbConnection(const QString &path, int mode)
    : m_mode(mode)
{
    m_ok = dbAdminInstance()->open(path, mode, &m_db) == SQLITE_OK;
}

DbConnection::DbConnection(const QString &path, int mode, const std::function<bool()> &keepWaiting)
    : m_mode(mode)
{
    const int result = dbAdminInstance()->open(path, mode, &m_db, keepWaiting);
    m_ok = result == SQLITE_OK;
    // Given up at the gate: nothing was opened and the gate was not passed, so nothing to close.
    if (result == SQLITE_BUSY && !m_db)
        m_closed = true;
}

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_ok = false;
    dbAdmin->close(m_db, m_mode);
    m_db = nullptr;
}

bool DbConnection::exec(const char *sql)
{
    return m_ok && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
