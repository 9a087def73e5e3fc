/*
 * Deletes and counts rows of the calls table, and lists calls joined in memory to the contacts
 * that own their numbers. Both listings take their rows from readCalls and then compare numbers
 * only in the form callMatchNumber gives, so a difference in spelling does not hide a match.
 * attachContact copies the contact's fields, after which a call still without a name shows its
 * number.
 */
#include "store/calllogdb.h"

#include "store/contactdb.h"
#include "store/dbstatement.h"
#include "store/messagelists.h"
#include "store/sharedtexts.h"
#include "store/sqliteadmin.h"

#include <QHash>
#include <QSet>

namespace {

// The statement must select id, number, date, duration, type, new and sim in this order, since the
// columns are read by position.
int readCalls(const QString &path, const char *sql, QList<STUTACALLLOG> *calls)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement query(db.handle(), sql);
    if (!query.isValid())
        return -1;
    // The calls of a caller share the number.
    TextPool numbers;
    while (query.next()) {
        STUTACALLLOG call;
        call.id = QString::number(query.columnInt(0));
        call.number = numbers.shared(query.columnText(1));
        // A date in milliseconds does not fit a 32-bit int, so it stays text while the small
        // numbers pass through int.
        call.date = query.columnText(2);
        call.duration = sharedNumberText(query.columnInt(3));
        call.type = sharedNumberText(query.columnInt(4));
        call.newFlag = sharedNumberText(query.columnInt(5));
        call.sim = sharedNumberText(query.columnInt(6));
        calls->append(call);
    }
    return 0;
}

// Overwrites the name even with an empty one, so the fallback to the number has to come after this
// call.
void attachContact(STUTACALLLOG &call, const STUTACONTACTDATA &contact)
{
    call.contactId = contact.id;
    call.name = contact.name;
    call.photoFile = contact.photoUrl;
    call.pinyin = contact.firstLetter;
}

} // namespace

QString callMatchNumber(const QString &number)
{
    QString normal = number;
    // Separators go first so that a prefix is seen however it is written: "+86 555-12" becomes
    // "+8655512", then "55512", the same as "86 55512".
    normal.remove(QLatin1Char('-'));
    normal.remove(QLatin1Char(' '));
    if (normal.startsWith(QLatin1String("86")))
        normal.remove(0, 2);
    if (normal.startsWith(QLatin1String("+86")))
        normal.remove(0, 3);
    return normal;
}

int g_deleteCalls(const QString &path, const QStringList &ids)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen() || !db.exec("begin immediate"))
        return -1;
    {
        DbStatement drop(db.handle(), "delete from calls where _id = ?");
        if (!drop.isValid())
            return -1;
        for (const QString &id : ids) {
            if (!drop.bindIntText(1, id) || !drop.run())
                return -1;
            // SQLite refuses to bind a statement that has run and was not reset.
            drop.reset();
        }
    }
    return db.exec("commit") ? 0 : -1;
}

int g_getCallCountsByType(const QString &path, QMap<int, int> *counts)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement query(db.handle(), "select type,count(*) from calls group by type");
    if (!query.isValid())
        return -1;
    while (query.next())
        counts->insert(query.columnInt(0), query.columnInt(1));
    return 0;
}

int g_getAllCalls(const QString &path, QList<STUTACALLLOG> *calls)
{
    const int first = calls->size();
    if (readCalls(path, "select f._id,f.number,f.date,f.duration,f.type,f.new,f.sim from calls f where f.type in (1,2,3)",
                  calls) != 0)
        return -1;
    QList<STUTACONTACTDATA> contacts;
    if (g_getContactList(path, &contacts) != 0)
        return -1;

    // The first contact (in list order) that has the number wins, as a walk over the contacts
    // would find it; looked up in a table instead of compared call by call.
    QHash<QString, int> owner;
    for (int c = 0; c < contacts.size(); ++c) {
        for (const QString &number : contacts.at(c).addresses) {
            const QString key = callMatchNumber(number);
            // QHash::insert would replace the earlier index; with contacts 0 and 3 sharing a
            // number, the check keeps 0.
            if (!owner.contains(key))
                owner.insert(key, c);
        }
    }
    // Rows the caller already had lie before first and stay as they are.
    for (int i = first; i < calls->size(); ++i) {
        STUTACALLLOG &call = (*calls)[i];
        const auto match = owner.constFind(callMatchNumber(call.number));
        if (match != owner.constEnd())
            attachContact(call, contacts.at(match.value()));
        if (call.name.isEmpty())
            call.name = call.number;
    }
    return 0;
}

int g_getCallsOfContact(const QString &path, int contactId, QList<STUTACALLLOG> *calls)
{
    QList<STUTACALLLOG> all;
    // The whole table is read and filtered here because the comparison form is computed in C++,
    // not stored with the call.
    if (readCalls(path, "select _id,number,date,duration,type,new,sim from calls", &all) != 0)
        return -1;
    QList<STUTACONTACTDATA> contacts;
    if (g_getContactById(path, contactId, &contacts) != 0)
        return -1;
    // Cleared only after both reads succeeded, so a -1 leaves the caller's list unchanged.
    calls->clear();
    if (contacts.isEmpty() || contacts.first().addresses.isEmpty())
        return 0;
    const STUTACONTACTDATA &contact = contacts.first();
    QSet<QString> numbers;
    for (const QString &number : contact.addresses)
        numbers.insert(callMatchNumber(number));
    for (STUTACALLLOG &call : all) {
        if (!numbers.contains(callMatchNumber(call.number)))
            continue;
        attachContact(call, contact);
        if (call.name.isEmpty())
            call.name = call.number;
        calls->append(call);
    }
    return 0;
}
