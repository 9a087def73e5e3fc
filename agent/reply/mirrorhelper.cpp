/*
 * Brings the in-memory lists back in line with the local database and tells the screens about it.
 * Each reload passes a refill helper one function that reads the database, one that replaces the
 * shared list, and the notices to send. Removing an app works the other way: the database rows go
 * first, then the lists are trimmed in place without a new read.
 */
#include "agent/reply/mirrorhelper.h"

#include "agent/reply/replydatabase.h"
#include "agent/reply/resultstores.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "store/listrefill.h"

namespace {

// The mirrors' notifications carry one empty text.
void notify(int code, bool error = false)
{
    UiNotifier::instance()->notify(error, code, QStringList() << QString());
}

// The refill helpers report the error flag first and the code second, the reverse of notify. Keep
// the swap: bool and int convert to each other silently, so a mix-up would still compile.
void tellScreens(bool error, int code)
{
    notify(code, error);
}

// Removes the first app of that package name; the list's order stays as it was.
void removeFirstApp(QList<STUAPPDETAILSINFO> &apps, const QString &packageName)
{
    // Returning right after removeAt matters, because the later elements have moved down by one
    // index. A second entry of the same name stays.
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
    // A local copy of the installed functions, so one reload uses the same set throughout. The
    // lambda below holds it by reference and must not be kept beyond this call.
    const ReplyDatabase database = replyDatabase();
    return refillList<STUAPPDETAILSINFO>(
               [&database](QList<STUAPPDETAILSINFO> *apps) { return database.callGetAllApps(database.databasePath(), apps); },
               [](QList<STUAPPDETAILSINFO> apps) { allApps.replace(apps); },
               {CommandCode::LOCAL_SOFT_COUNT, CommandCode::MARKET_MODEL_DATA_CHANGED}, tellScreens)
        ? 0
        : -1;
}

int MirrorHelper::reloadSmsFromDb()
{
    const ReplyDatabase database = replyDatabase();
    return refillWhole<SmsList>(
               [&database](SmsList *messages) { return database.callGetAllSms(database.databasePath(), -1, messages); },
               [](SmsList messages) { allSms.replace(std::move(messages)); },
               {CommandCode::MSG_MODEL_DATA_CHANGED, CommandCode::SET_SMS_THREAD_TOTAL_COUNT}, tellScreens)
        ? 0
        : -1;
}

int MirrorHelper::reloadThreadsFromDb()
{
    const ReplyDatabase database = replyDatabase();
    return refillList<STUTATHREAD>(
               [&database](QList<STUTATHREAD> *threads) {
                   return database.callGetAllThreads(database.databasePath(), threads);
               },
               [](QList<STUTATHREAD> threads) { allThreads.replace(threads); },
               {CommandCode::MSG_MODEL_DATA_CHANGED, CommandCode::SET_UNREAD_SMS_TOTAL_COUNT,
                CommandCode::SET_DRAFT_SMS_TOTAL_COUNT},
               tellScreens)
        ? 0
        : -1;
}

int MirrorHelper::removeAppFromLists(const QString &packageName)
{
    const ReplyDatabase database = replyDatabase();
    // The database decides: when the delete fails, both lists stay as they were and no notice goes
    // out.
    if (database.callDeleteApps(database.databasePath(), QStringList() << packageName) != 0)
        return -1;
    allApps.edit([&](QList<STUAPPDETAILSINFO> &apps) { removeFirstApp(apps, packageName); });
    updatableApps.edit([&](QList<STUAPPDETAILSINFO> &apps) { removeFirstApp(apps, packageName); });
    // Notices follow both edits, so a screen that rereads the lists on a notice finds the app
    // gone. They are sent even when neither list held the package.
    notify(CommandCode::LOCAL_SOFT_COUNT);
    notify(CommandCode::UPDATE_SOFT_COUNT);
    notify(CommandCode::MARKET_MODEL_DATA_CHANGED);
    return 0;
}
