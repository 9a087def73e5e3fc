// Value records that carry one request, result or task between worker threads and the main window.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One agent request, from its builder to the transport.
struct STUSKTREQ
{
    qint64 sequence = 0;   // from agentRequestSeq
    qint64 type = 0;       // 5000 for agent requests; anything else is dropped by the transport
    qint64 code = 0;       // CommandCode of the request
    QString text;          // the complete escaped message, ending in "$"
    QStringList arguments; // the caller's arguments, kept when the reply processing needs them
    QStringList extra;
};

// The result of one agent request.
struct STUSKTRES
{
    qint64 sequence = 0;
    int code = 0;
    QByteArray data;   // empty from the request threads; the bulk channel's icon header
    QByteArray reply;  // the reply bytes exactly as received (escaped UTF-8 ending in "$")
    QString text;      // an auxiliary text for the processor, e.g. the request's first argument
    QString extra;     // a second auxiliary text
    QStringList args;  // the request's argument list, where the processor needs it
    // A table pull whose rows the bulk channel stored while they arrived: `reply` stays empty and
    // storeResult holds the table writer's result (0 stored, -1 the table was kept as it was).
    bool streamed = false;
    int storeResult = 0;
};

// The reply of one web request. The worker copies the body into the record, so the record
// owns everything a receiver needs and no worker object has to outlive its delivery.
struct STUHTTPRES
{
    qint64 sequence = 0;
    int code = 0;
    QByteArray body;   // the reply body; empty on error
    QString extra;     // the unknown-device report's devices joined by "$"; empty otherwise
};

// Task states shared by the task manager, its workers, the QML task list and the market pages.
enum TaskStatus {
    APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_WAITING = 21,
    APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_START = 22,
    APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ING = 23,
    APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_END = 24,
    APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_DEL = 25,
    APP_UI_DOWNLOAD_STATUS_FLAG_DOWNLOAD_ERROR = 26,
    APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_START = 31,
    APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ING = 32,
    APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_END = 33,
    APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_ERROR = 35,
    APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_WAITING = 36,
    APP_UI_DOWNLOAD_STATUS_FLAG_INSTALL_DEL = 37,
    APP_UI_DOWNLOAD_STATUS_FLAG_UNKNOWN_ERROR = 40,
    APP_UI_UNINSTALL_ADD = 41,
    APP_UI_UNINSTALL_ERROR = 42,
    APP_UI_UNINSTALL_WAITING = 43,
    APP_UI_UNINSTALL_ING = 44,
    APP_UI_UNINSTALL_END = 45,
    APP_UI_UNINSTALL_DEL = 46,
};

// Download kinds of STUDOWNLOAD::idownloadtype.
enum DownloadType { UNINSTALLAPP = -1, DOWNLOADAPP = 2, DOWNLOADPIC = 3 };

// One task of the task manager: a download, an installation, a picture push or an uninstallation.
struct STUDOWNLOAD
{
    QString softid;
    QString iconurl;
    QString appurl;
    QString appname;
    qint64 isize = 0;
    QString packagename;
    QString version;
    QString status;        // a TaskStatus as decimal text
    QString note;
    qint64 imarkettype = 0;
    qint64 idownloadtype = 0;
    bool isbig = false;
    QString onlyId;
};

// One move of an installed app between phone memory and SD card.
struct STUAPPMOVE
{
    QString packageName;
    QString appPath;
    int target = 0;   // 1 to the SD card, 0 to phone memory
    int state = 0;
};

// Identifies one phone.
struct STUUSBINFO
{
    QString vid;
    QString pid;
    QString model;
    QString device;   // adb serial of a USB phone, or the IPv4 address of a WLAN phone
};

// A USB device interface as the device notifications report it.
struct ST_USB
{
    QString pid;             // hexadecimal text behind "PID_"
    QString vid;             // hexadecimal text behind "VID_"
    QString instanceId;      // the device's serial, or a made-up instance id
    QString interfaceClass;  // class GUID text, braces included; empty when built from an instance id
};

// The selected phone's facts from its common-information reply.
struct PhoneCommonInfo
{
    QString platform;
    QString brand;
    QString model;
    QString manufacturer;
    QString sdkInt;
    QString apiLevel;
    QString screenLayout;
    QString screenWidth;
    QString screenHeight;
    QString imei;
    QString deviceType;
    QString density;
    QString networkType;
};

Q_DECLARE_METATYPE(STUSKTREQ)
Q_DECLARE_METATYPE(STUSKTRES)
Q_DECLARE_METATYPE(STUHTTPRES)
Q_DECLARE_METATYPE(STUDOWNLOAD)
Q_DECLARE_METATYPE(STUAPPMOVE)
Q_DECLARE_METATYPE(STUUSBINFO)
Q_DECLARE_METATYPE(ST_USB)

// Registers the records that travel in queued signals. Safe to call more than once.
void registerSessionMetaTypes();
