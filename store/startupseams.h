// What the start-up page processors ask of the phone session, the bulk channel, adb and the web
// services. The session installs these once; until then each does nothing or reports "nothing
// pending", except the ones whose targets exist: agent requests go to the bulk channel, local
// queries to the local-query thread and adb runs to the configured adb client.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Which media list a load state belongs to.
enum MediaKind { MediaPictures = 0, MediaMusic = 1, MediaVideos = 2 };

struct StartupSessionHooks
{
    // The load state of a media list: 2 once its processor has stored it.
    std::function<void(int kind, int state)> setMediaLoadState;
    // The media kind the last media-paths request was for.
    std::function<QString()> mediaBackupKind;
    // Removes the first waiting media kind of the backup queue, when there is one.
    std::function<void()> dropFirstMediaBackup;
    // True while app moves wait or run in the task manager.
    std::function<bool()> appMovesPending;
    // Starts the partner market's cookie request.
    std::function<void()> startMarketCookie;
    // Uploads the phone's description to the maker's log service.
    std::function<void(const QString &description)> sendPhoneInfo;
    // Queues an agent request on the bulk data channel (PhoneDataRequester::requestPhoneData).
    std::function<void(int code, const QStringList &args)> requestPhoneData;
    // Queues a local query (CDBQueryThread::addQuery on the program's query thread).
    std::function<void(int code, const QStringList &args)> queueLocalQuery;
    // Runs the adb client with the arguments and waits at most timeoutMs; true when it ran and
    // exited with status 0.
    std::function<bool(const QStringList &args, int timeoutMs)> runAdb;
};

void setStartupSessionHooks(const StartupSessionHooks &hooks);
StartupSessionHooks startupSessionHooks();

// The adb runner used until another is installed: the configured adb client with the arguments
// as a list, its output read and dropped.
bool runConfiguredAdb(const QStringList &args, int timeoutMs);
