// The program's environment and the program-wide folders and settings read from marlo.cfg.
#pragma once

#include <QString>
#include <QStringList>

// Folders of group SYSINFO (and the trace folder), as read at start-up.
struct SysInfoPaths
{
    QString binDir;
    QString downloadDir;
    QString dlAppDir;
    QString dlMediaDir;
    QString dlMediaVideoDir;
    QString dlMediaAudioDir;
    QString dlPicDir;
    QString dlOtherDir;
    QString tmpDir;
    QString etcDir;
    QString screenshotDir;
    QString traceDir;
    QString backupDir;
    QString adbDir;
    QString clientDir;
    QString driverDir;
    QString contactIconsDir;
    QString dbDir;
};

// The user's settings of group SETTING. A folder setting of "-1" means the SysInfoPaths folder
// of the same name (see settingFolder()).
struct SettingValues
{
    QString dlAppDir;
    QString backupDir;
    QString sysClose;
    QString autoUpdate;
    QString dlPicDir;
    QString delSmsThread;
    QString delSmsRecord;
    QString delSoft;
    QString delContact;
    QString delDownloadAll;
    QString delDownloadSig;
    QString delAllLocal;
    QString delSignalLocal;
    QString fileAssations;
    QString screenshotDir;
    QString associations;
    QString bootAuto;
    QString installChoose;
    QString mentions;
};

// Written once during start-up, before any worker thread exists; read-only afterwards.
const SysInfoPaths &sysInfoPaths();
QString appHomeDir();
QString clientVersion();
QString portClient();
QString unzipPath();
QString osVersion();
QString osBits();
void setOsVersion(const QString &version, const QString &bits);
int traceLevel();
QString traceFolder();
QString programVersionText();
void setProgramVersionText(const QString &text);

// The agent's port on both ends of the adb forward: PORTCLIENT, 51670 when it is not a valid port.
quint16 configuredAgentPort();

// Settings change at run time in the GUI thread while workers read them: always a copy.
SettingValues settingValues();
void setSettingValues(const SettingValues &values);

// Changes one setting the program's way: the record's field, the table, then the whole file.
// Returns the configuration result code.
int changeSetting(const char *key, QString SettingValues::*field, const QString &value);

// The folder a folder setting stands for: the setting itself, or the SysInfoPaths folder when it is "-1".
QString settingFolder(const QString &setting, const QString &sysInfoFolder);

// Start-up steps, in the order the main window runs them.
int setupAppEnvironment(const QString &applicationDir);
int AppSysInit(const char *tag);
int AppTraceInit(const char *tag);
int loadSysCfgValues();

// What start-up found wrong in marlo.cfg (and in the folders it names), one sentence each saying
// what is wrong, where, and what the program does instead; empty when all is well. loadSysCfgValues
// starts the list afresh; the window shows it once it is up.
QStringList startupNotices();
void addStartupNotice(const QString &text);

// Writes one trace line when the configured trace level admits it.
void AppTrace(int level, const char *file, int line, int reserved, const QString &message);

// Creates the working folders of SysInfoPaths that hold the user's data, owner-only (0700): each
// folder it makes on the way, each data folder, and the data folders' common root when that lies
// below the home folder. A scratch folder it makes gets marlo's marker (see markOwnFolder). False
// when a folder cannot be made.
bool createWorkingFolders();
// The folders emptied at every start: TMPDIR and CONTACTICONSDIR (those that are set).
QStringList scratchFolders();
// Makes the folder and each missing folder above it, every one of them owner-only (0700); an
// existing folder is made owner-only too when `tighten`. True when the folder exists afterwards.
bool makePrivateFolder(const QString &folder, bool tighten = false);
