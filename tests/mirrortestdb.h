// A phone database for the store's tests: a fresh file made by the shipped createdb script, set as
// the selected phone's database, with plain reading helpers that go around the gate (the gate is
// idle whenever a test reads).
#pragma once

#include "store/contactviews.h"
#include "store/dbstatement.h"
#include "store/phonedatabase.h"
#include "store/sqlfile.h"
#include "store/sqliteadmin.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace testsupport {

class MirrorTestDb
{
public:
    MirrorTestDb()
    {
        static int counter = 0;
        m_path = m_dir.filePath(QStringLiteral("PHONE%1").arg(++counter));
        m_created = g_execSqlFile(m_path, QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/createdb")) == 0;
        setPhoneDatabasePath(m_path);
    }

    bool isValid() const { return m_created; }
    QString path() const { return m_path; }

    bool exec(const QString &sql) const
    {
        sqlite3 *db = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 60000);   // the program may be committing: wait, as its readers do
        const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    // Every row of the query, each column as text ("<null>" for NULL).
    QList<QStringList> rows(const QString &sql) const
    {
        QList<QStringList> out;
        sqlite3 *db = nullptr;
        sqlite3_open(m_path.toUtf8().constData(), &db);
        sqlite3_busy_timeout(db, 60000);   // the program may be committing: wait, as its readers do
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                row << (text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)) : QStringLiteral("<null>"));
            }
            out << row;
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    }

    QStringList column(const QString &sql) const
    {
        QStringList out;
        for (const QStringList &row : rows(sql))
            out << row.value(0);
        return out;
    }

    QString value(const QString &sql) const { return column(sql).value(0); }

    // The constants of a common phone, and the contact views made from them.
    void addStandardConstants() const
    {
        QStringList values;
        for (const auto &entry : standardConstants())
            values << QStringLiteral("(%1,'%2')").arg(entry.first).arg(entry.second);
        exec(QStringLiteral("insert into consttypes(_id,type) values ") + values.join(','));
        createAllContactViews(m_path);
    }

    static QList<QPair<int, QString>> standardConstants()
    {
        return {
            {1, "data1"},  {2, "data2"},  {3, "data3"},  {4, "data1"},  {5, "data5"},  {6, "data6"},
            {7, "data1"},  {8, "data1"},  {9, "data2"},  {10, "data3"}, {11, "data2"}, {12, "data3"},
            {13, "data1"}, {14, "data2"}, {15, "data3"}, {16, "data1"}, {17, "data1"}, {18, "data1"},
            {19, "vnd.android.cursor.item/name"},
            {20, "vnd.android.cursor.item/group_membership"},
            {21, "vnd.android.cursor.item/email_v2"},
            {22, "vnd.android.cursor.item/phone_v2"},
            {23, "vnd.android.cursor.item/organization"},
            {24, "vnd.android.cursor.item/im"},
            {25, "vnd.android.cursor.item/postal-address_v2"},
            {26, "vnd.android.cursor.item/note"},
        };
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_created = false;
};

inline bool gateIdle()
{
    return dbAdminInstance()->readerCount() == 0 && !dbAdminInstance()->writerActive();
}

} // namespace testsupport
