// The local queries of the contact, call-log and message screens that the mirror answers: starred
// contacts, one conversation's messages, one contact's calls, the contacts' numbers for the
// picker, the message and conversation lists and their counts, and the refills of the
// program-wide lists from the local database.
#pragma once

#include "store/abstractdbmanager.h"
#include "store/replyrecords.h"

#define MARLO_LOCAL_QUERY(Name)                                                                                       \
    class Name : public AbstractDbManager                                                                             \
    {                                                                                                                 \
    public:                                                                                                           \
        ~Name() override;                                                                                             \
        void execute(int code, QStringList args) override;                                                            \
    };

MARLO_LOCAL_QUERY(QueryContactStar)           // 100018: the starred contacts into the contact model
MARLO_LOCAL_QUERY(QueryMsgbyThreadId)         // 30031 [thread id]: [messages JSON, thread id]
MARLO_LOCAL_QUERY(QueryCalllogsByContactId)   // 60023 [contact id]: [contact id, calls JSON]
MARLO_LOCAL_QUERY(QueryNumberContactList)     // 60024 [window id]: [window id, numbers JSON]
MARLO_LOCAL_QUERY(QueryMsgSessionTotal)       // 100021: the conversations into their model
MARLO_LOCAL_QUERY(QueryMsgCustomTotal)        // 100022: the drafts into the message model
MARLO_LOCAL_QUERY(QueryMsgCustomNoRead)       // 100023: the unread messages into the message model
MARLO_LOCAL_QUERY(QuerySmsThreadCount)        // 130007: [count of all messages]
MARLO_LOCAL_QUERY(QuerySmsUnreadCount)        // 130008: [count of unread messages]
MARLO_LOCAL_QUERY(QuerySmsDraftCount)         // 130009: [count of drafts]
MARLO_LOCAL_QUERY(QueryGetAllCallsData)       // 110016: allCallLogs refilled
MARLO_LOCAL_QUERY(QueryGetAllThreadsData)     // 110017: allThreads refilled
MARLO_LOCAL_QUERY(QueryGetAllSmsData)         // 110018: allSms refilled
MARLO_LOCAL_QUERY(QueryGetAllAppsData)        // 110019: allApps refilled
MARLO_LOCAL_QUERY(QueryGetAllUpdateAppsData)  // 110020: updatableApps refilled

#undef MARLO_LOCAL_QUERY

// The answers' JSON, built from the records (the queries' text forms).
QString messagesJson(const QList<STUSMSQUERY> &messages, const QString &threadId);
QString contactCallsJson(const QList<STUTACALLLOG> &calls);
// Empty when no contact has a number.
QString contactNumbersJson(const QList<STUTACONTACTDATA> &contacts);
