/*
 * Unpacks one icon entry into a freshly emptied folder on a worker thread. The setters must run
 * before start(), since run() reads the fields without a lock. The finish signal also follows a
 * refused entry or a failed tool, so extractedIconPath() is what tells whether there is an icon.
 */
#include "apktool/getapkinfothread.h"

#include "core/apktools.h"
#include "core/toolprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

GetApkInfoThread::GetApkInfoThread(QObject *parent)
    : QThread(parent)
{
}

void GetApkInfoThread::setTools(const QString &unzip, const QString &folder)
{
    unzipProgram = unzip;
    outputFolder = folder;
}

bool GetApkInfoThread::isSafeIconEntry(const QString &entry)
{
    // A safe relative name, and no unzip wildcard: the tool hands the entry to unzip as it stands.
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[\\]]"));
    return isSafeApkEntryName(entry) && !entry.contains(wildcard);
}

void GetApkInfoThread::removeDirectory(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString entryPath = path + QLatin1Char('/') + entry.fileName();
        // A link to a folder is removed as a link; descending into it would delete files outside
        // this tree.
        if (entry.isDir() && !entry.isSymLink()) {
            removeDirectory(entryPath);
        } else {
            QFile::setPermissions(entryPath, QFile::permissions(entryPath) | QFile::WriteOwner);
            QFile::remove(entryPath);
        }
    }
    dir.rmdir(path);
}

QString GetApkInfoThread::extractedIconPath() const
{
    if (!isSafeIconEntry(iconEntry))
        return QString();
    const QFileInfo icon(outputFolder + QLatin1Char('/') + iconEntry);
    if (icon.isSymLink() || !icon.isFile())
        return QString();
    // The closing slash matters: without it, root "/tmp/icon" would also accept
    // "/tmp/icon2/a.png". Both sides are canonical, so links in the path are resolved before the
    // comparison.
    const QString root = QFileInfo(outputFolder).canonicalFilePath() + QLatin1Char('/');
    const QString canonical = icon.canonicalFilePath();
    return canonical.startsWith(root) ? canonical : QString();
}

void GetApkInfoThread::run()
{
    // Clears the previous package's icon, which could otherwise be taken for this run's result.
    removeDirectory(outputFolder);
    QDir().mkpath(outputFolder);
    QFile::setPermissions(outputFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (isSafeIconEntry(iconEntry)) {
        runTool(unzipProgram, {QStringLiteral("-X"), apkPath, iconEntry, QStringLiteral("-d"), outputFolder});
    }
    emit signalZipFinished();
}
