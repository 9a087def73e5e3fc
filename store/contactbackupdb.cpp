/*
 * Turns contact tables and views into lists of text rows for a backup. Kinds whose columns are
 * named by consttypes go through readKind, which builds its select from those names; the others
 * run a fixed statement through readRows. Both append to the caller's list and report a read that
 * broke off as -1, leaving the rows read so far in it. g_getContactBackupData calls the public
 * readers one after another on a single handle.
 */
#include "store/contactbackupdb.h"

#include "store/contactdb.h"
#include "store/dbstatement.h"
#include "store/sqliteadmin.h"

#include <map>

namespace {

// The data-table columns a consttypes entry may name.
bool isDataColumn(const QString &name)
{
    if (!name.startsWith(QLatin1String("data")))
        return false;
    bool ok = false;
    const int n = name.midRef(4).toInt(&ok);
    // Comparing with the rebuilt name rejects spellings that toInt accepts: "data01" gives 1 but
    // is not "data1". "data12" fails the range.
    return ok && n >= 1 && n <= 11 && name == QLatin1String("data") + QString::number(n);
}

// Rows of one kind of the data table: raw contact id, then the named columns; the kind's mimetype
// is bound, the column names are checked against the table's own.
int readKind(sqlite3 *db, int kindId, const QList<int> &columnIds, const QList<bool> &asInt,
             QList<QStringList> *rows, bool skipNullId = false)
{
    std::map<int, QString> types;
    if (g_getConstTypes(db, &types) != 0)
        return -1;
    const auto kind = types.find(kindId);
    // A kind missing from consttypes is a failure, not an empty result.
    if (kind == types.end())
        return -1;
    QStringList columns;
    for (int id : columnIds) {
        const auto column = types.find(id);
        // A column name cannot be a bound parameter and goes into the statement text, so only
        // data1 to data11 pass.
        if (column == types.end() || !isDataColumn(column->second))
            return -1;
        columns << column->second;
    }
    const QByteArray sql = "select raw_contact_id," + columns.join(QLatin1Char(',')).toLatin1()
                           + " from data where mimetype = ?";
    DbStatement query(db, sql.constData());
    if (!query.isValid() || !query.bindText(1, kind->second))
        return -1;
    while (query.next()) {
        if (skipNullId && (query.columnIsNull(0) || query.columnText(0) == QLatin1String("null")))
            continue;
        QStringList row{QString::number(query.columnInt(0))};
        // QList::value gives false past the end, so an empty asInt reads each column as text.
        // Index 0 of asInt is result column 1, the one after the id.
        for (int i = 0; i < columns.size(); ++i)
            row << (asInt.value(i) ? QString::number(query.columnInt(i + 1)) : query.columnText(i + 1));
        rows->append(row);
    }
    // The loop also ends on an error; done() tells a complete read from a broken one.
    return query.done() ? 0 : -1;
}

// A fixed statement; `intColumns` marks the columns read as integers.
int readRows(sqlite3 *db, const char *sql, int columnCount, const QList<int> &intColumns, QList<QStringList> *rows)
{
    // Unlike asInt of readKind, intColumns counts from the id: {0, 1} makes the id and the column
    // after it integers.
    DbStatement query(db, sql);
    if (!query.isValid())
        return -1;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < columnCount; ++i)
            row << (intColumns.contains(i) ? QString::number(query.columnInt(i)) : query.columnText(i));
        rows->append(row);
    }
    return query.done() ? 0 : -1;
}

} // namespace

int g_getBackupNames(sqlite3 *db, QList<QStringList> *rows)
{
    return readKind(db, 19, {18, 27, 28, 29}, {}, rows, true);
}

int g_getBackupPhones(sqlite3 *db, QList<QStringList> *rows)
{
    return readRows(db, "select contact_id,type,address from v_addresses", 3, {0, 1}, rows);
}

int g_getBackupEmails(sqlite3 *db, QList<QStringList> *rows)
{
    return readRows(db, "select contact_id,type,address from v_emails", 3, {0, 1}, rows);
}

// The type is passed on as stored; g_getContactDetail shifts the same column up by one.
int g_getBackupIms(sqlite3 *db, QList<QStringList> *rows)
{
    return readRows(db, "select contact_id,type,number,title from v_ims", 4, {0}, rows);
}

int g_getBackupOrgs(sqlite3 *db, QList<QStringList> *rows)
{
    return readRows(db, "select contact_id,type,title,org from v_org", 4, {0}, rows);
}

int g_getBackupNotes(sqlite3 *db, QList<QStringList> *rows)
{
    return readRows(db, "select contact_id,note from v_note", 2, {0}, rows);
}

int g_getBackupNicknames(sqlite3 *db, QList<QStringList> *rows)
{
    return readKind(db, 30, {32}, {}, rows);
}

int g_getBackupWebsites(sqlite3 *db, QList<QStringList> *rows)
{
    return readKind(db, 31, {33}, {}, rows);
}

int g_getBackupPhotos(sqlite3 *db, QList<QStringList> *rows)
{
    return readRows(db, "select _id,path from contact_icons", 2, {0}, rows);
}

// The inner join leaves out a membership whose group has no row in groups; a contact in two groups
// gives two rows.
int g_getBackupGroups(sqlite3 *db, QList<QStringList> *rows)
{
    return readRows(db, "select a.contact_id,b.title from v_contact_groups a join groups b on (b._id = a.groupid)", 2,
                    {0}, rows);
}

// Columns 2, 3 and 4 are type, label and value; only the type is turned into a number.
int g_getBackupPostalAddresses(sqlite3 *db, QList<QStringList> *rows)
{
    return readKind(db, 25, {2, 3, 4}, {true, false, false}, rows);
}

int g_getBackupAccounts(sqlite3 *db, QList<QStringList> *rows)
{
    return readRows(db, "select contact_id,account_name,account_type,sourceid from contact_star", 4, {0}, rows);
}

int g_getContactBackupData(const QString &path, ContactBackupData *data)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    sqlite3 *h = db.handle();
    using Reader = int (*)(sqlite3 *, QList<QStringList> *);
    // The lists are filled in this order and are not emptied first, so data should start out
    // empty.
    const std::pair<Reader, QList<QStringList> *> reads[] = {
        {g_getBackupNames, &data->names},         {g_getBackupPhones, &data->phones},
        {g_getBackupEmails, &data->emails},       {g_getBackupIms, &data->ims},
        {g_getBackupOrgs, &data->orgs},           {g_getBackupNotes, &data->notes},
        {g_getBackupNicknames, &data->nicknames}, {g_getBackupWebsites, &data->websites},
        {g_getBackupPhotos, &data->photos},       {g_getBackupGroups, &data->groups},
        {g_getBackupPostalAddresses, &data->postals}, {g_getBackupAccounts, &data->accounts},
    };
    for (const auto &read : reads) {
        if (read.first(h, read.second) != 0)
            return -1;
    }
    return 0;
}
