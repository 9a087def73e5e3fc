// The configuration file: parsing, lookups, ${VAR} values, rewriting and the error codes.
#include "core/syscfg.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Checks the configuration reader from single lines up to whole files, with fixtures written into
// one temporary folder. ReadSysCfg fills a table shared by the process, which the lookups,
// SetSysCfgString and WriteSysCfg then work on, so a test reads its own file first. Results are
// compared as plain numbers, which pins the error codes themselves. Writing back depends on the
// last read: a file that was not read whole is left alone.
class SysCfgTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Replaces any earlier file of the same name, so calls using the default name share one path.
    // The file is closed, and its content flushed, when the function returns. qFatal is used
    // because QVERIFY contains a plain return, which does not compile in a function returning a
    // value.
    QString write(const QByteArray &text, const QString &name = QStringLiteral("marlo.cfg"))
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(text);
        return path;
    }
    static QString value(const char *section, const char *group, const char *key)
    {
        // A failed lookup leaves its output alone, so this marker coming back means the key was
        // not found. An empty string would not show that as clearly.
        QString out = QStringLiteral("<untouched>");
        GetSysCfgString(section, group, key, out);
        return out;
    }

private slots:
    void parseLine_data();
    void parseLine();
    void readErrors_data();
    void readErrors();
    void lookups();
    void environmentValues_data();
    void environmentValues();
    void rewriteRoundTrip();
    void damagedFileIsNeverRewritten_data();
    void damagedFileIsNeverRewritten();
    void rowLimit();
    void setMissingKey();
    void pathFromEnvironment();
    void intValues_data();
    void intValues();
    void fileIsOwnerOnly();
};

void SysCfgTest::parseLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("collected");

    // Kind 0 is a blank or comment line, 1 a section, 2 a group and 3 an item; the larger numbers
    // are errors for the same three: 1312, 1313 and 1314. A line of kind 0 is handed back
    // unchanged.
    QTest::newRow("empty") << QByteArray("") << 0 << QByteArray("");
    QTest::newRow("blanks and tabs") << QByteArray(" \t ") << 0 << QByteArray(" \t ");
    QTest::newRow("comment") << QByteArray("   # note") << 0 << QByteArray("   # note");
    QTest::newRow("section") << QByteArray("[SYSTEM]") << 1 << QByteArray("SYSTEM");
    // Blanks around the name are dropped, and so is whatever follows the closing bracket.
    QTest::newRow("section with blanks") << QByteArray(" [ SYSTEM ] trailing") << 1 << QByteArray("SYSTEM");
    QTest::newRow("section then comment") << QByteArray("[A]#x") << 1 << QByteArray("A");
    QTest::newRow("blank inside section name") << QByteArray("[SYS TEM]") << 1312 << QByteArray();
    QTest::newRow("empty section") << QByteArray("[]") << 1312 << QByteArray();
    QTest::newRow("unclosed section") << QByteArray("[SYSTEM") << 1312 << QByteArray();
    QTest::newRow("stray close section") << QByteArray("]") << 1312 << QByteArray();
    // The name has 16 characters, which is already over the limit.
    QTest::newRow("section name too long") << QByteArray("[ABCDEFGHIJKLMNOP]") << 1312 << QByteArray();
    QTest::newRow("group") << QByteArray("<SYSINFO>") << 2 << QByteArray("SYSINFO");
    QTest::newRow("group with blanks") << QByteArray("\t< SETTING\t>") << 2 << QByteArray("SETTING");
    QTest::newRow("unclosed group") << QByteArray("<SETTING") << 1313 << QByteArray();
    QTest::newRow("group closed by bracket") << QByteArray("<SETTING]") << 1313 << QByteArray();
    QTest::newRow("stray close group") << QByteArray(">") << 1313 << QByteArray();
    QTest::newRow("item") << QByteArray("KEY = value") << 3 << QByteArray("KEY = value");
    QTest::newRow("item keeps inner blanks") << QByteArray("  DIR = /a b/c  ") << 3 << QByteArray("DIR = /a b/c");
    // The comment and the blank before it are cut from the value, so a value cannot contain "#".
    QTest::newRow("item ends at comment") << QByteArray("K=v # c") << 3 << QByteArray("K=v");
    QTest::newRow("item with CR") << QByteArray("K=v\r") << 3 << QByteArray("K=v");
    QTest::newRow("bracket in item") << QByteArray("K=a[b") << 1314 << QByteArray();
    QTest::newRow("angle in item") << QByteArray("K=a>b") << 1314 << QByteArray();
}

void SysCfgTest::parseLine()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(QByteArray, collected);
    // The line is parsed in place: afterwards the same variable holds the name or the trimmed
    // item. On an error its content is not part of the contract, so it is compared for kinds 0 to
    // 3 alone.
    QCOMPARE(ParseSysCfgLine(line), kind);
    if (kind >= 0 && kind <= 3)
        QCOMPARE(line, collected);
}

void SysCfgTest::readErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rowsKept");

    // A file that yields no rows is an error, even if every line in it is valid.
    QTest::newRow("empty file") << QByteArray("") << 1319 << 0;
    QTest::newRow("comments only") << QByteArray("# nothing\n\n") << 1319 << 0;
    // B=2 follows a section header that could not be read. It is skipped, because it would
    // otherwise be filed under section S, and just A=1 is kept.
    QTest::newRow("bad section") << QByteArray("[S]\n<G>\nA=1\n[S T]\nB=2\n") << 1312 << 1;
    QTest::newRow("garbage line, the rows after it read") << QByteArray("[S]\n<G>\nA=1\n%% garbage\nB=2\nC=3\n")
                                                          << 1314 << 3;
    // A=1 belongs to the unreadable group and is dropped. The valid <H> ends the skipping, so B=2
    // is the one row kept.
    QTest::newRow("bad group, read on from the next group") << QByteArray("[S]\n<G\nA=1\n<H>\nB=2\n") << 1313 << 1;
    // After a bad section a good group does not help: B=2 under <H> is still skipped. Reading
    // resumes at [T], which leaves A and C.
    QTest::newRow("bad section, read on from the next section")
        << QByteArray("[S]\n<G>\nA=1\n[S T]\n<H>\nB=2\n[T]\nC=3\n") << 1312 << 2;
    QTest::newRow("bad group") << QByteArray("[S]\n<G\n") << 1313 << 0;
    QTest::newRow("empty key") << QByteArray("[S]\n<G>\n=value\n") << 1314 << 0;
    QTest::newRow("no equals") << QByteArray("[S]\n<G>\nA=1\nlonely\n") << 1314 << 1;
    QTest::newRow("empty value") << QByteArray("[S]\n<G>\nKEY=   \n") << 1315 << 0;
    QTest::newRow("bracket in item") << QByteArray("[S]\n<G>\nKEY=a[1]\n") << 1314 << 0;
    QTest::newRow("key too long") << QByteArray("[S]\n<G>\nABCDEFGHIJKLMNOP=1\n") << 1314 << 0;
    QTest::newRow("value too long") << QByteArray("[S]\n<G>\nK=" + QByteArray(256, 'v') + "\n") << 1315 << 0;
    // Reported as 1314, where the 256-byte value above gives 1315: the length of the whole line is
    // checked before the value is looked at.
    QTest::newRow("line too long") << QByteArray("[S]\n<G>\nK=" + QByteArray(1100, 'v') + "\n") << 1314 << 0;
}

void SysCfgTest::readErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    QFETCH(int, rowsKept);
    QCOMPARE(ReadSysCfg(write(text)), code);
    QCOMPARE(SysCfgTable().size(), rowsKept);
}

void SysCfgTest::lookups()
{
    const QByteArray text = "# comment\r\n"
                            "\r\n"
                            "[SYSTEM]\r\n"
                            "<SYSINFO>\r\n"
                            "  TMPDIR  =  /tmp/a b  # trailing comment\r\n"
                            "URL = http://x/?a=b=c\r\n"
                            "<SETTING>\r\n"
                            "SYSCLOSE = 1\r\n"
                            "SYSCLOSE = 2\r\n"
                            "[OTHER]\n"
                            "KEY = in other section, group kept\n"
                            "LAST = no line end";
    QCOMPARE(ReadSysCfg(write(text)), 0);
    QCOMPARE(value("SYSTEM", "SYSINFO", "TMPDIR"), QStringLiteral("/tmp/a b"));
    // The item is split at its first "="; later ones belong to the value.
    QCOMPARE(value("SYSTEM", "SYSINFO", "URL"), QStringLiteral("http://x/?a=b=c"));
    // SYSCLOSE is stored twice, and the lookup returns the first.
    QCOMPARE(value("SYSTEM", "SETTING", "SYSCLOSE"), QStringLiteral("1"));
    // A new section does not reset the group. [OTHER] names none, so its keys are found under
    // SETTING, the last group seen.
    QCOMPARE(value("OTHER", "SETTING", "KEY"), QStringLiteral("in other section, group kept"));
    QCOMPARE(value("OTHER", "SETTING", "LAST"), QStringLiteral("no line end"));
    QString out = QStringLiteral("<untouched>");
    // Keys are case-sensitive: "tmpdir" is not TMPDIR, and the lookup returns 1321 without
    // touching the output.
    QCOMPARE(GetSysCfgString("SYSTEM", "SYSINFO", "tmpdir", out), 1321);
    QCOMPARE(out, QStringLiteral("<untouched>"));

    // A failing read keeps the rows read so far but a missing file keeps the whole old table.
    QCOMPARE(ReadSysCfg(m_dir.filePath(QStringLiteral("missing.cfg"))), 1311);
    QCOMPARE(value("SYSTEM", "SETTING", "SYSCLOSE"), QStringLiteral("1"));
}

void SysCfgTest::environmentValues_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expanded");

    QTest::newRow("plain") << QByteArray("/opt/x") << 0 << QStringLiteral("/opt/x");
    QTest::newRow("reference and tail") << QByteArray("${MARLO_TEST_ROOT}/db") << 0 << QStringLiteral("/srv/marlo root/db");
    QTest::newRow("reference alone") << QByteArray("${MARLO_TEST_ROOT}") << 0 << QStringLiteral("/srv/marlo root");
    // A reference is expanded at the very start of a value. Further on, "$" is ordinary text and
    // no error.
    QTest::newRow("dollar later is plain") << QByteArray("/a/${MARLO_TEST_ROOT}") << 0 << QStringLiteral("/a/${MARLO_TEST_ROOT}");
    // A value that begins with "$" but cannot be expanded returns 1317 together with the stored
    // text, so a caller ignoring the code would use the raw reference as a path.
    QTest::newRow("dollar without brace") << QByteArray("$MARLO_TEST_ROOT/x") << 1317 << QStringLiteral("$MARLO_TEST_ROOT/x");
    QTest::newRow("no closing brace") << QByteArray("${MARLO_TEST_ROOT/x") << 1317 << QStringLiteral("${MARLO_TEST_ROOT/x");
    QTest::newRow("unset variable") << QByteArray("${MARLO_TEST_UNSET}/x") << 1317 << QStringLiteral("${MARLO_TEST_UNSET}/x");
}

void SysCfgTest::environmentValues()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, code);
    QFETCH(QString, expanded);
    qputenv("MARLO_TEST_ROOT", "/srv/marlo root");
    // Cleared explicitly, so that a variable inherited from the caller's environment cannot change
    // the row's result.
    qunsetenv("MARLO_TEST_UNSET");
    // The read succeeds even for a broken reference; expansion, and with it error 1317, belongs to
    // the lookup.
    QCOMPARE(ReadSysCfg(write("[S]\n<G>\nK = " + stored + "\n")), 0);
    QString out;
    QCOMPARE(GetSysCfgString("S", "G", "K", out), code);
    QCOMPARE(out, expanded);
    // The table keeps the stored form.
    QCOMPARE(SysCfgTable().first().value, stored);
}

void SysCfgTest::rewriteRoundTrip()
{
    const QByteArray text = "# comments do not survive a rewrite\n"
                            "[SYSTEM]\n<SYSINFO>\nDBDIR = ${HOME}/db\nTMPDIR = /t\n"
                            "<SETTING>\nSYSCLOSE = 0\nBACKUPDIR = -1\n"
                            "[EXTRA]\nKEY = v\n"
                            "<TRACE>\nLEVEL = 3\n";
    const QString path = write(text);
    QCOMPARE(ReadSysCfg(path), 0);
    // A copy, because the next call changes the shared table.
    const QVector<SysCfgEntry> before = SysCfgTable();
    QCOMPARE(SetSysCfgString("SYSTEM", "SETTING", "BACKUPDIR", QStringLiteral("/home/u/My Backups")), 0);
    QCOMPARE(WriteSysCfg(path), 0);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // ${HOME} is written back unexpanded, since the table holds the stored form. No <SETTING>
    // appears under [EXTRA]: the group carries over from the section above, and the lookup of KEY
    // at the end relies on that.
    QCOMPARE(written, QByteArray("[SYSTEM]\n<SYSINFO>\nDBDIR = ${HOME}/db\nTMPDIR = /t\n"
                                 "<SETTING>\nSYSCLOSE = 0\nBACKUPDIR = /home/u/My Backups\n"
                                 "[EXTRA]\nKEY = v\n<TRACE>\nLEVEL = 3\n"));

    QCOMPARE(ReadSysCfg(path), 0);
    const QVector<SysCfgEntry> after = SysCfgTable();
    QCOMPARE(after.size(), before.size());
    // Values are left out of the comparison because BACKUPDIR was changed; order and names must be
    // the same.
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after[i].section, before[i].section);
        QCOMPARE(after[i].group, before[i].group);
        QCOMPARE(after[i].key, before[i].key);
    }
    QCOMPARE(value("SYSTEM", "SETTING", "BACKUPDIR"), QStringLiteral("/home/u/My Backups"));
    QCOMPARE(value("EXTRA", "SETTING", "KEY"), QStringLiteral("v"));
}

// A tray of damaged files: each is read as far as it can be, says where it is wrong, and a later
// settings save leaves it exactly as the user has it.
void SysCfgTest::damagedFileIsNeverRewritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("problemLines");
    QTest::addColumn<QByteArrayList>("keysRead");

    const QByteArray head = "[SYSTEM]\n<SYSINFO>\nPORTCLIENT = 51670\n";
    const QByteArray tail = "DBDIR = /db\n<SETTING>\nSYSCLOSE = 0\nMYOWNKEY = kept\n";
    QTest::newRow("a garbage line") << head + "garbage\n" + tail << QList<int>{4}
                                    << QByteArrayList{"PORTCLIENT", "DBDIR", "SYSCLOSE", "MYOWNKEY"};
    QTest::newRow("a value cut off") << head + "TMPDIR =\n" + tail << QList<int>{4}
                                     << QByteArrayList{"PORTCLIENT", "DBDIR", "SYSCLOSE", "MYOWNKEY"};
    QTest::newRow("two bad lines") << head + "<SYS INFO>\nX = 1\n" + tail + "[\n" << QList<int>{4, 10}
                                   << QByteArrayList{"PORTCLIENT", "SYSCLOSE", "MYOWNKEY"};
    QTest::newRow("a line too long") << head + "K = " + QByteArray(1100, 'v') + "\n" + tail << QList<int>{4}
                                     << QByteArrayList{"PORTCLIENT", "DBDIR", "SYSCLOSE", "MYOWNKEY"};
    QTest::newRow("empty") << QByteArray() << QList<int>{0} << QByteArrayList{};
    // The texts "mode 000" and "folder" are signals to the test body, which takes away the
    // permissions or creates a folder in place of the file.
    QTest::newRow("unreadable") << QByteArray("mode 000") << QList<int>{0} << QByteArrayList{};
    QTest::newRow("a folder in its place") << QByteArray("folder") << QList<int>{0} << QByteArrayList{};
}

void SysCfgTest::damagedFileIsNeverRewritten()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, problemLines);
    QFETCH(QByteArrayList, keysRead);
    const QString path = m_dir.filePath(QStringLiteral("damaged.cfg"));
    // The previous row may have left a file or a folder under this name. Both are removed, since a
    // leftover folder would make the next write fail.
    QFile::remove(path);
    QDir(path).removeRecursively();
    if (text == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else {
        write(text, QStringLiteral("damaged.cfg"));
        if (text == "mode 000") {
            QVERIFY(QFile::setPermissions(path, {}));
            QFile probe(path);
            // A user such as root can read the file regardless of its mode, so the failure this
            // row needs cannot be produced.
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("this user reads a file of mode 000 all the same");
        }
    }
    // A whole table from an earlier read must not be what a failed read leaves to be written.
    QCOMPARE(ReadSysCfg(write("[SYSTEM]\n<SETTING>\nSYSCLOSE = 1\n", QStringLiteral("earlier.cfg"))), 0);

    QVERIFY(ReadSysCfg(path) != SysCfgOk);
    QVERIFY(!SysCfgReadWhole());
    // The path is remembered for a failed read too, which ties the "not read whole" state to this
    // file.
    QCOMPARE(SysCfgReadPath(), path);
    QList<int> lines;
    for (const SysCfgProblem &problem : SysCfgProblems())
        lines << problem.line;
    QCOMPARE(lines, problemLines);
    if (problemLines != QList<int>{0}) {
        QByteArrayList keys;
        for (const SysCfgEntry &row : SysCfgTable())
            keys << row.key;
        QCOMPARE(keys, keysRead);
    }

    // A settings change stays in memory; the file, and every line the reader did not take, stay.
    SetSysCfgString("SYSTEM", "SETTING", "SYSCLOSE", QStringLiteral("1"));
    // The refusal has its own code, so a caller can tell it from a failed write.
    QCOMPARE(WriteSysCfg(path), int(SysCfgNotReadWhole));
    // Gives the owner access again after the "mode 000" row; without it the file could not be
    // opened for the comparison below.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (text != "folder") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
    }
}

void SysCfgTest::rowLimit()
{
    QByteArray text = "[S]\n<G>\n";
    for (int i = 0; i < 500; ++i)
        text += "K" + QByteArray::number(i) + " = " + QByteArray::number(i) + "\n";
    QCOMPARE(ReadSysCfg(write(text)), 0);
    QCOMPARE(SysCfgTable().size(), 500);
    QCOMPARE(value("S", "G", "K499"), QStringLiteral("499"));

    // With 500 rows stored, one further line ends the read with 1316, even though a comment would
    // add no row. The rows already read remain usable.
    QCOMPARE(ReadSysCfg(write(text + "# even a comment\n")), 1316);
    QCOMPARE(SysCfgTable().size(), 500);
}

void SysCfgTest::setMissingKey()
{
    const QByteArray text = "[S]\n<G>\nA = 1\n";
    const QString path = write(text);
    QCOMPARE(ReadSysCfg(path), 0);
    // Setting changes existing keys and does not add new ones: B is unknown, so the call returns
    // 1321 and the table keeps its single row.
    QCOMPARE(SetSysCfgString("S", "G", "B", QStringLiteral("2")), 1321);
    QCOMPARE(SysCfgTable().size(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // SetSysCfgString works on the table in memory; nothing reaches the disk without WriteSysCfg.
    QCOMPARE(file.readAll(), text);
}

void SysCfgTest::pathFromEnvironment()
{
    const QString path = write("[S]\n<G>\nA = from env\n", QStringLiteral("env.cfg"));
    qunsetenv("APP_MARLO_CFG_FILE");
    // Without an argument the path comes from the environment variable. Unset gives 1301 for
    // reading and writing alike, and a value of 256 bytes gives 1302.
    QCOMPARE(ReadSysCfg(), 1301);
    QCOMPARE(WriteSysCfg(), 1301);
    qputenv("APP_MARLO_CFG_FILE", QByteArray(256, 'x'));
    QCOMPARE(ReadSysCfg(), 1302);
    qputenv("APP_MARLO_CFG_FILE", QFile::encodeName(path));
    QCOMPARE(ReadSysCfg(), 0);
    QCOMPARE(value("S", "G", "A"), QStringLiteral("from env"));
    QCOMPARE(WriteSysCfg(), 0);
}

void SysCfgTest::intValues_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("number");
    QTest::newRow("digits") << QByteArray("51670") << 51670;
    QTest::newRow("sign") << QByteArray("-3") << -3;
    QTest::newRow("leading digits") << QByteArray("12abc") << 12;
    // Text without leading digits reads as 0 and still returns success, so a caller cannot tell it
    // from a stored 0.
    QTest::newRow("not a number") << QByteArray("abc") << 0;
}

void SysCfgTest::intValues()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, number);
    QCOMPARE(ReadSysCfg(write("[S]\n<G>\nN = " + stored + "\n")), 0);
    // No row uses this number, so finding it again after the second call proves that a missing key
    // leaves the output alone.
    int out = -999;
    QCOMPARE(GetSysCfgInt("S", "G", "N", out), 0);
    QCOMPARE(out, number);
    out = -999;
    QCOMPARE(GetSysCfgInt("S", "G", "MISSING", out), 1321);
    QCOMPARE(out, -999);
}

void SysCfgTest::fileIsOwnerOnly()
{
    // On Unix, QFile::permissions reports the current user's rights as well as the owner's. The
    // User flags are therefore needed for an exact comparison when both are the same person.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadUser | QFileDevice::WriteUser;
    // A file left readable by others (an older copy) is tightened when read...
    const QString path = write("[SYSTEM]\n<SETTING>\nFTPPASSWORD = secret\n");
    QVERIFY(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QCOMPARE(ReadSysCfg(path), 0);
    // Reading has a side effect on disk: it takes away the group and other rights that were added
    // above.
    QCOMPARE(QFile::permissions(path), ownerOnly);

    // ...and a rewrite, which replaces the file, makes it owner-only whatever the old one was.
    QVERIFY(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther
                                            | QFileDevice::WriteOther));
    QCOMPARE(SetSysCfgString("SYSTEM", "SETTING", "FTPPASSWORD", QStringLiteral("other")), 0);
    QCOMPARE(WriteSysCfg(path), 0);
    QCOMPARE(QFile::permissions(path), ownerOnly);
    // A fresh read proves that the new value reached the file and is not just left in the table.
    QCOMPARE(ReadSysCfg(path), 0);
    QCOMPARE(value("SYSTEM", "SETTING", "FTPPASSWORD"), QStringLiteral("other"));
}

QTEST_GUILESS_MAIN(SysCfgTest)
#include "tst_syscfg.moc"
