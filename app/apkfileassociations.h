// The .apk association with vlApkTool and the start at desktop login, both driven by the user's
// settings. On this desktop they are XDG files of the user: the entry VLApkInstaller.desktop and
// the default in mimeapps.list, and the autostart entry Vellumar.desktop.
#pragma once

#include <QObject>
#include <QString>

extern const char apkProgId[];        // "VLApkInstaller"
extern const char apkMimeType[];      // "application/vnd.android.package-archive"
extern const char autostartName[];    // "Vellumar"

// True when the desktop's default program for .apk files is the entry of the ProgID
// (ProgID + ".desktop"), read in the XDG order.
bool isApkAssociated(const QString &progId);

// Brings the autostart entry in line with BOOTAUTO: written when it is "0", removed otherwise
// (removing an absent entry does nothing). False when the entry could not be written or removed.
bool applyStartWithWindows();

// The text of the Exec line that opens a file with the installer tool of the application folder,
// and the one that starts the main program minimised.
QString apkInstallerExecLine(const QString &appDir);
QString autostartExecLine(const QString &appDir);

class ApkFileAssociations : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // Writes the entry and makes it the default for .apk files; ASSOCIATIONS becomes "0" only when
    // both were written (a failure is logged and leaves the setting alone).
    void slotFileAssociations();
    // Takes this program's default for .apk files away; the entry stays, another program's
    // default is left alone. ASSOCIATIONS is the caller's.
    void slotCleanFileAssociations();
};
