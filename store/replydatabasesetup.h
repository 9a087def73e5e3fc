// Gives the reply parsers their local-database functions: the selected phone's database file and
// the writers and readers the store has built. Called once at start-up.
#pragma once

void installStoreReplyDatabase();
