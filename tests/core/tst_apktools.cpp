// Reading an .apk with aapt and extracting its icon with unzip, on packages built here with
// Debian's aapt and the Android framework resources.
#include "core/apktools.h"
#include "core/appenv.h"
#include "fakes/phonetestenv.h"

#include <QImage>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>

namespace {

// Passed to aapt with -I so that the android: attributes of the test manifest can be resolved.
// Without this file no package can be built, so initTestCase() skips the tests.
const char frameworkRes[] = "/usr/share/android-framework-res/framework-res.apk";

// Creates the parent folders first, since QFile does not. A failed QVERIFY returns from this
// helper alone: the test is marked as failed, but its caller goes on.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Runs a tool that builds a test package; says so when it fails.
void runProgram(const QString &program, const QStringList &arguments, const QString &folder = QString())
{
    QProcess process;
    // An empty folder leaves the current directory in use. buildZip() passes its source folder,
    // because zip stores names relative to the working directory.
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // A failure is reported as a warning and does not stop the test, so what shows up next is
    // usually a later check that finds no package. The wait ends after 30 seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qWarning() << program << "failed" << process.readAllStandardError();
}

} // namespace

// Tests run real packages through the reading functions: buildApk() makes full ones with aapt for
// the badging and info tests, and buildZip() makes bare archives for the entry tests. Sources and
// packages live in m_work, while extracted icons go to the TMPDIR of m_env. That folder is shared
// by the tests, so those that count files or plant a link there empty it first.
class ApkToolsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void badgingValue_data();
    void badgingValue();
    void badging();
    void info_data();
    void info();
    void emptyOrMissingPath();
    void iconEntryConfined_data();
    void iconEntryConfined();
    void safeEntryNames_data();
    void safeEntryNames();
    void entriesReadLiterally_data();
    void entriesReadLiterally();
    void iconStaysInsideTmpDir();

private:
    // A zip of the files (name -> bytes) and symbolic links (name -> "->target") under res/.
    QString buildZip(const QMap<QString, QByteArray> &entries);
    // Builds a package in a folder whose name holds blanks and quotes; returns its path.
    QString buildApk(const QString &name, const QString &package, bool chineseLabel);

    // Created in initTestCase() once the tools are known to exist. It is null before that, so
    // helpers using it cannot run earlier.
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    QTemporaryDir m_work;
};

void ApkToolsTest::initTestCase()
{
    // A skip in initTestCase() also skips the test functions that follow, so none of them meets a
    // null m_env.
    if (!QFile::exists(QStringLiteral("/usr/bin/aapt")) || !QFile::exists(QLatin1String(frameworkRes)))
        QSKIP("aapt or android-framework-res is not installed");
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    // The installed tools are linked under the plain names aapt and unzip into the environment's
    // tool folder, so real output is parsed rather than a canned reply.
    QFile::link(QStringLiteral("/usr/bin/aapt"), m_env->adbDir() + QStringLiteral("/aapt"));
    QFile::link(QStringLiteral("/usr/bin/unzip"), m_env->adbDir() + QStringLiteral("/unzip"));
}

// Writes the manifest, the strings and an icon into a source folder named after the package file,
// then lets aapt pack them. A later call with the same name reuses that folder and overwrites the
// package.
QString ApkToolsTest::buildApk(const QString &name, const QString &package, bool chineseLabel)
{
    const QString source = m_work.path() + QStringLiteral("/src-") + name;
    // versionCode is 27 and versionName 2.7, so a test expecting "27" notices if the name is read
    // instead. The label is a string reference, which lets the resource folders decide its text
    // per language.
    writeText(source + QStringLiteral("/AndroidManifest.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\""
                  + package.toUtf8()
                  + "\" android:versionCode=\"27\" android:versionName=\"2.7\">\n"
                    "  <uses-sdk android:minSdkVersion=\"8\" />\n"
                    "  <application android:label=\"@string/app_name\" android:icon=\"@drawable/icon\" />\n"
                    "</manifest>\n");
    writeText(source + QStringLiteral("/res/values/strings.xml"),
              "<resources><string name=\"app_name\">Vellum Agent</string></resources>\n");
    // The extra values-zh folder gives the package a Chinese label beside the default one. info()
    // uses this to check that the Chinese label is preferred and the default is the fallback.
    if (chineseLabel)
        writeText(source + QStringLiteral("/res/values-zh/strings.xml"),
                  "<resources><string name=\"app_name\">青梧守护</string></resources>\n");
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::darkGreen);
    // QImage::save() does not create folders, so this one must exist before the icon is written.
    QDir().mkpath(source + QStringLiteral("/res/drawable"));
    if (!icon.save(source + QStringLiteral("/res/drawable/icon.png")))
        qWarning("cannot write the icon");

    // Blanks and both kinds of quote in the folder name break a tool call that is put together as
    // one command line, so a path has to reach aapt and unzip as a single argument.
    const QString folder = m_work.path() + QStringLiteral("/pkg dir 'single' \"double\"");
    QDir().mkpath(folder);
    const QString apk = folder + QLatin1Char('/') + name + QStringLiteral(" file.apk");
    // -f allows the output to be overwritten. That is needed because iconEntryConfined() builds
    // the same package once for each of its rows.
    runProgram(QStringLiteral("/usr/bin/aapt"), {"package", "-f", "-M", source + "/AndroidManifest.xml", "-S",
                                                 source + "/res", "-I", QLatin1String(frameworkRes), "-F", apk});
    return apk;
}

// The value is what stands between the quotes after the key. Keys are case-sensitive and must
// match in full: "application-label-zh:" is not satisfied by "application-label:". If the closing
// quote is missing, the rest of the text is taken, so "tail:" gives "open".
void ApkToolsTest::badgingValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("package") << "package: name" << "com.example.app";
    QTest::newRow("version code") << "versionCode" << "27";
    QTest::newRow("case-sensitive") << "VersionCode" << "";
    QTest::newRow("missing") << "application-label-zh:" << "";
    QTest::newRow("no closing quote") << "tail:" << "open";
}

void ApkToolsTest::badgingValue()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QString badging = QStringLiteral("package: name='com.example.app' versionCode='27' versionName='2.7'\n"
                                           "application-label:'App'\ntail:'open");
    // The leading :: is needed because this slot has the same name as the function under test and
    // would hide it.
    QCOMPARE(::badgingValue(badging, key), value);
}

void ApkToolsTest::badging()
{
    const QString apk = buildApk(QStringLiteral("plain"), QStringLiteral("com.example.app"), false);
    QVERIFY(QFile::exists(apk));
    // Starts with a different text, so the comparison below shows that the call really wrote the
    // name.
    QString packageName = QStringLiteral("unchanged");
    QString versionCode;
    readApkBadging(apk, &packageName, &versionCode);
    QCOMPARE(packageName, QStringLiteral("com.example.app"));
    QCOMPARE(versionCode, QStringLiteral("27"));
}

void ApkToolsTest::info_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("label");
    QTest::newRow("chinese label") << true << QStringLiteral("青梧守护");
    QTest::newRow("default label") << false << QStringLiteral("Vellum Agent");
}

void ApkToolsTest::info()
{
    QFETCH(bool, chinese);
    QFETCH(QString, label);
    const QString apk = buildApk(chinese ? QStringLiteral("zh") : QStringLiteral("en"),
                                 QStringLiteral("com.example.app"), chinese);
    // Taken before the call because the icon's file name carries the time of extraction. The stamp
    // has whole seconds, hence the tolerance of two seconds below.
    const QDateTime before = QDateTime::currentDateTime();
    const STUDOWNLOAD record = readApkInfo(apk);
    QCOMPARE(record.packagename, QStringLiteral("com.example.app"));
    QCOMPARE(record.version, QStringLiteral("27"));
    QCOMPARE(record.appname, label);
    QCOMPARE(record.isize, QFileInfo(apk).size());
    // <TMPDIR>/res/drawable.../com.example.app_<yyyyMMddHHmmss>.png, beside where unzip put it.
    const QFileInfo icon(record.iconurl);
    QVERIFY2(icon.isFile(), qPrintable(record.iconurl));
    QVERIFY(icon.absolutePath().startsWith(m_env->tmpDir() + QStringLiteral("/res/")));
    QVERIFY(icon.fileName().startsWith(QStringLiteral("com.example.app_")));
    // completeBaseName() drops only ".png"; baseName() would stop at the first dot and give "com".
    // The prefix "com.example.app_" has 16 characters, so mid(16) leaves the 14 digits of the
    // time.
    const QDateTime stamp = QDateTime::fromString(icon.completeBaseName().mid(16), QStringLiteral("yyyyMMddHHmmss"));
    QVERIFY(stamp.isValid());
    QVERIFY(qAbs(stamp.secsTo(before)) <= 2);
    // Decoding the file shows that its bytes came out of the package intact, not just that a file
    // of that name exists.
    QVERIFY(!QImage(record.iconurl).isNull());
    // These fields do not come from the package and must keep their default values.
    QVERIFY(record.softid.isEmpty() && record.status.isEmpty() && record.idownloadtype == 0);
}

void ApkToolsTest::emptyOrMissingPath()
{
    QString packageName = QStringLiteral("kept");
    // With an empty path the output text is left alone, and a null pointer is accepted for a value
    // the caller does not want.
    readApkBadging(QString(), &packageName, nullptr);
    QCOMPARE(packageName, QStringLiteral("kept"));
    for (const QString &path : {QString(), m_work.path() + QStringLiteral("/none.apk")}) {
        const STUDOWNLOAD record = readApkInfo(path);
        QVERIFY(record.packagename.isEmpty() && record.iconurl.isEmpty() && record.isize == 0);
    }
}

// The first three rows put the danger in the entry name: climbing out with "..", an absolute path,
// and a name unzip could take for an option. The last has a harmless entry and puts the ".." in
// the package name, which becomes part of the icon's file name.
void ApkToolsTest::iconEntryConfined_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("packageName");
    QTest::newRow("parent folder") << "../../escape.png" << "com.example.app";
    QTest::newRow("absolute") << "/tmp/escape.png" << "com.example.app";
    QTest::newRow("option") << "-o" << "com.example.app";
    QTest::newRow("package with slashes") << "res/drawable/icon.png" << "../../com.evil";
}

void ApkToolsTest::iconEntryConfined()
{
    QFETCH(QString, entry);
    QFETCH(QString, packageName);
    const QString apk = buildApk(QStringLiteral("confined"), QStringLiteral("com.example.app"), false);
    const QString target = extractApkIcon(apk, entry, packageName);
    const QString tmp = QDir::cleanPath(m_env->tmpDir());
    // The path is cleaned before comparing, since an uncleaned "<tmp>/../../x" also starts with
    // the folder's name. The added slash rules out a sibling folder whose name merely begins the
    // same way.
    QVERIFY2(QDir::cleanPath(target).startsWith(tmp + QLatin1Char('/')), qPrintable(target));
    // This is where "../../escape.png" would land if it were simply appended to TMPDIR.
    QVERIFY(!QFile::exists(QDir::cleanPath(m_env->tmpDir() + QStringLiteral("/../../escape.png"))));
}

QString ApkToolsTest::buildZip(const QMap<QString, QByteArray> &entries)
{
    static int count = 0;
    // The counter gives each archive its own source folder, so files from an earlier row cannot
    // slip into a later one.
    const QString source = m_work.path() + QStringLiteral("/zip%1").arg(++count);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString path = source + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (it.value().startsWith("->"))
            QFile::link(QString::fromUtf8(it.value().mid(2)), path);
        else
            writeText(path, it.value());
    }
    const QString zipPath = source + QStringLiteral(".apk");
    // -y stores a symbolic link as a link; without it zip would pack the contents of the link's
    // target. The archive is written beside the source folder, so it does not pack itself.
    runProgram(QStringLiteral("zip"), {"-q", "-y", "-r", zipPath, "."}, source);
    return zipPath;
}

// Names are judged as paths, not as patterns, so wildcards and non-ASCII letters pass. The
// absolute, folder and double slash rows share one trait: splitting at "/" leaves an empty part,
// at the start, the end or in the middle.
void ApkToolsTest::safeEntryNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "res/drawable-hdpi/icon.png" << true;
    QTest::newRow("wildcards are names") << "res/a[1]*?.png" << true;
    QTest::newRow("chinese") << QStringLiteral("res/图标.png") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("option") << "-X" << false;
    QTest::newRow("parent") << "res/../../x.png" << false;
    QTest::newRow("dot") << "./icon.png" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("folder") << "res/" << false;
    QTest::newRow("double slash") << "res//icon.png" << false;
    QTest::newRow("backslash") << "res\\icon.png" << false;
    QTest::newRow("newline") << "res/a\nb.png" << false;
}

void ApkToolsTest::safeEntryNames()
{
    QFETCH(QString, entry);
    QFETCH(bool, safe);
    QCOMPARE(isSafeApkEntryName(entry), safe);
}

// unzip treats the names it is given as patterns, so the archive holds entries that such a pattern
// would confuse. "res/a[1].png" as a pattern matches res/a1.png and would return "one" instead of
// "bracket"; "res/a?x.png" would match res/abx.png as well.
void ApkToolsTest::entriesReadLiterally_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QByteArray>("bytes");   // empty: refused
    QTest::newRow("brackets literal") << "res/a[1].png" << apkIconMaxBytes << QByteArray("bracket");
    QTest::newRow("sibling the pattern would match") << "res/a1.png" << apkIconMaxBytes << QByteArray("one");
    QTest::newRow("star literal") << "res/a*.png" << apkIconMaxBytes << QByteArray("star");
    QTest::newRow("question mark literal") << "res/a?x.png" << apkIconMaxBytes << QByteArray("question");
    QTest::newRow("symbolic link") << "res/link.png" << apkIconMaxBytes << QByteArray();
    QTest::newRow("folder") << "res/sub" << apkIconMaxBytes << QByteArray();
    QTest::newRow("missing") << "res/none.png" << apkIconMaxBytes << QByteArray();
    QTest::newRow("prefix of a name") << "res/a" << apkIconMaxBytes << QByteArray();
    // The entry holds three bytes, "one", so a limit of two must refuse it whole rather than
    // return a shortened icon.
    QTest::newRow("over the size limit") << "res/a1.png" << qint64(2) << QByteArray();
    QTest::newRow("option") << "-X" << apkIconMaxBytes << QByteArray();
}

void ApkToolsTest::entriesReadLiterally()
{
    QFETCH(QString, entry);
    QFETCH(qint64, maxBytes);
    QFETCH(QByteArray, bytes);
    const QString apk = buildZip({{"res/a[1].png", "bracket"},
                                  {"res/a1.png", "one"},
                                  {"res/a*.png", "star"},
                                  {"res/a?x.png", "question"},
                                  {"res/abx.png", "abx"},
                                  {"res/sub/inner.png", "inner"},
                                  {"res/link.png", "->/etc/passwd"}});
    // Prefilled so that a refusal is seen to clear the output: the comparison below expects it to
    // be empty then, not "untouched".
    QByteArray read = "untouched";
    QCOMPARE(readApkEntry(apk, entry, &read, maxBytes), !bytes.isEmpty());
    QCOMPARE(read, bytes);

    // The icon lands in TMPDIR beside the entry's folders, or nothing is written at all.
    QDir(m_env->tmpDir()).removeRecursively();
    QVERIFY(QDir().mkpath(m_env->tmpDir()));
    const QString target = extractApkIcon(apk, entry, QStringLiteral("com.example.app"));
    const QString tmp = QDir::cleanPath(m_env->tmpDir());
    // Holds for refused entries too: a path inside TMPDIR is returned even when nothing is written
    // there.
    QVERIFY2(QDir::cleanPath(target).startsWith(tmp + QLatin1Char('/')), qPrintable(target));
    // extractApkIcon() takes no limit argument, so the row with the two-byte limit says nothing
    // about the file it writes.
    if (maxBytes != apkIconMaxBytes)
        return;
    // System and Hidden widen the listing to dangling links and dot files, so a stray leftover of
    // a refused entry is found too.
    QDirIterator written(tmp, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (written.hasNext())
        files << written.next();
    if (bytes.isEmpty()) {
        QCOMPARE(files, QStringList());
    } else {
        // Exactly one file may exist, and it must be the returned one; a second file would mean
        // that a temporary copy stayed behind.
        QCOMPARE(files, QStringList{target});
        QFile icon(target);
        QVERIFY(icon.open(QIODevice::ReadOnly));
        QCOMPARE(icon.readAll(), bytes);
    }
}

void ApkToolsTest::iconStaysInsideTmpDir()
{
    // A link inside TMPDIR where the entry's folder would be does not carry the icon outside.
    const QString apk = buildZip({{"res/drawable/icon.png", "icon"}});
    QTemporaryDir outside;
    // Earlier tests may have left a real res folder here, and the link made below needs that name
    // to be free.
    QDir(m_env->tmpDir()).removeRecursively();
    QVERIFY(QDir().mkpath(m_env->tmpDir()));
    QVERIFY(QFile::link(outside.path(), m_env->tmpDir() + QStringLiteral("/res")));
    extractApkIcon(apk, QStringLiteral("res/drawable/icon.png"), QStringLiteral("com.example.app"));
    // Following the link would create "drawable" in the outside folder, so an empty listing shows
    // that nothing went through it.
    QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(ApkToolsTest)
#include "tst_apktools.moc"
