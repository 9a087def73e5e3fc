#include "agent/reply/mirrorhelper.h"

#include "agent/reply/replydatabase.h"
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"

namespace {

// The mirrors' notifications carry one empty text.
void notify(int code)
{
    UiNotifier::instance()->notify(false, code, QStringList() << QString());
}

// Removes the first app of that package name; the list's order stays as it was.
void removeFirstApp(QList<STUAPPDETAILSINFO> &apps, const QString &packageName)
{
    for (int i = 0; i < apps.size(); ++i) {
        if (apps.at(i).packageName == packageName) {
            apps.removeAt(i);
            return;
        }
    }
}

} // namespace

int MirrorHelper::reloadAppsFromDb()
{
    const ReplyDatabase database = replyDatabase();
    QList<STUAPPDETAILSINFO> apps;
    if (database.callGetAllApps(database.databasePath(), &apps) != 0)
        return -1;
    allApps.replace(apps);
    notify(CommandCode::LOCAL_SOFT_COUNT);
    notify(CommandCode::MARKET_MODEL_DATA_CHANGED);
    return 0;
}

int MirrorHelper::reloadSmsFromDb()
{
    const ReplyDatabase database = replyDatabase();
    QList<STUSMSQUERY> messages;
    if (database.callGetAllSms(database.databasePath(), -1, &messages) != 0)
        return -1;
    allSms.replace(messages);
    notify(CommandCode::MSG_MODEL_DATA_CHANGED);
    notify(CommandCode::SET_SMS_THREAD_TOTAL_COUNT);
    return 0;
}

int MirrorHelper::reloadThreadsFromDb()
{
    const ReplyDatabase database = replyDatabase();
    QList<STUTATHREAD> threads;
    if (database.callGetAllThreads(database.databasePath(), &threads) != 0)
        return -1;
    allThreads.replace(threads);
    notify(CommandCode::MSG_MODEL_DATA_CHANGED);
    notify(CommandCode::SET_UNREAD_SMS_TOTAL_COUNT);
    notify(CommandCode::SET_DRAFT_SMS_TOTAL_COUNT);
    return 0;
}

int MirrorHelper::removeAppFromLists(const QString &packageName)
{
    const ReplyDatabase database = replyDatabase();
    if (database.callDeleteApps(database.databasePath(), QStringList() << packageName) != 0)
        return -1;
    allApps.edit([&](QList<STUAPPDETAILSINFO> &apps) { removeFirstApp(apps, packageName); });
    updatableApps.edit([&](QList<STUAPPDETAILSINFO> &apps) { removeFirstApp(apps, packageName); });
    notify(CommandCode::LOCAL_SOFT_COUNT);
    notify(CommandCode::UPDATE_SOFT_COUNT);
    notify(CommandCode::MARKET_MODEL_DATA_CHANGED);
    return 0;
}
