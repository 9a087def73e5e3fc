/*
 * Builds the SQLite views that give contact data fixed column names. A creator lists the
 * consttypes ids it needs; createViews reads the data column name behind each id, has the SQL
 * composed from those names and runs the statements one by one on a single write connection. The
 * consttypes rows must be stored before this runs, because an id without a row yields an empty
 * name and its view is refused. An existing view keeps its old definition, so a changed column
 * here does not reach a database that already has the view.
 */
#include "store/contactviews.h"

#include "store/dbstatement.h"
#include "store/sqliteadmin.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

#include <sqlite3.h>

#include <functional>

// consttypes ids: value columns, then kind strings.
namespace ConstId {
// These numbers are keys of stored rows, so they must match the _id values in consttypes. Ids 1 to
// 18 are resolved to column names while the SQL is composed; 19 to 26 go into the SQL as numbers
// and are joined when the view is read.
enum : int {
    NoteValue = 1,
    LocationType = 2, LocationTitle = 3, LocationText = 4,
    ImType = 5, ImTitle = 6, ImNumber = 7,
    OrgCompany = 8, OrgType = 9, OrgTitle = 10,
    NumberType = 11, NumberTitle = 12, NumberValue = 13,
    EmailType = 14, EmailTitle = 15, EmailAddress = 16,
    GroupId = 17,
    NameValue = 18,
    NameKind = 19, GroupKind = 20, EmailKind = 21, NumberKind = 22,
    OrgKind = 23, ImKind = 24, LocationKind = 25, NoteKind = 26,
};
}

// The loop lets a later row overwrite an earlier one. A return of 0 therefore does not prove that
// a type was found; the caller has to check the text.
int g_getConstType(sqlite3 *db, int id, QString &type)
{
    DbStatement query(db, "select c.type from consttypes c where c._id = ?");
    if (!query.isValid() || !query.bindInt(1, id))
        return -1;
    while (query.next())
        type = query.columnText(0);
    return 0;
}

// The match is anchored and case-sensitive: data1 and data11 pass, while data0, data12, DATA1 and
// an empty text do not.
bool isDataValueColumn(const QString &name)
{
    static const QRegularExpression valueColumn(QStringLiteral("^data([1-9]|1[01])$"));
    return valueColumn.match(name).hasMatch();
}

namespace {

// One view of one kind: its value columns (view name <- consttypes id of the data column) and
// the consttypes id of its kind string.
struct KindView
{
    // The order of columns is the order in the view, after contact_id, and so part of what readers
    // by position depend on.
    const char *name;
    QVector<QPair<const char *, int>> columns;
    int kindId;
};

// Builds "create view if not exists v AS select a.raw_contact_id as contact_id,a.dataN as col,...
// from data a,consttypes b where b._id = K and a.mimetype = b.type". The column names come from
// the phone, so only data1..data11 get into the text; anything else refuses the whole statement.
bool kindViewSql(const KindView &view, const QHash<int, QString> &names, QByteArray &sql,
                 const char *dataAlias = "a", const char *constAlias = "b")
{
    QStringList selected{QStringLiteral("%1.raw_contact_id as contact_id").arg(QLatin1String(dataAlias))};
    for (const auto &column : view.columns) {
        const QString name = names.value(column.second);
        // A name that was not found comes back empty and is refused here too. The sql argument is
        // then left untouched, which callers use as the sign of a refusal.
        if (!isDataValueColumn(name))
            return false;
        selected << QStringLiteral("%1.%2 as %3").arg(QLatin1String(dataAlias), name, QLatin1String(column.first));
    }
    // For v_note, if id 1 names data1, this gives "create view if not exists v_note as select
    // a.raw_contact_id as contact_id,a.data1 as note from data a,consttypes b where b._id = 26 and
    // a.mimetype = b.type".
    sql = QStringLiteral("create view if not exists %1 as select %2 from data %3,consttypes %4 "
                         "where %4._id = %5 and %3.mimetype = %4.type")
              .arg(QLatin1String(view.name), selected.join(QLatin1Char(',')), QLatin1String(dataAlias),
                   QLatin1String(constAlias))
              .arg(view.kindId)
              .toLatin1();
    return true;
}

// The creator's algorithm: look the ids up in order, then create each view in order.
int createViews(const QString &dbPath, const QVector<int> &lookups,
                const std::function<bool(const QHash<int, QString> &, QVector<QByteArray> &)> &compose)
{
    DbConnection db(dbPath, DbModeWrite);
    if (!db.isOpen())
        return -1;
    QHash<int, QString> names;
    for (const int id : lookups) {
        QString type;
        if (g_getConstType(db.handle(), id, type) != 0)
            return -1;
        names.insert(id, type);
    }
    QVector<QByteArray> statements;
    // All statements are composed before the first one runs, so a compose that returns false
    // leaves the database unchanged.
    if (!compose(names, statements))
        return -1;
    for (const QByteArray &sql : statements) {
        // An empty statement stands for a view whose column was refused. Views created earlier in
        // this loop stay, since no transaction is opened around them.
        if (sql.isEmpty() || !db.exec(sql.constData()))
            return -1;
    }
    return 0;
}

// A view of one kind: its value columns are looked up in the order they appear.
int createKindView(const QString &dbPath, const KindView &view)
{
    QVector<int> lookups;
    for (const auto &column : view.columns)
        lookups << column.second;
    // Capturing view by reference works because createViews calls the function before it returns
    // and does not keep it.
    return createViews(dbPath, lookups, [&view](const QHash<int, QString> &names, QVector<QByteArray> &out) {
        QByteArray sql;
        if (!kindViewSql(view, names, sql))
            return false;
        out << sql;
        return true;
    });
}

} // namespace

int g_createContactViews(QString dbPath)
{
    return createViews(dbPath, {ConstId::NameValue}, [](const QHash<int, QString> &names, QVector<QByteArray> &out) {
        out << QByteArray("CREATE VIEW if not exists v_all_contacts AS select raw_contact_id as contact_id "
                          "from data group by raw_contact_id");
        // A missing name column fails this statement and leaves v_contacts unattempted.
        QByteArray name;
        kindViewSql({"v_contact_name", {{"name", ConstId::NameValue}}, ConstId::NameKind}, names, name);
        out << name;
        // The left joins keep a contact that has no star, photo or spelling row, with null in that
        // column. A second row for the same contact in a joined table would list the contact
        // twice.
        out << QByteArray("CREATE VIEW if not exists v_contacts AS select a.contact_id as contact_id,"
                          "b.star as star,c.path as photourl,d.fullspelling as fullspelling from v_all_contacts a "
                          "left outer join contact_star b on(a.contact_id = b.contact_id) "
                          "left outer join contact_icons c on(a.contact_id = c._id) "
                          "left outer join contact_fullspelling d on(a.contact_id = d._id)");
        return true;
    });
}

int g_createEmailView(QString dbPath)
{
    return createKindView(dbPath,
                          {"v_emails",
                           {{"type", ConstId::EmailType}, {"title", ConstId::EmailTitle}, {"address", ConstId::EmailAddress}},
                           ConstId::EmailKind});
}

int g_createGroupViews(QString dbPath)
{
    return createViews(dbPath, {ConstId::GroupId}, [](const QHash<int, QString> &names, QVector<QByteArray> &out) {
        QByteArray groups;
        // If the group column is refused, groups stays empty and createViews stops there, so
        // v_groups is not attempted.
        kindViewSql({"v_contact_groups", {{"groupid", ConstId::GroupId}}, ConstId::GroupKind}, names, groups, "e", "f");
        out << groups;
        // A contact in groups 3 and 4 gives two rows; a contact in no group gives one row with
        // groupid -1, so it can still be selected.
        out << QByteArray("create view if not exists v_groups as select a.contact_id as contact_id,"
                          "ifnull(b.groupid,-1) as groupid from v_all_contacts a "
                          "left join v_contact_groups b on (a.contact_id = b.contact_id)");
        return true;
    });
}

int g_createAddressView(QString dbPath)
{
    return createKindView(dbPath,
                          {"v_addresses",
                           {{"type", ConstId::NumberType}, {"title", ConstId::NumberTitle}, {"address", ConstId::NumberValue}},
                           ConstId::NumberKind});
}

int g_createLocationView(QString dbPath)
{
    return createKindView(dbPath,
                          {"v_location",
                           {{"type", ConstId::LocationType}, {"title", ConstId::LocationTitle}, {"location", ConstId::LocationText}},
                           ConstId::LocationKind});
}

int g_createImView(QString dbPath)
{
    // title before type, unlike the other views: readers take the columns by position.
    return createKindView(dbPath,
                          {"v_ims", {{"title", ConstId::ImTitle}, {"type", ConstId::ImType}, {"number", ConstId::ImNumber}},
                           ConstId::ImKind});
}

int g_createOrgView(QString dbPath)
{
    return createKindView(dbPath,
                          {"v_org", {{"type", ConstId::OrgType}, {"title", ConstId::OrgTitle}, {"org", ConstId::OrgCompany}},
                           ConstId::OrgKind});
}

int g_createNoteView(QString dbPath)
{
    return createKindView(dbPath, {"v_note", {{"note", ConstId::NoteValue}}, ConstId::NoteKind});
}

// The contact views come first because v_groups reads v_all_contacts. SQLite does not check a
// view's sources when it is created, so a missing one would show only when v_groups is queried.
void createAllContactViews(QString dbPath)
{
    g_createContactViews(dbPath);
    g_createEmailView(dbPath);
    g_createGroupViews(dbPath);
    g_createAddressView(dbPath);
    g_createLocationView(dbPath);
    g_createImView(dbPath);
    g_createOrgView(dbPath);
    g_createNoteView(dbPath);
}
