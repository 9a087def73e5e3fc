// Program environment, SysInfoPaths and SettingValues.
#include "core/appenv.h"

#include "core/constants.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/syscfg.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>


// Keeps the program's home folder, working folders and settings in file-level variables and hands
// them out through small accessors. setupAppEnvironment exports the home folder and the
// configuration path, AppSysInit reads the configuration and the trace settings, loadSysCfgValues
// turns the table into folders, addresses, settings and notices, and createWorkingFolders makes
// the folders on disk. The order matters: the built-in defaults name MARLO_HOME, and
// createWorkingFolders sees only the paths already stored. A mutex guards the settings record
// alone, so the other variables must be in place before a second thread reads them.
Q_LOGGING_CATEGORY(lcTrace, "marlo.trace")

namespace {

SysInfoPaths paths;
QString homeDir;
QString clientVersionValue = QStringLiteral("v0.0.0.0");
QString portClientValue;
QString unzipPathValue;
QString osVersionValue = QStringLiteral("6.1");
QString osBitsValue = QStringLiteral("32");
int traceLevelValue = 0;
QString traceFolderValue;
QString traceTag;
QString programVersionValue = QStringLiteral("v0.0.0.1");

QMutex settingsMutex;
SettingValues settings;
QStringList notices;

// Every failed lookup becomes an empty string, which the apply functions in constants.cpp take as
// "keep the built-in value".
QString lookup(const char *group, const char *key)
{
    QString value;
    if (GetSysCfgString("SYSTEM", group, key, value) != SysCfgOk)
        return QString();
    return value;
}

// The fallback replaces a failed lookup only; a value that was read is returned as it is, even
// when empty.
QString lookupOr(const char *group, const char *key, const QString &fallback)
{
    QString value;
    if (GetSysCfgString("SYSTEM", group, key, value) != SysCfgOk)
        return fallback;
    return value;
}

// The folders marlo uses when marlo.cfg does not say (as the shipped file has them).
struct DefaultValue
{
    const char *group;
    const char *key;
    const char *value;
    bool required;   // without it no phone can be connected: said and replaced even in a readable file
};
// The values stay unexpanded here because MARLO_HOME enters the environment only at run time;
// folderValue expands the row it picks.
const DefaultValue defaultValues[] = {
    {"SYSINFO", "BINDIR", "${MARLO_HOME}", false},
    {"SYSINFO", "ETCDIR", "${MARLO_HOME}/Resources/etc", false},
    {"SYSINFO", "ADBDIR", "${MARLO_HOME}/tools", true},
    {"SYSINFO", "CLIENTDIR", "${MARLO_HOME}/Resources/client", true},
    {"SYSINFO", "DOWNLOADDIR", "${HOME}/.local/share/marlo/download", false},
    {"SYSINFO", "DLAPPDIR", "${HOME}/.local/share/marlo/download/apps", false},
    {"SYSINFO", "DLMEDIADIR", "${HOME}/.local/share/marlo/download/media", false},
    {"SYSINFO", "DLMEDIAVIDEODIR", "${HOME}/.local/share/marlo/download/media/video", false},
    {"SYSINFO", "DLMEDIAAUDIODIR", "${HOME}/.local/share/marlo/download/media/music", false},
    {"SYSINFO", "DLPICDIR", "${HOME}/.local/share/marlo/download/pictures", false},
    {"SYSINFO", "DLOTHERDIR", "${HOME}/.local/share/marlo/download/other", false},
    {"SYSINFO", "TMPDIR", "${HOME}/.local/share/marlo/tmp", true},
    {"SYSINFO", "SCREENSHOTDIR", "${HOME}/.local/share/marlo/screenshots", false},
    {"SYSINFO", "BACKUPDIR", "${HOME}/.local/share/marlo/backup", false},
    {"SYSINFO", "DRIVERDIR", "${HOME}/.local/share/marlo/driver", false},
    {"SYSINFO", "CONTACTICONSDIR", "${HOME}/.local/share/marlo/contacticons", true},
    {"SYSINFO", "DBDIR", "${HOME}/.local/share/marlo/db", true},
    {"TRACE", "PATH", "${HOME}/.local/share/marlo/trace", false},
};

QString fileLine(int line)
{
    return QStringLiteral("第 %1 行").arg(line);
}

// A folder of marlo.cfg: its value, or its default when the file gave nothing usable. A required
// folder, or any folder when the file gave no setting at all, falls back to its default, and a
// required one says so.
QString folderValue(const char *group, const char *key, bool fileUsable)
{
    QString value;
    const int result = GetSysCfgString("SYSTEM", group, key, value);
    // A value of blanks alone counts as not given, but a usable one is returned untrimmed.
    if (result == SysCfgOk && !value.trimmed().isEmpty())
        return value;
    for (const DefaultValue &fallback : defaultValues) {
        if (qstrcmp(fallback.group, group) != 0 || qstrcmp(fallback.key, key) != 0)
            continue;
        // In a readable file an optional folder gets no default: without DLPICDIR the result is
        // empty and createWorkingFolders passes over it, while without TMPDIR the default is used
        // and a notice added.
        if (fileUsable && !fallback.required)
            break;
        QString chosen;
        if (ExpandSysCfgValue(fallback.value, chosen) != SysCfgOk)
            break;
        // When the file gave no setting at all, the defaults apply to all the folders in the
        // table, so no sentence is added for each one.
        if (fileUsable) {
            const QString where = result == SysCfgNotFound
                                      ? QStringLiteral("缺少 %1").arg(QLatin1String(key))
                                      : QStringLiteral("%1的 %2 无法使用（其中的环境变量没有设置）")
                                            .arg(fileLine(SysCfgLine("SYSTEM", group, key)), QLatin1String(key));
            notices << QStringLiteral("%1：改用 %2。").arg(where, chosen);
        }
        return chosen;
    }
    // Reached when no row matches, when the default was withheld, or when it could not be
    // expanded.
    return result == SysCfgOk ? value : QString();
}

// What the reader skipped or could not do, as the user reads it.
void noteReadProblems()
{
    const QString path = SysCfgReadPath();
    const QVector<SysCfgProblem> problems = SysCfgProblems();
    for (const SysCfgProblem &problem : problems) {
        switch (problem.code) {
        case SysCfgOpenFailed:
            notices << QStringLiteral("无法读取配置文件 %1（文件不存在或没有读取权限）：使用内置的默认设置。").arg(path);
            break;
        case SysCfgNoRows:
            notices << QStringLiteral("配置文件 %1 中没有任何设置：使用内置的默认设置。").arg(path);
            break;
        case SysCfgTooManyRows:
            notices << QStringLiteral("配置文件 %1 的设置超过 %2 条：%3 及以后的行没有读取。")
                           .arg(path)
                           .arg(SysCfgMaxRows)
                           .arg(fileLine(problem.line));
            break;
        case SysCfgNoPath:
        case SysCfgPathTooLong:
            notices << QStringLiteral("找不到配置文件的路径：使用内置的默认设置。");
            break;
        default: {
            // The three-argument arg() fills its places in one pass, so a "%1" inside the path or
            // the quoted line is not taken for a placeholder.
            QString text = QStringLiteral("配置文件 %1 %2 “%3” 无法识别：已跳过这一行")
                               .arg(path, fileLine(problem.line), QString::fromUtf8(problem.text.left(80)).trimmed());
            if (problem.skippedBelow > 0)
                text += QStringLiteral("和其下的 %1 个设置项").arg(problem.skippedBelow);
            notices << text + QStringLiteral("。");
            break;
        }
        }
    }
}

} // namespace

// The reference is to the live record: loadSysCfgValues assigns into the same object, so a
// reference taken earlier shows the new folders.
const SysInfoPaths &sysInfoPaths() { return paths; }
QStringList startupNotices() { return notices; }
void addStartupNotice(const QString &text) { notices << text; }
QString appHomeDir() { return homeDir; }
QString clientVersion() { return clientVersionValue; }
QString portClient() { return portClientValue; }
QString unzipPath() { return unzipPathValue; }
QString osVersion() { return osVersionValue; }
QString osBits() { return osBitsValue; }
int traceLevel() { return traceLevelValue; }
QString traceFolder() { return traceFolderValue; }
QString programVersionText() { return programVersionValue; }
void setProgramVersionText(const QString &text) { programVersionValue = text; }

void setOsVersion(const QString &version, const QString &bits)
{
    osVersionValue = version;
    osBitsValue = bits;
}

// Reads portClientValue afresh at each call: "5555" gives 5555, while an empty text, "abc", "0" or
// "70000" gives 51670.
quint16 configuredAgentPort()
{
    bool ok = false;
    const int port = portClientValue.toInt(&ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : quint16(51670);
}

SettingValues settingValues()
{
    QMutexLocker lock(&settingsMutex);
    // The copy is made before the lock is released, so a caller never gets a half-changed record.
    return settings;
}

void setSettingValues(const SettingValues &values)
{
    QMutexLocker lock(&settingsMutex);
    settings = values;
}

// The key and the field must name the same setting, as nothing here compares them. The record
// changes first and keeps the new value when a later step fails, so a non-zero result can mean a
// setting that is in force in this run but not saved.
int changeSetting(const char *key, QString SettingValues::*field, const QString &value)
{
    {
        // The inner block ends the lock before the file is written, so workers asking for settings
        // do not wait for the disk.
        QMutexLocker lock(&settingsMutex);
        settings.*field = value;
    }
    if (const int error = SetSysCfgString("SYSTEM", "SETTING", key, value))
        return error;
    return WriteSysCfg();
}

// Only the exact text "-1" is replaced; an empty setting comes back empty.
QString settingFolder(const QString &setting, const QString &sysInfoFolder)
{
    return setting == QLatin1String("-1") ? sysInfoFolder : setting;
}

int setupAppEnvironment(const QString &applicationDir)
{
    QString dir = QDir::fromNativeSeparators(applicationDir);
    // A program started from its build folder takes the project folder as its home:
    // "D:/marlo/Win32/Debug" becomes "D:/marlo". The comparison is case-sensitive, at most one
    // suffix is cut, and a trailing slash would prevent the match.
    static const char *const buildSuffixes[] = {"/Win32/Debug", "/Win32/Release", "/debug", "/release"};
    for (const char *suffix : buildSuffixes) {
        if (dir.endsWith(QLatin1String(suffix))) {
            dir.chop(int(qstrlen(suffix)));
            break;
        }
    }
    homeDir = dir;
    if (!qputenv("MARLO_HOME", QFile::encodeName(dir)))
        return -1;
    if (!qputenv("APP_MARLO_CFG_FILE", QFile::encodeName(dir + QLatin1Char('/') + cfgFileRelPath)))
        return -1;
    return 0;
}

// The trace settings are looked up even after a read error, since the good lines may hold them. A
// result of -1 therefore does not mean that nothing was read.
int AppSysInit(const char *tag)
{
    // A file read with problems still gives the lines that were good (see startupNotices()).
    const int readError = ReadSysCfg();
    if (readError)
        qWarning("%s: the configuration was not read whole (error %d)", tag, readError);
    if (const int error = AppTraceInit(tag)) {
        qWarning("%s: no trace settings in the configuration (error %d): tracing stays off", tag, error);
        return -1;
    }
    return readError ? -1 : 0;
}

int AppTraceInit(const char *tag)
{
    int level = 0;
    if (const int error = GetSysCfgInt("SYSTEM", "TRACE", "LEVEL", level))
        return error;
    traceLevelValue = level;
    QString path;
    if (const int error = GetSysCfgString("SYSTEM", "TRACE", "PATH", path))
        return error;
    // The slash is added here so that a file name can follow traceFolder() directly.
    traceFolderValue = path + QLatin1Char('/');
    traceTag = QString::fromUtf8(tag);
    return 0;
}

// Higher levels are more detailed: with a configured level of 2, a message of level 2 is written
// and one of level 3 is dropped. Lines go to the marlo.trace logging category, and the caller has
// already built the message when the level is checked.
void AppTrace(int level, const char *file, int line, int reserved, const QString &message)
{
    Q_UNUSED(reserved);
    if (level > traceLevelValue)
        return;
    qCDebug(lcTrace).noquote() << traceTag << file << line << message;
}

// Works on the table that was read before and reports trouble through the notices; the result is 0
// in every case.
int loadSysCfgValues()
{
    // Clearing drops whatever addStartupNotice added earlier, so other start-up code must add its
    // notices after this call. The file's own problems then come first in the list.
    notices.clear();
    noteReadProblems();
    // A file that gave no setting at all (unreadable, empty) leaves every folder to its default.
    const bool usable = !SysCfgTable().isEmpty();
    auto folder = [usable](const char *group, const char *key) { return folderValue(group, key, usable); };
    // The folders are gathered in a local record and stored in one assignment once all are known.
    SysInfoPaths p;
    p.etcDir = folder("SYSINFO", "ETCDIR");
    // The current value is the fallback, so a file without CLIENTVERSION leaves it unchanged.
    clientVersionValue = lookupOr("SYSINFO", "CLIENTVERSION", clientVersionValue);
    p.binDir = folder("SYSINFO", "BINDIR");
    p.clientDir = folder("SYSINFO", "CLIENTDIR");
    p.downloadDir = folder("SYSINFO", "DOWNLOADDIR");
    p.contactIconsDir = folder("SYSINFO", "CONTACTICONSDIR");
    p.dlPicDir = folder("SYSINFO", "DLPICDIR");
    p.dlMediaDir = folder("SYSINFO", "DLMEDIADIR");
    p.dlMediaVideoDir = folder("SYSINFO", "DLMEDIAVIDEODIR");
    p.dlMediaAudioDir = folder("SYSINFO", "DLMEDIAAUDIODIR");
    p.dlOtherDir = folder("SYSINFO", "DLOTHERDIR");
    p.tmpDir = folder("SYSINFO", "TMPDIR");
    p.backupDir = folder("SYSINFO", "BACKUPDIR");
    p.dlAppDir = folder("SYSINFO", "DLAPPDIR");
    p.traceDir = folder("TRACE", "PATH");
    p.adbDir = folder("SYSINFO", "ADBDIR");
    // Depends on adbDir, so it must follow that lookup.
    unzipPathValue = p.adbDir + QStringLiteral("/unzip");
    p.dbDir = folder("SYSINFO", "DBDIR");
    p.driverDir = folder("SYSINFO", "DRIVERDIR");
    portClientValue = lookup("SYSINFO", "PORTCLIENT");
    // configuredAgentPort reads portClientValue, which therefore has to be assigned first. The
    // test below only decides on the notice: a missing PORTCLIENT takes the default port silently,
    // while "0" or "abc" is reported.
    agentPort = configuredAgentPort();
    bool portOk = false;
    const int port = portClientValue.toInt(&portOk);
    if (!portClientValue.isEmpty() && !(portOk && port > 0 && port < 65536))
        notices << QStringLiteral("%1的 PORTCLIENT “%2” 不是有效的端口号（1 到 65535）：改用 %3。")
                       .arg(fileLine(SysCfgLine("SYSTEM", "SYSINFO", "PORTCLIENT")), portClientValue.left(40))
                       .arg(agentPort);
    p.screenshotDir = folder("SYSINFO", "SCREENSHOTDIR");
    paths = p;
    const QVector<SysCfgProblem> problems = SysCfgProblems();
    if (problems.size() == 1 && problems.first().line == 0)
        notices << QStringLiteral("设置的更改只在本次运行中有效，不会写入配置文件。");
    else if (!problems.isEmpty())
        notices << QStringLiteral("设置的更改只在本次运行中有效，不会写回该文件（以免丢掉它无法识别的行）；请改正后重新启动。");
    // qAsConst keeps the loop from detaching the shared list.
    for (const QString &notice : qAsConst(notices))
        qWarning("marlo: %s", qPrintable(notice));

    // Web hosts are settings of their own so that they can be pointed elsewhere.
    applyWebEndpoints(lookup("SYSINFO", "MARKETHOST"), lookup("SYSINFO", "WALLPAPERHOST"),
                      lookup("SYSINFO", "MAKERSITE"));
    applyMarketPageUrls(lookup("SYSINFO", "OUTERMARKETURL"), lookup("SYSINFO", "MARKETPCURL"));
    applyWallpaperPageUrls(lookup("SYSINFO", "WALLPAPERSITE"), lookup("SYSINFO", "FPWALLPAPERURL"));

    const QString zero = QStringLiteral("0");
    const QString sameFolder = QStringLiteral("-1");
    // Starts from the current record because autoUpdate is not read below and would otherwise be
    // lost.
    SettingValues s = settingValues();
    s.sysClose = lookupOr("SETTING", "SYSCLOSE", zero);
    s.backupDir = lookupOr("SETTING", "BACKUPDIR", sameFolder);
    s.dlAppDir = lookupOr("SETTING", "DLAPPDIR", sameFolder);
    s.delSmsThread = lookupOr("SETTING", "DELSMSTHREAD", zero);
    s.delSmsRecord = lookupOr("SETTING", "DELSMSRECORD", zero);
    s.delContact = lookupOr("SETTING", "DELCONTACT", zero);
    s.delSoft = lookupOr("SETTING", "DELSOFT", zero);
    s.dlPicDir = lookupOr("SETTING", "DLPICDIR", sameFolder);
    s.delDownloadAll = lookupOr("SETTING", "DELDOWNLOADALL", zero);
    s.delDownloadSig = lookupOr("SETTING", "DELDOWNLOADSIG", zero);
    s.delAllLocal = lookupOr("SETTING", "DELALLLOCAL", zero);
    // The key has a double L that the field lacks; it is the text looked up in the table, so keep
    // it.
    s.delSignalLocal = lookupOr("SETTING", "DELSIGNALLLOCAL", zero);
    s.screenshotDir = lookupOr("SETTING", "SCREENSHOTDIR", sameFolder);
    s.associations = lookupOr("SETTING", "ASSOCIATIONS", zero);
    s.bootAuto = lookupOr("SETTING", "BOOTAUTO", zero);
    s.installChoose = lookupOr("SETTING", "INSTALLCHOOSE", zero);
    s.mentions = lookupOr("SETTING", "MENTIONS", zero);
    s.fileAssations = lookupOr("SETTING", "FILEASSATIONS", zero);
    // Reading and storing take the lock separately, so a changeSetting in between would be
    // overwritten; this belongs to start-up.
    setSettingValues(s);
    return 0;
}

namespace {

// The execute bit is what lets the owner enter the folder.
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;


// The deepest folder that holds all the given ones, when it lies below the home folder; empty otherwise.
QString commonDataRoot(const QStringList &folders)
{
    QStringList common;
    // A flag is needed because an empty list can also mean that the folders share nothing, such as
    // two different drives.
    bool first = true;
    for (const QString &folder : folders) {
        // Whole path parts are compared, so ".../data" and ".../database" do not share "data". For
        // "/home/u/marlo/tmp" and "/home/u/marlo/db" the result is "/home/u/marlo".
        const QStringList parts = QDir::cleanPath(QDir(folder).absolutePath()).split(QLatin1Char('/'));
        if (first) {
            common = parts;
            first = false;
            continue;
        }
        int same = 0;
        while (same < common.size() && same < parts.size() && common.at(same) == parts.at(same))
            ++same;
        common = common.mid(0, same);
    }
    const QString root = common.join(QLatin1Char('/'));
    const QString home = QDir::cleanPath(QDir::homePath());
    // The added slash rules out the home folder itself, which createWorkingFolders would otherwise
    // restrict to its owner. An empty list also ends here with an empty result.
    return root.startsWith(home + QLatin1Char('/')) ? root : QString();
}

} // namespace

// True speaks of the folder's existence only, not of whether its permissions could be set.
bool makePrivateFolder(const QString &folder, bool tighten)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    // Climbs to the nearest existing folder and puts each missing one in front, so parents are
    // made first: with "/home/u" present, "/home/u/a/b" gives "/home/u/a", then "/home/u/a/b".
    for (QString at = path; !QFileInfo::exists(at); at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        // The root is its own parent; without this stop a missing drive would loop forever.
        if (QFileInfo(at).absolutePath() == at)
            break;
    }
    for (const QString &at : qAsConst(missing)) {
        // A failed mkdir is accepted when a folder stands there by now, for instance one another
        // process has just made.
        if (!QDir().mkdir(at) && !QFileInfo(at).isDir())
            return false;
        QFile::setPermissions(at, ownerOnlyFolder);
    }
    // Catches a path that exists as a plain file, for which the loop above had nothing to make.
    if (!QFileInfo(path).isDir())
        return false;
    // Folders made above already have these permissions. Existing parents are left as they are.
    if (tighten && !missing.contains(path))
        QFile::setPermissions(path, ownerOnlyFolder);
    return true;
}

bool createWorkingFolders()
{
    const SysInfoPaths &p = paths;
    QStringList folders;
    // binDir, etcDir, clientDir and adbDir are left out: their defaults lie in the program's own
    // folder, and they are neither made nor restricted here.
    for (const QString &folder : {p.downloadDir, p.dlAppDir, p.dlMediaDir, p.dlMediaVideoDir, p.dlMediaAudioDir,
                                  p.dlPicDir, p.dlOtherDir, p.tmpDir, p.screenshotDir, p.traceDir, p.backupDir,
                                  p.driverDir, p.contactIconsDir, p.dbDir}) {
        if (!folder.trimmed().isEmpty())
            folders << folder;
    }
    bool ok = true;
    const QString root = commonDataRoot(folders);
    // Only a scratch folder made right here is marlo's own; one found in place may be the user's.
    QStringList madeHere;
    // This has to be settled before the loop below makes the folders. exists() follows links and
    // is false for a broken one, hence the separate link test.
    for (const QString &folder : scratchFolders()) {
        if (!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink())
            madeHere << folder;
    }
    // The common root comes first, so it is private before the folders in it are made; it may be
    // empty and is then skipped.
    for (const QString &folder : QStringList(root) + folders) {
        if (folder.isEmpty())
            continue;
        // One failure does not stop the others from being made. A missing marker is only logged
        // and leaves the result true.
        if (!makePrivateFolder(folder, true)) {
            qWarning("marlo: cannot create the folder %s", qPrintable(folder));
            ok = false;
        } else if (madeHere.contains(folder) && !markOwnFolder(folder)) {
            qWarning("marlo: cannot mark the folder %s as marlo's own", qPrintable(folder));
        }
    }
    return ok;
}

QStringList scratchFolders()
{
    QStringList folders;
    for (const QString &folder : {paths.tmpDir, paths.contactIconsDir}) {
        // An empty path would mean the current folder to QDir, which must not end up in a list of
        // folders to be emptied.
        if (!folder.trimmed().isEmpty())
            folders << folder;
    }
    return folders;
}
