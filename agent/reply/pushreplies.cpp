/*
 * Turns a pushed change message into rows to store and ids to delete, then applies them to the
 * selected phone's database. readEntries does the shared walk and sorts entries by their state;
 * each class's read supplies only the mapping from an entry to its row. The parse methods take
 * that result and do the writing, skipping a call when its list is empty. Contacts and app changes
 * differ: changed contacts and the package name go back to the caller instead of being stored
 * here.
 */
#include "agent/reply/pushreplies.h"

#include "agent/reply/jsonreader.h"
#include "core/appenv.h"
#include "core/filehelpers.h"
#include "store/bulkwriters.h"
#include "store/calllogdb.h"
#include "store/contactdb.h"
#include "store/dbstatement.h"
#include "store/messagedb.h"
#include "store/phonedatabase.h"

namespace {

// The ids of a deletion entry that name a row; "6,7" after a ";" split names none and would be
// bound as 0.
QStringList numericIds(const QString &text)
{
    QStringList ids;
    for (const QString &id : splitList(text)) {
        bool numeric = false;
        // Only the flag matters here; the id itself is passed on as trimmed text. Empty pieces are
        // dropped silently, other non-numbers leave a trace line.
        int64FromText(id, &numeric);
        if (numeric)
            ids << id.trimmed();
        else if (!id.isEmpty())
            AppTrace(2, __FILE__, __LINE__, 0, QStringLiteral("pushed deletion id skipped: no number"));
    }
    return ids;
}

// Messages and calls share this default: a missing or empty "sim" is stored as "-1", so the column
// never gets an empty text.
QString simOf(const JsonValue &entry)
{
    const QString sim = entry.memberText("sim");
    return sim.isEmpty() ? QStringLiteral("-1") : sim;
}

// Walks the message's entries in order: new and changed ones go to makeRow (which may decline the
// row), the ids of every deletion entry are collected.
template <class Row, class MakeRow>
PushChanges<Row> readEntries(const QString &message, MakeRow makeRow)
{
    PushChanges<Row> changes;
    JsonDocument document;
    // A message that does not parse gives empty lists, which the callers treat as nothing to do.
    if (!document.parseAgentReply(message))
        return changes;
    // The member's name is not looked at, so entries may be called anything, and entries that
    // repeat a name are all handled, in order.
    document.root().forEachMember([&](const JsonMember &member) {
        const JsonValue entry = member.valueOf();
        if (!entry.isObject())
            return;   // "flag" and anything else that is no entry
        // Compared as text, so the number 1 and the string "1" both match. An entry with no state,
        // or with another one, is ignored.
        const QString state = entry.memberText("state");
        if (state == QLatin1String("1") || state == QLatin1String("2")) {
            Row row;
            // The row is added only when makeRow returns true; a declined entry leaves no
            // half-filled row behind.
            if (makeRow(entry, &row))
                changes.changed << row;
        } else if (state == QLatin1String("3")) {
            // Appends to what earlier entries gave: an entry with id "4" and a later one with id
            // "9" end as 4, 9.
            changes.deletedIds << numericIds(entry.memberText("id"));
        }
    });
    return changes;
}

} // namespace

PushChanges<STUTASMSROW> RESTALongConnection::read(const QString &message)
{
    return readEntries<STUTASMSROW>(message, [](const JsonValue &entry, STUTASMSROW *row) {
        row->id = entry.memberText("id");
        row->thread_id = entry.memberText("thread_id");
        row->address = entry.memberText("address");
        row->date = entry.memberText("date");
        row->read = entry.memberText("read");
        row->status = entry.memberText("status");
        row->type = entry.memberText("type");
        row->body = entry.memberText("body");
        row->sim = simOf(entry);
        row->recipient_ids = entry.memberText("recipient_ids");
        return true;
    });
}

void RESTALongConnection::parse(QString message)
{
    // Everything is read before the first write. Saving comes before deleting, so a message that
    // is both changed and deleted in one push ends up deleted.
    const PushChanges<STUTASMSROW> changes = read(message);
    const QString path = phoneDatabasePath();
    if (!changes.changed.isEmpty())
        g_saveSms(path, changes.changed);
    if (!changes.deletedIds.isEmpty())
        g_deleteSms(path, changes.deletedIds);
}

QString RESTALongConnectionSoft::parse(QString message)
{
    QString packageName;
    JsonDocument document;
    if (document.parseAgentReply(message)) {
        // Only top-level members are checked. Each match overwrites the one before, and a message
        // that cannot be parsed leaves the name empty.
        document.root().forEachMember([&](const JsonMember &member) {
            if (member.nameIs("packageName"))
                packageName = member.valueOf().text();
        });
    }
    return packageName;
}

PushChanges<STUTARAWCONTACT> RESTALongConnectionContactsChange::read(const QString &message)
{
    return readEntries<STUTARAWCONTACT>(message, [](const JsonValue &entry, STUTARAWCONTACT *row) {
        // A changed contact's "id" can hold a list like a deletion's, and the first piece is used:
        // "12;34" gives "12". value(0) yields an empty text when the list is empty, where at(0)
        // would not be allowed.
        row->contactId = splitList(entry.memberText("id")).value(0);
        row->starred = entry.memberText("starred");
        return true;
    });
}

QList<STUTARAWCONTACT> RESTALongConnectionContactsChange::parse(QString message)
{
    const PushChanges<STUTARAWCONTACT> changes = read(message);
    // Only the deletions are written here. The caller has to deal with the returned contacts, or
    // those changes are lost.
    if (!changes.deletedIds.isEmpty())
        g_deleteContacts(phoneDatabasePath(), changes.deletedIds);
    return changes.changed;
}

PushChanges<STUTACALL> RESTALongConnectionCalllogChange::read(const QString &message)
{
    return readEntries<STUTACALL>(message, [](const JsonValue &entry, STUTACALL *row) {
        // New and changed calls carry their id in "_id", while readEntries takes the ids of
        // deleted ones from "id". The two names are not interchangeable.
        row->id = entry.memberText("_id");
        row->number = entry.memberText("number");
        row->type = entry.memberText("type");
        row->date = entry.memberText("date");
        row->duration = entry.memberText("duration");
        row->name = entry.memberText("name");
        row->numberType = entry.memberText("numbertype");
        row->newFlag = entry.memberText("new");
        row->sim = simOf(entry);
        // A missing duration reads as "" and passes; only the exact text "-1" is held back.
        // Deletion entries never get here, so they need no duration.
        return !row->id.isEmpty() && row->duration != QLatin1String("-1");
    });
}

void RESTALongConnectionCalllogChange::parse(QString message)
{
    // As with messages, rows are stored first and deletions run last, so a deletion wins over a
    // change to the same call.
    const PushChanges<STUTACALL> changes = read(message);
    const QString path = phoneDatabasePath();
    if (!changes.changed.isEmpty())
        g_insertChangedCalls(path, changes.changed);
    if (!changes.deletedIds.isEmpty())
        g_deleteCalls(path, changes.deletedIds);
}

PushChanges<STUTAGROUP> RESTALongConnectionGroupChange::read(const QString &message)
{
    return readEntries<STUTAGROUP>(message, [](const JsonValue &entry, STUTAGROUP *row) {
        row->id = entry.memberText("_id");
        row->title = entry.memberText("title");
        // A group without an id is dropped, since the id is what its stored row is replaced by. An
        // empty title is accepted.
        return !row->id.isEmpty();
    });
}

void RESTALongConnectionGroupChange::parse(QString message)
{
    const PushChanges<STUTAGROUP> changes = read(message);
    const QString path = phoneDatabasePath();
    if (!changes.changed.isEmpty())
        g_replaceGroup(path, changes.changed);
    if (!changes.deletedIds.isEmpty())
        g_deleteGroups(path, changes.deletedIds);
}

QStringList RESTALongConnectionThreadsDelete::read(const QString &message)
{
    // Only deletions count for conversations. The callback declines each new or changed entry, so
    // int is a mere filler for the row type and the changed list stays empty.
    return readEntries<int>(message, [](const JsonValue &, int *) { return false; }).deletedIds;
}

void RESTALongConnectionThreadsDelete::parse(QString message)
{
    const QStringList ids = read(message);
    if (!ids.isEmpty())
        g_deleteThreads(phoneDatabasePath(), ids);
}

// Like the functions below, this makes a parser on the stack for a single message, so nothing
// carries over from one message to the next.
void parseLongConnectionReply(const QString &message)
{
    RESTALongConnection parser;
    parser.parse(message);
}

QString parseLongConnectionSoftReply(const QString &message)
{
    RESTALongConnectionSoft parser;
    return parser.parse(message);
}

QList<STUTARAWCONTACT> parseLongConnectionContactsChangeReply(const QString &message)
{
    RESTALongConnectionContactsChange parser;
    return parser.parse(message);
}

void parseLongConnectionCalllogChangeReply(const QString &message)
{
    RESTALongConnectionCalllogChange parser;
    parser.parse(message);
}

void parseLongConnectionGroupChangeReply(const QString &message)
{
    RESTALongConnectionGroupChange parser;
    parser.parse(message);
}

void parseLongConnectionThreadsDeleteReply(const QString &message)
{
    RESTALongConnectionThreadsDelete parser;
    parser.parse(message);
}
