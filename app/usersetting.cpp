/*
 * Turns the settings window's choices into changeSetting calls, each with a key and the
 * SettingValues member that goes with it. fields() first brings the input to a list of texts;
 * saveSettings then reads that list by position, section after section, and leaves early when it
 * runs short or a store fails. Switches are stored inverted: "true" becomes "0" and "false"
 * becomes "1". The .apk association is not changed here but asked for through the two signals.
 * restoreDefaults and setCloseTipsSetting store through the same call.
 */
#include "app/usersetting.h"

#include "app/apkfileassociations.h"
#include "core/appenv.h"

#include <QJSValue>

namespace {

using Field = QString SettingValues::*;

// Ties a key to its record member so that one loop can store many settings. In askRows the
// position is the window's field number, so moving a row would store an answer under another key.
struct FlagRow
{
    const char *key;
    Field field;
};

// The confirmation page's rows, fields 0 to 6.
const FlagRow askRows[] = {
    {"DELSMSTHREAD", &SettingValues::delSmsThread}, {"DELSMSRECORD", &SettingValues::delSmsRecord},
    {"DELCONTACT", &SettingValues::delContact},     {"DELSOFT", &SettingValues::delSoft},
    {"DELDOWNLOADSIG", &SettingValues::delDownloadSig}, {"DELDOWNLOADALL", &SettingValues::delDownloadAll},
    {"FILEASSATIONS", &SettingValues::fileAssations},
};

// Adds the configured default that the chosen folder is compared with. Row i belongs to field 7 +
// i.
struct FolderRow
{
    const char *key;
    Field field;
    QString SysInfoPaths::*configured;
};

// The folder page's rows, fields 7 to 10.
const FolderRow folderRows[] = {
    {"DLAPPDIR", &SettingValues::dlAppDir, &SysInfoPaths::dlAppDir},
    {"BACKUPDIR", &SettingValues::backupDir, &SysInfoPaths::backupDir},
    {"DLPICDIR", &SettingValues::dlPicDir, &SysInfoPaths::dlPicDir},
    {"SCREENSHOTDIR", &SettingValues::screenshotDir, &SysInfoPaths::screenshotDir},
};

} // namespace

QStringList UserSetting::fields(const QVariant &info)
{
    // A list from the window (a script array may still be wrapped), or the old joined text.
    if (info.userType() == qMetaTypeId<QJSValue>())
        return fields(info.value<QJSValue>().toVariant());
    // Plain text is kept out of this branch whatever the conversion test says, so that it reaches
    // the split below.
    if (info.canConvert<QVariantList>() && info.userType() != QMetaType::QString) {
        QStringList list;
        for (const QVariant &value : info.toList())
            list << value.toString();
        return list;
    }
    // An empty text gives one empty field, not an empty list; it matches neither "true" nor
    // "false", so nothing is stored.
    return info.toString().split(QLatin1Char(','));
}

void UserSetting::saveSettings(const QVariant &info)
{
    const QStringList f = fields(info);
    const int count = f.size();

    // A field with neither word leaves its setting as it was. "true,false" stores "0" for
    // DELSMSTHREAD and "1" for DELSMSRECORD, then the count of 2 ends the method below.
    for (int i = 0; i < 7 && i < count; ++i) {
        const FlagRow &row = askRows[i];
        if (f.at(i).contains(QLatin1String("true"))) {
            // Field 0's failure is let pass; a later one stops the storing.
            if (changeSetting(row.key, row.field, QStringLiteral("0")) != 0 && i > 0)
                return;
        } else if (f.at(i).contains(QLatin1String("false"))) {
            changeSetting(row.key, row.field, QStringLiteral("1"));
        }
    }
    if (count < 7)
        return;

    for (int i = 0; i < 4; ++i) {
        // Leaves the whole method, not just the loop: with field 8 empty, field 7 is stored and
        // fields 9 to 14 are not read.
        if (7 + i >= count || f.at(7 + i).isEmpty())
            return;
        const FolderRow &row = folderRows[i];
        QString folder = f.at(7 + i);
        // Done before the comparison, which is an exact one: a trailing slash or another letter
        // case makes the folder count as the user's own.
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // The default folder itself is stored as "-1", so that a later change of the default
        // takes effect.
        const QString stored = folder == sysInfoPaths().*row.configured ? QStringLiteral("-1") : folder;
        changeSetting(row.key, row.field, stored);
    }

    if (count > 11) {
        if (f.at(11).contains(QLatin1String("true"))) {
            if (changeSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("0")) != 0)
                return;
        } else if (f.at(11).contains(QLatin1String("false"))) {
            changeSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("1"));
        }
    }

    if (count > 12) {
        // Read before either signal goes out, since a signal is sent just when the state has to
        // change. "true" with the association already there only stores "0".
        const bool associated = isApkAssociated(QLatin1String(apkProgId));
        if (f.at(12).contains(QLatin1String("true"))) {
            if (!associated)
                emit signalapkfileAss();
            if (changeSetting("ASSOCIATIONS", &SettingValues::associations, QStringLiteral("0")) != 0)
                return;
        } else {
            // Here, and for field 13, anything without "true" counts as off, even an empty field;
            // fields 0 to 6 and 11 need an explicit "false".
            changeSetting("ASSOCIATIONS", &SettingValues::associations, QStringLiteral("1"));
            if (associated)
                emit signalapkfileAssClean();
        }
    }

    if (count > 13) {
        if (f.at(13).contains(QLatin1String("true"))) {
            if (changeSetting("BOOTAUTO", &SettingValues::bootAuto, QStringLiteral("0")) != 0)
                return;
        } else {
            changeSetting("BOOTAUTO", &SettingValues::bootAuto, QStringLiteral("1"));
        }
        // Reached for both answers, except when storing "0" failed; a failed "1" still gets here.
        applyStartWithWindows();
    }

    if (count > 14) {
        const QString &place = f.at(14);
        // The first digit found in this order wins, so "21" would store "1"; a text with none of
        // them stores nothing.
        for (const char *value : {"0", "1", "2"}) {
            if (place.contains(QLatin1String(value))) {
                changeSetting("INSTALLCHOOSE", &SettingValues::installChoose, QLatin1String(value));
                break;
            }
        }
    }
}

void UserSetting::restoreDefaults()
{
    static const FlagRow rows[] = {
        {"SYSCLOSE", &SettingValues::sysClose},         {"AUTOUPDATE", &SettingValues::autoUpdate},
        {"DLAPPDIR", &SettingValues::dlAppDir},         {"BACKUPDIR", &SettingValues::backupDir},
        {"DELSMSTHREAD", &SettingValues::delSmsThread}, {"DELSMSRECORD", &SettingValues::delSmsRecord},
        {"DELCONTACT", &SettingValues::delContact},     {"DELSOFT", &SettingValues::delSoft},
        {"DLPICDIR", &SettingValues::dlPicDir},         {"SCREENSHOTDIR", &SettingValues::screenshotDir},
        {"ASSOCIATIONS", &SettingValues::associations}, {"BOOTAUTO", &SettingValues::bootAuto},
        {"INSTALLCHOOSE", &SettingValues::installChoose}, {"MENTIONS", &SettingValues::mentions},
    };
    // Results are not looked at, so one failed store does not keep the later rows from being
    // tried.
    for (const FlagRow &row : rows) {
        // Folders are recognised by member, so a folder added to the rows must be added here too,
        // or it would be stored as "0".
        const bool folder = row.field == &SettingValues::dlAppDir || row.field == &SettingValues::backupDir
                            || row.field == &SettingValues::dlPicDir || row.field == &SettingValues::screenshotDir;
        changeSetting(row.key, row.field, folder ? QStringLiteral("-1") : QStringLiteral("0"));
    }
}

void UserSetting::setCloseTipsSetting(const QString &value)
{
    if (value.contains(QLatin1String("true")))
        changeSetting("MENTIONS", &SettingValues::mentions, QStringLiteral("0"));
    else if (value.contains(QLatin1String("false")))
        changeSetting("MENTIONS", &SettingValues::mentions, QStringLiteral("1"));
}
