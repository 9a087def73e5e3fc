/*
 * Runs two command-line tools on a package, aapt for its badging text and unzip for its icon, and
 * turns the results into single values or a filled record. The readers get the badging text from
 * apkBadging and cut values out of it with badgingValue. readApkInfo also passes the icon entry it
 * found to extractApkIcon, which checks the entry before unzip gets it and answers with the path
 * meant for the picture. No state is kept between calls.
 */
#include "app/core/apktools.h"

#include "app/core/appenv.h"
#include "app/core/filehelpers.h"
#include "app/core/toolprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// The package as an absolute path, so that no tool ever reads it as an option.
QString absolutePackagePath(const QString &apkPath)
{
    return QFileInfo(apkPath).absoluteFilePath();
}

// An entry inside the package that stays inside the extraction folder.
bool isConfinedEntry(const QString &entry)
{
    // A leading '/' would make the path absolute and a leading '-' would reach unzip as an option.
    // A backslash separates folders on Windows, and a NUL would end the argument early. An empty
    // entry, as badgingValue gives for a missing icon, is refused too.
    if (entry.isEmpty() || entry.startsWith(QLatin1Char('/')) || entry.startsWith(QLatin1Char('-'))
        || entry.contains(QLatin1Char('\\')) || entry.contains(QLatin1Char('\0')))
        return false;
    const QStringList parts = entry.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        // Only a whole part equal to ".." is refused: "res/a..b.png" passes, "res/../../b.png"
        // does not.
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

QString badgingValue(const QString &badging, const QString &key)
{
    const int at = badging.indexOf(key);
    if (at < 0)
        return QString();
    // The search starts behind the key, so a key may leave out its "=" sign. For "icon='a.png'"
    // and the key "icon=", at is 0, open 5 and close 11, and mid(6, 5) gives "a.png".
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

QString extractApkIcon(const QString &apkPath, const QString &iconEntry, const QString &packageName)
{
    const QString tmpDir = sysInfoPaths().tmpDir;
    const bool confined = isConfinedEntry(iconEntry);
    // An unconfined entry leaves just the folder with its slash, so the target below then lies
    // directly in tmpDir.
    const QString extracted = tmpDir + QLatin1Char('/') + (confined ? iconEntry : QString());
    // unzip recreates the entry's folders under tmpDir, so "res/drawable/icon.png" puts the target
    // in <tmpDir>/res/drawable.
    const QString target = QFileInfo(extracted).absolutePath() + QLatin1Char('/') + safeFileName(packageName)
                           + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                           + QStringLiteral(".png");
    if (!confined)
        return target;
    runTool(unzipToolPath(), {absolutePackagePath(apkPath), QStringLiteral("-X"), iconEntry, QStringLiteral("-d"),
                              tmpDir + QLatin1Char('/')});
    // The presence of the file decides, not the tool's result: an entry that was not written, or
    // that is a folder, is not renamed.
    if (QFileInfo(extracted).isFile())
        QFile::rename(extracted, target);
    return target;
}
