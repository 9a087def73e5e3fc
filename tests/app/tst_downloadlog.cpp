// The download counters and their upload against the fake log service: the file's entries, the
// log's lines, counts that survive failed uploads and later runs, and a file that is not the
// program's own left alone.
#include "app/shellseams.h"
#include "app/webservices.h"
#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/syscfg.h"
#include "fakes/fakewebservice.h"
#include "market/downloadlog.h"
#include "testsupport.h"
#include "weblogform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Pads the given counts with "0" up to nine entries and appends the Android version as the tenth,
// the shape readDownLogValues() returns for a complete file. tenValues({"3"}, "4.1.2") gives "3",
// eight times "0", then "4.1.2".
QStringList tenValues(const QStringList &counts, const QString &android = QStringLiteral("2.1.0"))
{
    QStringList values = counts;
    while (values.size() < 9)
        values << QStringLiteral("0");
    return values << android;
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init() before every test and
// before every data row. Configuration, shell seams and downloadCounters are process-wide, so a
// value changed by one test reaches the next unless init() resets it.
class DownloadLogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void noFolderNoCount();
    void threeDownloadsOneLine();
    void logLines_data();
    void logLines();
    void countsSurviveFailuresAndRuns();
    void takenUploadRemovesTheFile();
    void downloadDuringTheUpload();
    void nineEntriesAreNeverPosted();

private:
    // Runs one upload through the window's seam; true once it has reported.
    bool upload();
    QList<FakeWebRequest> posts() const;
    void answerWith(int status);

    testsupport::AppFolder m_folder;
    QTemporaryDir m_trace;
    FakeWebService m_web;
};

void DownloadLogTest::initTestCase()
{
    QVERIFY(m_trace.isValid());
    QCOMPARE(setupAppEnvironment(m_folder.path()), 0);
    QCOMPARE(AppSysInit("tst_downloadlog"), 0);
    // The trace path has to point into the temporary folder before AppTraceInit() and
    // loadSysCfgValues() run, because the tests expect the counter file in its downlog subfolder.
    QCOMPARE(SetSysCfgString("SYSTEM", "TRACE", "PATH", m_trace.path()), 0);
    QCOMPARE(AppTraceInit("tst_downloadlog"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    // Listening comes before the LOGHOST entry, since the port in hostAndPort() is known only once
    // the service listens.
    QVERIFY(m_web.listen() != 0);
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGHOST", m_web.hostAndPort()), 0);
    // This limit has to end an unanswered request before the 5000 ms wait in upload() runs out;
    // the silent service in countsSurviveFailuresAndRuns() depends on it.
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "LOGTIMEOUT", QStringLiteral("2000")), 0);
    installWebServiceSeams();
    setProgramVersionText(QStringLiteral("v2.1.0.3"));
}

// Gives each test an existing but empty downlog folder, zero counters, no phone release and a
// service that accepts. The folder must exist because record() writes nothing without it, and the
// old requests are dropped so that posts() holds only those of the current test.
void DownloadLogTest::init()
{
    QDir(m_trace.path() + QStringLiteral("/downlog")).removeRecursively();
    QVERIFY(QDir().mkpath(m_trace.path() + QStringLiteral("/downlog")));
    downloadCounters.fill(0);
    setPhoneAndroidRelease(QString());
    m_web.clearRequests();
    answerWith(200);
}

void DownloadLogTest::cleanupTestCase()
{
    shellSeams() = ShellSeams();
}

void DownloadLogTest::answerWith(int status)
{
    m_web.clearRoutes();
    FakeWebRoute route;
    route.path = "/log.php";
    route.status = status;
    route.body = status == 200 ? "OK" : "<html>Trouble</html>";
    m_web.addRoute(route);
}

// The callback carries no result, so true means the upload ended, not that it was accepted. Tests
// tell the two apart by the file and the counters.
bool DownloadLogTest::upload()
{
    bool done = false;
    shellSeams().uploadDownCountLog(QStringLiteral("20261217120000"), [&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 5000);
}

QList<FakeWebRequest> DownloadLogTest::posts() const
{
    return m_web.requests();
}

void DownloadLogTest::noFolderNoCount()
{
    QDir(m_trace.path() + QStringLiteral("/downlog")).removeRecursively();
    RecordDownLoadInfo().record(2000);
    QVERIFY(!QFile::exists(downLogPath()));
    QVERIFY(!QFileInfo::exists(m_trace.path() + QStringLiteral("/downlog")));
}

void DownloadLogTest::threeDownloadsOneLine()
{
    // The line end is part of the input: the file and the posted line must both show the bare
    // "4.1.2".
    setPhoneAndroidRelease(QStringLiteral("4.1.2\r\n"));
    for (int i = 0; i < 3; ++i)
        RecordDownLoadInfo().record(2003);   // every market counts as the first
    QCOMPARE(readDownLogValues(downLogPath()), tenValues({"3"}, "4.1.2"));
    QCOMPARE(downloadCounters[0], qint64(3));
    // The mask 0x0077 covers the group and other bits of QFileDevice::Permissions, so nobody but
    // the owner may have access to the file.
    QCOMPARE(QFile::permissions(downLogPath()) & 0x0077, QFileDevice::Permissions());
    QFile file(downLogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QLatin1String("\n    <macos root=\"tarnmarket\">\n        <attrib number=\"downcount\">3</attrib>")),
             qPrintable(text));

    QVERIFY(upload());
    QCOMPARE(posts().size(), 1);
    const QMap<QByteArray, QString> form = testsupport::logForm(posts().first().body);
    QCOMPARE(form.value("type"), QStringLiteral("market_download"));
    // Fields are joined by tabs, and the empty string keeps its place as an empty field between
    // the MAC address and the Android version. The eight markets still at "0" add no lines.
    const QString line = QStringList{"20261217120000", "0001", "3", "vellumar", "vellumar", "00001", macAddress(), "",
                                     "4.1.2", "v2.1.0.3"}.join(QLatin1Char('\t'));
    QCOMPARE(form.value("log"), line + QLatin1Char('\n'));
}

void DownloadLogTest::logLines_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("lines");   // code, count, android version of each line

    QTest::newRow("all zero: the prefix alone") << tenValues({}) << "" << QStringList();
    QTest::newRow("leading zeros dropped") << tenValues({"007"}) << "" << QStringList{"0001 7 2.1.0"};
    // An entry is left out only when its text is exactly "0". "00" passes that test and is then
    // converted, which gives a line with count 0.
    QTest::newRow("00 is a line of 0") << tenValues({"0", "00"}) << "" << QStringList{"0002 0 2.1.0"};
    QTest::newRow("not a number is 0") << tenValues({"x"}) << "" << QStringList{"0001 0 2.1.0"};
    // The code is the entry's position counted from one, in four digits: index 8 becomes 0009.
    QTest::newRow("the ninth market") << tenValues({"0", "0", "0", "0", "0", "0", "0", "0", "12"}, "4.4") << ""
                                      << QStringList{"0009 12 4.4"};
    // A release reported by the phone replaces the tenth value in every line; the rows with an
    // empty release fall back to that value.
    QTest::newRow("the phone's version wins") << tenValues({"2", "1"}, "4.4") << "5.0"
                                              << QStringList{"0001 2 5.0", "0002 1 5.0"};
}

void DownloadLogTest::logLines()
{
    QFETCH(QStringList, values);
    QFETCH(QString, release);
    QFETCH(QStringList, lines);
    setPhoneAndroidRelease(release);
    LogCollection *collection = new LogCollection;
    collection->setStartTime(QStringLiteral("20261217120000"));
    QString expected;
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        expected += QStringList{"20261217120000", parts.at(0), parts.at(1), "vellumar", "vellumar", "00001",
                                macAddress(), "", parts.at(2), "v2.1.0.3"}.join(QLatin1Char('\t'))
                    + QLatin1Char('\n');
    }
    QCOMPARE(collection->logText(values), expected);
    delete collection;
}

// Two downloads are followed by a refused upload, which must leave both the file and the counter
// at 2. Zeroing the counters then imitates a new start, so the 3 after one more download can only
// be the file's 2 plus 1.
void DownloadLogTest::countsSurviveFailuresAndRuns()
{
    RecordDownLoadInfo().record(2000);
    RecordDownLoadInfo().record(2000);
    // The quit's upload fails: file and counters stay.
    answerWith(500);
    QVERIFY(upload());
    QCOMPARE(posts().size(), 1);
    QVERIFY(QFile::exists(downLogPath()));
    QCOMPARE(downloadCounters[0], qint64(2));
    // The next run starts its counters at zero; its first download adds to the file's count.
    downloadCounters.fill(0);
    RecordDownLoadInfo().record(2000);
    QCOMPARE(readDownLogValues(downLogPath()).value(0), QStringLiteral("3"));
    // The service does not answer: the limit ends the upload, the counts stay.
    FakeWebRoute silent;
    silent.path = "/log.php";
    silent.silent = true;
    m_web.addRoute(silent);
    QVERIFY(upload());
    QCOMPARE(readDownLogValues(downLogPath()).value(0), QStringLiteral("3"));
}

void DownloadLogTest::takenUploadRemovesTheFile()
{
    RecordDownLoadInfo().record(2000);
    QVERIFY(upload());
    QVERIFY(!QFile::exists(downLogPath()));
    // The counter must drop to zero together with the file; otherwise the next download would
    // write 2 instead of 1.
    QCOMPARE(downloadCounters[0], qint64(0));
    // The next download makes the file again from its initial values.
    RecordDownLoadInfo().record(2000);
    QCOMPARE(readDownLogValues(downLogPath()), tenValues({"1"}));
}

void DownloadLogTest::downloadDuringTheUpload()
{
    RecordDownLoadInfo().record(2000);
    RecordDownLoadInfo().record(2000);
    FakeWebRoute late;
    late.path = "/log.php";
    late.body = "OK";
    // The delay holds the answer back long enough for the third download to fall between the
    // request's arrival and the end of the upload.
    late.delayMs = 300;
    m_web.addRoute(late);
    bool done = false;
    // The seam is called directly because upload() returns only after the answer, too late to
    // record a download in between.
    shellSeams().uploadDownCountLog(QStringLiteral("20261217120000"), [&done] { done = true; });
    QVERIFY(m_web.waitForRequests(1));
    RecordDownLoadInfo().record(2000);   // counted after the file was read for the upload
    QTRY_VERIFY(done);
    // Section 2, counted from zero, is the count field. The line carries the 2 read before the
    // third download, and the file afterwards keeps the remaining 1, so an accepted upload takes
    // away only what it sent.
    QCOMPARE(testsupport::logForm(posts().first().body).value("log").section(QLatin1Char('\t'), 2, 2),
             QStringLiteral("2"));
    QCOMPARE(readDownLogValues(downLogPath()), tenValues({"1"}));
}

void DownloadLogTest::nineEntriesAreNeverPosted()
{
    RecordDownLoadInfo().record(2000);
    QFile file(downLogPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const int from = text.indexOf(QLatin1String("<macos root=\"mumayi\""));
    // The search starts at the entry itself so that it finds that entry's own end tag; 8 is the
    // length of "</macos>".
    const int to = text.indexOf(QLatin1String("</macos>"), from) + 8;
    text.remove(from, to - from);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    QCOMPARE(readDownLogValues(downLogPath()).size(), 9);
    QVERIFY(upload());
    // upload() has already reported by now; the short wait gives a stray request time to arrive
    // before the list is checked for being empty.
    QTest::qWait(100);
    QVERIFY(posts().isEmpty());
    QVERIFY(QFile::exists(downLogPath()));
}

QTEST_MAIN(DownloadLogTest)
#include "tst_downloadlog.moc"
