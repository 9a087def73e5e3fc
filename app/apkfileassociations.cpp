/*
 * Writes the user's desktop entries that open .apk files with the installer tool and start the
 * main program at login. Both entries take their Exec line and icon path from the application
 * folder, and DesktopEntries does the writing and reports success as a bool. The association is
 * made in two steps, first the entry and then the default that points to it, and the setting
 * changes only after both.
 */
#include "app/apkfileassociations.h"

#include "core/appenv.h"
#include "core/constants.h"
#include "platform/desktopentries.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

const char apkProgId[] = "VLApkInstaller";
const char apkMimeType[] = "application/vnd.android.package-archive";
const char autostartName[] = "Vellumar";

namespace {

const char openVerbText[] = "vellumar APk安装程序";
const char apkIconRelPng[] = "Resources/logo/VLAPK.png";

// The file name must equal the name given to setDefaultApplication, since mimeapps.list refers to
// an entry by its file name: "VLApkInstaller" gives applications/VLApkInstaller.desktop under the
// data home.
QString entryPath(const QString &progId)
{
    return DesktopEntries::dataHome() + QStringLiteral("/applications/") + progId + QStringLiteral(".desktop");
}

} // namespace

// Only the program's path is quoted. The %f stays outside the quotes, where the desktop replaces
// it with the path of the opened file.
QString apkInstallerExecLine(const QString &appDir)
{
    return DesktopEntries::quoteExecArgument(appDir + QStringLiteral("/vlApkTool")) + QStringLiteral(" -path=%f");
}

QString autostartExecLine(const QString &appDir)
{
    return DesktopEntries::quoteExecArgument(appDir + QStringLiteral("/marlo")) + QStringLiteral(" -min");
}

bool isApkAssociated(const QString &progId)
{
    return DesktopEntries::defaultApplication(QLatin1String(apkMimeType)) == progId + QStringLiteral(".desktop");
}

bool applyStartWithWindows()
{
    const QString path = DesktopEntries::autostartPath(QLatin1String(autostartName));
    // "0" means on here; any other value, an empty one included, leads to the removal below. The
    // entry is written again on each call, so it follows a changed application folder.
    if (settingValues().bootAuto == QLatin1String("0")) {
        const bool written = DesktopEntries::writeDesktopEntry(
            path, {{QStringLiteral("Name"), QStringLiteral("marlo")},
                   {QStringLiteral("Exec"), autostartExecLine(appHomeDir())},
                   {QStringLiteral("Icon"), appHomeDir() + QStringLiteral("/") + QLatin1String(apkIconRelPng)},
                   {QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true")}});
        if (!written)
            qWarning("marlo: the autostart entry %s cannot be written", qPrintable(path));
        return written;
    }
    // QFile::remove fails on a missing file, so the existence test comes first and an absent entry
    // counts as success.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        qWarning("marlo: the autostart entry %s cannot be removed", qPrintable(path));
        return false;
    }
    return true;
}

void ApkFileAssociations::slotFileAssociations()
{
    const QString progId = QLatin1String(apkProgId);
    const QString appDir = appHomeDir();
    const bool entry = DesktopEntries::writeDesktopEntry(
        entryPath(progId),
        {{QStringLiteral("Name"), QString::fromUtf8(openVerbText)},
         {QStringLiteral("Comment"), QCoreApplication::translate("marlo", txtApkFileType.toUtf8().constData())},
         {QStringLiteral("Icon"), appDir + QLatin1Char('/') + QLatin1String(apkIconRelPng)},
         {QStringLiteral("Exec"), apkInstallerExecLine(appDir)},
         {QStringLiteral("MimeType"), QLatin1String(apkMimeType) + QLatin1Char(';')},
         {QStringLiteral("NoDisplay"), QStringLiteral("true")}});
    // The && keeps the order: without a written entry the default is not touched, so it is not
    // pointed at an entry that could not be written. The flag also tells the warning below which
    // step failed.
    const bool standard = entry && DesktopEntries::setDefaultApplication(QLatin1String(apkMimeType),
                                                                          progId + QStringLiteral(".desktop"));
    if (!standard) {
        qWarning("marlo: .apk files cannot be associated with vlApkTool (%s)",
                 entry ? "mimeapps.list is not writable" : "the desktop entry is not writable");
        return;
    }
    changeSetting("ASSOCIATIONS", &SettingValues::associations, QStringLiteral("0"));
}

void ApkFileAssociations::slotCleanFileAssociations()
{
    // A failure is only logged; the caller gets no result.
    if (!DesktopEntries::removeDefaultApplication(QLatin1String(apkMimeType),
                                                  QLatin1String(apkProgId) + QStringLiteral(".desktop")))
        qWarning("marlo: the .apk association cannot be removed: mimeapps.list is not writable");
}
