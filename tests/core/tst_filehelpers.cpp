// Shared file, text and XML helpers.
#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "testsupport.h"

#include <QDir>
#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/time.h>

// Exercises the shared file, text and XML helpers with Qt Test. Data-driven slots take one row at
// a time from their _data partners, while the others build their input in folders on disk.
// initTestCase prepares the application environment first, because later slots take their folders
// from sysInfoPaths(). The current device, the settings and the backup and restore paths are
// shared process state, and the slots run in declaration order, so a value left by one slot is
// what the next one meets.
class FileHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splitters_data();
    void splitters();
    void textFiles();
    void backupFolders();
    void latestBackupFolder();
    void newestBackupSetByItsName_data();
    void newestBackupSetByItsName();
    void idListXml_data();
    void idListXml();
    void xmlWriter();
    void quotedValues_data();
    void quotedValues();
    void safeNames_data();
    void safeNames();
    void plainNames_data();
    void plainNames();
    void namesCappedInBytes_data();
    void namesCappedInBytes();
    void emptyingFolders();

private:
    // Outlives initTestCase, since the environment set up from its path is used by the slots that
    // follow.
    testsupport::AppFolder *m_app = nullptr;
};

void FileHelpersTest::initTestCase()
{
    // The result of one step is checked before the next begins. QCOMPARE returns from the function
    // on a mismatch, and after a failed initTestCase Qt Test runs none of the test slots.
    m_app = new testsupport::AppFolder;
    QVERIFY(m_app->isValid());
    QCOMPARE(setupAppEnvironment(m_app->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    createWorkingFolders();
}

void FileHelpersTest::splitters_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("list semicolons win") << "list" << "a,b;c,d" << QStringList{"a,b", "c,d"};
    // Empty parts are kept, so two commas in a row give an empty entry between "a" and "b".
    QTest::newRow("list commas") << "list" << "a,,b" << QStringList{"a", "", "b"};
    QTest::newRow("list empty") << "list" << "" << QStringList{""};
    // Empty text gives no entries here, where splitList returns a list holding one empty string.
    QTest::newRow("listEx empty") << "listEx" << "" << QStringList{};
    QTest::newRow("listEx one") << "listEx" << "7" << QStringList{"7"};
    // Text without a line break yields an empty list, not a list holding that text, so a caller
    // has to treat a single line separately.
    QTest::newRow("lines none") << "lines" << "no break" << QStringList{};
    QTest::newRow("lines trailing") << "lines" << "a\nb\n" << QStringList{"a", "b", ""};
    QTest::newRow("fields none") << "fields" << "a\tb" << QStringList{};
    // The whole marker is the separator; the row above shows that a tab alone does not split. A
    // marker at the very end leaves an empty last field, hence three parts from two values.
    QTest::newRow("fields") << "fields" << "a--- \tvellumar\t---b--- \tvellumar\t---" << QStringList{"a", "b", ""};
}

void FileHelpersTest::splitters()
{
    QFETCH(QString, function);
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QStringList result;
    // The function column picks the splitter. A name that matches none of the branches ends in
    // splitRecordFields, which is how the "fields" rows get there.
    if (function == QLatin1String("list"))
        result = splitList(text);
    else if (function == QLatin1String("listEx"))
        result = splitListEx(text);
    else if (function == QLatin1String("lines"))
        result = splitLines(text);
    else
        result = splitRecordFields(text);
    QCOMPARE(result, parts);
}

void FileHelpersTest::textFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.txt"));
    // The file does not exist yet: reading it gives an empty string, the same result as an empty
    // file would.
    QCOMPARE(readTextFile(path), QString());
    writeTextFile(path, QStringLiteral("联系人 first\n"));
    // Writing appends. The second call must not replace the first line, and the comparison below
    // expects both texts joined with nothing added between them.
    writeTextFile(path, QStringLiteral("second $#"));
    QCOMPARE(readTextFile(path), QStringLiteral("联系人 first\nsecond $#"));
    writeTextFile(dir.filePath(QStringLiteral("missing/x.txt")), QStringLiteral("lost"));   // silent
}

void FileHelpersTest::backupFolders()
{
    const QString base = sysInfoPaths().backupDir;
    // With no phone selected the set's name has no model in front, which is why the pattern below
    // begins with an underscore.
    setCurrentDevice(CurrentDevice());
    QCOMPARE(defaultBackupFolder(), base);
    QCOMPARE(backupPath(), base);

    newBackupFolder();
    // The date is a four-digit year with month and day unpadded, so it takes 6 digits (2026-1-1)
    // to 8 (2026-12-31). The time is a fixed six digits.
    const QRegularExpression unnamed(QStringLiteral("^_\\d{6,8}\\d{6}\\.bak$"));
    QCOMPARE(backupBaseDir(), base + QLatin1Char('/'));
    QVERIFY2(unnamed.match(QFileInfo(backupPath()).fileName()).hasMatch(), qPrintable(backupPath()));
    QVERIFY(QDir(backupPath()).exists());

    // A model sent by the phone cannot move the backup set out of the backup folder.
    CurrentDevice phone;
    phone.selected = true;
    // The leading ".." becomes "__" and each slash becomes "_", while the second ".." stays
    // because it no longer starts the name. The result is "___.._evil_Nexus", a single folder
    // name.
    phone.info.model = QStringLiteral("../../evil/Nexus");
    setCurrentDevice(phone);
    newBackupFolder();
    // Compares the parent folder, so a name that still held a separator would fail here even if
    // the folder had been created.
    QCOMPARE(QFileInfo(backupPath()).absolutePath(), QFileInfo(base).absoluteFilePath());
    QVERIFY(QFileInfo(backupPath()).fileName().startsWith(QStringLiteral("___.._evil_Nexus_")));
    QVERIFY(QDir(backupPath()).exists());
    setCurrentDevice(CurrentDevice());

    // An empty backup setting is no folder: the sets go to the configured default, not to "/".
    SettingValues values = settingValues();
    // Changes a local copy; the helpers see the empty folder once setSettingValues has stored it.
    values.backupDir.clear();
    setSettingValues(values);
    newBackupFolder();
    QCOMPARE(backupBaseDir(), base + QLatin1Char('/'));
    QVERIFY(QDir(backupPath()).exists());
}

void FileHelpersTest::latestBackupFolder()
{
    QTemporaryDir dir;
    setBackupPath(dir.path());
    // Seeds the value that latestBackupFolder must hand back while the backup path holds no folder
    // ending in .bak.
    setRestorePath(QStringLiteral("/earlier"));
    QDir(dir.path()).mkdir(QStringLiteral("not a backup"));
    // The leading :: is needed, because this slot has the same name as the helper and hides it
    // inside the class.
    QCOMPARE(::latestBackupFolder(), QStringLiteral("/earlier"));

    QDir(dir.path()).mkdir(QStringLiteral("Nexus_2026121093000.bak"));
    const QString chosen = ::latestBackupFolder();
    QCOMPARE(chosen, dir.path() + QStringLiteral("/Nexus_2026121093000.bak"));
    for (const char *name : {"msg.bak", "contact.bak", "notes.txt", "calllog.bak"})
        writeTextFile(chosen + QLatin1Char('/') + QLatin1String(name), QStringLiteral("x"));
    // A folder is no backup file, and this name does not end in .bak either. Like notes.txt, it
    // must be missing from the list.
    QDir(chosen).mkdir(QStringLiteral("calllog.bak.d"));
    QStringList files = listBackupFiles();
    // Sorted because the test makes no assumption about the order in which the files are listed.
    files.sort();
    QCOMPARE(files, (QStringList{"calllog.bak", "contact.bak", "msg.bak"}));
}

void FileHelpersTest::newestBackupSetByItsName_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("modified");   // "name=yyyy-MM-dd": a folder's modification date
    QTest::addColumn<QString>("newest");

    // Month and day carry no leading zeros, so the names do not sort by date; the date decides,
    // then the time.
    const QStringList sets{"Nexus_202695093000.bak",     // 2026-09-05 09:30
                           "Mi_5_2026930235959.bak",     // 2026-09-30 23:59:59
                           "Nexus_2026103120000.bak",    // 2026-10-03 12:00
                           "Nexus_20261031080000.bak",   // 2026-10-31 08:00
                           "Nexus_20261031093000.bak",   // 2026-10-31 09:30
                           "Nexus_2025123123000.bak"};   // 2025, December or January
    QTest::newRow("by date, then time") << sets << QString() << "Nexus_20261031093000.bak";
    // All three dates read 2026-10-1, so 08:00:00 wins over 07:59:59 and midnight.
    QTest::newRow("the time decides one day") << QStringList{"A_2026101075959.bak", "A_2026101080000.bak",
                                                              "A_2026101000000.bak"}
                                              << QString() << "A_2026101080000.bak";
    // "zzz.bak" would win by name but carries no date. "older.bak.d" does not end in .bak, so it
    // is no candidate.
    QTest::newRow("a dated set beats an undated one") << QStringList{"zzz.bak", "Nexus_202611000000.bak", "older.bak.d"}
                                                       << QString() << "Nexus_202611000000.bak";
    // With no date to go by, the name that sorts last is taken.
    QTest::newRow("only undated sets") << QStringList{"b.bak", "a.bak"} << QString() << "b.bak";
    // "2026" "112": January 12 or November 2; the folder's own time tells which.
    QTest::newRow("ambiguous name made in November")
        << QStringList{"P_2026112100000.bak", "P_2026101100000.bak"} << "P_2026112100000.bak=2026-11-02"
        << "P_2026112100000.bak";
    // The rival is October 1, 10:00. Read as November 2 the ambiguous set is newer, as in the row
    // above; read as January 12 it is older, so the rival wins.
    QTest::newRow("ambiguous name made in January")
        << QStringList{"P_2026112100000.bak", "P_2026101100000.bak"} << "P_2026112100000.bak=2026-01-12"
        << "P_2026101100000.bak";
}

void FileHelpersTest::newestBackupSetByItsName()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, modified);
    QFETCH(QString, newest);
    QTemporaryDir dir;
    setBackupPath(dir.path());
    for (const QString &name : folders)
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (!modified.isEmpty()) {
        const QStringList parts = modified.split('=');
        // Noon, so that the folder's date stays the intended day when the time is converted to
        // seconds and back.
        const qint64 seconds = QDateTime(QDate::fromString(parts.at(1), Qt::ISODate), QTime(12, 0)).toSecsSinceEpoch();
        // utimes takes the access time first and the modification time second; both get the same
        // value.
        const timeval times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
        QCOMPARE(::utimes(QFile::encodeName(dir.filePath(parts.at(0))).constData(), times), 0);
    }
    QCOMPARE(::latestBackupFolder(), dir.path() + QLatin1Char('/') + newest);
    // The call also stores its choice as the restore path, so asking for the latest folder changes
    // shared state.
    QCOMPARE(restorePath(), dir.path() + QLatin1Char('/') + newest);
}

void FileHelpersTest::idListXml_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("first vellumar win") << "xml/marlo.xml" << QStringList{"v2.1.0.3", "1234", ""};
    // A file with other roots and a missing file both give an empty list, so a caller cannot tell
    // the two apart from the result.
    QTest::newRow("other roots") << "xml/other-roots.xml" << QStringList{};
    QTest::newRow("missing file") << "xml/none.xml" << QStringList{};
}

void FileHelpersTest::idListXml()
{
    QFETCH(QString, file);
    QFETCH(QStringList, entries);
    QCOMPARE(readIdListXml(testsupport::fixturePath(file)), entries);
}

void FileHelpersTest::xmlWriter()
{
    QTemporaryDir dir;
    MyXmlWriter writer;
    // The name has to be set before beginDocument, which opens the file and reports whether that
    // worked.
    writer.fileName = dir.filePath(QStringLiteral("downlog.xml"));
    QVERIFY(writer.beginDocument());
    writer.writeElement(QStringLiteral("2000"), QStringLiteral("12"), QStringLiteral("a<b & \"c\""));
    writer.writeElement(QStringLiteral("2001"), QStringLiteral("0"), QString());
    QCOMPARE(writer.endDocument(), 0);

    QFile file(writer.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    // Reading the file back with a parser checks the escaping by its meaning: "<", "&" and the
    // quotes must return unchanged, however they were written.
    QVERIFY(doc.setContent(&file));
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("archive"));
    const QDomNodeList items = doc.elementsByTagName(QStringLiteral("macos"));
    QCOMPARE(items.size(), 2);
    const QDomElement first = items.at(0).toElement();
    // The first argument of writeElement ends up as the root attribute, the second as number on
    // the attrib child, and the third as that child's text.
    QCOMPARE(first.attribute(QStringLiteral("root")), QStringLiteral("2000"));
    const QDomElement attrib = first.firstChildElement(QStringLiteral("attrib"));
    QCOMPARE(attrib.attribute(QStringLiteral("number")), QStringLiteral("12"));
    QCOMPARE(attrib.text(), QStringLiteral("a<b & \"c\""));

    MyXmlWriter blocked;
    blocked.fileName = dir.filePath(QStringLiteral("no/such/dir.xml"));
    // The parent folders are not created for the caller; a missing one makes beginDocument return
    // false.
    QVERIFY(!blocked.beginDocument());
}

void FileHelpersTest::quotedValues_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QByteArray badging = "package: name='com.example.app' versionCode='42' versionName='1.0'\n"
                               "sdkVersion:'8'\n";
    // The value is what stands between the first two single quotes after the key, so a key may be
    // any text that precedes them, blanks and colon included.
    QTest::newRow("package name") << badging << "package: name" << "com.example.app";
    QTest::newRow("version code") << badging << "versionCode" << "42";
    QTest::newRow("missing key") << badging << "launchable" << "";
    // Without a closing quote the rest of the output is the value.
    QTest::newRow("one quote") << QByteArray("key='open") << "key" << "open";
    // No quote after the key gives an empty string, the same answer as a missing key.
    QTest::newRow("no quote") << QByteArray("key=none") << "key" << "";
}

void FileHelpersTest::quotedValues()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(quotedValueAfter(output, key), value);
}

void FileHelpersTest::safeNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Nexus 5" << "Nexus 5";
    QTest::newRow("separators") << "a/b\\c:d" << "a_b_c_d";
    // Dots are replaced at the start of a name, so the result is neither a hidden file nor a step
    // to the parent folder.
    QTest::newRow("dot dot") << ".." << "__";
    QTest::newRow("hidden") << ".x" << "_x";
    QTest::newRow("control") << QString::fromUtf8("a\nb\x01") << "a_b_";
    QTest::newRow("chinese kept") << "小米 2S" << "小米 2S";
    // A long CJK name fits the file system once a suffix is added (255 bytes).
    QTest::newRow("long chinese") << QString(120, QChar(0x5c0f)) << QString(66, QChar(0x5c0f));
}

void FileHelpersTest::safeNames()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(safeFileName(text), name);
    // With a caller's suffix the name is one the file system takes.
    if (!name.isEmpty()) {
        // The longest row gives 66 characters of three bytes, 198 in all. The suffix adds 19, and
        // the resulting 217 bytes stay below the limit of 255. Opening the file proves it on the
        // real file system.
        QFile file(sysInfoPaths().tmpDir + QLatin1Char('/') + name + QStringLiteral("_20240101000000.png"));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        file.remove();
    }
}

void FileHelpersTest::plainNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "a.jpg" << true;
    QTest::newRow("blanks and Chinese") << "我的 照片.jpg" << true;
    QTest::newRow("hidden file") << ".nomedia" << true;
    QTest::newRow("three dots") << "..." << true;
    QTest::newRow("dots inside") << "a..b" << true;
    // Only "/" separates folders here, so a backslash is an ordinary character. safeFileName is
    // stricter and replaces it.
    QTest::newRow("backslash") << "a\\b.jpg" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("a folder") << "a/b.jpg" << false;
    QTest::newRow("climbing out") << "../b.jpg" << false;
    QTest::newRow("slash alone") << "/" << false;
    // Functions taking C strings stop at the zero character and would use "a.jpg", a different
    // name from the one checked.
    QTest::newRow("zero character") << QString(QStringLiteral("a.jpg") + QChar(0) + QStringLiteral("x")) << false;
}

void FileHelpersTest::plainNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainFileName(name), plain);
}

void FileHelpersTest::namesCappedInBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("name");
    const QString cjk120 = QString(120, QChar(0x5c0f));   // 小: three bytes each
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\xB1");   // a surrogate pair, four bytes
    QTest::newRow("short kept") << "Nexus 5" << 200 << "Nexus 5";
    QTest::newRow("ascii at the limit") << QString(200, QLatin1Char('a')) << 200 << QString(200, QLatin1Char('a'));
    QTest::newRow("ascii beyond") << QString(300, QLatin1Char('a')) << 200 << QString(200, QLatin1Char('a'));
    QTest::newRow("cjk in bytes, not characters") << cjk120 << 200 << QString(66, QChar(0x5c0f));
    // "ab" and one character take 5 bytes. A second would make 8, over the limit of 7, so the cut
    // falls before it and two bytes stay unused.
    QTest::newRow("cut before a three-byte character") << "ab" + cjk120 << 7 << "ab" + QString(1, QChar(0x5c0f));
    QTest::newRow("pair kept whole") << "a" + emoji + "b" << 5 << "a" + emoji;
    // Three letters and the four-byte emoji need 7 bytes. With 6 allowed the emoji goes entirely,
    // since half a pair is no character.
    QTest::newRow("pair not split") << "abc" + emoji << 6 << "abc";
    // The first five bytes are "abcd" and a blank; the blank is dropped after the cut, leaving
    // four.
    QTest::newRow("blank at the cut dropped") << "abcd efg" << 5 << "abcd";
}

void FileHelpersTest::namesCappedInBytes()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, name);
    const QString safe = safeFileName(text, maxBytes);
    QCOMPARE(safe, name);
    QVERIFY(safe.toUtf8().size() <= maxBytes);
    // Half a surrogate pair has no valid UTF-8 form and would be replaced on encoding, so the text
    // would come back changed.
    QCOMPARE(QString::fromUtf8(safe.toUtf8()), safe);   // no lone surrogate
}

void FileHelpersTest::emptyingFolders()
{
    const QString tmp = sysInfoPaths().tmpDir;
    QVERIFY(QDir().mkpath(tmp + QStringLiteral("/sub/deeper")));
    writeTextFile(tmp + QStringLiteral("/a.txt"), QStringLiteral("x"));
    writeTextFile(tmp + QStringLiteral("/sub/deeper/b.txt"), QStringLiteral("x"));

    // A link inside the folder is removed, never followed.
    QTemporaryDir outside;
    writeTextFile(outside.filePath(QStringLiteral("keep.txt")), QStringLiteral("keep"));
    QVERIFY(QFile::link(outside.path(), tmp + QStringLiteral("/link")));

    QVERIFY(emptyConfiguredFolder(tmp));
    QVERIFY(QDir(tmp).exists());
    // Hidden entries are listed too, so a leftover dot file would be noticed.
    QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));

    QVERIFY(!isEmptiableFolder(QString()));
    QVERIFY(!isEmptiableFolder(QStringLiteral("  ")));
    QVERIFY(!isEmptiableFolder(QStringLiteral("/")));
    QVERIFY(!isEmptiableFolder(QDir::homePath()));
    QVERIFY(!isEmptiableFolder(outside.path()));
    // Begins with the path of an allowed folder but leads three levels up, so comparing the start
    // of the text is not enough to accept a path.
    QVERIFY(!isEmptiableFolder(tmp + QStringLiteral("/../../..")));
    QVERIFY(isEmptiableFolder(sysInfoPaths().contactIconsDir));
    // The emptying call applies the refusal itself, before it deletes: a caller who skips
    // isEmptiableFolder still loses nothing, as the file checked below shows.
    QVERIFY(!emptyConfiguredFolder(outside.path()));
    QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(FileHelpersTest)
#include "tst_filehelpers.moc"
