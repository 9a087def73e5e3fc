#include "store/replydatabasesetup.h"

#include "agent/reply/replydatabase.h"
#include "store/appdatabase.h"
#include "store/phonedatabase.h"

void installStoreReplyDatabase()
{
    ReplyDatabase database;
    database.phoneDbPath = [] { return phoneDatabasePath(); };
    // Each group of tables adds its functions here as it is built.
    addAppDatabaseFunctions(&database);
    setReplyDatabase(database);
}
