/*
 * Defines the program's shared result stores and flags, keeps the running backup totals, and
 * empties everything when the phone changes. Each store guards itself with its own mutex and the
 * counters and flags are atomics, so threads can use them without a common lock. Backup messages
 * pass through SmsBackupTotals, which lends the parser the total of the right backup and keeps
 * what the parser leaves in it.
 */
#include "agent/reply/resultstores.h"

#include "agent/reply/smsreplies.h"
#include "core/phonestate.h"

ResultStore<QMap<QString, STUTACONTACTDATA>> contactsById;
ResultStore<QMap<QString, QPair<QString, QString>>> contactPhotoById;
ResultStore<QMap<QString, int>> groupLookup;
ResultStore<QMap<QString, STUTAGROUP>> groupsById;
ResultStore<QStringList> groupIdList;
ResultStore<QStringList> contactCompleteResult;
ResultStore<QMap<QString, STUSMSQUERY>> smsById;
ResultStore<QMap<QString, STUTACONVERSATION>> threadsById;
ResultStore<QString> contactSmsJson;
ResultStore<QMap<QString, STUTACALLLOG>> callLogsById;
ResultStore<QMap<QString, QPair<QString, int>>> callCountByType;
ResultStore<QMap<QString, STUTASONGITEM>> songsById;
ResultStore<QMap<QString, STUTAVIDEO>> videosById;
ResultStore<QList<STUTAIMAGE>> pictureList;
ResultStore<QList<STUTAMEDIAPATH>> mediaPathList;

std::atomic<int> contactCount{0};
std::atomic<int> starredContactCount{0};
std::atomic<int> threadCount{0};
std::atomic<int> unreadSmsCount{0};
std::atomic<int> draftSmsCount{0};
std::atomic<int> callLogCount{0};

ResultStore<QStringList> whetherRootResult;
ResultStore<QStringList> memoryInfoResult;
ResultStore<QStringList> commonInfoResult;
ResultStore<QStringList> ftpInfoResult;
ResultStore<QStringList> batteryResult;
ResultStore<QStringList> screenOnResult;
ResultStore<QStringList> screenStateResult;
ResultStore<QStringList> smsNumbersResult;
ResultStore<QStringList> callTimesResult;
ResultStore<QStringList> networkFlowsResult;

ResultStore<QString> simGeminiText;
std::atomic<bool> phoneRooted{false};
// These two are references, not flags of their own: a write through either name, including the
// reset in clearPhoneResultStores, changes the flag in the phone state.
std::atomic<bool> &sdCardPresent = phoneHasSdCard;
std::atomic<bool> &doubleSdCard = phoneHasTwoSdCards;
std::atomic<bool> ftpReady{false};

ResultStore<QList<STUTACONTACTDATA>> allContacts;
ResultStore<QList<STUTACALLLOG>> allCallLogs;
ResultStore<SmsList> allSms;
ResultStore<QList<STUTATHREAD>> allThreads;
ResultStore<QList<STUAPPDETAILSINFO>> allApps;
ResultStore<QList<STUAPPDETAILSINFO>> updatableApps;

SmsBackupTotals smsBackupTotals;

QString SmsBackupTotals::progress(qint64 backup, const QString &reply)
{
    // The lock covers the parse as well as the lookup and the write-back. Otherwise two messages
    // handled at once could start from the same old total, and the later write would undo the
    // earlier one.
    QMutexLocker lock(&m_mutex);
    int total = m_totals.value(backup, 0);
    RESTASmsBackup parser;
    // The total is passed by reference and may come back changed. For an unknown backup it goes in
    // as 0; if the parser leaves 120 there, the next message of that backup starts with 120.
    const QString result = parser.parse(reply, total);
    if (result == QLatin1String("-1"))
        m_totals.remove(backup); // the backup has ended; its data follows without progress
    else
        m_totals.insert(backup, total);
    return result;
}

// Gives 0 both for a backup that was never seen and for one whose end has been reported.
int SmsBackupTotals::total(qint64 backup) const
{
    QMutexLocker lock(&m_mutex);
    return m_totals.value(backup, 0);
}

void SmsBackupTotals::clear()
{
    QMutexLocker lock(&m_mutex);
    m_totals.clear();
}

// The stores are emptied one after another, each under its own lock, so no two locks are held
// together. Do not call this from inside a store's edit or read: the mutexes are not recursive and
// the thread would block on itself. A new store with phone data needs its line here.
void clearPhoneResultStores()
{
    contactsById.clear();
    contactPhotoById.clear();
    groupLookup.clear();
    groupsById.clear();
    groupIdList.clear();
    contactCompleteResult.clear();
    smsById.clear();
    threadsById.clear();
    contactSmsJson.clear();
    callLogsById.clear();
    callCountByType.clear();
    songsById.clear();
    videosById.clear();
    pictureList.clear();
    mediaPathList.clear();

    contactCount = 0;
    starredContactCount = 0;
    threadCount = 0;
    unreadSmsCount = 0;
    draftSmsCount = 0;
    callLogCount = 0;

    whetherRootResult.clear();
    memoryInfoResult.clear();
    commonInfoResult.clear();
    ftpInfoResult.clear();
    batteryResult.clear();
    screenOnResult.clear();
    screenStateResult.clear();
    smsNumbersResult.clear();
    callTimesResult.clear();
    networkFlowsResult.clear();

    simGeminiText.clear();
    phoneRooted = false;
    sdCardPresent = false;
    doubleSdCard = false;
    ftpReady = false;

    allContacts.clear();
    allCallLogs.clear();
    allSms.clear();
    allThreads.clear();
    allApps.clear();
    updatableApps.clear();

    smsBackupTotals.clear();
}
