/*
 * Writes whole batches of records into the local database, one transaction per call, and returns 0
 * or -1. Most functions only supply an insert statement, a binder and a way to find the row's id,
 * and insertBatch does the rest. Those that delete row by row, write a second table or start from
 * a plain map spell out their own transaction in the same shape: open, begin, prepare, loop,
 * commit. An early return at any of these steps gives up the whole batch, so a caller sees all of
 * it stored or none, apart from rows skipped for their id.
 */
#include "store/bulkwriters.h"

#include "core/appenv.h"
#include "store/contactviews.h"
#include "store/dbstatement.h"
#include "store/mirrorconnection.h"
#include "store/namespelling.h"
#include "store/sqliteadmin.h"

#include <QSet>

namespace {

// One batch: "begin immediate", the table emptied first when the batch replaces it, the statement
// once prepared and reused for every row with fresh bindings, "commit;". Any failure closes the
// connection uncommitted, which rolls the batch back and leaves the table as it was. idOf(row)
// names the row's id text (nullptr for tables keyed otherwise): a row whose id is no number has
// nothing to be stored under and is traced and left out, the batch goes on.
template <class Rows, class Bind, class IdOf>
int insertBatch(const QString &path, const char *sql, const Rows &rows, Bind bind, IdOf idOf,
                const char *clearSql = nullptr)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    tuneMirrorWriter(db);
    // Takes the write lock before anything is changed, so the clearing and the inserts cannot be
    // interleaved with another writer's changes.
    if (!db.exec("begin immediate"))
        return -1;
    // Runs inside the transaction, so other connections see either the old table or the finished
    // new one. With an empty batch the clearing is still committed and the table ends up empty.
    if (clearSql && !db.exec(clearSql))
        return -1;
    {
        // The braces end the statement's life before the commit below, so no prepared insert is
        // left open on the connection at that point.
        DbStatement insert(db.handle(), sql);
        if (!insert.isValid())
            return -1;
        for (const auto &row : rows) {
            // A null pointer switches the check off and the row goes straight to the binder. A
            // skipped row does not change the result: of ten rows with one bad id, nine are stored
            // and the call returns 0.
            if (const QString *id = idOf(row)) {
                bool numeric = false;
                int64FromText(*id, &numeric);
                if (!numeric) {
                    AppTrace(2, __FILE__, __LINE__, 0, QStringLiteral("row with id '%1' skipped: no number").arg(*id));
                    continue;
                }
            }
            if (!bind(insert, row) || !insert.run())
                return -1;
            // Needed before the next row can be bound. A skipped row never touched the statement,
            // so it needs no reset.
            insert.reset();
        }
    }
    return db.exec("commit;") ? 0 : -1;
}

// The statement that empties a table before a batch replaces it; none when the batch appends.
const char *clearing(WriteMode mode, const char *clearSql)
{
    return mode == WriteMode::ReplaceTable ? clearSql : nullptr;
}

// Returns a pointer and not a copy, so that null can stand for "no id to check". It points into
// the row, which outlives the check in insertBatch.
template <class Row>
const QString *rowId(const Row &row)
{
    return &row.id;
}

// Raw contacts are stored under their contact id, so that is the text to be checked; it is also
// the first value g_insertContactStar binds.
const QString *rawContactId(const STUTARAWCONTACT &row)
{
    return &row.contactId;
}

// For tables keyed by package name. The call operator is a template so that one type serves both
// the app records and the pairs of the icon map.
struct NoId
{
    template <class Row>
    const QString *operator()(const Row &) const { return nullptr; }
};

// Used by the bulk insert and by the replacement of a single contact, both through bindData. The
// order of the fourteen columns is what the position arithmetic there relies on.
const char insertDataSql[] =
    "insert into data(_id,mimetype,raw_contact_id,data1,data2,data3,data4,data5,data6,data7,data8,data9,data10,data11)"
    " values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
const char insertSpellingSql[] = "insert into contact_fullspelling(_id,fullspelling) values(?,?)";
// Shared by the full call log and the pushed changes, so both store a call in the same layout;
// bindCall follows this column order.
const char insertCallSql[] =
    "insert into calls(_id,number,date,duration,type,new,name,numbertype,sim) values(?,?,?,?,?,?,?,?,?)";

bool bindLabel(DbStatement &s, const STUTALABEL &row)
{
    return s.bindIntText(1, row.id) && s.bindText(2, row.label);
}

// The first three placeholders are the row's keys and kind; field n goes to placeholder 3 + n, so
// data1 lands on 4 and data11 on 14. The loop stops at the first binding that fails.
bool bindData(DbStatement &s, const STUTADATA &row)
{
    bool ok = s.bindIntText(1, row.id) && s.bindText(2, row.mimetype) && s.bindIntText(3, row.rawContactId);
    for (int n = 1; ok && n <= 11; ++n)
        ok = s.bindText(3 + n, dataRowField(row, n));
    return ok;
}

// Fields are bound by name: the record keeps the reply's order, not the table's.
bool bindCall(DbStatement &s, const STUTACALL &row)
{
    return s.bindIntText(1, row.id) && s.bindText(2, row.number) && s.bindText(3, row.date)
           && s.bindIntText(4, row.duration) && s.bindIntText(5, row.type) && s.bindIntText(6, row.newFlag)
           && s.bindText(7, row.name) && s.bindIntText(8, row.numberType) && s.bindIntText(9, row.sim);
}

// The six label tables share one layout and differ only in the statement. No clearing statement is
// passed, so labels are added to whatever the table already holds.
int insertLabels(const QString &path, const char *sql, const QList<STUTALABEL> &rows)
{
    return insertBatch(path, sql, rows, bindLabel, rowId<STUTALABEL>);
}

} // namespace

// Gives access by number to fields that are separate members, for the loop in bindData and for the
// name column that is only known at run time. A number outside 1 to 11 gives an empty string.
QString dataRowField(const STUTADATA &row, int n)
{
    switch (n) {
    case 1: return row.data1;
    case 2: return row.data2;
    case 3: return row.data3;
    case 4: return row.data4;
    case 5: return row.data5;
    case 6: return row.data6;
    case 7: return row.data7;
    case 8: return row.data8;
    case 9: return row.data9;
    case 10: return row.data10;
    case 11: return row.data11;
    default: return QString();
    }
}

int g_insertConstTypes(const QString &path, const QList<STUTACONSTTYPE> &rows, WriteMode mode)
{
    return insertBatch(path, "insert into consttypes(_id,type) values(?,?);", rows,
                       [](DbStatement &s, const STUTACONSTTYPE &row) {
                           return s.bindIntText(1, row.id) && s.bindText(2, row.value);
                       },
                       rowId<STUTACONSTTYPE>, clearing(mode, "delete from consttypes;"));
}

int g_insertCanonicalAddresses(const QString &path, const QList<STUTACANONICALADDRESS> &rows, WriteMode mode)
{
    return insertBatch(path, "insert into canonical_addresses(_id,address) values(?,?);", rows,
                       [](DbStatement &s, const STUTACANONICALADDRESS &row) {
                           return s.bindIntText(1, row.id) && s.bindText(2, row.address);
                       },
                       rowId<STUTACANONICALADDRESS>, clearing(mode, "delete from canonical_addresses;"));
}

int g_insertOrgLabels(const QString &path, const QList<STUTALABEL> &rows)
{
    return insertLabels(path, "insert into org_labels(_id,label) values(?,?);", rows);
}

int g_insertPhoneLabels(const QString &path, const QList<STUTALABEL> &rows)
{
    return insertLabels(path, "insert into phone_labels(_id,label) values(?,?);", rows);
}

int g_insertLocationLabels(const QString &path, const QList<STUTALABEL> &rows)
{
    return insertLabels(path, "insert into location_labels(_id,label) values(?,?);", rows);
}

int g_insertGroupLabels(const QString &path, const QList<STUTALABEL> &rows)
{
    return insertLabels(path, "insert into group_labels(_id,label) values(?,?);", rows);
}

int g_insertImLabels(const QString &path, const QList<STUTALABEL> &rows)
{
    return insertLabels(path, "insert into im_labels(_id,label) values(?,?);", rows);
}

int g_insertEmailLabels(const QString &path, const QList<STUTALABEL> &rows)
{
    return insertLabels(path, "insert into email_labels(_id,label) values(?,?);", rows);
}

int g_insertCalls(const QString &path, const QList<STUTACALL> &rows, WriteMode mode)
{
    return insertBatch(path, insertCallSql, rows, bindCall, rowId<STUTACALL>, clearing(mode, "delete from calls;"));
}

int g_insertChangedCalls(const QString &path, const QList<STUTACALL> &rows)
{
    // A changed call comes with the id it is stored under: its old row goes in the same
    // transaction, so the call log never shows it twice.
    DbConnection db(path, DbModeWrite);
    // Both statements run under this one lock, and a failure in any row brings back the old rows
    // of all the calls handled before it.
    if (!db.isOpen() || !db.exec("begin immediate"))
        return -1;
    {
        DbStatement drop(db.handle(), "delete from calls where _id = ?");
        DbStatement insert(db.handle(), insertCallSql);
        if (!drop.isValid() || !insert.isValid())
            return -1;
        for (const STUTACALL &row : rows) {
            bool numeric = false;
            int64FromText(row.id, &numeric);
            // Checked before the delete, so for a bad id neither statement runs and the other
            // pushed calls are still stored.
            if (!numeric) {
                AppTrace(2, __FILE__, __LINE__, 0, QStringLiteral("pushed call with id '%1' skipped: no number").arg(row.id));
                continue;
            }
            // Also covers an id that comes twice in one push: the later row removes the earlier
            // one and takes its place. For a new call the delete simply finds nothing.
            if (!drop.bindIntText(1, row.id) || !drop.run())
                return -1;
            drop.reset();
            if (!bindCall(insert, row) || !insert.run())
                return -1;
            insert.reset();
        }
    }
    return db.exec("commit;") ? 0 : -1;
}

int g_insertData(const QString &path, const QList<STUTADATA> &rows, WriteMode mode)
{
    // Only the data table is written here. The spellings that belong to the name rows are stored
    // separately by g_insertContactFullSpelling.
    return insertBatch(path, insertDataSql, rows, bindData, rowId<STUTADATA>, clearing(mode, "delete from data;"));
}

int g_insertGroups(const QString &path, const QList<STUTAGROUPROW> &rows, WriteMode mode)
{
    return insertBatch(path, "insert into groups(_id,account_name,account_type,sourceid,title) values(?,?,?,?,?)", rows,
                       [](DbStatement &s, const STUTAGROUPROW &row) {
                           return s.bindIntText(1, row.id) && s.bindText(2, row.accountName)
                                  && s.bindText(3, row.accountType) && s.bindText(4, row.sourceId)
                                  && s.bindText(5, row.title);
                       },
                       rowId<STUTAGROUPROW>, clearing(mode, "delete from groups;"));
}

int g_insertSms(const QString &path, const QList<STUTASMSROW> &rows, WriteMode mode)
{
    // Ids, flags and states go through bindIntText, while the date is bound as the text it arrived
    // in, as it is for calls and threads.
    return insertBatch(path, "insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values(?,?,?,?,?,?,?,?,?)",
                       rows, [](DbStatement &s, const STUTASMSROW &row) {
                           return s.bindIntText(1, row.id) && s.bindIntText(2, row.thread_id)
                                  && s.bindText(3, row.address) && s.bindText(4, row.date)
                                  && s.bindIntText(5, row.read) && s.bindIntText(6, row.status)
                                  && s.bindIntText(7, row.type) && s.bindText(8, row.body)
                                  && s.bindIntText(9, row.sim);
                       },
                       rowId<STUTASMSROW>, clearing(mode, "delete from sms;"));
}

int g_insertThreads(const QString &path, const QList<STUTATHREADROW> &rows, WriteMode mode)
{
    return insertBatch(path, "insert into threads(_id,date,message_count,recipient_ids,snippet,read) values(?,?,?,?,?,?)",
                       rows, [](DbStatement &s, const STUTATHREADROW &row) {
                           return s.bindIntText(1, row.id) && s.bindText(2, row.date)
                                  && s.bindIntText(3, row.messageCount) && s.bindText(4, row.recipientIds)
                                  && s.bindText(5, row.snippet) && s.bindIntText(6, row.read);
                       },
                       rowId<STUTATHREADROW>, clearing(mode, "delete from threads;"));
}

int g_insertContactStar(const QString &path, const QList<STUTARAWCONTACT> &rows, WriteMode mode)
{
    return insertBatch(path, "insert into contact_star(contact_id,star,account_name,account_type,sourceid) values(?,?,?,?,?);",
                       rows, [](DbStatement &s, const STUTARAWCONTACT &row) {
                           return s.bindIntText(1, row.contactId) && s.bindIntText(2, row.starred)
                                  && s.bindText(3, row.accountName) && s.bindText(4, row.accountType)
                                  && s.bindText(5, row.sourceId);
                       },
                       rawContactId, clearing(mode, "delete from contact_star;"));
}

int g_insertApps(const QString &path, const QList<STUAPPDETAILSINFO> &apps)
{
    // Appends without looking for an earlier row of the package; g_replaceAppList is the call that
    // replaces. The column order repeats that of the app database's own insert, so a change to the
    // table has to be made in both places.
    return insertBatch(path,
                       "insert into apps(packagename,appname,apppath,versioncode,versionname,size,time,"
                       "appnamefullspelling,isvisiable,sdcard,move,movestatus) values(?,?,?,?,?,?,?,?,?,?,?,?)",
                       apps, [](DbStatement &s, const STUAPPDETAILSINFO &app) {
                           return s.bindText(1, app.packageName) && s.bindText(2, app.appName)
                                  && s.bindText(3, app.appPath) && s.bindText(4, app.versionCode)
                                  && s.bindText(5, app.versionName) && s.bindText(6, app.appSize)
                                  && s.bindText(7, app.time) && s.bindText(8, app.firstLetter)
                                  && s.bindInt(9, app.canVisiable ? 1 : 0) && s.bindInt(10, app.isSDCard ? 1 : 0)
                                  && s.bindInt(11, app.canMove ? 1 : 0) && s.bindInt(12, app.moveStates);
                       },
                       NoId());
}

int g_insertAppIcons(const QString &path, const std::map<QString, QString> &icons)
{
    // The parameter names the map's exact element type, with the const key. A pair with a plain
    // key would still compile, but would copy both strings for every icon.
    return insertBatch(path, "insert into apps_icons(packagename,photourl) values(?,?);", icons,
                       [](DbStatement &s, const std::pair<const QString, QString> &icon) {
                           return s.bindText(1, icon.first) && s.bindText(2, icon.second);
                       },
                       NoId());
}

// The keys are already numbers and the map holds each contact once, so neither the id check of
// insertBatch nor a test for duplicates is needed. The rows are written in ascending order of
// contact id.
int g_insertContactFullSpelling(const QString &path, const QMap<int, QString> &spellings)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    tuneMirrorWriter(db);
    if (!db.exec("begin immediate"))
        return -1;
    {
        DbStatement insert(db.handle(), insertSpellingSql);
        if (!insert.isValid())
            return -1;
        for (auto it = spellings.constBegin(); it != spellings.constEnd(); ++it) {
            if (!insert.bindInt(1, it.key()) || !insert.bindText(2, it.value()) || !insert.run())
                return -1;
            insert.reset();
        }
    }
    return db.exec("commit;") ? 0 : -1;
}

// Replaces all data rows of one contact and rebuilds its spelling from the new name row. The rows
// must all belong to the same contact: only the first row's contact is cleared, so rows of another
// one would be added beside its old ones.
int g_replaceContactData(const QString &path, const QList<STUTADATA> &rows)
{
    // The contact to clear is read from the first row, so without rows there is nothing to
    // identify it by.
    if (rows.isEmpty())
        return -1;
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    if (!db.exec("begin immediate"))
        return -1;

    // Entry 18 names the data column of a name ("data1" .. "data11"), entry 19 the kind of name rows.
    QString nameColumn;
    QString nameKind;
    // Both entries are read before anything is deleted; if either is missing, the contact keeps
    // its old rows.
    if (g_getConstType(db.handle(), 18, nameColumn) != 0 || g_getConstType(db.handle(), 19, nameKind) != 0)
        return -1;
    // Skips the four letters of "data": "data10" gives "10" and so field 10. "data1" gives 1,
    // which the test below sends to its default of 1, as it does with text that is no number (0)
    // or a column such as "data12".
    int nameField = nameColumn.mid(4).toInt(nullptr, 10);
    if (nameField < 2 || nameField > 11)
        nameField = 1;

    const int contactId = intFromText(rows.first().rawContactId);
    {
        // The contact's spelling goes with its old name rows; a new name row writes it again.
        DbStatement dropData(db.handle(), "delete from data where raw_contact_id = ?");
        DbStatement dropSpelling(db.handle(), "delete from contact_fullspelling where _id = ?");
        // Both deletes run even when the new rows contain no name row; the contact is then left
        // without a spelling.
        if (!dropData.bindInt(1, contactId) || !dropData.run() || !dropSpelling.bindInt(1, contactId)
            || !dropSpelling.run())
            return -1;
    }

    DbStatement insert(db.handle(), insertDataSql);
    // Prepared again although the spelling was deleted above: a contact with two name rows needs
    // the first one's spelling removed before the second is written.
    DbStatement dropSpelling(db.handle(), "delete from contact_fullspelling where _id = ?");
    DbStatement insertSpelling(db.handle(), insertSpellingSql);
    if (!insert.isValid() || !dropSpelling.isValid() || !insertSpelling.isValid())
        return -1;
    for (const STUTADATA &row : rows) {
        if (!bindData(insert, row) || !insert.run())
            return -1;
        insert.reset();
        // Rows of any other kind are finished once they are inserted; only name rows go on to the
        // spelling table.
        if (row.mimetype != nameKind)
            continue;
        // One spelling row per contact: the new one replaces whatever the contact had.
        const int owner = intFromText(row.rawContactId);
        if (!dropSpelling.bindInt(1, owner) || !dropSpelling.run())
            return -1;
        dropSpelling.reset();
        insertSpelling.bindInt(1, owner);
        insertSpelling.bindText(2, contactNameSpelling(dataRowField(row, nameField)));
        insertSpelling.run();   // a contact without spelling only sorts last; not worth the contact
        // Reset even when the run failed, so that a further name row finds the statement ready to
        // be bound.
        insertSpelling.reset();
    }
    // The three statements are still alive here, but each was reset after its last run, so none is
    // in the middle of a step when the commit comes.
    return db.exec("commit;") ? 0 : -1;
}

// Replaces the market row of each package in the list and leaves all other packages alone. If a
// package comes twice, its last entry remains.
int g_saveAppUpdateInfo(const QString &path, const QList<STUAPPUPDATEINFO> &infos)
{
    DbConnection db(path, DbModeWrite);
    if (!db.isOpen())
        return -1;
    if (!db.exec("begin immediate"))
        return -1;
    {
        DbStatement drop(db.handle(), "delete from apps_updateinfo where packagename = ?");
        DbStatement insert(db.handle(),
                           "insert into apps_updateinfo(packagename,isupdate,updateurl,stars,photourl,appid) "
                           "values(?,?,?,?,?,?)");
        if (!drop.isValid() || !insert.isValid())
            return -1;
        for (const STUAPPUPDATEINFO &info : infos) {
            if (!drop.bindText(1, info.packageName) || !drop.run())
                return -1;
            drop.reset();
            // The flag and the rating are bound as text. The rating keeps six significant digits,
            // so 4.5 is stored as "4.5" and 4.1234567 as "4.12346", with a decimal point whatever
            // the PC's locale.
            const bool bound = insert.bindText(1, info.packageName)
                               && insert.bindText(2, info.updatable ? QStringLiteral("1") : QStringLiteral("0"))
                               && insert.bindText(3, info.downloadUrl)
                               && insert.bindText(4, QString::number(info.stars, 'g', 6))
                               && insert.bindText(5, info.iconUrl) && insert.bindText(6, info.appId);
            if (!bound || !insert.run())
                return -1;
            insert.reset();
        }
    }
    return db.exec("commit;") ? 0 : -1;
}
