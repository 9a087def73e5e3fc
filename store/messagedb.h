// The phone's messages in the local database: counters, the messages of one conversation or one
// number, and the changes the phone reports (messages saved or deleted, conversations deleted),
// which keep each conversation's row of threads in step with its messages. 0 or -1 throughout.
#pragma once

#include "store/replyrecords.h"

#include <QList>
#include <QString>
#include <QStringList>

// A count is written only when its statement returned a row.
int g_getSmsCount(const QString &path, int *count);
int g_getUnreadSmsCount(const QString &path, int *count);
int g_getSmsCountByType(const QString &path, int type, int *count);
// Messages dated from..to, both inclusive, in seconds since 1970 (the table holds milliseconds).
int g_getSmsCountByDate(const QString &path, uint from, uint to, int *count);

// Append, newest first. The thread id is read as a decimal number (0 when it is none); the address
// matches as a suffix, letters regardless of case, and "%" or "_" in it match only themselves.
int g_getSmsByThreadId(const QString &path, const QString &threadId, QList<STUSMSQUERY> *messages);
int g_getSmsByAddress(const QString &path, const QString &address, QList<STUSMSQUERY> *messages);

// Stores the messages in one transaction. A message already stored is replaced and counted once;
// a new conversation gets its threads row, and each recipient id without an address gets the
// message's address.
int g_saveSms(const QString &path, const QList<STUTASMSROW> &rows);
// Deletes messages; a conversation loses one from its count per message and goes with its last.
int g_deleteSms(const QString &path, const QStringList &ids);
// Deletes conversations with their messages; their recipients' addresses stay.
int g_deleteThreads(const QString &path, const QStringList &ids);

// For SQL like ... escape '\': the text with '\', '%' and '_' escaped, so it matches only itself.
QString escapeLikePattern(const QString &text);
