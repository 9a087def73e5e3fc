// The settings window's choices stored in marlo.cfg: the fifteen fields, restoring the defaults and
// the close prompt's setting; the association follows through the two signals.
#include "app/apkfileassociations.h"
#include "app/usersetting.h"
#include "core/appenv.h"
#include "core/syscfg.h"
#include "testsupport.h"
#include "xdgsandbox.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Values = QMap<QString, QString>;
// The table of saveSettings has a column of this type, which addColumn and QFETCH handle as a meta
// type. The alias also keeps the comma of QMap<QString, QString> out of the macro's argument.
Q_DECLARE_METATYPE(Values)

namespace {

using Field = QString SettingValues::*;

// Pairs each key of the file with its member in SettingValues, so a test can check both the file
// and the loaded value. The tests walk the whole list: a key that a save must leave alone, such as
// AUTOUPDATE or MENTIONS, is thereby checked to still hold "old".
const QList<QPair<const char *, Field>> allKeys = {
    {"DLAPPDIR", &SettingValues::dlAppDir},         {"BACKUPDIR", &SettingValues::backupDir},
    {"SYSCLOSE", &SettingValues::sysClose},         {"AUTOUPDATE", &SettingValues::autoUpdate},
    {"DLPICDIR", &SettingValues::dlPicDir},         {"DELSMSTHREAD", &SettingValues::delSmsThread},
    {"DELSMSRECORD", &SettingValues::delSmsRecord}, {"DELSOFT", &SettingValues::delSoft},
    {"DELCONTACT", &SettingValues::delContact},     {"DELDOWNLOADALL", &SettingValues::delDownloadAll},
    {"DELDOWNLOADSIG", &SettingValues::delDownloadSig}, {"DELALLLOCAL", &SettingValues::delAllLocal},
    {"DELSIGNALLLOCAL", &SettingValues::delSignalLocal}, {"FILEASSATIONS", &SettingValues::fileAssations},
    {"SCREENSHOTDIR", &SettingValues::screenshotDir}, {"ASSOCIATIONS", &SettingValues::associations},
    {"BOOTAUTO", &SettingValues::bootAuto},         {"INSTALLCHOOSE", &SettingValues::installChoose},
    {"MENTIONS", &SettingValues::mentions},
};

// What the file holds for the key now.
QString stored(const char *key)
{
    QString value;
    // The configuration is read again first, so the answer does not rest on values loaded earlier.
    // A failed read gives the same "<absent>" as a missing key.
    if (ReadSysCfg() != 0 || GetSysCfgString("SYSTEM", "SETTING", key, value) != 0)
        return QStringLiteral("<absent>");
    return value;
}

// Empty parts are kept, so "true||/b" gives three fields and an empty folder does not shift the
// later ones. Splitting at "|" leaves commas inside a field alone.
QStringList choices(const QString &fields) { return fields.split(QLatin1Char('|')); }

} // namespace

class UserSettingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveSettings_data();
    void saveSettings();
    void restoreDefaults();
    void closeTipsSetting_data();
    void closeTipsSetting();

private:
    // A configuration whose every SETTING key holds "old" (the file without the keys named).
    void freshConfig(const QStringList &withoutKeys = {});

    std::unique_ptr<testsupport::AppFolder> m_folder;
    // Holds the configuration home where the tests look for the autostart entry and mimeapps.list;
    // each test gets a new one.
    std::unique_ptr<testsupport::XdgSandbox> m_xdg;
};

void UserSettingTest::init()
{
    m_xdg = std::make_unique<testsupport::XdgSandbox>();
    // Needs the sandbox from the line above, so that the environment is set up with it in place.
    freshConfig();
}

void UserSettingTest::cleanup()
{
    // Released in the reverse order of init: the application folder goes while the sandbox still
    // exists.
    m_folder.reset();
    m_xdg.reset();
}

// Copies the shipped marlo.cfg into a new application folder, less the lines of the named keys,
// then loads it and sets the remaining keys to "old". A key without a line cannot be written,
// which is how the tests provoke a failing save.
void UserSettingTest::freshConfig(const QStringList &withoutKeys)
{
    QFile shipped(QStringLiteral(MARLO_SOURCE_DIR "/Resources/etc/marlo.cfg"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray text = shipped.readAll();
    QList<QByteArray> lines = text.split('\n');
    for (const QString &key : withoutKeys) {
        // Runs from the end because removeAt moves the later lines down; going forwards would skip
        // the line after each removed one.
        for (int i = lines.size() - 1; i >= 0; --i) {
            // The space or "=" after the key ends the match, so a longer key that merely begins
            // with the same letters keeps its line.
            if (lines.at(i).trimmed().startsWith(key.toLatin1() + ' ') || lines.at(i).trimmed().startsWith(key.toLatin1() + '='))
                lines.removeAt(i);
        }
    }
    m_folder = std::make_unique<testsupport::AppFolder>(lines.join('\n'));
    QVERIFY(m_folder->isValid());
    // The environment must point at the new folder before the configuration is opened and its
    // values are loaded.
    QCOMPARE(setupAppEnvironment(m_folder->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    for (const auto &key : allKeys) {
        // Missing keys are passed over, since changeSetting would fail on them. None of the saves
        // below writes "old", so finding it afterwards means the key was not touched.
        if (!withoutKeys.contains(QLatin1String(key.first)))
            QCOMPARE(changeSetting(key.first, key.second, QStringLiteral("old")), 0);
    }
}

void UserSettingTest::saveSettings_data()
{
    QTest::addColumn<bool>("asText");          // the old form: one text joined by ","
    QTest::addColumn<QString>("fields");       // joined by "|"; "<dl>" is the default download folder
    QTest::addColumn<bool>("associated");      // .apk files open with vlApkTool before the save
    QTest::addColumn<QStringList>("absentKeys");
    QTest::addColumn<Values>("expected");      // keys not named keep "old"
    QTest::addColumn<int>("associate");        // signalapkfileAss emitted
    QTest::addColumn<int>("clean");            // signalapkfileAssClean emitted

    // A ticked box is stored as "0" and an unticked one as "1": the fields true, false, true begin
    // with DELSMSTHREAD 0, DELSMSRECORD 1, DELCONTACT 0.
    const Values sevenChoices{{"DELSMSTHREAD", "0"},   {"DELSMSRECORD", "1"},   {"DELCONTACT", "0"},
                              {"DELSOFT", "1"},        {"DELDOWNLOADSIG", "0"}, {"DELDOWNLOADALL", "1"},
                              {"FILEASSATIONS", "0"}};
    // Field 7, the download folder, is empty here. The fields after it are filled in, yet their
    // keys are expected to stay "old".
    QTest::newRow("empty download field: the seven choices only")
        << false << "true|false|true|false|true|false|true||/b|/w|/s|true|true|true|1" << false << QStringList()
        << sevenChoices << 0 << 0;

    Values full = sevenChoices;
    full.insert("DLAPPDIR", "-1");
    full.insert("BACKUPDIR", "/home/me/备份,2024");
    full.insert("DLPICDIR", "C:/Pictures");
    full.insert("SCREENSHOTDIR", "/s");
    full.insert("SYSCLOSE", "1");
    full.insert("ASSOCIATIONS", "1");
    full.insert("BOOTAUTO", "1");
    full.insert("INSTALLCHOOSE", "2");
    QTest::newRow("default folder -1, a folder with a comma and non-ASCII, backslashes")
        << false << "true|false|true|false|true|false|true|<dl>|/home/me/备份,2024|C:\\Pictures|/s|false|false|false|2"
        << false << QStringList() << full << 0 << 0;

    Values asText = full;
    // This form is cut at commas, so the backup folder with a comma in its name is replaced by a
    // plain one.
    asText.insert("BACKUPDIR", "/b");
    QTest::newRow("the old text form")
        << true << "true,false,true,false,true,false,true,<dl>,/b,C:\\Pictures,/s,false,false,false,2" << false
        << QStringList() << asText << 0 << 0;

    // The rows using this set send "x" for the first seven fields. That is neither "true" nor
    // "false", so those keys are expected to keep "old".
    Values system{{"DLAPPDIR", "/d"}, {"BACKUPDIR", "/b"}, {"DLPICDIR", "/w"}, {"SCREENSHOTDIR", "/s"},
                  {"SYSCLOSE", "0"},  {"ASSOCIATIONS", "0"}, {"BOOTAUTO", "0"}, {"INSTALLCHOOSE", "0"}};
    QTest::newRow("associate ticked while associated: the setting only")
        << false << "x|x|x|x|x|x|x|/d|/b|/w|/s|true|true|true|0" << true << QStringList() << system << 0 << 0;
    QTest::newRow("associate ticked while not associated")
        << false << "x|x|x|x|x|x|x|/d|/b|/w|/s|true|true|true|0" << false << QStringList() << system << 1 << 0;
    Values unticked = system;
    unticked.insert("ASSOCIATIONS", "1");
    QTest::newRow("associate unticked while not associated: the setting only")
        << false << "x|x|x|x|x|x|x|/d|/b|/w|/s|true|false|true|0" << false << QStringList() << unticked << 0 << 0;
    QTest::newRow("associate unticked while associated")
        << false << "x|x|x|x|x|x|x|/d|/b|/w|/s|true|false|true|0" << true << QStringList() << unticked << 0 << 1;

    // Twelve fields, ending with SYSCLOSE: the keys of fields 12 to 14 are expected to keep "old".
    Values shorter{{"DLAPPDIR", "/d"}, {"BACKUPDIR", "/b"}, {"DLPICDIR", "/w"}, {"SCREENSHOTDIR", "/s"},
                   {"SYSCLOSE", "1"}};
    QTest::newRow("a shorter list stores what it has")
        << false << "x|x|x|x|x|x|x|/d|/b|/w|/s|false" << false << QStringList() << shorter << 0 << 0;

    // The first choice is stored, the write of DELSMSRECORD fails, and every later key stays
    // "old", the folders included.
    Values stopped{{"DELSMSTHREAD", "0"}, {"DELSMSRECORD", "<absent>"}};
    QTest::newRow("a failing write of field 2 stops there")
        << false << "true|true|true|true|true|true|true|/d|/b|/w|/s|true|true|true|1" << false
        << QStringList{"DELSMSRECORD"} << stopped << 0 << 0;
    Values firstFails = sevenChoices;
    // Unlike the row above, a failure here does not end the save: the other six choices and the
    // download folder are still stored.
    firstFails.insert("DELSMSTHREAD", "<absent>");
    firstFails.insert("DLAPPDIR", "/d");
    QTest::newRow("field 0's failure is let pass")
        << false << "true|false|true|false|true|false|true|/d" << false << QStringList{"DELSMSTHREAD"} << firstFails
        << 0 << 0;
    Values bootStops{{"DLAPPDIR", "/d"}, {"BACKUPDIR", "/b"}, {"DLPICDIR", "/w"}, {"SCREENSHOTDIR", "/s"},
                     {"SYSCLOSE", "0"}, {"ASSOCIATIONS", "0"}, {"BOOTAUTO", "<absent>"}};
    QTest::newRow("start at login cannot be stored: the install place keeps its value")
        << false << "x|x|x|x|x|x|x|/d|/b|/w|/s|true|true|true|1" << true << QStringList{"BOOTAUTO"} << bootStops << 0
        << 0;
}

void UserSettingTest::saveSettings()
{
    QFETCH(bool, asText);
    QFETCH(QString, fields);
    QFETCH(bool, associated);
    QFETCH(QStringList, absentKeys);
    QFETCH(Values, expected);
    QFETCH(int, associate);
    QFETCH(int, clean);

    // Replaces the configuration made by init, since only now are the row's missing keys known.
    freshConfig(absentKeys);
    if (associated) {
        ApkFileAssociations().slotFileAssociations();
        QVERIFY(isApkAssociated(QLatin1String(apkProgId)));
        // Puts the key back to "old" after associating, so a value left by that step cannot pass
        // for one stored by the save.
        if (!absentKeys.contains(QStringLiteral("ASSOCIATIONS")))
            QCOMPARE(changeSetting("ASSOCIATIONS", &SettingValues::associations, QStringLiteral("old")), 0);
    }
    // Filled in only now because the default folder depends on the application folder that
    // freshConfig has just set up.
    fields.replace(QStringLiteral("<dl>"), sysInfoPaths().dlAppDir);

    UserSetting setting;
    QSignalSpy associateSpy(&setting, &UserSetting::signalapkfileAss);
    QSignalSpy cleanSpy(&setting, &UserSetting::signalapkfileAssClean);
    if (asText)
        setting.saveSettings(QVariant(fields));
    else
        setting.saveSettings(QVariant(choices(fields)));

    for (const auto &key : allKeys) {
        const QString name = QLatin1String(key.first);
        // A key the row does not name is expected as "<absent>" if its line was removed, otherwise
        // as "old".
        const QString want = expected.value(name, absentKeys.contains(name) ? QStringLiteral("<absent>")
                                                                            : QStringLiteral("old"));
        // The key's name is part of both texts, so a failed comparison shows which of the keys
        // differs.
        QCOMPARE(qPrintable(name + QLatin1Char('=') + stored(key.first)), qPrintable(name + QLatin1Char('=') + want));
    }
    QCOMPARE(associateSpy.count(), associate);
    QCOMPARE(cleanSpy.count(), clean);
    // The start at login follows BOOTAUTO whenever field 13 was stored.
    if (expected.value("BOOTAUTO") == QLatin1String("0"))
        QVERIFY(QFile::exists(m_xdg->configHome() + QStringLiteral("/autostart/Vellumar.desktop")));
    if (expected.value("BOOTAUTO") == QLatin1String("1"))
        QVERIFY(!QFile::exists(m_xdg->configHome() + QStringLiteral("/autostart/Vellumar.desktop")));
}

void UserSettingTest::restoreDefaults()
{
    UserSetting().restoreDefaults();
    const Values restored{{"SYSCLOSE", "0"},      {"AUTOUPDATE", "0"},    {"DLAPPDIR", "-1"},    {"BACKUPDIR", "-1"},
                          {"DELSMSTHREAD", "0"},  {"DELSMSRECORD", "0"},  {"DELCONTACT", "0"},   {"DELSOFT", "0"},
                          {"DLPICDIR", "-1"},     {"SCREENSHOTDIR", "-1"}, {"ASSOCIATIONS", "0"}, {"BOOTAUTO", "0"},
                          {"INSTALLCHOOSE", "0"}, {"MENTIONS", "0"}};
    // Guards the table itself: a key entered twice would collapse in the map and make it smaller.
    // The five keys of allKeys not listed, such as FILEASSATIONS, must keep "old".
    QCOMPARE(restored.size(), 14);
    for (const auto &key : allKeys) {
        const QString name = QLatin1String(key.first);
        QCOMPARE(qPrintable(name + QLatin1Char('=') + stored(key.first)),
                 qPrintable(name + QLatin1Char('=') + restored.value(name, QStringLiteral("old"))));
        // The values in memory must change along with the file, not only after the next load.
        QCOMPARE(settingValues().*key.second, restored.value(name, QStringLiteral("old")));
    }
    // Neither the association nor the autostart entry is touched.
    QVERIFY(!QFile::exists(m_xdg->configHome() + QStringLiteral("/autostart/Vellumar.desktop")));
    QVERIFY(!QFile::exists(m_xdg->configHome() + QStringLiteral("/mimeapps.list")));
}

void UserSettingTest::closeTipsSetting_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("ask again") << "true" << "0";
    QTest::newRow("do not ask") << "false" << "1";
    // "1" is what the file holds for "do not ask", but as an argument only the words "true" and
    // "false" count.
    QTest::newRow("anything else stores nothing") << "1" << "old";
    QTest::newRow("empty") << "" << "old";
}

// The system page sends SETTING_MENTIONS_SAVE (20120705) with the close prompt's choice.
void UserSettingTest::closeTipsSetting()
{
    QFETCH(QString, argument);
    QFETCH(QString, mentions);
    UserSetting().setCloseTipsSetting(argument);
    QCOMPARE(stored("MENTIONS"), mentions);
    QCOMPARE(settingValues().mentions, mentions);
}

QTEST_MAIN(UserSettingTest)
#include "tst_usersetting.moc"
