// Builders of the exchanges that move whole files or many records: SMS sending, the backups and
// restores of messages, call logs and contacts, the media transfers and the app install and
// removal over the WLAN. Values that reach the agent's JSON are checked or written as JSON, so no
// caller's text can change the message's shape; a refused argument list gives a default record.
#pragma once

#include "agent/request/reqtabuilder.h"

// 30029: [body, numbers joined by ";", SIM, contact ids, names, pinyins, photos, tag].
// arguments = [{"cmd":"sms_send"}$, the SMS message], extra = the 8 values.
class REQTASmsSend
{
public:
    STUSKTREQ build(QStringList arguments);
};

// 30023: [total, folder] -> [{"cmd":"sms_import","total":N}$, folder + "/msg.bak"].
class REQTASmsImport
{
public:
    STUSKTREQ build(QStringList arguments);
};

// 30001: [append, folder] -> [{"cmd":"contact_import","append":true}$, folder + "/contact.bak"].
class REQTAContactImport
{
public:
    STUSKTREQ build(QStringList arguments);
};

// 30079 {"cmd":"calllogs_import"}$
class REQTACallLogsImport
{
public:
    STUSKTREQ build();
};

// 30022 {"cmd":"sms_backup"}$
class REQTASmsBackup
{
public:
    STUSKTREQ build();
};

// 30037 {"cmd":"calllogs_backup"}$
class REQTACallLogsBackup
{
public:
    STUSKTREQ build();
};

// [phone path, local folder or picture id, code 60028/60033/160010]: one file from the phone.
class REQTAMediaBackup
{
public:
    STUSKTREQ build(QStringList arguments);
};

// [phone path, local file, notify_scan "true"/"false", code 60027/60032/140009, caller's value]:
// one file to the phone.
class REQTAMediaResume
{
public:
    STUSKTREQ build(QStringList arguments);
};

// 30094 [package, version code, package file, task key, install argument].
class REQTAAppWifiInstall
{
public:
    STUSKTREQ build(QStringList arguments);
};

// 30095 [package].
class REQTAAPPWifiUninstall
{
public:
    STUSKTREQ build(QStringList arguments);
};

namespace reqta {
// A Java package name: dot-separated parts, each a letter or "_" followed by letters, digits, "_".
bool isPackageName(const QString &value);
// The record codes a media transfer may carry.
bool isMediaBackupCode(qint64 code);
bool isMediaResumeCode(qint64 code);
} // namespace reqta
