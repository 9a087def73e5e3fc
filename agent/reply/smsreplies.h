// Reply parsers of the SMS exchanges: sending, restoring and backing up messages, and the message
// list of one number that the screens ask for.
#pragma once

#include "store/replyrecords.h"

#include <QMap>
#include <QObject>
#include <QStringList>

// "sms_send": the final answer names the messages the phone created; they go into the local
// database as sent messages.
//   {"ids":"41;42","thread_ids":"7;9","send_time":"1700000000000;1700000000001","recipient_ids":"3;5"}$
class RESTASmsSend : public QObject
{
    Q_OBJECT
public:
    explicit RESTASmsSend(QObject *parent = nullptr);

    // values: message text, recipient numbers joined by ";", SIM slot, then what the screens add.
    void parse(const QStringList &values, const QString &reply);

    // The rows a send answer describes; empty when a key is missing, a value is missing from the
    // request or the lists differ in length.
    static QList<STUTASMSROW> sentRows(const QStringList &values, const QString &reply);
};

// "sms_import": the restore's progress.
class RESTASmsImport : public QObject
{
    Q_OBJECT
public:
    explicit RESTASmsImport(QObject *parent = nullptr);
    QString parse(const QString &reply);
};

// "sms_backup": the backup's progress; the total the backup announced lives in the caller's
// per-backup state, so two backups never mix their totals.
class RESTASmsBackup : public QObject
{
    Q_OBJECT
public:
    explicit RESTASmsBackup(QObject *parent = nullptr);
    QString parse(const QString &reply, int &backupTotal);
};

// The message list of one number, answered from the in-memory message and conversation maps.
class RESTASmsQueryContact : public QObject
{
    Q_OBJECT
public:
    explicit RESTASmsQueryContact(QObject *parent = nullptr);
    // values: a first value that is not read, then the phone number. The messages of the number's
    // single-recipient conversation, newest first, as a JSON array; empty when there is none.
    QString parse(const QStringList &values, const QMap<QString, STUSMSQUERY> *smsById,
                  const QMap<QString, STUTACONVERSATION> *threadsById);
};
