// What the main window remembers about the selected phone besides its identity (core/phonestate.h):
// its database file, which page lists are ready, how far the media lists got, the page the user is
// on, and a few values the screens hand back and forth. Every value may be read from any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

// The selected phone's database file name: the adb serial or the WLAN address made safe as one
// file name. Replaced at every database selection, never reset.
QString phoneDbName();
void setPhoneDbName(const QString &name);
// The database file of the selected phone: DBDIR + "/" + phoneDbName(), without an extension.
QString phoneDbPath();
// The safe file name for a device (serial or address): no separators, no "..", never empty.
QString phoneDbFileName(const QString &device);

// One flag per list a page refresh rebuilds: true when its part of the reload has finished.
enum DataReadyFlag {
    // contacts page
    ReadyContacts, ReadyContactLabels, ReadyContactData, ReadyCallLogs, ReadyStarred, ReadyGroups,
    ReadyContactPhotos,
    // messages page
    ReadyThreads, ReadySms, ReadyCanonicalAddresses, ReadyMsgModel, ReadySessionModel,
    // apps page
    ReadyApps, ReadyAppIcons, ReadyUpdateInfo, ReadyUpdatableApps,
    DataReadyFlagCount
};
enum DataReadyGroup { ContactsGroup, MessagesGroup, AppsGroup };
extern std::atomic<bool> dataReadyFlags[DataReadyFlagCount];
// Sets every flag of a page group; true when every flag of the group is set.
void setDataReadyGroup(DataReadyGroup group, bool ready);
bool dataReadyGroup(DataReadyGroup group);

// Load state of the media lists: 0 not asked, 1 requested, 2 stored.
enum MediaKind { MediaPictures, MediaMusic, MediaVideos, MediaKindCount };
extern std::atomic<int> mediaLoadStates[MediaKindCount];

// The page the user is on (0 home .. 6), written by the page-focus command.
extern std::atomic<int> currentFocusPage;
// The music play mode: 9003 in order, 9004 random, 9005 loop, 9006 single.
extern std::atomic<int> audioPlayMode;

// Texts kept between a request and its reply.
QString screenStateText();
void setScreenStateText(const QString &text);
QString taskPhoneDevice();
void setTaskPhoneDevice(const QString &device);
QString mediaPathsTag();
void setMediaPathsTag(const QString &tag);

// Forgets the values above that belong to one phone (all but phoneDbName and audioPlayMode):
// media states 0, every ready flag true, focus page 0, the texts empty.
void resetSessionValues();

// The kinds chosen for the running backup (read by the media-paths processor).
QStringList backupQueue();
void setBackupQueue(const QStringList &kinds);
// Removes the first kind of the queue, when it has one, in one step.
void removeFirstBackupKind();
