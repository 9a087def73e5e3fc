// The desktop's own files that tie a program into a Linux session: desktop entries, the default
// program of a file type (mimeapps.list) and the programs started at login (autostart). All of
// them live under the user's XDG folders; nothing here needs or asks for administrator rights.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using DesktopEntryKeys = QList<QPair<QString, QString>>;

namespace DesktopEntries {

// $XDG_CONFIG_HOME and $XDG_DATA_HOME, or their defaults below $HOME.
QString configHome();
QString dataHome();

// One argument of an Exec line, quoted by the Desktop Entry rules and escaped as the file stores a
// string value: "/opt/my \"app\"/tool" is written "\"/opt/my \\\\\"app\\\\\"/tool\"". A literal
// "%" is doubled so that it never reads as a field code.
QString quoteExecArgument(const QString &argument);

// Writes a [Desktop Entry] group of the keys given (in that order, after Type=Application), owner
// only, replacing the file atomically. False when the file cannot be written.
bool writeDesktopEntry(const QString &path, const DesktopEntryKeys &keys);

// The mimeapps.list files in the order the XDG rules read them: the per-desktop files of
// $XDG_CURRENT_DESKTOP before the plain one, $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then the
// applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS.
QStringList mimeAppsListFiles();
// The applications folders, $XDG_DATA_HOME's first.
QStringList applicationFolders();

// The desktop id that opens files of the type: the first installed one named under
// [Default Applications] in the first list file that names one. Empty when none is set.
QString defaultApplication(const QString &mimeType);

// Makes desktopId the user's default for the type in $XDG_CONFIG_HOME/mimeapps.list. The file's
// other groups and lines are kept and it is replaced atomically. False when it cannot be written.
bool setDefaultApplication(const QString &mimeType, const QString &desktopId);
// Takes desktopId out of the user's defaults for the type (a default of another program stays).
// True when nothing of it is left there.
bool removeDefaultApplication(const QString &mimeType, const QString &desktopId);

// The group and key a list file gives for the type, as it stands in the text (for the two above
// and their tests): the ids of "type=a.desktop;b.desktop;".
QStringList listedIds(const QString &listText, const QString &group, const QString &mimeType);
// The text with the key of the type in the group set to the ids (the key removed when ids is
// empty; the group added when missing); every other line stays as it was.
QString withListedIds(const QString &listText, const QString &group, const QString &mimeType,
                      const QStringList &ids);

// $XDG_CONFIG_HOME/autostart/<name>.desktop
QString autostartPath(const QString &name);

} // namespace DesktopEntries
