#include "core/apktools.h"

#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/toolprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The package as an absolute path, so that no tool ever reads it as an option.
QString absolutePackagePath(const QString &apkPath)
{
    return QFileInfo(apkPath).absoluteFilePath();
}

// One line of unzip's zipinfo listing: mode, version, system, size, type, method, date, time, name.
const QRegularExpression &listingLine()
{
    static const QRegularExpression line(
        QStringLiteral("^(\\S{7,10})\\s+\\S+\\s+\\S+\\s+(\\d+)\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+ (.*)$"));
    return line;
}

} // namespace

QString badgingValue(const QString &badging, const QString &key)
{
    const int at = badging.indexOf(key);
    if (at < 0)
        return QString();
    const int open = badging.indexOf(QLatin1Char('\''), at + key.size());
    if (open < 0)
        return QString();
    const int close = badging.indexOf(QLatin1Char('\''), open + 1);
    return close < 0 ? badging.mid(open + 1) : badging.mid(open + 1, close - open - 1);
}

QByteArray apkBadging(const QString &apkPath)
{
    return runTool(aaptToolPath(), {QStringLiteral("d"), QStringLiteral("badging"), absolutePackagePath(apkPath)})
        .output;
}

void readApkBadging(const QString &apkPath, QString *packageName, QString *versionCode)
{
    if (apkPath.isEmpty())
        return;
    const QString badging = QString::fromLocal8Bit(apkBadging(apkPath));
    if (packageName)
        *packageName = badgingValue(badging, QStringLiteral("package: name"));
    if (versionCode)
        *versionCode = badgingValue(badging, QStringLiteral("versionCode"));
}

STUDOWNLOAD readApkInfo(const QString &apkPath)
{
    STUDOWNLOAD record;
    const QFileInfo file(apkPath);
    if (apkPath.isEmpty() || !file.exists())
        return record;
    const QString badging = QString::fromUtf8(apkBadging(apkPath));
    const QString packageName = badgingValue(badging, QStringLiteral("package: name"));
    const QString versionCode = badgingValue(badging, QStringLiteral("versionCode"));
    const QString iconEntry = badgingValue(badging, QStringLiteral("icon="));
    QString label = badgingValue(badging, QStringLiteral("application-label-zh:"));
    if (label.isEmpty())
        label = badgingValue(badging, QStringLiteral("application-label:"));
    record.isize = file.size();
    record.version = versionCode;
    record.packagename = packageName;
    record.appname = label;
    record.iconurl = extractApkIcon(apkPath, iconEntry, packageName);
    return record;
}

bool isSafeApkEntryName(const QString &entry)
{
    if (entry.isEmpty() || entry.startsWith(QLatin1Char('-')) || entry.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : entry) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    const QStringList parts = entry.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;   // also the leading "/" of an absolute name and a trailing "/" of a folder
    }
    return true;
}

QString unzipLiteralPattern(const QString &entry)
{
    QString pattern;
    pattern.reserve(entry.size() + 8);
    for (const QChar c : entry) {
        if (c == QLatin1Char('[') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

bool readApkEntry(const QString &apkPath, const QString &entry, QByteArray *bytes, qint64 maxBytes)
{
    bytes->clear();
    if (!isSafeApkEntryName(entry))
        return false;
    const QString package = absolutePackagePath(apkPath);
    const QString pattern = unzipLiteralPattern(entry);

    // The listing first: the entry must be there once, as a regular file of an acceptable size.
    const ToolRun listing = runTool(unzipToolPath(), {QStringLiteral("-Z"), package, pattern});
    if (!listing.succeeded())
        return false;
    int found = 0;
    qint64 size = -1;
    for (const QByteArray &line : listing.output.split('\n')) {
        const QRegularExpressionMatch match = listingLine().match(QString::fromUtf8(line).remove(QLatin1Char('\r')));
        if (!match.hasMatch() || match.captured(3) != entry)
            continue;
        ++found;
        if (!match.captured(1).startsWith(QLatin1Char('-')))
            return false;   // a symbolic link, a folder or anything else that is no plain file
        size = match.captured(2).toLongLong();
    }
    if (found != 1 || size < 0 || size > maxBytes)
        return false;

    // Then its bytes, through unzip's standard output: nothing of the package reaches the disk by
    // unzip's hand, so no name or link in it can place a file anywhere.
    const ToolRun extraction = runTool(unzipToolPath(), {QStringLiteral("-p"), package, pattern});
    if (!extraction.succeeded() || extraction.output.size() != size)
        return false;
    *bytes = extraction.output;
    return true;
}

QString extractApkIcon(const QString &apkPath, const QString &iconEntry, const QString &packageName)
{
    const QString tmpDir = QDir::cleanPath(sysInfoPaths().tmpDir);
    const bool safe = isSafeApkEntryName(iconEntry);
    const QString folder = safe ? QFileInfo(tmpDir + QLatin1Char('/') + iconEntry).absolutePath() : tmpDir;
    const QString target = folder + QLatin1Char('/') + safeFileName(packageName) + QLatin1Char('_')
                           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                           + QStringLiteral(".png");
    QByteArray icon;
    if (!safe || !readApkEntry(apkPath, iconEntry, &icon))
        return target;
    // The entry's folders are made below TMPDIR one by one; a link found on the way (someone put it
    // there) is never followed, so nothing lands elsewhere.
    QString at = QFileInfo(tmpDir).canonicalFilePath();
    if (at.isEmpty())
        return target;
    const QStringList folders = iconEntry.split(QLatin1Char('/')).mid(0, iconEntry.count(QLatin1Char('/')));
    for (const QString &part : folders) {
        at += QLatin1Char('/') + part;
        const QFileInfo info(at);
        if (info.isSymLink() || (info.exists() && !info.isDir()) || (!info.exists() && !QDir().mkdir(at)))
            return target;
    }
    QSaveFile file(target);
    if (file.open(QIODevice::WriteOnly) && file.write(icon) == icon.size())
        file.commit();
    return target;
}
