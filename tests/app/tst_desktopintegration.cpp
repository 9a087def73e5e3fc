// The .apk association and the start at login as the desktop sees them: GLib's own resolver
// (`gio mime`, `gio launch`) reads what was written, under throwaway XDG folders.
#include "app/apkfileassociations.h"
#include "core/appenv.h"
#include "core/syscfg.h"
#include "platform/desktopentries.h"
#include "testsupport.h"
#include "xdgsandbox.h"

#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

// Returns both output streams as one text, so that a failed check can show what gio complained of.
// A gio that cannot be started ends in the same marker text as one that runs longer than 20
// seconds.
QString runGio(const QStringList &args)
{
    QProcess gio;
    gio.start(QStringLiteral("gio"), args);
    if (!gio.waitForFinished(20000))
        return QStringLiteral("<gio did not finish>");
    return QString::fromUtf8(gio.readAllStandardOutput() + gio.readAllStandardError());
}

// A file that is missing or cannot be opened reads as an empty string, so callers that must tell
// the two apart check for existence themselves.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes the parent folders and replaces what the file held. The QVERIFY leaves this helper only:
// the case is marked as failed, but its caller goes on. The text is on disk on return, as the
// QFile closes when it goes out of scope.
void writeAll(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

class DesktopIntegrationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void execQuoting_data();
    void execQuoting();
    void listEditing_data();
    void listEditing();
    void associateCleanReassociate();
    void glibStartsTheToolWithTheFile();
    void defaultOfAnotherProgramIsKept();
    void unwritableDefaultsKeepTheSetting();
    void startAtLogin();

private:
    std::unique_ptr<testsupport::XdgSandbox> m_xdg;
    std::unique_ptr<testsupport::AppFolder> m_app;
};

// Runs before each case, so a case that changes a setting or points the environment at another
// folder, as glibStartsTheToolWithTheFile does, leaves nothing behind for the next. The XDG
// folders come first, before anything that could look up a path in them.
void DesktopIntegrationTest::init()
{
    m_xdg = std::make_unique<testsupport::XdgSandbox>();
    m_app = std::make_unique<testsupport::AppFolder>();
    // GLib takes an entry only when its program is there.
    writeAll(m_app->path() + QStringLiteral("/vlApkTool"), "#!/bin/sh\n");
    // A freshly written file has no execute bit, and GLib does not count a file without it as a
    // program.
    QFile::setPermissions(m_app->path() + QStringLiteral("/vlApkTool"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(setupAppEnvironment(m_app->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
}

void DesktopIntegrationTest::cleanup()
{
    m_app.reset();
    m_xdg.reset();
}

// Two layers of escaping meet in an Exec line. Inside the double quotes a quote, backtick, dollar
// or backslash gets a backslash; then the desktop file's own string rule doubles each backslash.
// So a quote ends up behind two backslashes, and one backslash becomes four.
void DesktopIntegrationTest::execQuoting_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "/opt/app/vlApkTool" << "\"/opt/app/vlApkTool\"";
    QTest::newRow("blank") << "/opt/my app/x" << "\"/opt/my app/x\"";
    QTest::newRow("quote") << "/opt/a\"b/x" << "\"/opt/a\\\\\"b/x\"";
    QTest::newRow("backslash") << "/opt/a\\b" << "\"/opt/a\\\\\\\\b\"";
    QTest::newRow("dollar and backtick") << "/opt/$HOME/`x`" << "\"/opt/\\\\$HOME/\\\\`x\\\\`\"";
    // A percent sign is doubled, or the %f here would be taken as the field code that stands for
    // the opened file.
    QTest::newRow("percent is no field code") << "/opt/100%f" << "\"/opt/100%%f\"";
}

void DesktopIntegrationTest::execQuoting()
{
    QFETCH(QString, argument);
    QFETCH(QString, stored);
    QCOMPARE(DesktopEntries::quoteExecArgument(argument), stored);
}

void DesktopIntegrationTest::listEditing_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("after");
    const QString type = QStringLiteral("application/x-t");
    // With no group to put the line in, the group header is written as well. The list ends in a
    // semicolon even with a single id.
    QTest::newRow("empty file") << "" << QStringList{"a.desktop"} << "[Default Applications]\napplication/x-t=a.desktop;\n";
    // The same type under another group must stay as it is: only the line under Default
    // Applications counts as the default. The new line goes to the end of that group.
    QTest::newRow("other groups and lines kept")
        << "# mine\n[Added Associations]\napplication/x-t=z.desktop;\n\n[Default Applications]\ntext/plain=e.desktop;\n"
        << QStringList{"a.desktop"}
        << "# mine\n[Added Associations]\napplication/x-t=z.desktop;\n\n[Default Applications]\ntext/plain=e.desktop;\n"
           "application/x-t=a.desktop;\n";
    // The order of the ids matters, as the first one is the default: a.desktop takes over and
    // b.desktop stays behind it as the next choice.
    QTest::newRow("replaced in place")
        << "[Default Applications]\napplication/x-t=b.desktop;\ntext/plain=e.desktop;\n" << QStringList{"a.desktop", "b.desktop"}
        << "[Default Applications]\napplication/x-t=a.desktop;b.desktop;\ntext/plain=e.desktop;\n";
    // An empty id list takes the whole line out and does not leave a key without a value; the
    // group header stays.
    QTest::newRow("removed") << "[Default Applications]\napplication/x-t=a.desktop;\ntext/plain=e.desktop;\n"
                             << QStringList() << "[Default Applications]\ntext/plain=e.desktop;\n";
    Q_UNUSED(type)
}

void DesktopIntegrationTest::listEditing()
{
    QFETCH(QString, before);
    QFETCH(QStringList, ids);
    QFETCH(QString, after);
    const QString group = QStringLiteral("Default Applications");
    const QString result = DesktopEntries::withListedIds(before, group, QStringLiteral("application/x-t"), ids);
    QCOMPARE(result, after);
    // Reading the edited text back must give the same ids in the same order, which for the removed
    // row means an empty list.
    QCOMPARE(DesktopEntries::listedIds(result, group, QStringLiteral("application/x-t")), ids);
}

void DesktopIntegrationTest::associateCleanReassociate()
{
    const QString apk = QLatin1String(apkMimeType);
    QVERIFY(!isApkAssociated(QLatin1String(apkProgId)));
    // These settings count the other way round from what one expects: "1" is off and "0" is on.
    // The case starts from off so that the change made by a successful association shows.
    changeSetting("ASSOCIATIONS", &SettingValues::associations, QStringLiteral("1"));

    ApkFileAssociations association;
    association.slotFileAssociations();
    QVERIFY(isApkAssociated(QLatin1String(apkProgId)));
    // GLib is asked as well, since isApkAssociated is the program's own view and could agree with
    // a file that GLib reads differently.
    QVERIFY2(runGio({"mime", apk}).contains(QLatin1String("VLApkInstaller.desktop")), qPrintable(runGio({"mime", apk})));
    QCOMPARE(settingValues().associations, QStringLiteral("0"));
    QString value;
    // The configuration is read again from the file, to show that the new value was saved and not
    // just kept in memory.
    QCOMPARE(ReadSysCfg(), 0);
    QCOMPARE(GetSysCfgString("SYSTEM", "SETTING", "ASSOCIATIONS", value), 0);
    QCOMPARE(value, QStringLiteral("0"));

    const QString entry = readAll(m_xdg->dataHome() + QStringLiteral("/applications/VLApkInstaller.desktop"));
    QVERIFY(entry.contains(QStringLiteral("MimeType=application/vnd.android.package-archive;\n")));
    // NoDisplay keeps the entry out of the application menus while it can still open files.
    QVERIFY(entry.contains(QStringLiteral("NoDisplay=true\n")));
    QVERIFY(entry.contains(QStringLiteral("Icon=") + m_app->path() + QStringLiteral("/Resources/logo/VLAPK.png\n")));
    QVERIFY(entry.contains(QStringLiteral("Name=vellumar APk安装程序\n")));
    QVERIFY(entry.contains(QStringLiteral("Comment=Android 程序安装包 (.apk)\n")));

    association.slotCleanFileAssociations();
    QVERIFY(!isApkAssociated(QLatin1String(apkProgId)));
    QVERIFY(!runGio({"mime", apk}).contains(QLatin1String("Default application for")));
    // The entry stays; only the default went.
    QVERIFY(QFile::exists(m_xdg->dataHome() + QStringLiteral("/applications/VLApkInstaller.desktop")));

    // The entry file is still there from the first round, so this also covers associating over an
    // existing one.
    association.slotFileAssociations();
    QVERIFY(isApkAssociated(QLatin1String(apkProgId)));
    QVERIFY(runGio({"mime", apk}).contains(QLatin1String("VLApkInstaller.desktop")));
}

// An application folder with a blank and a quote: GLib splits the Exec line into the tool and
// "-path=<file>", and runs it.
void DesktopIntegrationTest::glibStartsTheToolWithTheFile()
{
    QTemporaryDir root;
    // The blank, the quotes and the dollar sign each need their own treatment in the Exec line;
    // left unescaped, they would split or change the path.
    const QString appDir = root.path() + QStringLiteral("/my \"apps\" $x");
    QVERIFY(QDir().mkpath(appDir));
    QVERIFY(QDir().mkpath(appDir + QStringLiteral("/Resources/etc")));
    // The new folder needs its own configuration file before setupAppEnvironment is pointed at it
    // below.
    QVERIFY(QFile::copy(m_app->configPath(), appDir + QStringLiteral("/Resources/etc/marlo.cfg")));
    const QString record = root.path() + QStringLiteral("/args.txt");
    writeAll(appDir + QStringLiteral("/vlApkTool"),
             QStringLiteral("#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(appDir + QStringLiteral("/vlApkTool"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // This must come before the association, so that the entry written next names the tool in this
    // folder and not the one from init().
    QCOMPARE(setupAppEnvironment(appDir), 0);

    ApkFileAssociations().slotFileAssociations();
    const QString apk = root.path() + QStringLiteral("/a b's.apk");
    writeAll(apk, "PK");
    const QString entry = m_xdg->dataHome() + QStringLiteral("/applications/VLApkInstaller.desktop");
    runGio({"launch", entry, apk});
    // The tool may still be running when gio has finished. A line end at the end of the file can
    // also be that of the first line alone, which is why the comparison after this keeps trying
    // too.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record) && readAll(record).endsWith(QLatin1Char('\n')), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(record).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                              (QStringList{appDir + QStringLiteral("/vlApkTool"), QStringLiteral("-path=") + apk}), 10000);
}

void DesktopIntegrationTest::defaultOfAnotherProgramIsKept()
{
    // The other program needs a real entry with a command that exists, here the command true, or
    // GLib would not take it as a default.
    writeAll(m_xdg->dataHome() + QStringLiteral("/applications/other.desktop"),
             "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\nMimeType=application/vnd.android.package-archive;\n");
    writeAll(m_xdg->configHome() + QStringLiteral("/mimeapps.list"),
             "[Default Applications]\napplication/vnd.android.package-archive=other.desktop;\ntext/plain=other.desktop;\n");
    QVERIFY(!isApkAssociated(QLatin1String(apkProgId)));
    // Cleaning while the default belongs to another program must not touch it.
    ApkFileAssociations().slotCleanFileAssociations();
    QCOMPARE(DesktopEntries::defaultApplication(QLatin1String(apkMimeType)), QStringLiteral("other.desktop"));

    ApkFileAssociations().slotFileAssociations();
    QVERIFY(isApkAssociated(QLatin1String(apkProgId)));
    // The line of an unrelated type has to survive the rewriting of the list.
    QVERIFY(readAll(m_xdg->configHome() + QStringLiteral("/mimeapps.list")).contains(QStringLiteral("text/plain=other.desktop;")));
    // Cleaning gives the default back to the program named after ours.
    ApkFileAssociations().slotCleanFileAssociations();
    QCOMPARE(DesktopEntries::defaultApplication(QLatin1String(apkMimeType)), QStringLiteral("other.desktop"));
}

// The defaults cannot be written: the setting is not claimed to be on.
void DesktopIntegrationTest::unwritableDefaultsKeepTheSetting()
{
    changeSetting("ASSOCIATIONS", &SettingValues::associations, QStringLiteral("1"));
    QVERIFY(QDir().mkpath(m_xdg->configHome() + QStringLiteral("/mimeapps.list")));   // a folder in its place
    // The warning is expected here, and the case fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be associated")));
    ApkFileAssociations().slotFileAssociations();
    QVERIFY(!isApkAssociated(QLatin1String(apkProgId)));
    // Still "1", which is off: the setting follows the result of the write and not the attempt.
    QCOMPARE(settingValues().associations, QStringLiteral("1"));
}

void DesktopIntegrationTest::startAtLogin()
{
    const QString path = m_xdg->configHome() + QStringLiteral("/autostart/Vellumar.desktop");
    changeSetting("BOOTAUTO", &SettingValues::bootAuto, QStringLiteral("1"));
    QVERIFY(applyStartWithWindows());   // off while absent: nothing to do
    QVERIFY(!QFile::exists(path));

    changeSetting("BOOTAUTO", &SettingValues::bootAuto, QStringLiteral("0"));
    QVERIFY(applyStartWithWindows());
    const QString entry = readAll(path);
    // The quotes close before -min, so the program gets it as an argument of its own and not as
    // part of its path.
    QVERIFY2(entry.contains(QStringLiteral("Exec=\"") + m_app->path() + QStringLiteral("/marlo\" -min\n")), qPrintable(entry));
    // Masks out the bits that must be clear: group and others cannot read the entry, and others
    // cannot write it. The remainder has to be empty.
    QCOMPARE(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());

    // Turning the setting off takes the entry away again, so nothing is left to start at the next
    // login.
    changeSetting("BOOTAUTO", &SettingValues::bootAuto, QStringLiteral("1"));
    QVERIFY(applyStartWithWindows());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(DesktopIntegrationTest)
#include "tst_desktopintegration.moc"
