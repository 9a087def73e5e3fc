#include "store/sqlfile.h"

#include "core/appenv.h"
#include "store/sqliteadmin.h"

#include <QFile>

#include <sqlite3.h>

int g_execSqlFile(QString dbPath, QString scriptPath)
{
    DbConnection db(dbPath, DbModeWrite);
    if (!db.isOpen() || !db.exec("begin immediate;"))
        return -1;
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return -1;   // the open transaction goes with the connection

    while (!script.atEnd()) {
        QByteArray line = script.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // The script's bytes are executed as they stand: the file is in the same 8-bit encoding
        // as the text the program stores.
        if (sqlite3_exec(db.handle(), line.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            db.exec("rollback;");
            return -1;
        }
    }
    if (!db.exec("commit;")) {
        db.exec("rollback;");
        return -1;
    }
    return 0;
}

QString createDbScriptPath()
{
    return appHomeDir() + QStringLiteral("/Resources/sqlfile/createdb");
}

QString clearDbScriptPath()
{
    return appHomeDir() + QStringLiteral("/Resources/sqlfile/cleardb");
}

int g_createDb(QString dbPath)
{
    return g_execSqlFile(dbPath, createDbScriptPath());
}

int g_clearDb(QString dbPath)
{
    return g_execSqlFile(dbPath, clearDbScriptPath());
}
