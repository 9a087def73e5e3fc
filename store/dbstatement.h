// One prepared statement on a gate connection, finalized on every path. Values go in only as
// bound parameters; text is bound and read as UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class DbStatement
{
public:
    DbStatement(sqlite3 *db, const char *sql);
    ~DbStatement();
    DbStatement(const DbStatement &) = delete;
    DbStatement &operator=(const DbStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Parameters are numbered from 1, as in SQLite.
    bool bindText(int index, const QString &value);
    bool bindInt(int index, int value);
    bool bindInt64(int index, qint64 value);
    // A number carried as text: decimal, 64-bit, 0 when the text is no number.
    bool bindIntText(int index, const QString &value);
    // A row's id carried as text: decimal, 64-bit. False, with nothing bound, when the text is no
    // number: the row has no id to be stored under.
    bool bindIdText(int index, const QString &value);
    bool bindDouble(int index, double value);
    bool bindNull(int index);

    // One step: true when a row is ready (SQLITE_ROW). done() tells a finished statement apart
    // from a failed one afterwards.
    bool next();
    bool done() const { return m_lastStep == 101; }
    // Runs a statement that returns no rows; true when it finished (SQLITE_DONE).
    bool run();
    // Ready for the next row of bindings.
    void reset();

    QString columnText(int index) const;
    int columnInt(int index) const;
    qint64 columnInt64(int index) const;
    double columnDouble(int index) const;
    bool columnIsNull(int index) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_lastStep = 0;
};

// The text that a number carried as text is bound as: decimal, 0 when it is no number.
int intFromText(const QString &text);
// The same in 64 bits; `ok` tells a number from a text that is none (blanks around it are allowed).
qint64 int64FromText(const QString &text, bool *ok = nullptr);
