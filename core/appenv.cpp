// Program environment, SysInfoPaths and SettingValues.
#include "core/appenv.h"

#include "core/constants.h"
#include "core/phonestate.h"
#include "core/syscfg.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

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

QString lookup(const char *group, const char *key)
{
    QString value;
    if (GetSysCfgString("SYSTEM", group, key, value) != SysCfgOk)
        return QString();
    return value;
}

QString lookupOr(const char *group, const char *key, const QString &fallback)
{
    QString value;
    if (GetSysCfgString("SYSTEM", group, key, value) != SysCfgOk)
        return fallback;
    return value;
}

} // namespace

const SysInfoPaths &sysInfoPaths() { return paths; }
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

quint16 configuredAgentPort()
{
    bool ok = false;
    const int port = portClientValue.toInt(&ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : quint16(51670);
}

SettingValues settingValues()
{
    QMutexLocker lock(&settingsMutex);
    return settings;
}

void setSettingValues(const SettingValues &values)
{
    QMutexLocker lock(&settingsMutex);
    settings = values;
}

int changeSetting(const char *key, QString SettingValues::*field, const QString &value)
{
    {
        QMutexLocker lock(&settingsMutex);
        settings.*field = value;
    }
    if (const int error = SetSysCfgString("SYSTEM", "SETTING", key, value))
        return error;
    return WriteSysCfg();
}

QString settingFolder(const QString &setting, const QString &sysInfoFolder)
{
    return setting == QLatin1String("-1") ? sysInfoFolder : setting;
}

int setupAppEnvironment(const QString &applicationDir)
{
    QString dir = QDir::fromNativeSeparators(applicationDir);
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

int AppSysInit(const char *tag)
{
    if (const int error = ReadSysCfg()) {
        std::printf("%s ReadSysCfg Error[%d]\n", tag, error);
        std::fflush(stdout);
        return -1;
    }
    if (const int error = AppTraceInit(tag)) {
        std::printf("%s AppTraceInit Error[%d]\n", tag, error);
        std::fflush(stdout);
        return -1;
    }
    return 0;
}

int AppTraceInit(const char *tag)
{
    int level = 0;
    if (const int error = GetSysCfgInt("SYSTEM", "TRACE", "LEVEL", level)) {
        std::printf("%s Get SYSTEM.TRACE.LEVEL Error[%d]\n", tag, error);
        std::fflush(stdout);
        return error;
    }
    traceLevelValue = level;
    QString path;
    if (const int error = GetSysCfgString("SYSTEM", "TRACE", "PATH", path)) {
        std::printf("%s Get SYSTEM.TRACE.PATH Error[%d]\n", tag, error);
        std::fflush(stdout);
        return error;
    }
    traceFolderValue = path + QLatin1Char('/');
    traceTag = QString::fromUtf8(tag);
    return 0;
}

void AppTrace(int level, const char *file, int line, int reserved, const QString &message)
{
    Q_UNUSED(reserved);
    if (level > traceLevelValue)
        return;
    qCDebug(lcTrace).noquote() << traceTag << file << line << message;
}

int loadSysCfgValues()
{
    SysInfoPaths p;
    p.etcDir = lookup("SYSINFO", "ETCDIR");
    clientVersionValue = lookupOr("SYSINFO", "CLIENTVERSION", clientVersionValue);
    p.binDir = lookup("SYSINFO", "BINDIR");
    p.clientDir = lookup("SYSINFO", "CLIENTDIR");
    p.downloadDir = lookup("SYSINFO", "DOWNLOADDIR");
    p.contactIconsDir = lookup("SYSINFO", "CONTACTICONSDIR");
    p.dlPicDir = lookup("SYSINFO", "DLPICDIR");
    p.dlMediaDir = lookup("SYSINFO", "DLMEDIADIR");
    p.dlMediaVideoDir = lookup("SYSINFO", "DLMEDIAVIDEODIR");
    p.dlMediaAudioDir = lookup("SYSINFO", "DLMEDIAAUDIODIR");
    p.dlOtherDir = lookup("SYSINFO", "DLOTHERDIR");
    p.tmpDir = lookup("SYSINFO", "TMPDIR");
    p.backupDir = lookup("SYSINFO", "BACKUPDIR");
    p.dlAppDir = lookup("SYSINFO", "DLAPPDIR");
    p.traceDir = lookup("TRACE", "PATH");
    p.adbDir = lookup("SYSINFO", "ADBDIR");
    unzipPathValue = p.adbDir + QStringLiteral("/unzip");
    p.dbDir = lookup("SYSINFO", "DBDIR");
    p.driverDir = lookup("SYSINFO", "DRIVERDIR");
    portClientValue = lookup("SYSINFO", "PORTCLIENT");
    agentPort = configuredAgentPort();
    p.screenshotDir = lookup("SYSINFO", "SCREENSHOTDIR");
    paths = p;

    // Web hosts are settings of their own so that they can be pointed elsewhere.
    applyWebEndpoints(lookup("SYSINFO", "MARKETHOST"), lookup("SYSINFO", "WALLPAPERHOST"),
                      lookup("SYSINFO", "MAKERSITE"));
    applyMarketPageUrls(lookup("SYSINFO", "OUTERMARKETURL"), lookup("SYSINFO", "MARKETPCURL"));
    applyWallpaperPageUrls(lookup("SYSINFO", "WALLPAPERSITE"), lookup("SYSINFO", "FPWALLPAPERURL"));

    const QString zero = QStringLiteral("0");
    const QString sameFolder = QStringLiteral("-1");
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
    s.delSignalLocal = lookupOr("SETTING", "DELSIGNALLLOCAL", zero);
    s.screenshotDir = lookupOr("SETTING", "SCREENSHOTDIR", sameFolder);
    s.associations = lookupOr("SETTING", "ASSOCIATIONS", zero);
    s.bootAuto = lookupOr("SETTING", "BOOTAUTO", zero);
    s.installChoose = lookupOr("SETTING", "INSTALLCHOOSE", zero);
    s.mentions = lookupOr("SETTING", "MENTIONS", zero);
    s.fileAssations = lookupOr("SETTING", "FILEASSATIONS", zero);
    setSettingValues(s);
    return 0;
}

namespace {

constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;


// The deepest folder that holds all the given ones, when it lies below the home folder; empty otherwise.
QString commonDataRoot(const QStringList &folders)
{
    QStringList common;
    bool first = true;
    for (const QString &folder : folders) {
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
    return root.startsWith(home + QLatin1Char('/')) ? root : QString();
}

} // namespace

bool makePrivateFolder(const QString &folder, bool tighten)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    for (QString at = path; !QFileInfo::exists(at); at = QFileInfo(at).absolutePath()) {
        missing.prepend(at);
        if (QFileInfo(at).absolutePath() == at)
            break;
    }
    for (const QString &at : qAsConst(missing)) {
        if (!QDir().mkdir(at) && !QFileInfo(at).isDir())
            return false;
        QFile::setPermissions(at, ownerOnlyFolder);
    }
    if (!QFileInfo(path).isDir())
        return false;
    if (tighten && !missing.contains(path))
        QFile::setPermissions(path, ownerOnlyFolder);
    return true;
}

bool createWorkingFolders()
{
    const SysInfoPaths &p = paths;
    QStringList folders;
    for (const QString &folder : {p.downloadDir, p.dlAppDir, p.dlMediaDir, p.dlMediaVideoDir, p.dlMediaAudioDir,
                                  p.dlPicDir, p.dlOtherDir, p.tmpDir, p.screenshotDir, p.traceDir, p.backupDir,
                                  p.driverDir, p.contactIconsDir, p.dbDir}) {
        if (!folder.trimmed().isEmpty())
            folders << folder;
    }
    bool ok = true;
    const QString root = commonDataRoot(folders);
    for (const QString &folder : QStringList(root) + folders) {
        if (!folder.isEmpty() && !makePrivateFolder(folder, true)) {
            qWarning("marlo: cannot create the folder %s", qPrintable(folder));
            ok = false;
        }
    }
    return ok;
}
