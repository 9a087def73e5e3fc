// Program environment, the folders and settings records, and the system facts.
#include "core/appenv.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "platform/winsysteminfo.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

// Follows the program's start-up in its required order: setupAppEnvironment() finds the home
// folder and the configuration file, AppSysInit() reads that file, and loadSysCfgValues() fills
// the path and setting records. createWorkingFolders() comes after these because it takes its
// folders from the records. The records belong to the whole process, so each test that uses them
// repeats the sequence with its own AppFolder. The kernel and architecture checks at the end are
// independent of all this.
class AppEnvTest : public QObject
{
    Q_OBJECT

private slots:
    void buildSuffixes_data();
    void buildSuffixes();
    void recordsFromFixture();
    void shippedConfig();
    void changeSettingRewritesFile();
    void damagedConfigurationIsSaid_data();
    void damagedConfigurationIsSaid();
    void freshHomeGetsPrivateFolders();
    void folderThatCannotBeMadeFails();
    void systemFacts_data();
    void systemFacts();
};

// One known build suffix is cut from the program's folder, with "Win32/Release" and "Win32/Debug"
// cut as a unit. The match is case-sensitive, so a lone "Release" stays. Only one cut is made:
// "/opt/release/release" gives "/opt/release".
void AppEnvTest::buildSuffixes_data()
{
    QTest::addColumn<QString>("applicationDir");
    QTest::addColumn<QString>("home");
    QTest::newRow("win32 release") << "/opt/m/Win32/Release" << "/opt/m";
    QTest::newRow("win32 debug") << "/opt/m/Win32/Debug" << "/opt/m";
    QTest::newRow("debug") << "/opt/m/debug" << "/opt/m";
    QTest::newRow("release") << "/opt/m/release" << "/opt/m";
    QTest::newRow("capital Release stays") << "/opt/m/Release" << "/opt/m/Release";
    QTest::newRow("one suffix only") << "/opt/release/release" << "/opt/release";
    QTest::newRow("plain") << "/opt/m" << "/opt/m";
}

void AppEnvTest::buildSuffixes()
{
    QFETCH(QString, applicationDir);
    QFETCH(QString, home);
    QCOMPARE(setupAppEnvironment(applicationDir), 0);
    QCOMPARE(appHomeDir(), home);
    // The result is also exported to the environment, and the configuration path is built from the
    // shortened home: "/opt/m/debug" leads to "/opt/m/Resources/etc/marlo.cfg".
    QCOMPARE(qEnvironmentVariable("MARLO_HOME"), home);
    QCOMPARE(qEnvironmentVariable("APP_MARLO_CFG_FILE"), home + QStringLiteral("/Resources/etc/marlo.cfg"));
}

void AppEnvTest::recordsFromFixture()
{
    // This configuration leaves settings out on purpose, so the test covers both values from the
    // file and the defaults for missing ones.
    testsupport::AppFolder folder(testsupport::readFixture(QStringLiteral("config/partial.cfg")));
    QVERIFY(folder.isValid());
    QCOMPARE(setupAppEnvironment(folder.path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);

    const QString home = folder.path();
    const SysInfoPaths &p = sysInfoPaths();
    QCOMPARE(p.binDir, home);
    QCOMPARE(p.adbDir, home + QStringLiteral("/tools"));
    // The blank belongs to the value, so a configured path must not be cut at the first one.
    QCOMPARE(p.tmpDir, home + QStringLiteral("/data/tmp dir"));
    QCOMPARE(p.dbDir, home + QStringLiteral("/data/db"));
    QCOMPARE(p.traceDir, home + QStringLiteral("/data/trace"));
    QCOMPARE(p.screenshotDir, home + QStringLiteral("/data/screenshots"));
    QCOMPARE(unzipPath(), home + QStringLiteral("/tools/unzip"));
    QCOMPARE(clientVersion(), QStringLiteral("7"));
    QCOMPARE(portClient(), QStringLiteral("40123"));
    // The port is kept in three forms that have to agree: the text from the file, the parsed
    // number and the shared agentPort.
    QCOMPARE(configuredAgentPort(), quint16(40123));
    QCOMPARE(agentPort.load(), 40123);
    QCOMPARE(traceLevel(), 2);
    // Unlike traceDir, this form ends in a slash, so a file name can be appended to it directly.
    QCOMPARE(traceFolder(), home + QStringLiteral("/data/trace/"));
    QCOMPARE(marketApiUrl, QStringLiteral("http://127.0.0.1:8080/pc/api"));

    const SettingValues s = settingValues();
    QCOMPARE(s.sysClose, QStringLiteral("1"));
    QCOMPARE(s.delSignalLocal, QStringLiteral("1"));
    QCOMPARE(s.backupDir, QStringLiteral("-1"));   // missing: the SYSINFO folder
    QCOMPARE(s.dlAppDir, QStringLiteral("-1"));
    QCOMPARE(s.screenshotDir, QStringLiteral("-1"));
    QCOMPARE(s.mentions, QStringLiteral("0"));
    QCOMPARE(s.bootAuto, QStringLiteral("0"));
    QCOMPARE(s.fileAssations, QStringLiteral("0"));
    QCOMPARE(s.delContact, QStringLiteral("0"));
    QCOMPARE(s.autoUpdate, QString());             // not read at start-up

    // "-1" stands for "use the SYSINFO folder", so the second argument is returned here. The
    // pictures folder is set in the file, so there the setting itself wins.
    QCOMPARE(settingFolder(s.backupDir, p.backupDir), home + QStringLiteral("/data/backup"));
    QCOMPARE(settingFolder(s.dlPicDir, p.dlPicDir), QStringLiteral("/media/pictures"));

    createWorkingFolders();
    QVERIFY(QDir(p.tmpDir).exists());
    QVERIFY(QDir(p.contactIconsDir).exists());
    QVERIFY(QDir(p.dbDir).exists());
}

void AppEnvTest::shippedConfig()
{
    // The shipped file reads without error, every SYSINFO folder has a value, and the user's
    // data folders lie under HOME.
    testsupport::AppFolder folder;
    QCOMPARE(setupAppEnvironment(folder.path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    const SysInfoPaths &p = sysInfoPaths();
    const QString home = QDir::homePath();
    const QString dataFolders[] = {p.downloadDir, p.dlAppDir, p.dlMediaDir, p.dlMediaVideoDir, p.dlMediaAudioDir,
                                   p.dlPicDir, p.dlOtherDir, p.tmpDir, p.screenshotDir, p.traceDir, p.backupDir,
                                   p.driverDir, p.contactIconsDir, p.dbDir};
    // An empty entry fails this check as well, so it covers both a missing value and a folder
    // outside HOME. The slash keeps a sibling of HOME from passing.
    for (const QString &f : dataFolders)
        QVERIFY2(f.startsWith(home + QLatin1Char('/')), qPrintable(f));
    // The tools and the etc folder belong to the program and follow its folder, unlike the user's
    // data above.
    QCOMPARE(p.adbDir, folder.path() + QStringLiteral("/tools"));
    QCOMPARE(p.etcDir, folder.path() + QStringLiteral("/Resources/etc"));
    QCOMPARE(configuredAgentPort(), quint16(51670));
    // The wallpaper page's two sites come from the file (the test folder points them at loopback).
    QCOMPARE(wallpaperPageHost, QStringLiteral("127.0.0.1:9"));
    QCOMPARE(fpWallpaperUrl, QStringLiteral("http://127.0.0.1:9/"));
}

void AppEnvTest::changeSettingRewritesFile()
{
    testsupport::AppFolder folder;
    QCOMPARE(setupAppEnvironment(folder.path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);

    // The key names the line in the file and the member pointer names the field of the record, so
    // both are changed by one call. They must refer to the same setting.
    QCOMPARE(changeSetting("BACKUPDIR", &SettingValues::backupDir, QStringLiteral("/data/My Backups")), 0);
    QCOMPARE(settingValues().backupDir, QStringLiteral("/data/My Backups"));
    // The record already holds the new value, so only reading the file again shows that it was
    // saved. The blank in the path has to survive the trip as well.
    QCOMPARE(ReadSysCfg(), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    QCOMPARE(settingValues().backupDir, QStringLiteral("/data/My Backups"));
}

namespace {
// The six permission bits that must be off in a private folder; together they are 0x0077 in Qt's
// notation.
constexpr QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Points HOME at a folder of the test for as long as it lives.
class HomeFolder
{
public:
    // HOME has to be changed before the configuration is loaded, because ${HOME} in it is expanded
    // then. A HomeFolder is therefore the first object in the tests that use it.
    HomeFolder() : m_saved(qgetenv("HOME")) { qputenv("HOME", QFile::encodeName(m_dir.path())); }
    // Runs also when a failed check leaves the test early, so later tests get the old HOME back.
    // The temporary folder is removed after this, when the members are destroyed.
    ~HomeFolder() { qputenv("HOME", m_saved); }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};
} // namespace

void AppEnvTest::freshHomeGetsPrivateFolders()
{
    HomeFolder home;
    // A usual home: ~/.local/share exists, readable by others, and stays so.
    const QString share = home.path() + QStringLiteral("/.local/share");
    QVERIFY(QDir().mkpath(share));
    // 0x7755 is Qt's form of mode 755: full rights for the owner, read and enter for group and
    // others.
    QVERIFY(QFile::setPermissions(share, QFileDevice::Permissions(0x7755)));
    testsupport::AppFolder folder;
    QCOMPARE(setupAppEnvironment(folder.path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    const SysInfoPaths &p = sysInfoPaths();
    // Makes sure the records point into the temporary home before any folder is created or has its
    // permissions changed.
    QVERIFY(p.dbDir.startsWith(home.path()));
    // An older run left one folder readable by others: it is tightened too.
    QVERIFY(QDir().mkpath(p.backupDir));
    QVERIFY(QFile::setPermissions(p.backupDir, QFileDevice::Permissions(0x7755)));

    QVERIFY(createWorkingFolders());
    // The common parent is not itself an entry of the records, so it is added to the list by hand.
    const QString root = share + QStringLiteral("/marlo");
    for (const QString &f : {root, p.downloadDir, p.dlAppDir, p.dlMediaDir, p.dlMediaVideoDir, p.dlMediaAudioDir,
                             p.dlPicDir, p.dlOtherDir, p.tmpDir, p.screenshotDir, p.traceDir, p.backupDir,
                             p.driverDir, p.contactIconsDir, p.dbDir}) {
        QVERIFY2(QFileInfo(f).isDir(), qPrintable(f));
        QVERIFY2(!(QFileInfo(f).permissions() & groupOrOther), qPrintable(f));
    }
    // The shared folder above the program's own must keep its rights, since other programs use it.
    // 0x7755 masked with the group and other bits leaves 0x0055.
    QCOMPARE(QFileInfo(share).permissions() & groupOrOther, QFileDevice::Permissions(0x0055));
    // A second start finds everything in place.
    QVERIFY(createWorkingFolders());
}

void AppEnvTest::folderThatCannotBeMadeFails()
{
    HomeFolder home;
    testsupport::AppFolder folder;
    QCOMPARE(setupAppEnvironment(folder.path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    // A plain file where the database folder should go.
    const QString data = home.path() + QStringLiteral("/.local/share/marlo");
    QVERIFY(QDir().mkpath(data));
    // Opening the file for writing creates it empty, and a folder cannot be made under a name that
    // a file holds. The parent had to be created first for this to work.
    QFile blocker(sysInfoPaths().dbDir);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Must be registered before the call that logs. It also makes the test fail if the warning
    // does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot create the folder .*/db$")));
    QVERIFY(!createWorkingFolders());
    QVERIFY(QFileInfo(sysInfoPaths().tmpDir).isDir());   // the others are made all the same
}

// A row with a key replaces that key's line; a row without one replaces the whole file. The line
// numbers in the expected notices refer to the shipped file, so adding or removing a line above
// these keys means changing them here.
void AppEnvTest::damagedConfigurationIsSaid_data()
{
    QTest::addColumn<QByteArray>("damage");     // replaces the shipped file's line with that key, or the file
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QStringList>("said");      // pieces of the notices, in order
    QTest::addColumn<QString>("dbDir");         // below HOME
    QTest::addColumn<int>("port");

    const QString db = QStringLiteral("/.local/share/marlo/db");
    QTest::newRow("a garbage line") << QByteArray("DBDIR = ${HOME}/.local/share/marlo/db\n%%%% garbage") << QByteArray("DBDIR")
                                    << QStringList{"marlo.cfg 第 25 行 “%%%% garbage” 无法识别：已跳过这一行。",
                                                   "不会写回该文件"}
                                    << db << 51670;
    // A comment takes the line's place, so the key is missing while the line count stays the same.
    // The built-in folder under HOME is used instead.
    QTest::newRow("no DBDIR") << QByteArray("# DBDIR removed") << QByteArray("DBDIR")
                              << QStringList{"缺少 DBDIR：改用 " + QDir::homePath() + db + "。"} << db << 51670;
    // The number is far above 65535 and does not fit a signed 64-bit integer either, so it must be
    // refused rather than wrapped into some valid port.
    QTest::newRow("a 20-digit port") << QByteArray("PORTCLIENT = 12345678901234567890") << QByteArray("PORTCLIENT")
                                     << QStringList{"第 7 行的 PORTCLIENT “12345678901234567890” 不是有效的端口号（1 到 65535）：改用 51670。"}
                                     << db << 51670;
    QTest::newRow("DBDIR naming an unset variable") << QByteArray("DBDIR = ${MARLO_NOT_SET}/db") << QByteArray("DBDIR")
                                                    << QStringList{"第 24 行的 DBDIR 无法使用"} << db << 51670;
    QTest::newRow("empty") << QByteArray() << QByteArray()
                           << QStringList{"中没有任何设置：使用内置的默认设置。", "不会写入配置文件"} << db << 51670;
    QTest::newRow("a folder in its place") << QByteArray("folder") << QByteArray()
                                           << QStringList{"无法读取配置文件", "使用内置的默认设置。", "不会写入配置文件"}
                                           << db << 51670;
}

// Each damage is said (where and what the program does instead) and the program goes on with what it could read.
void AppEnvTest::damagedConfigurationIsSaid()
{
    QFETCH(QByteArray, damage);
    QFETCH(QByteArray, key);
    QFETCH(QStringList, said);
    QFETCH(QString, dbDir);
    QFETCH(int, port);
    // The row that names this variable needs it undefined, whatever environment the test was
    // started in.
    qunsetenv("MARLO_NOT_SET");
    testsupport::AppFolder folder;
    QFile shipped(folder.configPath());
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArrayList lines = shipped.readAll().split('\n');
    shipped.close();
    QByteArray text;
    if (!key.isEmpty()) {
        for (QByteArray &line : lines) {
            // The " =" after the key limits the match to that setting, so a longer key with the
            // same beginning is left alone.
            if (line.startsWith(key + " ="))
                line = damage;
        }
        text = lines.join('\n');
    }
    // The name has to be free before a folder can be made there, and an empty text then gives a
    // truly empty file.
    QVERIFY(QFile::remove(folder.configPath()));
    if (damage == "folder") {
        QVERIFY(QDir().mkpath(folder.configPath()));
    } else {
        QFile out(folder.configPath());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    QCOMPARE(setupAppEnvironment(folder.path()), 0);
    // The result is not compared here, unlike in the other tests: the file may be unreadable. What
    // matters is that loading the values afterwards still succeeds.
    AppSysInit("marlo");
    QCOMPARE(loadSysCfgValues(), 0);
    const QString notices = startupNotices().join(QLatin1Char('\n'));
    int at = 0;
    for (const QString &piece : said) {
        const int found = notices.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("\"%1\" not in: %2").arg(piece, notices)));
        // The next search starts behind this piece, so the notices must come in the order given,
        // not just be present.
        at = found + piece.size();
    }
    QCOMPARE(sysInfoPaths().dbDir, QDir::homePath() + dbDir);
    QCOMPARE(int(configuredAgentPort()), port);
    // Everything else the shipped file says is still read.
    if (!key.isEmpty())
        QCOMPARE(sysInfoPaths().tmpDir, QDir::homePath() + QStringLiteral("/.local/share/marlo/tmp"));
}

// The version is the first two numbers of the kernel release: "6.1.0-18-amd64" gives "6.1", and an
// empty text gives "0.0". An unknown architecture gives an empty bit count instead of a guess.
void AppEnvTest::systemFacts_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("bits");
    QTest::newRow("debian 12 x86_64") << "6.1.0-18-amd64" << "x86_64" << "6.1" << "64";
    QTest::newRow("i386") << "5.10.0" << "i386" << "5.10" << "32";
    QTest::newRow("unknown arch") << "4.19" << "weird" << "4.19" << "";
    QTest::newRow("unreadable") << "" << "arm64" << "0.0" << "64";
}

void AppEnvTest::systemFacts()
{
    QFETCH(QString, kernel);
    QFETCH(QString, arch);
    QFETCH(QString, version);
    QFETCH(QString, bits);
    // Both functions take their text as an argument, so the rows do not depend on the machine that
    // runs the test.
    QCOMPARE(WinSystemInfo::versionFrom(kernel), version);
    QCOMPARE(WinSystemInfo::bitsFrom(arch), bits);
}

QTEST_GUILESS_MAIN(AppEnvTest)
#include "tst_appenv.moc"
