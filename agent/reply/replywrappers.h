// The reply wrappers: the one call a processor makes per reply. Each runs the reply's parser on a
// stack object and then stores the result in its result store, returns it, or drops it because the
// parse has done its work. Callable from any thread.
#pragma once

#include <QString>
#include <QStringList>

// "sms_send" (30029): writes the sent messages into the local database.
void parseSmsSendReply(const QStringList &requestArguments, const QString &reply);
// "sms_import" (30023): the restore's progress text.
QString parseSmsImportReply(const QString &reply);
// "sms_backup" (30022): the backup's progress text. backupSequence is the sequence number of the
// backup's request (every step of one backup carries it), which keeps each backup's total apart.
QString parseSmsBackupReply(qint64 backupSequence, const QString &reply);
// 30002, answered locally: contactSmsJson becomes the messages of the number in values[1].
void parseSmsQueryContactReply(const QStringList &values);
// "whetherRoot" (30058): whetherRootResult becomes the unescaped reply.
void parseWhetherRootReply(const QString &reply);

// Removes the songs with these paths from songsById: per path the first song in key order whose
// path equals it (exact match); unknown paths change nothing.
void removeSongsByPath(const QStringList &paths);
