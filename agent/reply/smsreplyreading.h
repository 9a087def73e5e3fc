// What the SMS exchanges' replies say, read without side effects. Pure: QtCore and RapidJSON only.
#pragma once

#include <QString>

// The four lists of an SMS send's final answer, each as text (an array joined by ",").
//   {"ids":["41","42"],"thread_ids":["7","9"],"send_time":["1700000000000","1700000000001"],
//    "recipient_ids":["3","5"]}$
struct SmsSendReplyKeys
{
    QString ids;
    QString threadIds;
    QString sendTimes;
    QString recipientIds;

    bool isComplete() const
    {
        return !ids.isEmpty() && !threadIds.isEmpty() && !sendTimes.isEmpty() && !recipientIds.isEmpty();
    }
};
SmsSendReplyKeys readSmsSendReply(const QString &reply);

// Whether a reply of an SMS send is a step of its progress rather than its final answer: its
// (first) message is a progress report or the agent's end-of-data marker, read as JSON.
//   {"current":2}$  {"current":-1}$  {"state":"done"}$   -> true
//   {"ids":["41"],"thread_ids":["7"],...}$               -> false, whatever texts it holds
bool isSmsSendProgress(const QString &reply);

// The import's progress: the text of "current", empty when absent.
//   {"current":5}$  ->  "5";  {"current":-1}$  ->  "-1"
QString readSmsImportProgress(const QString &reply);

// One message of an SMS backup exchange; backupTotal is the total this backup announced.
//   {"total":120}$         -> "" and backupTotal = 120
//   {"current":40}$        -> "40" (a count above the total is passed over: "")
//   {"current":-1}$        -> "-1"
//   [{"body":..,"date":..}]$ (the backed-up messages) -> ""
QString readSmsBackupProgress(const QString &reply, int &backupTotal);
