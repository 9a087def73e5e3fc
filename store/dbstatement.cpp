/*
 * Wraps one SQLite statement from prepare to finalize. After a failed prepare the handle is null,
 * and the binds, next() and run() then return false, so callers may chain them with &&. The column
 * readers have no such check and belong after a next() that returned true. A statement used again
 * needs reset() before its new bindings.
 */
#include "store/dbstatement.h"

#include <sqlite3.h>

// A value outside 32 bits counts as no number: " 12 " gives 12, "3000000000" gives 0.
int intFromText(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

qint64 int64FromText(const QString &text, bool *ok)
{
    bool parsed = false;
    const qint64 value = text.trimmed().toLongLong(&parsed, 10);
    if (ok)
        *ok = parsed;
    return parsed ? value : 0;
}

DbStatement::DbStatement(sqlite3 *db, const char *sql)
{
    if (!db || sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

DbStatement::~DbStatement()
{
    sqlite3_finalize(m_stmt);
}

bool DbStatement::bindText(int index, const QString &value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because this buffer ends with
    // the call. A null QString is bound as empty text, not as NULL.
    const QByteArray bytes = value.toUtf8();
    return m_stmt && sqlite3_bind_text(m_stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool DbStatement::bindInt(int index, int value)
{
    return m_stmt && sqlite3_bind_int(m_stmt, index, value) == SQLITE_OK;
}

bool DbStatement::bindInt64(int index, qint64 value)
{
    return m_stmt && sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

bool DbStatement::bindIntText(int index, const QString &value)
{
    return bindInt64(index, int64FromText(value));
}

bool DbStatement::bindIdText(int index, const QString &value)
{
    bool ok = false;
    const qint64 id = int64FromText(value, &ok);
    return ok && bindInt64(index, id);
}

bool DbStatement::bindDouble(int index, double value)
{
    return m_stmt && sqlite3_bind_double(m_stmt, index, value) == SQLITE_OK;
}

bool DbStatement::bindNull(int index)
{
    return m_stmt && sqlite3_bind_null(m_stmt, index) == SQLITE_OK;
}

bool DbStatement::next()
{
    if (!m_stmt)
        return false;
    m_lastStep = sqlite3_step(m_stmt);
    return m_lastStep == SQLITE_ROW;
}

bool DbStatement::run()
{
    // A statement that yields a row makes this false, as only SQLITE_DONE counts.
    next();
    return m_lastStep == SQLITE_DONE;
}

void DbStatement::reset()
{
    if (m_stmt) {
        // SQLite refuses new bindings on a stepped statement until it is reset. Clearing keeps the
        // previous row's values from leaking into the next.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    m_lastStep = 0;
}

QString DbStatement::columnText(int index) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    if (!text)
        return QString();
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index));
}

int DbStatement::columnInt(int index) const
{
    return sqlite3_column_int(m_stmt, index);
}

double DbStatement::columnDouble(int index) const
{
    return sqlite3_column_double(m_stmt, index);
}

bool DbStatement::columnIsNull(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

qint64 DbStatement::columnInt64(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}
