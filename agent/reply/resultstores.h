// The program-wide result stores: what the phone last reported and the in-memory mirrors of the
// local database. Written by reply wrappers, processors and local queries, read by list models,
// searches, windows and other processors, from any thread.
//
// Every store is a ResultStore: a writer replaces the whole container (replace) or changes it in
// one locked step (edit); a reader takes a copy (snapshot), which is cheap because the Qt
// containers are implicitly shared, or looks something up in one locked step (read). A reader
// therefore never sees a store half-written, and a copy stays consistent while a writer goes on.
#pragma once

#include "store/replyrecords.h"
#include "store/smslist.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <type_traits>
#include <utility>

template <class T>
class ResultStore
{
public:
    ResultStore() = default;
    ResultStore(const ResultStore &) = delete;
    ResultStore &operator=(const ResultStore &) = delete;

    // A copy of the whole store.
    T snapshot() const
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }

    // Replaces the whole contents. The old contents are released after the lock is given back.
    void replace(T value)
    {
        {
            QMutexLocker lock(&m_mutex);
            std::swap(m_value, value);
        }
    }

    void clear() { replace(T()); }

    // One change under the lock (append, insert, remove one element); returns a copy of what
    // change returns, never a reference into the store.
    template <class F>
    auto edit(F change) -> std::decay_t<decltype(change(std::declval<T &>()))>
    {
        QMutexLocker lock(&m_mutex);
        return change(m_value);
    }

    // One lookup under the lock; returns a copy of what look returns.
    template <class F>
    auto read(F look) const -> std::decay_t<decltype(look(std::declval<const T &>()))>
    {
        QMutexLocker lock(&m_mutex);
        return look(static_cast<const T &>(m_value));
    }

private:
    mutable QMutex m_mutex;
    T m_value;
};

// The phone's data as last reported by the agent.
extern ResultStore<QMap<QString, STUTACONTACTDATA>> contactsById;
extern ResultStore<QMap<QString, QPair<QString, QString>>> contactPhotoById; // second: the photo file
extern ResultStore<QMap<QString, int>> groupLookup;                            // group id -> member count
extern ResultStore<QMap<QString, STUTAGROUP>> groupsById;
extern ResultStore<QStringList> groupIdList;
extern ResultStore<QStringList> contactCompleteResult;
extern ResultStore<QMap<QString, STUSMSQUERY>> smsById;
extern ResultStore<QMap<QString, STUTACONVERSATION>> threadsById;
extern ResultStore<QString> contactSmsJson;
extern ResultStore<QMap<QString, STUTACALLLOG>> callLogsById;
extern ResultStore<QMap<QString, QPair<QString, int>>> callCountByType;        // "1", "2", "3" -> (type, count)
extern ResultStore<QMap<QString, STUTASONGITEM>> songsById;
extern ResultStore<QMap<QString, STUTAVIDEO>> videosById;
extern ResultStore<QList<STUTAIMAGE>> pictureList;                             // appended to, not replaced
extern ResultStore<QList<STUTAMEDIAPATH>> mediaPathList;

// Counters set by the parses.
extern std::atomic<int> contactCount;
extern std::atomic<int> starredContactCount;
extern std::atomic<int> threadCount;
extern std::atomic<int> unreadSmsCount;
extern std::atomic<int> draftSmsCount;
extern std::atomic<int> callLogCount;

// Device-state results: one element each, the unescaped reply.
extern ResultStore<QStringList> whetherRootResult;
extern ResultStore<QStringList> memoryInfoResult;
extern ResultStore<QStringList> commonInfoResult;
extern ResultStore<QStringList> ftpInfoResult;
extern ResultStore<QStringList> batteryResult;
extern ResultStore<QStringList> screenOnResult;
extern ResultStore<QStringList> screenStateResult;
extern ResultStore<QStringList> smsNumbersResult;
extern ResultStore<QStringList> callTimesResult;
extern ResultStore<QStringList> networkFlowsResult;

// Facts about the connected phone.
extern ResultStore<QString> simGeminiText;   // the unescaped "sim_gemini" reply
extern std::atomic<bool> phoneRooted;
extern std::atomic<bool> &sdCardPresent;     // the same flag as phoneHasSdCard
extern std::atomic<bool> &doubleSdCard;      // the same flag as phoneHasTwoSdCards
extern std::atomic<bool> ftpReady;

// Mirrors of the local database, refilled as a whole and edited in place by processors.
extern ResultStore<QList<STUTACONTACTDATA>> allContacts;
extern ResultStore<QList<STUTACALLLOG>> allCallLogs;
extern ResultStore<SmsList> allSms;   // every message, newest first
extern ResultStore<QList<STUTATHREAD>> allThreads;
extern ResultStore<QList<STUAPPDETAILSINFO>> allApps;
extern ResultStore<QList<STUAPPDETAILSINFO>> updatableApps;

// The total each running SMS backup announced, keyed by the backup's request sequence number.
class SmsBackupTotals
{
public:
    // Reads one backup message with that backup's total; the total is dropped at the end report.
    QString progress(qint64 backup, const QString &reply);
    int total(qint64 backup) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QMap<qint64, int> m_totals;
};
extern SmsBackupTotals smsBackupTotals;

// Empties every store that holds the selected phone's data (all of the above: results, counters,
// facts, mirrors and running backup totals), so nothing of one phone is seen with the next.
// Called when the selected phone changes.
void clearPhoneResultStores();
