// Stores what the settings window and the close prompt chose in the user's settings (group
// SETTING of marlo.cfg and the settings record), and asks for the .apk association to follow.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>

class UserSetting : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The settings window's fifteen choices, in this order:
    //   0-6   ask before deleting conversations, messages, contacts, apps, one task, all tasks;
    //         the .apk association prompt ("true": ask)
    //   7-10  download, backup, wallpaper and screenshot folders (the default folder is stored "-1")
    //   11    minimise on close  12 associate .apk files  13 start at login   ("true"/"false")
    //   14    install location "0" phone, "1" SD card, "2" automatic
    // The window hands them over as a list, so a folder may hold ","; a text is split at ",".
    // A shorter list stores the fields it has. An empty folder field ends the storing there, and so
    // does a failure to store "0" for fields 1-6 and 11-13.
    void saveSettings(const QVariant &info);
    // The default of every setting the settings window restores; the association and the
    // autostart entry are left as they are until the next save.
    void restoreDefaults();
    // The close prompt's "ask again" from the settings window: "true" stores MENTIONS "0",
    // "false" "1", anything else nothing.
    void setCloseTipsSetting(const QString &value);

signals:
    void signalapkfileAss();
    void signalapkfileAssClean();

private:
    static QStringList fields(const QVariant &info);
};
