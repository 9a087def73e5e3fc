/*
 * Changes a copy of the current reply database functions and installs it as the last step.
 * Starting from the current set keeps the entries that are not replaced here, so setReplyDatabase
 * must come after every change.
 */
#include "store/storedatabasehooks.h"

#include "agent/reply/replydatabase.h"
#include "store/appdatabase.h"
#include "store/contactdb.h"
#include "store/messagedb.h"
#include "store/phonedatabase.h"

void installStoreDatabaseHooks()
{
    ReplyDatabase database = replyDatabase();
    database.phoneDbPath = phoneDatabasePath;
    database.saveSms = [](const QString &path, const QList<STUTASMSROW> &rows) { return g_saveSms(path, rows); };
    database.replaceGroup = [](const QString &path, const QList<STUTAGROUP> &groups) {
        return g_replaceGroup(path, groups);
    };
    addAppDatabaseFunctions(&database);
    setReplyDatabase(database);
}
