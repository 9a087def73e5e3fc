/*
 * Reads and writes the app tables over short-lived connections: each call opens the database at
 * the given path, does its work and closes it on return. The writers pass a body to
 * writeTransaction, which commits only when the body returns true. A body prepares its statements
 * once and reuses them for every row. Replacing a row means deleting by package name and then
 * inserting, so nothing depends on a unique key. The readers write to the caller's result only
 * after the read has succeeded.
 */
#include "store/appdatabase.h"

#include "store/dbstatement.h"
#include "store/sqliteadmin.h"

namespace {

// The twelve placeholders are filled by position in bindApp, so a column added or moved here has
// to be changed there too.
const char insertAppSql[] =
    "insert into apps(packagename,appname,apppath,versioncode,versionname,size,time,appnamefullspelling,"
    "isvisiable,sdcard,move,movestatus) values(?,?,?,?,?,?,?,?,?,?,?,?)";

// Stops at the first binding that fails. The flags are stored as 1 or 0, and g_getAllApps turns
// them back by comparing with 0.
bool bindApp(DbStatement &insert, const STUAPPDETAILSINFO &app)
{
    return insert.bindText(1, app.packageName) && insert.bindText(2, app.appName) && insert.bindText(3, app.appPath)
           && insert.bindText(4, app.versionCode) && insert.bindText(5, app.versionName)
           && insert.bindText(6, app.appSize) && insert.bindText(7, app.time) && insert.bindText(8, app.firstLetter)
           && insert.bindInt(9, app.canVisiable ? 1 : 0) && insert.bindInt(10, app.isSDCard ? 1 : 0)
           && insert.bindInt(11, app.canMove ? 1 : 0) && insert.bindInt(12, app.moveStates);
}

// Runs the statement once with one text parameter.
bool runForPackage(DbStatement &statement, const QString &package)
{
    // Reset first, because SQLite refuses new bindings on a statement that has been stepped and
    // not reset; on the first row this does no harm.
    statement.reset();
    return statement.bindText(1, package) && statement.run();
}

// The transaction's body runs on the open connection; true commits, false leaves it to the close
// to roll back.
template <class Body>
int writeTransaction(const QString &path, Body body)
{
    DbConnection db(path, DbModeWrite);
    // The immediate begin takes the write lock at once, so another writer is met here, before any
    // row has changed, and not halfway through the body.
    if (!db.isOpen() || !db.exec("begin immediate"))
        return -1;
    if (!body(db))
        return -1;
    // The body's statements are its own locals and are gone by now, so none of them is still open
    // when the commit runs.
    return db.exec("commit;") ? 0 : -1;
}

// Shared by the single and the list replacement; dropUpdateInfo decides whether the market row
// goes as well. That delete is prepared in either case, so the apps_updateinfo table has to exist
// even when it is not used.
bool replaceAppRows(DbConnection &db, const QList<STUAPPDETAILSINFO> &apps, bool dropUpdateInfo)
{
    DbStatement deleteApp(db.handle(), "delete from apps where packagename = ?");
    DbStatement deleteUpdate(db.handle(), "delete from apps_updateinfo where packagename = ?");
    DbStatement insert(db.handle(), insertAppSql);
    if (!deleteApp.isValid() || !deleteUpdate.isValid() || !insert.isValid())
        return false;
    for (const STUAPPDETAILSINFO &app : apps) {
        // Deleting inside the loop also settles duplicates in the list: with version 1 and then
        // version 2 of a package, the second round removes the row just inserted and only version
        // 2 remains.
        if (!runForPackage(deleteApp, app.packageName))
            return false;
        if (dropUpdateInfo && !runForPackage(deleteUpdate, app.packageName))
            return false;
        insert.reset();
        if (!bindApp(insert, app) || !insert.run())
            return false;
    }
    return true;
}

// The map holds each package once, so one delete and one insert per entry are enough. An empty map
// changes nothing and still counts as success.
bool replaceIconRows(DbConnection &db, const QMap<QString, QString> &icons)
{
    DbStatement remove(db.handle(), "delete from apps_icons where packagename = ?");
    DbStatement insert(db.handle(), "insert into apps_icons(packagename,photourl) values(?,?);");
    if (!remove.isValid() || !insert.isValid())
        return false;
    for (auto it = icons.cbegin(); it != icons.cend(); ++it) {
        if (!runForPackage(remove, it.key()))
            return false;
        insert.reset();
        if (!insert.bindText(1, it.key()) || !insert.bindText(2, it.value()) || !insert.run())
            return false;
    }
    return true;
}

} // namespace

int g_replaceApps(QString path, STUAPPDETAILSINFO app)
{
    return writeTransaction(path, [&](DbConnection &db) {
        return replaceAppRows(db, QList<STUAPPDETAILSINFO>() << app, true);
    });
}

int g_replaceAppList(QString path, QList<STUAPPDETAILSINFO> apps)
{
    // The market's update information of a package that is listed again stays: only a changed
    // app (g_replaceApps) loses it until the market is asked again.
    return writeTransaction(path, [&](DbConnection &db) { return replaceAppRows(db, apps, false); });
}

int g_replaceAppIcons(QString path, QString packageName, QString iconPath)
{
    QMap<QString, QString> icons;
    icons.insert(packageName, iconPath);
    return g_replaceAppIconList(path, icons);
}

int g_replaceAppIconList(QString path, QMap<QString, QString> icons)
{
    return writeTransaction(path, [&](DbConnection &db) { return replaceIconRows(db, icons); });
}

int g_deleteApps(QString path, QStringList packages)
{
    // The other writers commit an empty transaction and return 0 when given nothing; this one
    // reports failure before the database is opened.
    if (packages.isEmpty())
        return -1;
    return writeTransaction(path, [&](DbConnection &db) {
        DbStatement apps(db.handle(), "delete from apps where packagename = ?");
        DbStatement icons(db.handle(), "delete from apps_icons where packagename = ?");
        DbStatement updates(db.handle(), "delete from apps_updateinfo where packagename = ?");
        if (!apps.isValid() || !icons.isValid() || !updates.isValid())
            return false;
        // The first delete that fails ends the body, so the packages already handled get their
        // rows back too.
        for (const QString &package : packages) {
            if (!runForPackage(apps, package) || !runForPackage(icons, package) || !runForPackage(updates, package))
                return false;
        }
        return true;
    });
}

int g_getAllApps(QString path, QList<STUAPPDETAILSINFO> *apps)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    // The left joins keep an app that has no market row or no icon; those columns are then NULL.
    // Two matching rows in a joined table would list the app twice, which is why the writers here
    // delete before they insert.
    DbStatement select(db.handle(),
                       "select a.packagename,a.appname,a.apppath,a.versioncode,a.versionname,a.size,a.time,"
                       "a.appnamefullspelling,a.isvisiable,a.sdcard,a.move,a.movestatus,b.stars,b.appid,c.photourl "
                       "from apps a left join apps_updateinfo b on (a.packagename = b.packagename) "
                       "left join apps_icons c on (a.packagename = c.packagename)");
    if (!select.isValid())
        return -1;
    // Rows are gathered here first and appended to the caller's list only once the whole read has
    // ended well.
    QList<STUAPPDETAILSINFO> read;
    while (select.next()) {
        STUAPPDETAILSINFO app;
        app.packageName = select.columnText(0);
        app.appName = select.columnText(1);
        app.appPath = select.columnText(2);
        app.versionCode = select.columnText(3);
        app.versionName = select.columnText(4);
        app.appSize = select.columnText(5);
        app.time = select.columnText(6);
        app.firstLetter = select.columnText(7);
        app.canVisiable = select.columnInt(8) != 0;
        app.isSDCard = select.columnInt(9) != 0;
        app.canMove = select.columnInt(10) != 0;
        app.moveStates = select.columnInt(11);
        // NULL means the market has no row or no rating for this package; it is shown as 0 stars.
        app.appStars = select.columnIsNull(12) ? 0 : select.columnDouble(12);
        app.appId = select.columnText(13);
        app.iconUrl = select.columnText(14);
        read.append(app);
    }
    // A read that ends in an error leaves the caller's list as it was: a half list is no list.
    if (!select.done())
        return -1;
    apps->append(read);
    return 0;
}

int g_updateAppMoveStatus(QString path, QList<STUAPPMOVE> moves)
{
    return writeTransaction(path, [&](DbConnection &db) {
        DbStatement update(db.handle(), "update apps set sdcard = ?, movestatus = ? where packagename = ?");
        if (!update.isValid())
            return false;
        for (const STUAPPMOVE &move : moves) {
            update.reset();
            if (!update.bindInt(1, move.target) || !update.bindInt(2, move.state)
                || !update.bindText(3, move.packageName) || !update.run())
                return false;
        }
        return true;
    });
}

namespace {

// A count query gives one row even for an empty table, with the value 0, so a missing row can only
// be a failure. The caller's count is then left untouched.
int readCount(const QString &path, const char *sql, int *count)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement select(db.handle(), sql);
    if (!select.isValid() || !select.next())
        return -1;
    *count = select.columnInt(0);
    return 0;
}

} // namespace

int g_getAppCount(QString path, int *count)
{
    return readCount(path, "select count(*) from apps", count);
}

int g_getUpdatableAppCount(QString path, int *count)
{
    return readCount(path, "select count(*) from apps_updateinfo where isupdate = 1", count);
}
