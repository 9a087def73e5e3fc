// The reply wrappers: the one call a processor makes per reply. Each runs the reply's parser on a
// stack object and then stores the result in its result store, returns it, or drops it because the
// parse has done its work. Callable from any thread.
#pragma once

#include "store/replyrecords.h"

#include <QByteArray>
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

// Device state: each store becomes one element, the unescaped reply.
void parseGetMemoryInfoReply(const QString &reply);   // memoryInfoResult
void parseFtpInfoReply(const QString &reply);         // ftpInfoResult
void parseBatteryQueryReply(const QString &reply);    // batteryResult
void parseScreenStateReply(const QString &reply);     // screenStateResult
void parseScreenOnReply(const QString &reply);        // screenOnResult
void parseQuerySmsNumbersReply(const QString &reply); // smsNumbersResult
void parseQueryCallTimesReply(const QString &reply);  // callTimesResult
void parseNetWorkFlowsReply(const QString &reply);    // networkFlowsResult
// "get_common_infos" (30044): commonInfoResult becomes the unescaped reply, then the phone's facts
// are read into phoneCommonInfo (and the phone renamed after its model).
void parseGetCommonInfoReply(const QString &reply);
// "groups_insert" (30073): title is the request's first argument; the group is stored.
void parseGroupsInsertReply(const QString &title, const QString &reply);

// Apps.
QList<STUAPPDETAILSINFO> parseAppQueryReply(const QString &reply);            // 30042, stores the apps
STUAPPDETAILSINFO parseAppInfoQueryByPackageNameReply(const QString &reply);  // 30041, stores the app
void parseAppQueryByPackageNameReply(const QString &packageName, const QByteArray &iconBytes); // 30077

// Media.
// "audio_data" (30062): songsById becomes the reply's songs.
void parseAudioDataReply(const QString &reply);
// "video_data" (30063): videosById becomes the reply's videos.
void parseVideoDataReply(const QString &reply);
// "image_data" (30064, 30069): the reply's pictures go into pictureList. A picture whose id is
// already there replaces it in place, the others are appended in reply order, so a page that is
// loaded again does not list its pictures twice.
void parseImageDataReply(const QString &reply);
// "media_paths" (30046): mediaPathList becomes the reply's folders.
void parseMediaPathsReply(const QString &reply);

// Call logs and message queries (agent/reply/calllogreplies.h).
// "calllogs_query" (30038): callLogsById becomes the reply's calls; callCountByType and
// callLogCount are recounted.
void parseCallLogsQueryReply(const QString &reply);
// "calllogs_import" (30079) and "calllogs_backup" (30037): the progress text.
QString parseCallLogsImportReply(const QString &reply);
QString parseCallLogsBackupReply(const QString &reply);
// "sms_query" (30028): smsById becomes the reply's messages; unreadSmsCount, draftSmsCount recounted.
void parseSmsQueryReply(const QString &reply);
// "sms_query_threads" (30027): threadsById becomes the reply's conversations; threadCount recounted.
void parseSmsQueryThreadsReply(const QString &reply);
