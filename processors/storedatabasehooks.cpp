/*
 * Connects the reply side and the local queries to the store. The database functions are wrapped
 * in small lambdas that pass their arguments straight on, and an adapter object exposes the
 * program-wide lists through the MirrorLists interface. The installer works on a copy of the
 * function table, so nothing changes for the reply side until the copy is put back.
 */
#include "processors/storedatabasehooks.h"

#include "agent/reply/replydatabase.h"
#include "agent/reply/resultstores.h"
#include "store/appdatabase.h"
#include "store/contactdb.h"
#include "store/messagedb.h"
#include "store/messagelists.h"
#include "store/mirrorlists.h"
#include "store/phonedatabase.h"

void addAppDatabaseFunctions(ReplyDatabase *database)
{
    database->getAllApps = [](const QString &path, QList<STUAPPDETAILSINFO> *apps) { return g_getAllApps(path, apps); };
    database->deleteApps = [](const QString &path, const QStringList &packages) { return g_deleteApps(path, packages); };
    // insertApps takes a whole list and goes to the list replacement, while replaceApps below
    // takes a single app; the two are not interchangeable.
    database->insertApps = [](const QString &path, const QList<STUAPPDETAILSINFO> &apps) {
        return g_replaceAppList(path, apps);
    };
    database->replaceApps = [](const QString &path, const STUAPPDETAILSINFO &app) { return g_replaceApps(path, app); };
    database->insertAppIcons = [](const QString &path, const QMap<QString, QString> &icons) {
        return g_replaceAppIconList(path, icons);
    };
}

namespace {

// The local queries' view of the program-wide lists.
class ResultStoreLists : public MirrorLists
{
public:
    QList<STUTACONTACTDATA> contacts() const override { return allContacts.snapshot(); }
    SmsList messages() const override { return allSms.snapshot(); }
    QList<STUTATHREAD> threads() const override { return allThreads.snapshot(); }
    QList<STUAPPDETAILSINFO> apps() const override { return allApps.snapshot(); }
    // The leading :: is needed because this method has the same name as the global list and would
    // hide it here.
    QList<STUAPPDETAILSINFO> updatableApps() const override { return ::updatableApps.snapshot(); }
    void setCallLogs(QList<STUTACALLLOG> calls) override { allCallLogs.replace(std::move(calls)); }
    void setMessages(SmsList messages) override { allSms.replace(std::move(messages)); }
    void setThreads(QList<STUTATHREAD> threads) override { allThreads.replace(std::move(threads)); }
    void setApps(QList<STUAPPDETAILSINFO> apps) override { allApps.replace(std::move(apps)); }
    void setUpdatableApps(QList<STUAPPDETAILSINFO> apps) override { ::updatableApps.replace(std::move(apps)); }
};

} // namespace

void installMirrorLists()
{
    // setMirrorLists receives a bare address, so the object must outlive this call. Being static
    // it does, and a repeated call passes the same object again.
    static ResultStoreLists lists;
    setMirrorLists(&lists);
}

void addMessageListFunctions(ReplyDatabase *database)
{
    database->getAllSms = [](const QString &path, int type, SmsList *messages) {
        return g_getAllSms(path, type, messages);
    };
    database->getAllThreads = [](const QString &path, QList<STUTATHREAD> *threads) {
        return g_getAllThreads(path, threads);
    };
}

void installStoreDatabaseHooks()
{
    // Starting from the current table keeps entries set earlier by others; a freshly built one
    // would clear them when it is put back.
    ReplyDatabase database = replyDatabase();
    database.phoneDbPath = phoneDatabasePath;
    database.saveSms = [](const QString &path, const QList<STUTASMSROW> &rows) { return g_saveSms(path, rows); };
    database.replaceGroup = [](const QString &path, const QList<STUTAGROUP> &groups) {
        return g_replaceGroup(path, groups);
    };
    addAppDatabaseFunctions(&database);
    addMessageListFunctions(&database);
    setReplyDatabase(database);
    installMirrorLists();
}
