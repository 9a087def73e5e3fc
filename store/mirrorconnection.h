// Connection settings of the mirror's writers.
#pragma once

class DbConnection;

// The mirror is rebuilt from the phone on every connection, so its bulk writes trade a little
// durability for speed: no sync at every journal step, only at commit.
void tuneMirrorWriter(DbConnection &db);
