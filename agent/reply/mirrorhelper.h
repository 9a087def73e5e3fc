// Refills the in-memory mirrors of the local database after a change, and trims the app lists
// when the phone reports an uninstalled package. Construct on the stack; it holds no state.
#pragma once

#include <QString>

class MirrorHelper
{
public:
    // The three reloads refill their list as every refill does (refillList): a failed read (-1)
    // keeps the list as it was and tells the screens the same notices with the error flag set.
    // allApps from the database; notifies LOCAL_SOFT_COUNT and MARKET_MODEL_DATA_CHANGED.
    int reloadAppsFromDb();
    // allSms (all types, newest first); notifies MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT.
    int reloadSmsFromDb();
    // allThreads; notifies MSG_MODEL_DATA_CHANGED, SET_UNREAD_SMS_TOTAL_COUNT,
    // SET_DRAFT_SMS_TOTAL_COUNT. Called right after reloadSmsFromDb.
    int reloadThreadsFromDb();
    // Deletes the package's database rows, then the first matching app of allApps and of
    // updatableApps; notifies LOCAL_SOFT_COUNT, UPDATE_SOFT_COUNT, MARKET_MODEL_DATA_CHANGED.
    int removeAppFromLists(const QString &packageName);
};
