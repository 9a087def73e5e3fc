// The writer of the table pulls: rows go from the agent's bytes into the phone's mirror. Each array
// of a pull is unescaped and parsed where it lies (no copy of its text, numbers converted once) and
// every row is bound on one prepared statement into a scratch file of the pull's own beside the
// mirror; at the pull's end the table is emptied and filled from it in one transaction. The pull
// is stored whole at its end, or the table stays as it was; the database gate is held only for
// that swap, so a pull that streams for long keeps no other table from being stored.
//
// A row is one JSON object; its values are stored as the agent's original client read them: a
// string as it stands, a number in its shortest script form ("5", "1.5", "1e+21"), true/false/null
// as "true"/"false"/"null", an array as its elements joined by ",", an object as
// "[object Object]", a missing member as "". Integer columns take that text as a 64-bit decimal
// (0 when it is none; "sim" -1 when empty). A row whose key ("_id"; "contact_id" for raw contacts)
// is empty is skipped; one whose key is no number is traced and skipped; a repeated member keeps
// its last value. An array that is not made of objects, or anything that is no JSON array, fails
// the pull.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The tables the eight pulls fill.
enum class MirrorTable { RawContacts, Data, Calls, Groups, Threads, Sms, CanonicalAddresses, Constants };

// The table of a pull's command code; false for any other code.
bool mirrorTableOfCode(int code, MirrorTable *table);

class MirrorTableStream
{
public:
    MirrorTableStream(MirrorTable table, const QString &databasePath);
    ~MirrorTableStream();   // anything not committed is rolled back
    MirrorTableStream(const MirrorTableStream &) = delete;
    MirrorTableStream &operator=(const MirrorTableStream &) = delete;

    // One array of rows in the agent's escaped text, as it came between two "$". The bytes are
    // unescaped and parsed in place (overwritten); bytes[length] must be writable. The first array
    // opens the scratch file (owner-only, no wait at the database gate). False when the array
    // cannot be stored: the scratch file goes and every later call fails too.
    bool addPart(char *bytes, size_t length);
    // Replaces the table with what the arrays gave (an empty table when none came), waiting at the
    // database gate while keepWaiting says so. 0, or -1 after any failure. The constants' pull then
    // makes the contact views.
    int finish(const std::function<bool()> &keepWaiting = {});
    // Drops whatever was begun; the table stays as it was.
    void abandon();

    struct Private;   // the writer's state, with the row reader (mirrortablestream.cpp)

private:
    std::unique_ptr<Private> d;
};

// A whole reply of a pull as it was received (escaped agent text ending in "$", end markers
// removed or not), stored through a MirrorTableStream: its result.
int storeTablePullReply(MirrorTable table, const QString &databasePath, const QByteArray &reply);
