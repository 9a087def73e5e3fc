/*
 * Connects the reply parsers to the store by filling the function members of a ReplyDatabase with
 * calls to the store's own functions. The parsers thus reach the local database through that
 * record alone.
 */
#include "store/processors/storedatabasehooks.h"

#include "agent/reply/replydatabase.h"
#include "store/appdatabase.h"
#include "store/contactdb.h"
#include "store/messagedb.h"
#include "store/phonedatabase.h"

// Sets only the five app functions and leaves the other members of the record as they are, so it
// can be combined with other setup code.
void addAppDatabaseFunctions(ReplyDatabase *database)
{
    database->getAllApps = [](const QString &path, QList<STUAPPDETAILSINFO> *apps) { return g_getAllApps(path, apps); };
    database->deleteApps = [](const QString &path, const QStringList &packages) { return g_deleteApps(path, packages); };
    // Despite its name this hook calls the store's list replacement, while replaceApps below takes
    // a single app.
    database->insertApps = [](const QString &path, const QList<STUAPPDETAILSINFO> &apps) {
        return g_replaceAppList(path, apps);
    };
    database->replaceApps = [](const QString &path, const STUAPPDETAILSINFO &app) { return g_replaceApps(path, app); };
    database->insertAppIcons = [](const QString &path, const QMap<QString, QString> &icons) {
        return g_replaceAppIconList(path, icons);
    };
}

void installStoreDatabaseHooks()
{
    // Starts from the installed record, so functions set earlier by others survive; a fresh record
    // would drop them.
    ReplyDatabase database = replyDatabase();
    database.phoneDbPath = phoneDatabasePath;
    database.saveSms = [](const QString &path, const QList<STUTASMSROW> &rows) { return g_saveSms(path, rows); };
    database.replaceGroup = [](const QString &path, const QList<STUTAGROUP> &groups) {
        return g_replaceGroup(path, groups);
    };
    addAppDatabaseFunctions(&database);
    // Installed only once the record is filled, so no half-filled set is handed over.
    setReplyDatabase(database);
}
