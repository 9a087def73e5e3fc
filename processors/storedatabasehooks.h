// Hands the reply side the database functions of the store that it calls through ReplyDatabase.
#pragma once

struct ReplyDatabase;

// Installs the selected phone's database path, g_saveSms, g_replaceGroup, the app tables' and the
// message lists' functions into the reply side's hooks, keeping the hooks installed by others, and
// gives the local queries the program-wide lists. Called once at start-up.
void installStoreDatabaseHooks();

// Puts the app tables' functions into the reply parsers' database functions.
void addAppDatabaseFunctions(ReplyDatabase *database);

// Puts the message and conversation list readers into the reply parsers' database functions.
void addMessageListFunctions(ReplyDatabase *database);
// Lets the local queries read and refill the program-wide lists (store/mirrorlists.h).
void installMirrorLists();
