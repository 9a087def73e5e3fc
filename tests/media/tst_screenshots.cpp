// The phone's screenshots against the fake adb server: the folder the settings choose, one
// screenshot file of ours at a time, no capture without a phone, the phone's model kept inside the
// folder; and the module's small text helpers.
#include "core/appenv.h"
#include "core/phonestate.h"
#include "device/adbclient.h"
#include "fakes/fakeadbserver.h"
#include "media/screenshots.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeAdbServer;
using testsupport::FakeAdbServerScript;

// The capture tests drive the one shared ScreenShotReturn object against a fake adb server on
// loopback, with all folders inside a temporary directory. initTestCase() sets up the program's
// environment and the server's script once; init() then puts settings, folders, request record,
// phone and idle flag back before each test, because they outlive a single test. captureOnce()
// runs a capture to its result signal, and the tests look at the reported path, the files on disk
// and what the server received. The table tests at the end call plain text functions. The metatype
// lets a list of segments be a table column.
Q_DECLARE_METATYPE(QList<PatternSegment>)

class ScreenshotsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void folderRule_data();
    void folderRule();
    void twoCapturesLeaveTheNewer();
    void noPhoneClearsAndSendsNothing();
    void modelStaysInsideTheFolder();
    void outstandingCaptureIsNotDoubled();
    void failedCaptureEndsWithEmptyPath();

    void splitOnAny_data();
    void splitOnAny();
    void diffPatternSegments_data();
    void diffPatternSegments();
    void pathParts_data();
    void pathParts();

private:
    QString captureOnce();
    void selectPhone(const QString &model);
    void setScreenshotSetting(const QString &value);

    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::AppFolder> m_folder;
    // One server with one script serves all tests, so a test that changes the script has to put it
    // back.
    FakeAdbServer m_server;
    QString m_default;
    QString m_chosen;
};

// The order matters: the configuration is changed before it is loaded, and the server listens
// before its port is handed to the adb client.
void ScreenshotsTest::initTestCase()
{
    m_default = m_dir.filePath(QStringLiteral("default-shots"));
    m_chosen = m_dir.filePath(QStringLiteral("chosen"));
    QFile shipped(QStringLiteral(MARLO_SOURCE_DIR "/Resources/etc/marlo.cfg"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray config = shipped.readAll();
    // The replacement works on the exact text of the shipped line. If that line ever reads
    // differently nothing is replaced, and the check of screenshotDir below fails instead of the
    // tests writing into the user's real folder.
    config.replace("SCREENSHOTDIR = ${HOME}/.local/share/marlo/screenshots",
                   "SCREENSHOTDIR = " + QFile::encodeName(m_default));
    m_folder = std::make_unique<testsupport::AppFolder>(config);
    QCOMPARE(setupAppEnvironment(m_folder->path()), 0);
    QCOMPARE(AppSysInit("marlo"), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    QCOMPARE(sysInfoPaths().screenshotDir, m_default);
    QVERIFY(m_server.listen() != 0);
    AdbClient::setDefaultServer(QHostAddress::LocalHost, m_server.port());
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header16(4, 2);
    script.pixels = QByteArray(16, '\x07');
    m_server.setScript(script);
}

// Both folders are deleted, so a capture has to create its own. The idle flag is set by hand
// because the capture object is shared and a test such as outstandingCaptureIsNotDoubled leaves it
// untouched after its result.
void ScreenshotsTest::init()
{
    setScreenshotSetting(QStringLiteral("-1"));
    QDir(m_default).removeRecursively();
    QDir(m_chosen).removeRecursively();
    m_server.clearRecord();
    selectPhone(QStringLiteral("MI 2S"));
    ScreenShotReturn::instance()->setCaptureIdle(true);
}

void ScreenshotsTest::setScreenshotSetting(const QString &value)
{
    // The current values are read first so that only the folder changes and the other settings
    // keep theirs.
    SettingValues values = settingValues();
    values.screenshotDir = value;
    setSettingValues(values);
}

void ScreenshotsTest::selectPhone(const QString &model)
{
    CurrentDevice device;
    // A null model stands for no phone at all; an empty but non-null one would still count as a
    // selected phone.
    device.selected = !model.isNull();
    device.info.model = model;
    device.info.device = QStringLiteral("0123456789ABCDEF");
    setCurrentDevice(device);
}

// One capture as the window starts it; the path it reports (or "<none>").
QString ScreenshotsTest::captureOnce()
{
    ScreenShotReturn *shots = ScreenShotReturn::instance();
    QSignalSpy result(shots, &ScreenShotReturn::SignalReceivePic);
    shots->capture();
    // The marker keeps a missing signal apart from a failed capture, which does send the signal
    // but with an empty path.
    if (!result.wait(5000))
        return QStringLiteral("<none>");
    shots->setCaptureIdle(true);  // what the window does with the result
    return result.at(0).at(0).toString();
}

void ScreenshotsTest::folderRule_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("none chosen") << "-1" << false;
    // The word chosen is exchanged for the real folder in folderRule(); the other settings are
    // used as written.
    QTest::newRow("a folder") << "chosen" << true;
    // An empty setting would put the files at the root of the file system.
    QTest::newRow("empty") << "" << false;
}

void ScreenshotsTest::folderRule()
{
    QFETCH(QString, setting);
    QFETCH(bool, chosen);
    setScreenshotSetting(setting == QLatin1String("chosen") ? m_chosen : setting);
    const QString path = captureOnce();
    const QString folder = chosen ? m_chosen : m_default;
    QCOMPARE(screenshotFolder(), folder);
    QVERIFY2(path.startsWith(folder + QStringLiteral("/vellumar_MI 2S_")), qPrintable(path));
    QVERIFY(QFile::exists(path));
    // The capture created this folder itself, and neither the group nor others may read it, since
    // screenshots can show private content.
    QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    // The first request must address the selected phone by its serial number, not just whichever
    // phone is attached.
    QCOMPARE(m_server.requests().value(0), QByteArray("host:transport:0123456789ABCDEF"));
}

void ScreenshotsTest::twoCapturesLeaveTheNewer()
{
    QVERIFY(QDir().mkpath(m_default));
    // This name lacks the vellumar_ prefix, so it is not one of ours and must survive the
    // cleaning.
    QFile other(m_default + QStringLiteral("/holiday.bmp"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    // An older file of ours made for another model has to go as well, so the cleaning cannot
    // depend on the current model.
    QFile stale(m_default + QStringLiteral("/vellumar_old_20200101000000.bmp"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    const QString first = captureOnce();
    QVERIFY(QFile::exists(first));
    // Another model gives the second file a different name, so the first cannot simply be
    // overwritten and must really be deleted.
    selectPhone(QStringLiteral("Pixel"));
    const QString second = captureOnce();
    QVERIFY(QFile::exists(second));
    QVERIFY(!QFile::exists(first));
    const QStringList left = QDir(m_default).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left, (QStringList{QStringLiteral("holiday.bmp"), QFileInfo(second).fileName()}));
}

void ScreenshotsTest::noPhoneClearsAndSendsNothing()
{
    QVERIFY(QDir().mkpath(m_default));
    QFile stale(m_default + QStringLiteral("/vellumar_old_20200101000000.bmp"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    selectPhone(QString());
    ScreenShotReturn *shots = ScreenShotReturn::instance();
    QSignalSpy result(shots, &ScreenShotReturn::SignalReceivePic);
    shots->capture();
    // No result may come within 300 ms. The old file is still deleted, so the cleaning happens
    // even without a phone.
    QVERIFY(!result.wait(300));
    QVERIFY(!stale.exists());
    QCOMPARE(m_server.connections(), 0);
    // The flag has to stay idle, or the next capture would be held back by one that never started.
    QVERIFY(shots->captureIdle());
}

void ScreenshotsTest::modelStaysInsideTheFolder()
{
    // Taken literally, this model would climb out of the folder and name subfolders that do not
    // exist.
    selectPhone(QStringLiteral("../x/y"));
    const QString path = captureOnce();
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_default).absoluteFilePath());
    QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("vellumar_")));
}

void ScreenshotsTest::outstandingCaptureIsNotDoubled()
{
    ScreenShotReturn *shots = ScreenShotReturn::instance();
    QSignalSpy result(shots, &ScreenShotReturn::SignalReceivePic);
    shots->capture();
    // The panel's second refresh before the result: no second capture.
    shots->GetImg();
    QVERIFY(result.wait(5000));
    // A second result would come a little later than the first, so the test waits briefly before
    // it counts.
    QTest::qWait(50);
    QCOMPARE(result.count(), 1);
    QCOMPARE(m_server.connections(), 1);
}

void ScreenshotsTest::failedCaptureEndsWithEmptyPath()
{
    FakeAdbServerScript script;
    // The server refuses the phone, and the capture must still report, so that whoever waits for
    // the result is released.
    script.transportAnswer = FakeAdbServer::fail("device not found");
    m_server.setScript(script);
    QCOMPARE(captureOnce(), QString());
    script = FakeAdbServerScript();
    script.header = FakeAdbServer::header16(4, 2);
    script.pixels = QByteArray(16, '\x07');
    m_server.setScript(script);
}

// A run of delimiters stays together as one piece, and text and runs take turns, so a text piece
// may be empty at either end. Joined again, the pieces give the original text: a, *?, b, <, c.
void ScreenshotsTest::splitOnAny_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("mixed") << "a*?b<c" << QStringList{"a", "*?", "b", "<", "c"};
    QTest::newRow("run at the end") << "a*" << QStringList{"a", "*", ""};
    QTest::newRow("run at the start") << "*a" << QStringList{"", "*", "a"};
    QTest::newRow("no delimiter") << "abc" << QStringList{"abc"};
    QTest::newRow("empty") << "" << QStringList{""};
}

void ScreenshotsTest::splitOnAny()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    // The leading colons are needed because the test method of the same name hides the function.
    QCOMPARE(::splitOnAny(text, QStringLiteral("*?<>")), pieces);
}

// A segment holds a start, a length and the new text. In ab*cd against ab*xy the pieces are ab, *
// and cd; only the third differs, and it starts at 3 with length 2, which gives {3, 2, xy}. A
// pattern of one piece is inserted at 0 with length 0, and differing piece counts (abcd has one,
// a*b three) give no segments.
void ScreenshotsTest::diffPatternSegments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QList<PatternSegment>>("segments");
    QTest::newRow("pattern of one piece") << "abc" << "xyz" << QList<PatternSegment>{{0, 0, "xyz"}};
    QTest::newRow("one piece differs") << "ab*cd" << "ab*xy" << QList<PatternSegment>{{3, 2, "xy"}};
    QTest::newRow("delimiters differ") << "ab*cd" << "ab?cd" << QList<PatternSegment>{{2, 1, "?"}};
    QTest::newRow("same") << "ab*cd" << "ab*cd" << QList<PatternSegment>();
    QTest::newRow("piece counts differ") << "abcd" << "a*b" << QList<PatternSegment>();
    QTest::newRow("missing text") << QString() << "a*b" << QList<PatternSegment>();
}

void ScreenshotsTest::diffPatternSegments()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QList<PatternSegment>, segments);
    QVERIFY(::diffPatternSegments(text, pattern) == segments);
}

void ScreenshotsTest::pathParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::newRow("nested") << "/a/b/c.bmp" << "/a/b" << "c.bmp";
    // The folder of a file at the root is the slash itself, not an empty text.
    QTest::newRow("at the root") << "/c.bmp" << "/" << "c.bmp";
    // Without a slash, both functions give back the whole text, so the folder part is then no real
    // folder.
    QTest::newRow("bare name") << "c.bmp" << "c.bmp" << "c.bmp";
}

void ScreenshotsTest::pathParts()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QCOMPARE(dirPartOf(path), dir);
    QCOMPARE(fileNameOf(path), name);
}

QTEST_GUILESS_MAIN(ScreenshotsTest)
#include "tst_screenshots.moc"
