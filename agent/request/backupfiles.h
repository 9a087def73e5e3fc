// The backup files of messages, call logs and contacts: what a sound one holds, how many records,
// and how one is put in place.
#pragma once

#include <QByteArray>
#include <QString>

// The reply text a restore's result carries when its backup file is missing, unreadable or damaged:
// nothing went to the agent.
extern const char backupFileDamagedReply[];

// What a restore checks before its command goes out: one final "$" and no other, every "#" the
// start of "#&" or "#@", and, for contacts, nothing but "Begin" ... "End" blocks.
enum class BackupFileKind { Messages, CallLogs, Contacts };
bool isSoundBackupFile(const QByteArray &bytes, BackupFileKind kind);
// The records a backup file holds: the count of its separator ({"body" for messages, "new" for
// call logs, "Begin" for contacts).
int backupRecordCount(const QByteArray &bytes, BackupFileKind kind);

// Writes the bytes as the file, all or nothing: into a temporary file in the same folder, flushed,
// then renamed over the name (owner-only). A file already there stays as it was unless the new
// one is complete. False when anything failed; no temporary file is left behind.
bool replaceFileAtomically(const QString &path, const QByteArray &bytes);
