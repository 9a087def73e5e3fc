/*
 * Reads and writes contacts, their groups, stars and photo paths in the local database. Reading
 * goes mostly through views, while writing puts one row per item into the data table, with the
 * mimetype and the column names looked up in consttypes. Functions that take a path open their own
 * connection; those that take a handle work on the caller's, and the ones that write rely on the
 * caller's transaction. Updating a contact means deleting its rows and inserting the new ones
 * before a single commit.
 */
#include "store/contactdb.h"

#include "store/contactviews.h"
#include "store/dbstatement.h"
#include "store/sqliteadmin.h"

#include <memory>

// Held as UTF-8 bytes, so it is decoded with fromUtf8 where it is bound as a title.
const char ungroupedTitle[] = "未分组";

namespace {

// consttypes ids of the value columns and kind strings of contact data.
enum ConstType : int {
    // The Type, Label and Value entries give column names. Their order differs between kinds
    // (OrgValue precedes OrgType, LocationValue comes last), so ids are passed by name and not by
    // counting up from the first.
    NoteValue = 1,
    LocationType = 2, LocationLabel = 3, LocationValue = 4,
    ImType = 5, ImLabel = 6, ImValue = 7,
    OrgValue = 8, OrgType = 9, OrgLabel = 10,
    NumberType = 11, NumberLabel = 12, NumberValue = 13,
    EmailType = 14, EmailLabel = 15, EmailValue = 16,
    GroupValue = 17, NameValue = 18,
    // The Kind entries give the mimetype text that marks a data row, not a column.
    NameKind = 19, GroupKind = 20, EmailKind = 21, NumberKind = 22,
    OrgKind = 23, ImKind = 24, LocationKind = 25, NoteKind = 26,
};

// An id without an entry gives an empty text; as a column name that fails the check in
// KindRowWriter.
QString typeText(const std::map<int, QString> &types, int id)
{
    const auto it = types.find(id);
    return it == types.end() ? QString() : it->second;
}

// Takes the four-letter text "null" for a missing value. The comparison is exact, so "NULL" stays
// as it is.
QString nullAsEmpty(const QString &text)
{
    return text == QLatin1String("null") ? QString() : text;
}

// A view's type column as the detail gives it: below 1 (or no number) is "0".
QString itemType(const QString &text, int offset = 0)
{
    // The offset is added before the limit is tested: with offset 1 a stored "0" gives "1" and
    // "-1" gives "0". With offset 0 a type of 1 or more keeps its original text.
    const int value = intFromText(text) + offset;
    if (value < 1)
        return QStringLiteral("0");
    return offset == 0 ? text : QString::number(value);
}

// For a single run: the statement lives only inside the call, so it is gone before the caller
// commits.
int runBound(sqlite3 *db, const char *sql, int first, int second)
{
    DbStatement statement(db, sql);
    return statement.bindInt(1, first) && statement.bindInt(2, second) && statement.run() ? 0 : -1;
}

int runBound(sqlite3 *db, const char *sql, int value)
{
    DbStatement statement(db, sql);
    return statement.bindInt(1, value) && statement.run() ? 0 : -1;
}

// One contact item of a detail: "select a.contact_id,a.type,a.title,<value> from <view> a where ...".
int readItems(sqlite3 *db, const char *sql, int contactId, QList<STUTACONTACTITEM> *items, int typeOffset = 0)
{
    // The statement must select contact id, type, title and value in this order and take the
    // contact id as its one parameter. Only the label has "null" turned into an empty text; the
    // value stays as stored.
    DbStatement query(db, sql);
    if (!query.isValid() || !query.bindInt(1, contactId))
        return -1;
    while (query.next()) {
        STUTACONTACTITEM item;
        item.contactId = QString::number(query.columnInt(0));
        item.type = itemType(query.columnText(1), typeOffset);
        item.label = nullAsEmpty(query.columnText(2));
        item.value = query.columnText(3);
        items->append(item);
    }
    return 0;
}

// A data row of one kind with up to three value columns named by consttypes. A column name that is
// not one of data1..data11 fails the row: the name goes into the statement text.
class KindRowWriter
{
public:
    // A constructor cannot return -1, so a bad column name leaves m_statement empty and the
    // failure shows at the first write(). Nothing has been prepared by then.
    KindRowWriter(sqlite3 *db, const std::map<int, QString> &types, int kindId, std::initializer_list<int> columnIds)
        : m_kind(typeText(types, kindId))
    {
        QStringList columns;
        for (int id : columnIds) {
            const QString column = typeText(types, id);
            if (!isDataValueColumn(column))
                return;
            columns << column;
        }
        // Parameters 1 and 2 are the mimetype and the contact id. Three columns add three more
        // marks, which gives values(?,?,?,?,?).
        QString sql = QStringLiteral("insert into data(mimetype,raw_contact_id,%1) values(?,?").arg(columns.join(','));
        for (int i = 0; i < columns.size(); ++i)
            sql += QStringLiteral(",?");
        sql += QLatin1Char(')');
        m_statement.reset(new DbStatement(db, sql.toUtf8().constData()));
    }

    // The values must come in the order of the constructor's column ids, one for each column;
    // value i goes to parameter 3 + i, after the two fixed ones.
    int write(int contactId, const QStringList &values)
    {
        if (!m_statement || !m_statement->isValid())
            return -1;
        bool ok = m_statement->bindText(1, m_kind) && m_statement->bindInt(2, contactId);
        for (int i = 0; ok && i < values.size(); ++i)
            ok = m_statement->bindText(3 + i, values.at(i));
        ok = ok && m_statement->run();
        // Reset after a failure too, so the writer can take another row; the outcome is already
        // held in ok.
        m_statement->reset();
        return ok ? 0 : -1;
    }

private:
    QString m_kind;
    std::unique_ptr<DbStatement> m_statement;
};

int writeItems(sqlite3 *db, const std::map<int, QString> &types, int contactId, const QList<STUTACONTACTITEM> &items,
               int kind, int typeColumn, int labelColumn, int valueColumn, int typeOffset = 0)
{
    // Leaving before the writer is built means that a kind without items needs no entries in
    // consttypes.
    if (items.isEmpty())
        return 0;
    KindRowWriter writer(db, types, kind, {typeColumn, labelColumn, valueColumn});
    for (const STUTACONTACTITEM &item : items) {
        // An offset of -1 undoes the +1 of reading: type "1" is stored as "0". A "0" is stored as
        // "-1", which itemType gives back as "0". Without an offset the text is stored untouched.
        const QString type = typeOffset == 0 ? item.type : QString::number(intFromText(item.type) + typeOffset);
        if (writer.write(contactId, {type, item.label, item.value}) != 0)
            return -1;
    }
    return 0;
}

// Appends the v_contacts rows of the statement (contact id bound when given).
int readContactRows(sqlite3 *db, const char *sql, const int *contactId, QList<STUTACONTACTDATA> *contacts)
{
    // A null contactId stands for a statement without a parameter. Only id, spelling, photo and
    // star are filled here; numbers, groups and name are up to the caller. firstLetter receives
    // the whole text of the second column, which both callers select as fullspelling.
    DbStatement query(db, sql);
    if (!query.isValid() || (contactId && !query.bindInt(1, *contactId)))
        return -1;
    while (query.next()) {
        STUTACONTACTDATA contact;
        contact.id = QString::number(query.columnInt(0));
        contact.firstLetter = query.columnText(1);
        contact.photoUrl = query.columnText(2);
        contact.star = QString::number(query.columnInt(3));
        contacts->append(contact);
    }
    return 0;
}

// The statement should give one row, as count(*) without grouping does; on failure before that row
// *count keeps its old value.
int readCount(const QString &path, const char *sql, int *count)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement query(db.handle(), sql);
    if (!query.isValid())
        return -1;
    while (query.next())
        *count = query.columnInt(0);
    return 0;
}

// Write connection, "begin immediate", work(handle), "commit".
template <class Work>
int inTransaction(const QString &path, Work work)
{
    // "begin immediate" takes the write lock at the start, so a competing writer is met before
    // work has changed anything. Statements created inside work end when it returns, ahead of the
    // commit. A result other than 0 from work leaves without committing.
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen() || !db.exec("begin immediate"))
        return -1;
    if (work(db.handle()) != 0)
        return -1;
    return db.exec("commit") ? 0 : -1;
}

} // namespace

int g_getStarredContactCount(const QString &path, int *count)
{
    return readCount(path, "select count(*) from v_contacts where star = 1", count);
}

// Counts the view that g_getAllContactIds lists, so the number and the ids have the same source;
// the starred count uses v_contacts instead.
int g_getContactCount(const QString &path, int *count)
{
    return readCount(path, "select count(*) from v_all_contacts", count);
}

int g_getAllContactIds(const QString &path, QStringList *ids)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement query(db.handle(), "select contact_id from v_all_contacts;");
    if (!query.isValid())
        return -1;
    while (query.next())
        ids->append(QString::number(query.columnInt(0)));
    return 0;
}

// Texts are overwritten but lists are appended to, so the detail should be a fresh one. A contact
// that v_contacts does not hold is no error: the result is 0 and detail->id stays as the caller
// left it.
int g_getContactDetail(const QString &path, int contactId, STUTACONTACTDETAIL *detail)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    sqlite3 *h = db.handle();
    {
        DbStatement query(h, "select contact_id,fullspelling,photourl,star from v_contacts where contact_id = ?");
        if (!query.isValid() || !query.bindInt(1, contactId))
            return -1;
        while (query.next()) {
            detail->id = QString::number(query.columnInt(0));
            detail->fullSpelling = query.columnText(1);
            detail->photoUrl = query.columnText(2);
            detail->star = QString::number(query.columnInt(3));
        }
    }
    // Each statement is paired with the field it fills. If a view gives several rows for the
    // contact, the last one stays; if it gives none, the field is not touched.
    const struct { const char *sql; QString *field; } singles[] = {
        {"select name from v_contact_name where contact_id = ?", &detail->name},
        {"select note from v_note where contact_id = ?", &detail->notes},
    };
    for (const auto &single : singles) {
        DbStatement query(h, single.sql);
        if (!query.isValid() || !query.bindInt(1, contactId))
            return -1;
        while (query.next())
            *single.field = nullAsEmpty(query.columnText(0));
    }
    if (readItems(h, "select a.contact_id,a.type,a.title,a.address from v_addresses a where a.contact_id = ?",
                  contactId, &detail->addresses) != 0)
        return -1;
    {
        // The join supplies the title and drops a membership whose group is not in groups.
        DbStatement query(h, "select a.contact_id,a.groupid,b.title from v_groups a,groups b "
                             "where a.groupid = b._id and a.contact_id = ?");
        if (!query.isValid() || !query.bindInt(1, contactId))
            return -1;
        while (query.next()) {
            STUTAGROUPITEM group;
            group.contactId = QString::number(query.columnInt(0));
            group.groupId = QString::number(query.columnInt(1));
            group.title = nullAsEmpty(query.columnText(2));
            detail->groups.append(group);
        }
    }
    // The chain stops at the first kind that fails, with earlier lists already filled. Only ims
    // pass an offset, so their type is one higher than stored; g_insertContactData takes the one
    // off again.
    if (readItems(h, "select a.contact_id,a.type,a.title,a.location from v_location a where a.contact_id = ?",
                  contactId, &detail->locations) != 0
        || readItems(h, "select a.contact_id,a.type,a.title,a.address from v_emails a where a.contact_id = ?",
                     contactId, &detail->emails) != 0
        || readItems(h, "select a.contact_id,a.type,a.title,a.number from v_ims a where a.contact_id = ?",
                     contactId, &detail->ims, 1) != 0
        || readItems(h, "select a.contact_id,a.type,a.title,a.org from v_org a where a.contact_id = ?",
                     contactId, &detail->organizations) != 0)
        return -1;
    return 0;
}

int g_getGroupCounts(const QString &path, QList<STUGROUPCOUNT> *groups)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    // The two statements below differ in where their rows come from, so it has to be known first
    // whether groups holds a row.
    bool anyGroup = false;
    {
        DbStatement query(db.handle(), "select _id,title from groups");
        if (!query.isValid())
            return -1;
        while (query.next())
            anyGroup = true;
    }
    // With groups present, the union adds one row of id -1 for contacts in no group; union merges
    // the copies that "from groups" yields. If group 5 has two members and -1 has one, the rows
    // are -1 with 1 and 5 with 2. The outer join keeps a group without members, whose missing
    // count reads as 0. With groups empty that join would give nothing, so the memberships are
    // counted directly and each row carries the ungrouped title.
    const char *sql = anyGroup
        ? "select b._id,b.title,c.count from (select _id,title from groups union select -1 as _id,?1 as title "
          "from groups) b left outer join (select a.groupid as groupid,count(*) as count from v_groups a "
          "group by groupid) c on (b._id = c.groupid)"
        : "select a.groupid as groupid,?1 as title,count(*) as count from v_groups a group by groupid";
    DbStatement query(db.handle(), sql);
    if (!query.isValid() || !query.bindText(1, QString::fromUtf8(ungroupedTitle)))
        return -1;
    while (query.next()) {
        STUGROUPCOUNT group;
        group.id = QString::number(query.columnInt(0));
        group.title = query.columnText(1);
        group.count = QString::number(query.columnInt(2));
        groups->append(group);
    }
    return 0;
}

int g_getAllContacts(const QString &path, QList<STUTACONTACTDATA> *contacts)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    // Marks where the new rows begin, so that contacts already in the list are not filled in
    // again.
    const int first = contacts->size();
    if (readContactRows(db.handle(), "select contact_id,fullspelling,photourl,star from v_contacts", nullptr, contacts) != 0)
        return -1;

    // Groups, numbers and names are each loaded once and matched in memory, which spares three
    // queries per contact. This map is keyed by the id as text, the other two by the id as int.
    QMap<QString, QStringList> groupsOf;
    std::map<int, QStringList> numbers;
    std::map<int, QString> names;
    bool ok = true;
    {
        DbStatement query(db.handle(), "select contact_id,groupid from v_groups");
        ok = query.isValid();
        while (ok && query.next())
            groupsOf[QString::number(query.columnInt(0))].append(QString::number(query.columnInt(1)));
    }
    // The && skips the remaining loads once one has failed.
    ok = ok && g_loadContactNumbers(db.handle(), &numbers) == 0 && g_loadContactNames(db.handle(), &names) == 0;
    if (!ok) {
        // Half-filled contacts are not handed out: the list is emptied completely, including rows
        // it held before the call.
        contacts->clear();
        return -1;
    }
    for (int i = first; i < contacts->size(); ++i) {
        STUTACONTACTDATA &contact = (*contacts)[i];
        const int id = contact.id.toInt();
        // A contact without numbers is normal and gets an empty list.
        const auto number = numbers.find(id);
        contact.addresses = number == numbers.end() ? QStringList() : number->second;
        contact.groups = groupsOf.value(contact.id);
        const auto name = names.find(id);
        contact.name = name == names.end() ? QString() : name->second;
    }
    return 0;
}

int g_getContactById(const QString &path, int contactId, QList<STUTACONTACTDATA> *contacts)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    const int first = contacts->size();
    if (readContactRows(db.handle(), "select contact_id,fullspelling,photourl,star from v_contacts where contact_id = ?",
                        &contactId, contacts) != 0)
        return -1;
    std::map<int, QStringList> numbers;
    // Numbers are loaded for the whole table and then picked by id. An unknown contactId adds no
    // row and still gives 0, so the caller has to test for an empty list.
    if (g_loadContactNumbers(db.handle(), &numbers) != 0) {
        contacts->clear();
        return -1;
    }
    for (int i = first; i < contacts->size(); ++i) {
        const auto number = numbers.find((*contacts)[i].id.toInt());
        (*contacts)[i].addresses = number == numbers.end() ? QStringList() : number->second;
    }
    return 0;
}

int g_getOutgoingCallDuration(const QString &path, uint from, uint to, int *seconds)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    // Dates are milliseconds held as text: compared as numbers in one unit.
    DbStatement query(db.handle(), "select sum(duration) from calls where cast(date as integer) >= ? "
                                   "and cast(date as integer) <= ? and type = 2");
    // The bounds are seconds, widened to 64 bits before the multiplication because a present-day
    // time times 1000 overflows uint. Adding 999 takes in the whole last second: with to = 100 the
    // limit is 100999, so a call at 100500 counts.
    if (!query.isValid() || !query.bindInt64(1, qint64(from) * 1000) || !query.bindInt64(2, qint64(to) * 1000 + 999))
        return -1;
    // A sum over no rows is still one row, holding NULL, so a range without calls sets *seconds to
    // 0.
    while (query.next())
        *seconds = query.columnInt(0);
    return 0;
}

// Adds to the map and replaces entries of the same id. Column names and mimetypes come from here,
// so the map has to be loaded before contact data is written.
int g_getConstTypes(sqlite3 *db, std::map<int, QString> *types)
{
    DbStatement query(db, "select _id,type from consttypes");
    if (!query.isValid())
        return -1;
    while (query.next())
        (*types)[query.columnInt(0)] = query.columnText(1);
    return 0;
}

int g_loadContactNames(sqlite3 *db, std::map<int, QString> *names)
{
    if (!db)
        return -1;
    DbStatement query(db, "select contact_id,name from v_contact_name");
    if (!query.isValid())
        return -1;
    // A contact with several name rows keeps the last one read.
    while (query.next())
        (*names)[query.columnInt(0)] = nullAsEmpty(query.columnText(1));
    return 0;
}

int g_loadContactNumbers(sqlite3 *db, std::map<int, QStringList> *numbers)
{
    if (!db)
        return -1;
    DbStatement query(db, "select contact_id,address from v_addresses");
    if (!query.isValid())
        return -1;
    // Here each row is kept, so a contact's numbers stay together in the order the view gives
    // them.
    while (query.next())
        (*numbers)[query.columnInt(0)].append(query.columnText(1));
    return 0;
}

// Opens no transaction: the callers wrap it, so that a failure at the second or third table does
// not leave the contact partly deleted. An id without rows is not treated as an error here.
int g_deleteContact(sqlite3 *db, const QString &contactId)
{
    const int id = intFromText(contactId);
    if (runBound(db, "delete from contact_star where contact_id = ?", id) != 0
        || runBound(db, "delete from contact_fullspelling where _id = ?", id) != 0
        || runBound(db, "delete from data where raw_contact_id = ?", id) != 0)
        return -1;
    return 0;
}

// Only inserts, so old rows of the same id must be gone, and the caller must hold the transaction
// because one contact spreads over three tables. Empty parts write no row; the types must come
// from the same database.
int g_insertContactData(sqlite3 *db, const std::map<int, QString> &types, const STUTACONTACTDETAIL *detail)
{
    const int id = intFromText(detail->id);
    if (!detail->name.isEmpty()) {
        KindRowWriter name(db, types, NameKind, {NameValue});
        if (name.write(id, {detail->name}) != 0)
            return -1;
    }
    if (!detail->groups.isEmpty()) {
        // One writer serves the whole list, so the statement is prepared once and not per group.
        KindRowWriter membership(db, types, GroupKind, {GroupValue});
        for (const STUTAGROUPITEM &group : detail->groups) {
            if (membership.write(id, {group.groupId}) != 0)
                return -1;
        }
    }
    // Each kind's columns as its view reads them back, so a contact saved here reads back the same.
    if (writeItems(db, types, id, detail->emails, EmailKind, EmailType, EmailLabel, EmailValue) != 0
        || writeItems(db, types, id, detail->addresses, NumberKind, NumberType, NumberLabel, NumberValue) != 0
        || writeItems(db, types, id, detail->organizations, OrgKind, OrgType, OrgLabel, OrgValue) != 0
        || writeItems(db, types, id, detail->ims, ImKind, ImType, ImLabel, ImValue, -1) != 0
        || writeItems(db, types, id, detail->locations, LocationKind, LocationType, LocationLabel, LocationValue) != 0)
        return -1;
    if (!detail->notes.isEmpty()) {
        KindRowWriter note(db, types, NoteKind, {NoteValue});
        if (note.write(id, {detail->notes}) != 0)
            return -1;
    }
    // The spelling has its own table, keyed by the contact id, and not a row in data.
    if (!detail->fullSpelling.isEmpty()) {
        DbStatement spelling(db, "insert into contact_fullspelling(_id,fullspelling) values(?,?)");
        if (!spelling.bindInt(1, id) || !spelling.bindText(2, detail->fullSpelling) || !spelling.run())
            return -1;
    }
    // The star row is written for any contact, also when star is "0".
    return runBound(db, "insert into contact_star(contact_id,star) values(?,?)", id, intFromText(detail->star));
}

int g_setContactStar(const QString &path, const QString &contactId, const QString &star)
{
    return inTransaction(path, [&](sqlite3 *db) {
        const int id = intFromText(contactId);
        // Deleting first lets the insert serve both a contact that has a star row and one that has
        // none, and leaves exactly one row.
        if (runBound(db, "delete from contact_star where contact_id = ?", id) != 0)
            return -1;
        return runBound(db, "insert into contact_star(contact_id,star) values(?,?)", id, intFromText(star));
    });
}

// Takes the same two steps as g_setContactStar without opening a transaction, so each statement
// takes effect by itself.
int g_storeContactStar(const QString &path, const QString &contactId, const QString &star)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    const int id = intFromText(contactId);
    if (runBound(db.handle(), "delete from contact_star where contact_id = ?", id) != 0)
        return -1;
    return runBound(db.handle(), "insert into contact_star (contact_id,star) values(?,?)", id, intFromText(star));
}

int g_deleteContacts(const QString &path, const QStringList &contactIds)
{
    // One id that fails ends the loop before the commit; an empty list commits nothing and gives
    // 0.
    return inTransaction(path, [&](sqlite3 *db) {
        for (const QString &id : contactIds) {
            if (g_deleteContact(db, id) != 0)
                return -1;
        }
        return 0;
    });
}

int g_updateContact(const QString &path, const STUTACONTACTDETAIL *detail)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    std::map<int, QString> types;
    // The types are read before the transaction begins, so the write lock is held only for the
    // changes, and a failure here has changed nothing.
    if (g_getConstTypes(db.handle(), &types) != 0 || !db.exec("begin immediate"))
        return -1;
    // The delete must come first: run after the insert it would remove the new rows too, and
    // without it the old items would stay beside the new ones.
    if (g_deleteContact(db.handle(), detail->id) != 0 || g_insertContactData(db.handle(), types, detail) != 0)
        return -1;
    return db.exec("commit") ? 0 : -1;
}

int g_insertContact(const QString &path, const STUTACONTACTDETAIL *detail)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    std::map<int, QString> types;
    if (g_getConstTypes(db.handle(), &types) != 0 || !db.exec("begin immediate"))
        return -1;
    // Nothing is deleted beforehand, so detail->id should be an id that has no rows yet.
    if (g_insertContactData(db.handle(), types, detail) != 0)
        return -1;
    return db.exec("commit") ? 0 : -1;
}

int g_replaceContactIcons(const QString &path, const QMap<int, QString> &files)
{
    return inTransaction(path, [&](sqlite3 *db) {
        DbStatement drop(db, "delete from contact_icons where _id = ?");
        DbStatement insert(db, "insert into contact_icons(_id,path) values(?,?)");
        // The old row goes in either case: {7: "a.png", 9: ""} leaves contact 7 with the new path
        // and contact 9 without a row. Contacts not in the map keep theirs.
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            if (!drop.bindInt(1, it.key()) || !drop.run())
                return -1;
            drop.reset();
            if (it.value().isEmpty())
                continue;   // the contact has no photo any more
            if (!insert.bindInt(1, it.key()) || !insert.bindText(2, it.value()) || !insert.run())
                return -1;
            insert.reset();
        }
        return 0;
    });
}

int g_replaceGroup(const QString &path, const QList<STUTAGROUP> &groups)
{
    return inTransaction(path, [&](sqlite3 *db) {
        DbStatement drop(db, "delete from groups where _id = ?");
        DbStatement insert(db, "insert into groups(_id,title) values(?,?)");
        for (const STUTAGROUP &group : groups) {
            // Replaces group by group, so groups not in the list remain. With an id given twice,
            // the second delete removes the first insert and the later title stays.
            if (!drop.bindIntText(1, group.id) || !drop.run() || !insert.bindIntText(1, group.id)
                || !insert.bindText(2, group.title) || !insert.run())
                return -1;
            // Both statements are used again for the next group and must be reset before they can
            // be bound.
            drop.reset();
            insert.reset();
        }
        return 0;
    });
}

int g_renameGroup(const QString &path, const QList<STUTAGROUP> &groups)
{
    return inTransaction(path, [&](sqlite3 *db) {
        // Changes titles in place and adds no group: an id without a row matches nothing.
        DbStatement rename(db, "update groups set title = ? where _id = ?");
        for (const STUTAGROUP &group : groups) {
            if (!rename.bindText(1, group.title) || !rename.bindIntText(2, group.id) || !rename.run())
                return -1;
            rename.reset();
        }
        return 0;
    });
}

int g_deleteGroups(const QString &path, const QStringList &groupIds)
{
    return inTransaction(path, [&](sqlite3 *db) {
        QString column;
        QString kind;
        // A membership is a data row of GroupKind whose GroupValue column holds the group id, so
        // both texts are needed to find the members.
        if (g_getConstType(db, GroupValue, column) != 0 || g_getConstType(db, GroupKind, kind) != 0)
            return -1;
        // The name is put into the statement text below, where it cannot be bound, so anything but
        // a data column ends the call.
        if (!isDataValueColumn(column))
            return -1;
        const QByteArray sql = QStringLiteral("delete from data where mimetype = ? and %1 = ?").arg(column).toUtf8();
        DbStatement dropMembers(db, sql.constData());
        DbStatement dropGroup(db, "delete from groups where _id = ?");
        for (const QString &id : groupIds) {
            // Memberships and group go in the same transaction, so no contact is left pointing to
            // a group that was deleted here. The contacts themselves stay.
            if (!dropMembers.bindText(1, kind) || !dropMembers.bindIntText(2, id) || !dropMembers.run()
                || !dropGroup.bindIntText(1, id) || !dropGroup.run())
                return -1;
            dropMembers.reset();
            dropGroup.reset();
        }
        return 0;
    });
}
