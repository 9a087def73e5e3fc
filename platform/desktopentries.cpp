/*
 * Reads and edits the XDG desktop files as plain text. Folders taken from the environment give the
 * list files and applications folders that defaultApplication() searches in order. Setting or
 * removing a default touches only the user's own mimeapps.list: listedIds() reads the ids,
 * withListedIds() edits the lines and replaceFile() swaps the file. Nothing is cached, so each
 * call sees the current environment and files.
 */
#include "platform/desktopentries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace DesktopEntries {

namespace {

// Unset, empty and relative values all end in the fallback. cleanPath() drops a trailing slash, so
// callers can append "/name" directly.
QString envFolder(const char *name, const QString &fallbackBelowHome)
{
    const QString value = QFile::decodeName(qgetenv(name));
    // The rules ignore a relative value.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + QLatin1Char('/') + fallbackBelowHome;
}

QStringList envFolders(const char *name, const QStringList &fallback)
{
    // Relative parts are dropped one by one, and the fallback is used only when no absolute part
    // remains: "rel:/a/" gives "/a", while "rel" alone gives the fallback.
    QStringList folders;
    const QString value = QFile::decodeName(qgetenv(name));
    for (const QString &part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(part))
            folders << QDir::cleanPath(part);
    }
    return folders.isEmpty() ? fallback : folders;
}

QStringList currentDesktops()
{
    // Lower case because the names become file name prefixes: "Foo:Bar" leads to foo-mimeapps.list
    // and then bar-mimeapps.list, in the variable's order.
    QStringList names;
    const QString value = QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP"));
    for (const QString &part : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << part.toLower();
    return names;
}

// Replaces the file at once, never leaving half of it: an existing file keeps its permissions, a
// new one is the owner's only.
bool replaceFile(const QString &path, const QByteArray &content)
{
    // QSaveFile does not create missing folders, so a first write below a new config folder would
    // fail without this.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QFileInfo existing(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the content is written and committed, so the file has these permissions by the
    // time it takes the target's name.
    file.setPermissions(existing.exists() ? existing.permissions() : (QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Leaving without commit() discards the temporary file and keeps the old one as it was.
    if (file.write(content) != content.size())
        return false;
    return file.commit();
}

QString readText(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty text, which the callers treat as a list without entries.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool isGroupLine(const QString &line, QString *name)
{
    // Trimming also removes a carriage return, so lines with Windows endings are recognised. The
    // name is written only when the result is true.
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    *name = trimmed.mid(1, trimmed.size() - 2);
    return true;
}

// The key of a "key=value" line (blanks around "=" allowed), empty for comments and others.
QString lineKey(const QString &line, QString *value)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
        return QString();
    // Splits at the first "=", so the value may contain more of them. A line that starts with "="
    // has no key.
    const int equals = trimmed.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return QString();
    // Null when the caller needs only the key, as in withListedIds().
    if (value)
        *value = trimmed.mid(equals + 1).trimmed();
    return trimmed.left(equals).trimmed();
}

QStringList splitIds(const QString &value)
{
    // Blank entries and the closing semicolon leave nothing behind: "a.desktop; ;b.desktop;" gives
    // two ids.
    QStringList ids;
    for (const QString &id : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            ids << trimmed;
    }
    return ids;
}

bool isInstalled(const QString &desktopId)
{
    for (const QString &folder : applicationFolders()) {
        if (QFileInfo(folder + QLatin1Char('/') + desktopId).isFile())
            return true;
    }
    return false;
}

const QString defaultsGroup = QStringLiteral("Default Applications");

} // namespace

QString configHome()
{
    return envFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString dataHome()
{
    return envFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString quoteExecArgument(const QString &argument)
{
    // First the Exec line's own quoting: inside double quotes a backslash escapes '"', '`', '$'
    // and '\'.
    QString quoted;
    // The two passes must keep this order, since the second one also doubles the backslashes added
    // by the first. One backslash in the argument becomes two here and four in the file; a "$"
    // ends up behind two.
    quoted.reserve(argument.size() + 8);
    quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Then the file's string escapes, which are undone first when the entry is read.
    QString stored;
    stored.reserve(quoted.size() + 8);
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            stored += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            stored += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            stored += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            stored += QLatin1String("\\r");
        else
            stored += c;
    }
    return stored;
}

bool writeDesktopEntry(const QString &path, const DesktopEntryKeys &keys)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    for (const auto &key : keys) {
        QString value = key.second;
        // A raw line break would start a new line that could read as another key or group. Values
        // from quoteExecArgument() hold breaks as escapes already and pass unchanged.
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += key.first + QLatin1Char('=') + value + QLatin1Char('\n');
    }
    return replaceFile(path, text.toUtf8());
}

QStringList mimeAppsListFiles()
{
    // Paths are listed whether or not they exist. With one current desktop and the other variables
    // unset, five folders give ten files.
    QStringList folders{configHome()};
    folders += envFolders("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    folders << dataHome() + QStringLiteral("/applications");
    for (const QString &data : envFolders("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}))
        folders << data + QStringLiteral("/applications");
    const QStringList desktops = currentDesktops();
    QStringList files;
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops)
            files << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

QStringList applicationFolders()
{
    QStringList folders{dataHome() + QStringLiteral("/applications")};
    for (const QString &data : envFolders("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}))
        folders << data + QStringLiteral("/applications");
    return folders;
}

QString defaultApplication(const QString &mimeType)
{
    for (const QString &path : mimeAppsListFiles()) {
        const QString text = readText(path);
        if (text.isEmpty())
            continue;
        // An id whose entry is not installed is passed over, and if none in this file is installed
        // the search goes on to the next file. A leftover id of a removed program thus does not
        // hide a working default.
        for (const QString &id : listedIds(text, defaultsGroup, mimeType)) {
            if (isInstalled(id))
                return id;
        }
    }
    return QString();
}

QStringList listedIds(const QString &listText, const QString &group, const QString &mimeType)
{
    // Empty until the first group header, so keys above it do not match a named group. The first
    // matching line decides, even when its value is empty.
    QString current;
    const QStringList lines = listText.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QString name;
        if (isGroupLine(line, &name)) {
            current = name;
            continue;
        }
        QString value;
        if (current == group && lineKey(line, &value) == mimeType)
            return splitIds(value);
    }
    return QStringList();
}

QString withListedIds(const QString &listText, const QString &group, const QString &mimeType, const QStringList &ids)
{
    // An empty entry stands for removal from here on. Otherwise the ids are joined with a closing
    // semicolon, as in "type=a.desktop;b.desktop;".
    const QString entry = ids.isEmpty() ? QString() : mimeType + QLatin1Char('=') + ids.join(QLatin1Char(';')) + QLatin1Char(';');
    QStringList lines = listText.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one extra empty piece. Dropping it keeps the file
    // from growing by a blank line at each rewrite, since the return adds the final break.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString current;
    int groupEnd = -1;   // the line after the group's last key line
    bool done = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isGroupLine(lines.at(i), &name)) {
            current = name;
            if (current == group)
                groupEnd = i + 1;
            continue;
        }
        if (current != group)
            continue;
        // Blank lines do not move the mark, so a new entry lands right under the group's last line
        // and above the gap before the next group.
        if (!lines.at(i).trimmed().isEmpty())
            groupEnd = i + 1;
        if (!done && lineKey(lines.at(i), nullptr) == mimeType) {
            // Stepping back after the removal lets the loop look at the line that moved up into
            // this place. groupEnd is then one too high, but it is used only while done is false.
            if (entry.isEmpty())
                lines.removeAt(i--);
            else
                lines[i] = entry;
            done = true;
        } else if (lineKey(lines.at(i), nullptr) == mimeType) {
            lines.removeAt(i--);   // a repeated key would shadow nothing but confuse readers
        }
    }
    if (!done && !entry.isEmpty()) {
        // The group is missing, so it goes at the end behind a blank line. Empty text gets no
        // blank line and becomes just the header and the entry.
        if (groupEnd < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1Char('[') + group + QLatin1Char(']') << entry;
        } else {
            lines.insert(groupEnd, entry);
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool setDefaultApplication(const QString &mimeType, const QString &desktopId)
{
    const QString path = configHome() + QStringLiteral("/mimeapps.list");
    const QString text = readText(path);
    QStringList ids = listedIds(text, defaultsGroup, mimeType);
    // Removed first, so the id moves to the front without a duplicate and the others stay behind
    // it as further choices: "a;b" with b chosen becomes "b;a".
    ids.removeAll(desktopId);
    ids.prepend(desktopId);
    return replaceFile(path, withListedIds(text, defaultsGroup, mimeType, ids).toUtf8());
}

bool removeDefaultApplication(const QString &mimeType, const QString &desktopId)
{
    const QString path = configHome() + QStringLiteral("/mimeapps.list");
    // With no file there is nothing to remove, and none is created.
    if (!QFileInfo::exists(path))
        return true;
    const QString text = readText(path);
    QStringList ids = listedIds(text, defaultsGroup, mimeType);
    // An id that is not listed leaves the file unwritten.
    if (!ids.contains(desktopId))
        return true;
    ids.removeAll(desktopId);
    // If it was the only id, the list is now empty and withListedIds() drops the whole line.
    return replaceFile(path, withListedIds(text, defaultsGroup, mimeType, ids).toUtf8());
}

QString autostartPath(const QString &name)
{
    return configHome() + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

} // namespace DesktopEntries
