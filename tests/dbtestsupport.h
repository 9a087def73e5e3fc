// Reading a phone database in tests.
#pragma once

#include "store/dbstatement.h"
#include "store/sqliteadmin.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The first column of every row a query gives on a database file, as text.
inline QStringList columnValues(const QString &databasePath, const char *sql)
{
    QStringList out;
    DbConnection db(databasePath, DbModeRead);
    DbStatement select(db.handle(), sql);
    while (select.next())
        out << select.columnText(0);
    return out;
}

} // namespace testsupport
