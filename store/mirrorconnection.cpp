#include "store/mirrorconnection.h"

#include "store/sqliteadmin.h"

void tuneMirrorWriter(DbConnection &db)
{
    // Kept in the rollback-journal mode: a write-ahead log left behind by a crash could be
    // replayed into the fresh file of the next connection, which replaces the old one.
    db.exec("pragma synchronous=NORMAL");
}
