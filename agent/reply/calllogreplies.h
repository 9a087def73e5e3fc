// Reply parsers of the call-log exchanges: the phone's call log, and the progress of a call-log
// backup and of a restore. And of the two message queries: the phone's messages and its
// conversations, each bound to the contacts the phone last reported.
#pragma once

#include "store/replyrecords.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <atomic>

// The total the running call-log backup announced; only RESTACallLogsBackup reads and writes it.
extern std::atomic<int> callLogBackupTotal;

// [contact id, name] of the first contact (in key order) with a number equal to this one, both
// compared without blanks and "-" and then without a leading "86", or else a leading "+86". The
// name is the compared number when the contact has none; without a match ["", compared number].
QStringList findContactByNumber(const QString &number, const QMap<QString, STUTACONTACTDATA> &contacts);
// The form findContactByNumber compares.
QString contactMatchNumber(const QString &number);

// "calllogs_query": the phone's call log.
//   [{"id":"21","type":"1","new":"1","duration":"65","number":"+86 138-0013-8000","date":"1700000000000","sim":"1"}]$
class RESTACallLogsQuery : public QObject
{
    Q_OBJECT
public:
    explicit RESTACallLogsQuery(QObject *parent = nullptr);
    // The calls of type "1", "2" or "3" with an id, by id (a repeated id: the later call). counters
    // is rewritten with the count of each type, and callLogCount with the number of calls read.
    QMap<QString, STUTACALLLOG> parse(const QString &reply, const QMap<QString, STUTACONTACTDATA> &contacts,
                                      const QMap<QString, QPair<QString, QString>> &photos,
                                      QMap<QString, QPair<QString, int>> *counters);
};

// "calllogs_import": the restore's progress, the text of "current" ({"current":5}$ -> "5").
class RESTACallLogsImport : public QObject
{
    Q_OBJECT
public:
    explicit RESTACallLogsImport(QObject *parent = nullptr);
    QString parse(const QString &reply);
};

// "calllogs_backup": {"total":n}$ announces the total (""), {"current":n}$ reports n done (a
// count above the total: ""), {"current":-1}$ the end ("-1"); the backed-up calls give "".
class RESTACallLogsBackup : public QObject
{
    Q_OBJECT
public:
    explicit RESTACallLogsBackup(QObject *parent = nullptr);
    QString parse(const QString &reply);
};

// "sms_query": the phone's messages, one object per message named as the record's fields.
//   [{"sim":"1","id":"41","address":"+8613800138000","date":"1700000000000","read":"0",
//     "status":"-1","type":"1","body":"hi","thread_id":"7"}]$
class RESTASmsQuery : public QObject
{
    Q_OBJECT
public:
    explicit RESTASmsQuery(QObject *parent = nullptr);
    // The messages with an id, by id, each with its contact; unreadSmsCount and draftSmsCount
    // become the numbers of messages read "0" and of type "3".
    QMap<QString, STUSMSQUERY> parse(const QString &reply, const QMap<QString, STUTACONTACTDATA> &contacts,
                                     const QMap<QString, QPair<QString, QString>> &photos);
};

// "sms_query_threads": the phone's conversations, one object per conversation named as the
// record's fields; "address" holds the partners' numbers, separated by ";".
//   [{"thread_id":"7","date":"1700000001000","body":"bye","count":"2","address":"+8613800138000"}]$
class RESTASmsQueryThreads : public QObject
{
    Q_OBJECT
public:
    explicit RESTASmsQueryThreads(QObject *parent = nullptr);
    // The conversations with a thread id, by thread id, each partner with its contact;
    // threadCount becomes their number.
    QMap<QString, STUTACONVERSATION> parse(const QString &reply, const QMap<QString, STUTACONTACTDATA> &contacts,
                                           const QMap<QString, QPair<QString, QString>> &photos);
};
