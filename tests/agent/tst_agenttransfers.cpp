// The exchanges that take several turns or move whole files: their builders, the upload's send
// loop, and each dialogue against the fake agent (SMS send, backups, restores, media and app
// transfers), with cancels, damaged backup files and the agent's refusals.
#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "agent/request/aptransfers.h"
#include "agent/request/reqtatransfers.h"
#include "agent/request/requestsender.h"
#include "agent/request/tmanager.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "fakes/fakeagent.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace CommandCode;

namespace {

// Runs one builder by its code with no connection made, so the refusal rules can be tried alone.
// The call log builders and the SMS backup builder take no values, so args is ignored for them.
STUSKTREQ buildFor(int code, const QStringList &args)
{
    switch (code) {
    case TRADE_PHONE_ANDROID_SMS_SEND: return REQTASmsSend().build(args);
    case TRADE_PHONE_ANDROID_SMS_IMPORT: return REQTASmsImport().build(args);
    case TRADE_PHONE_ANDROID_CONTACT_IMPORT: return REQTAContactImport().build(args);
    case TRADE_PHONE_ANDROID_CALLLOGS_IMPORT: return REQTACallLogsImport().build();
    case TRADE_PHONE_ANDROID_SMS_BACKUP: return REQTASmsBackup().build();
    case TRADE_PHONE_ANDROID_CALLLOGS_BACKUP: return REQTACallLogsBackup().build();
    case TRADE_PHONE_ANDROID_MEDIA_BACKUP: return REQTAMediaBackup().build(args);
    case TRADE_PHONE_ANDROID_MEDIA_RESUME: return REQTAMediaResume().build(args);
    case TRADE_PHONE_ANDROID_WIFI_INSTALL_APP: return REQTAAppWifiInstall().build(args);
    case TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP: return REQTAAPPWifiUninstall().build(args);
    default: return STUSKTREQ();
    }
}

// A device that hands out its bytes and then fails, as a disk does mid-file.
class FailingDevice : public QIODevice
{
public:
    // Opened here because a read on a closed QIODevice fails at once, which would hide the failure
    // that is meant to come only after goodBytes.
    explicit FailingDevice(qint64 goodBytes) : m_good(goodBytes) { open(QIODevice::ReadOnly); }

protected:
    // Gives at most the bytes left before m_good and then -1. The -1 matters: QIODevice takes it
    // as an error, while 0 would only mean that nothing came. With 150,000 good bytes, a read of
    // 102,400 is served in full and leaves 47,600.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_pos >= m_good)
            return -1;
        const qint64 n = qMin(maxSize, m_good - m_pos);
        memset(data, 'x', size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_good;
    qint64 m_pos = 0;
};

// A file that can't be opened gives "<missing>" and not an empty array, so a comparison tells a
// lost file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The agent's messages in bytes read from its connection, each with its closing "$": one read may
// hold several messages, or the end of one and the start of the next.
QList<QByteArray> agentMessages(const QByteArray &bytes)
{
    QList<QByteArray> messages;
    int start = 0;
    // Each search starts just after the last "$", so "a$b$c" gives "a$" and "b$" here and leaves
    // "c" for the check below.
    for (int end = bytes.indexOf('$'); end >= 0; end = bytes.indexOf('$', start)) {
        messages << bytes.mid(start, end + 1 - start);
        start = end + 1;
    }
    // Bytes after the last "$" are kept as an unclosed piece, so a comparison fails on them
    // instead of losing them without notice.
    if (start < bytes.size())
        messages << bytes.mid(start);
    return messages;
}

// QVERIFY leaves only this helper when it fails; the calling test goes on with the failure
// recorded. The file is closed when the QFile goes out of scope, so its bytes are on hand for the
// code under test once this returns.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Each dialogue test runs the same path: it sets the fake agent's answers, starts a request
// through send(), waits in waitIdle() until no request thread is left, then compares what the
// agent received (m_agent) with what the manager reported (results()). The agent serves the whole
// run; the manager, spy and folder are made anew for each data row.
class AgentTransfersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // no row sees another's files or results.
    void init();
    void cleanup();

    void builders_data();
    void builders();
    void uploadChunks_data();
    void uploadChunks();
    void uploadReadFailureEndsWithoutDollar();
    void readAheadDeliversEveryPiece_data();
    void readAheadDeliversEveryPiece();
    void backupFileChecks_data();
    void backupFileChecks();

    void mediaResumeSendsTheFileEscaped_data();
    void mediaResumeSendsTheFileEscaped();
    void uploadOfUnreadableFileEndsWithError();
    void installRefusalAndUninstall();
    void mediaBackupCompletesOnlyAtDollar();
    void smsSendToThreeResentPerReady();
    void backupWritesTheAgentBytesWhole();
    void cancelledBackupLeavesOlderFileUntouched();
    void backupInPiecesIsReadAsMessages_data();
    void backupInPiecesIsReadAsMessages();
    void unfinishedBackupLeavesOlderFileUntouched_data();
    void unfinishedBackupLeavesOlderFileUntouched();
    void restoreSendsTheFileAndReportsTheCount();
    void damagedRestoreFileSendsNothing_data();
    void damagedRestoreFileSendsNothing();
    void cancelledRestoreEndsAtNextMessage();

private:
    bool waitIdle(int timeoutMs = 10000);
    QList<QPair<bool, STUSKTRES>> results() const;
    void send(int code, const QStringList &args);

    // Shared by all tests, so init() has to clear its scripts and its record of messages before
    // each row.
    FakePhoneAgent m_agent;
    TManager *m_manager = nullptr;
    // Watches m_manager, so it is made after it and deleted before it.
    QSignalSpy *m_spy = nullptr;
    RequestSender m_sender;
    // Filled once in initTestCase() and applied again by init() before each row.
    AgentTimeLimits m_limits;
    QTemporaryDir *m_dir = nullptr;
};

void AgentTransfersTest::initTestCase()
{
    registerSessionMetaTypes();
    // The port is read just below, so listening has to succeed first.
    QVERIFY(m_agent.listen() != 0);
    agentPort = m_agent.port();
    setAgentHost(QStringLiteral("127.0.0.1"));
    // The requests run against the currently selected device, so one is put in place before any
    // test starts.
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = QStringLiteral("SERIAL-1");
    setCurrentDevice(phone);
    // Limits in milliseconds, short enough for a stalled dialogue to end inside the 10 seconds
    // that waitIdle() allows, yet longer than the 300 ms gaps that the cancel tests put between
    // two pieces.
    m_limits.connectMs = 2000;
    m_limits.replyIdleMs = 4000;
    m_limits.pollMs = 20;
    m_limits.smsPollMs = 10;
    // A count of zero would mean that the canned phone was not loaded, and the dialogue tests that
    // rely on its answers would then fail for reasons hard to trace.
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
}

// Puts the agent back to its canned answers before a test adds its own, then builds the objects
// that belong to one row.
void AgentTransfersTest::init()
{
    m_agent.clearScripts();
    m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone")));
    // Tests compare the whole list of received messages, its size included, so messages of an
    // earlier row must not stay in it.
    m_agent.clearRecord();
    // Tests that need pieces to arrive well apart raise this gap themselves, and the next row
    // starts from 5 ms again.
    m_agent.setSplitGapMs(5);
    setAgentTimeLimits(m_limits);
    m_manager = new TManager;
    m_spy = new QSignalSpy(m_manager, &TManager::signalRecieveMsg);
    m_dir = new QTemporaryDir;
    // The backups and the call log restore are given no folder in their requests; they find the
    // row's folder through these two settings.
    setBackupPath(m_dir->path());
    setImportFilePath(m_dir->path());
}

// Request threads report to m_manager, so they must have ended before it goes. If waitIdle()
// fails, QVERIFY returns here and the three objects are left alone rather than deleted under a
// running thread.
void AgentTransfersTest::cleanup()
{
    QVERIFY(waitIdle());
    delete m_spy;
    delete m_manager;
    delete m_dir;
}

// Waits for the count of request threads to reach zero and then empties this thread's event queue.
// A result sent from another thread waits in that queue, so without the two calls after the wait
// the last result could be missing from results().
bool AgentTransfersTest::waitIdle(int timeoutMs)
{
    const bool idle = QTest::qWaitFor([] { return AgentRequestThread::activeCount() == 0; }, timeoutMs);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return idle;
}

// Turns the recorded signals into pairs in order of arrival. The bool is the error flag: the tests
// expect false for progress and success, and true for a refusal or a broken exchange.
QList<QPair<bool, STUSKTRES>> AgentTransfersTest::results() const
{
    QList<QPair<bool, STUSKTRES>> out;
    for (const QVariantList &r : *m_spy)
        out << qMakePair(r.at(0).toBool(), r.at(1).value<STUSKTRES>());
    return out;
}

// Starts the full dialogue for a code and returns without waiting for its end; several calls in a
// row therefore run side by side. Results come back through m_manager.
void AgentTransfersTest::send(int code, const QStringList &args)
{
    switch (code) {
    case TRADE_PHONE_ANDROID_SMS_SEND: m_sender.sendSmsSend(m_manager, args); break;
    case TRADE_PHONE_ANDROID_SMS_IMPORT: m_sender.sendSmsImport(m_manager, args); break;
    case TRADE_PHONE_ANDROID_CONTACT_IMPORT: m_sender.sendContactImport(m_manager, args); break;
    case TRADE_PHONE_ANDROID_CALLLOGS_IMPORT: m_sender.sendCallLogsImport(m_manager); break;
    case TRADE_PHONE_ANDROID_SMS_BACKUP: m_sender.sendSmsBackup(m_manager); break;
    case TRADE_PHONE_ANDROID_CALLLOGS_BACKUP: m_sender.sendCallLogsBackup(m_manager); break;
    case TRADE_PHONE_ANDROID_MEDIA_BACKUP: m_sender.sendMediaBackup(m_manager, args); break;
    case TRADE_PHONE_ANDROID_MEDIA_RESUME: m_sender.sendMediaResume(m_manager, args); break;
    case TRADE_PHONE_ANDROID_WIFI_INSTALL_APP: m_sender.sendAppWifiInstall(m_manager, args); break;
    case TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP: m_sender.sendAPPWifiUninstall(m_manager, args); break;
    // QFAIL returns from send() only, so the calling test goes on, though it is already marked as
    // failed.
    default: QFAIL("no sender");
    }
}

void AgentTransfersTest::builders_data()
{
    // The code picks the builder in buildFor(), while recordCode is the one the built request
    // carries. They differ for media requests, where the caller passes the code that the result
    // shall have.
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<qint64>("recordCode");   // 0: refused
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("arguments");

    // One text with each character that needs care: quote, backslash, "$", "#" and a line break.
    // The builder wants exactly eight values, and the rows below with seven and nine are refused.
    const QStringList sms{"say \"hi\" \\ $5 #1\nbye", "1;2;3", "-1", "7;8;9", "A;B;C", "a;b;c", ";;", "tag"};
    // Two escapes lie on top of each other: JSON turns the quote into \" and the line break into
    // \n, then the wire form turns "$" into "#@" and "#" into "#&". So "$5 #1" goes out as "#@5
    // #&1", and the only plain "$" is the one closing the message.
    QTest::newRow("sms_send: JSON body, bare SIM")
        << 30029 << sms << qint64(30029) << QByteArray()
        << QStringList{"{\"cmd\":\"sms_send\"}$",
                       "{\"body\":\"say \\\"hi\\\" \\\\ #@5 #&1\\nbye\",\"addresses\":\"1;2;3\",\"sim\":-1}$"};
    // The quotes inside the address are escaped, so the text after them can't become a second
    // "addresses" field.
    QTest::newRow("sms_send: a crafted address stays a string")
        << 30029 << QStringList{"x", "1\",\"addresses\":\"666", "0", "", "", "", "", "t"} << qint64(30029) << QByteArray()
        << QStringList{"{\"cmd\":\"sms_send\"}$", "{\"body\":\"x\",\"addresses\":\"1\\\",\\\"addresses\\\":\\\"666\",\"sim\":0}$"};
    // The SIM is written without quotes, so text let through here would add a field of its own to
    // the body; anything but a number is refused.
    QTest::newRow("sms_send: SIM not a number") << 30029 << QStringList{"x", "1", "1,\"to\":2", "", "", "", "", "t"}
                                                << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("sms_send: seven values") << 30029 << QStringList(sms.mid(0, 7)) << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("sms_send: nine values") << 30029 << QStringList(sms + QStringList{"x"}) << qint64(0) << QByteArray() << QStringList();
    // The folder from the request becomes the full path of msg.bak in the second argument; the
    // total goes bare into the command.
    QTest::newRow("sms_import") << 30023 << QStringList{"200", "/b/set"} << qint64(30023) << QByteArray()
                                << QStringList{"{\"cmd\":\"sms_import\",\"total\":200}$", "/b/set/msg.bak"};
    // The total stands unquoted, so "1}" would close the object early.
    QTest::newRow("sms_import: total not a number") << 30023 << QStringList{"1}", "/b"} << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("sms_import: one value") << 30023 << QStringList{"200"} << qint64(0) << QByteArray() << QStringList();
    // The flag is also written bare, which is why only a true flag value passes and "yes" in the
    // next row does not.
    QTest::newRow("contact_import") << 30001 << QStringList{"true", "/b/set"} << qint64(30001) << QByteArray()
                                    << QStringList{"{\"cmd\":\"contact_import\",\"append\":true}$", "/b/set/contact.bak"};
    QTest::newRow("contact_import: not a flag") << 30001 << QStringList{"yes", "/b"} << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("contact_import: three values") << 30001 << QStringList{"true", "/b", "x"} << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("calllogs_import") << 30079 << QStringList() << qint64(30079) << QByteArray("{\"cmd\":\"calllogs_import\"}$") << QStringList();
    QTest::newRow("sms_backup") << 30022 << QStringList() << qint64(30022) << QByteArray("{\"cmd\":\"sms_backup\"}$") << QStringList();
    QTest::newRow("calllogs_backup") << 30037 << QStringList() << qint64(30037) << QByteArray("{\"cmd\":\"calllogs_backup\"}$") << QStringList();
    // Only the text sent is escaped. The arguments keep the path as given, since they return with
    // the result and must match what the caller asked for. The third value is used up as the
    // request's code.
    QTest::newRow("media_backup") << 30047 << QStringList{"sdcard/DCIM/a \"b\"#.jpg", "/pc/out", "60028"} << qint64(60028)
                                  << QByteArray("{\"cmd\":\"media_backup\",\"path\":\"sdcard/DCIM/a \\\"b\\\"#&.jpg\"}$")
                                  << QStringList{"sdcard/DCIM/a \"b\"#.jpg", "/pc/out"};
    QTest::newRow("media_backup: original picture") << 30047 << QStringList{"p", "17", "160010"} << qint64(160010)
                                                    << QByteArray("{\"cmd\":\"media_backup\",\"path\":\"p\"}$") << QStringList{"p", "17"};
    // The code comes from the caller, so one that does not belong to this kind of request is
    // refused.
    QTest::newRow("media_backup: foreign code") << 30047 << QStringList{"p", "/o", "30007"} << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("media_backup: two values") << 30047 << QStringList{"p", "/o"} << qint64(0) << QByteArray() << QStringList();
    // Of the five values, the flag goes into the text and the code into the record; the arguments
    // keep the two paths and the last value.
    QTest::newRow("media_resume") << 30048 << QStringList{"sdcard/music/a.mp3", "/pc/a.mp3", "false", "60032", "-1"}
                                  << qint64(60032) << QByteArray("{\"cmd\":\"media_resume\",\"path\":\"sdcard/music/a.mp3\",\"notify_scan\":false}$")
                                  << QStringList{"sdcard/music/a.mp3", "/pc/a.mp3", "-1"};
    // The flag is unquoted in the command, so a value with a comma could add a field.
    QTest::newRow("media_resume: notify_scan not a flag")
        << 30048 << QStringList{"p", "/f", "false,\"x\":1", "60032", "-1"} << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("media_resume: foreign code") << 30048 << QStringList{"p", "/f", "false", "30095", "-1"} << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("media_resume: four values") << 30048 << QStringList{"p", "/f", "false", "60032"} << qint64(0) << QByteArray() << QStringList();
    // The package name goes out without quotes, unlike the paths of the media requests. That
    // leaves no escaping to rely on, so the name itself has to be checked, as the crafted rows
    // below show.
    QTest::newRow("installation: package bare")
        << 30094 << QStringList{"com.example.app", "12", "/pc/a.apk", "200012", "3"} << qint64(30094)
        << QByteArray("{\"cmd\":\"installation\",\"packageName\":com.example.app,\"versionCode\":12}$")
        << QStringList{"com.example.app", "12", "/pc/a.apk", "200012", "3"};
    QTest::newRow("installation: four values") << 30094 << QStringList{"com.a", "1", "/a.apk", "1"} << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("installation: crafted package") << 30094 << QStringList{"a,\"x\":1", "1", "/a.apk", "1", "0"} << qint64(0) << QByteArray() << QStringList();
    // "1.2" is refused: the version is also written bare and must be a whole number.
    QTest::newRow("installation: version not a number") << 30094 << QStringList{"com.a", "1.2", "/a.apk", "1", "0"} << qint64(0) << QByteArray() << QStringList();
    QTest::newRow("uninstallation") << 30095 << QStringList{"com.example.app"} << qint64(30095)
                                    << QByteArray("{\"cmd\":\"uninstallation\",\"packageName\":com.example.app}$") << QStringList{"com.example.app"};
    // This name would close both the object and the message, and the rest would be read as a new
    // message.
    QTest::newRow("uninstallation: crafted package") << 30095 << QStringList{"a}$"} << qint64(0) << QByteArray() << QStringList();
}

void AgentTransfersTest::builders()
{
    QFETCH(int, code);
    QFETCH(QStringList, args);
    QFETCH(qint64, recordCode);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, arguments);
    const STUSKTREQ request = buildFor(code, args);
    // A type of 0 marks a refused request. Its other fields are not compared, as nothing may be
    // sent from it.
    if (recordCode == 0) {
        QCOMPARE(request.type, qint64(0));
        return;
    }
    QCOMPARE(request.type, qint64(5000));
    QCOMPARE(request.code, recordCode);
    QCOMPARE(request.text.toUtf8(), text);
    QCOMPARE(request.arguments, arguments);
    // The SMS request also keeps its eight values unescaped, and the results of the dialogue give
    // them back, as smsSendToThreeResentPerReady checks.
    if (code == TRADE_PHONE_ANDROID_SMS_SEND)
        QCOMPARE(request.extra, args);
}

void AgentTransfersTest::uploadChunks_data()
{
    QTest::addColumn<QByteArray>("file");
    // Sizes counted in bytes of the file, not in escaped bytes: 250,000 is 102,400 + 102,400 +
    // 45,200, however much longer the pieces become on the wire.
    QTest::addColumn<QList<qint64>>("pieces");

    QByteArray big(250000, 'a');
    QTest::newRow("250,000 bytes") << big << QList<qint64>{102400, 102400, 45200};
    // An empty file gives no chunk at all; the first step is already End.
    QTest::newRow("empty") << QByteArray() << QList<qint64>{};
    QTest::newRow("# and $ bytes") << QByteArray("a#b$c$$##", 9) << QList<qint64>{9};
    // Every byte value, markers at the edges of sixteen-byte blocks and in a tail shorter than one.
    QByteArray mixed;
    // 7 shares no factor with 256, so any 256 bytes in a row hold every value once. 4099 is 256
    // blocks of sixteen and a tail of three bytes.
    for (int i = 0; i < 4099; ++i)
        mixed += char((i * 7) % 256);
    // Even places get "#" and odd ones "$": 15 and 16 put a marker on each side of a block edge,
    // 4095 and 4096 do so at the start of the tail, and 4098 is the last byte.
    for (int at : {0, 15, 16, 31, 32, 33, 4095, 4096, 4098})
        mixed[at] = at % 2 ? '$' : '#';
    QTest::newRow("markers in every place") << mixed << QList<qint64>{4099};
    QTest::newRow("only markers") << QByteArray(40, '$') << QList<qint64>{40};
    // Markers counted in bulk: far more of them in a chunk than a byte can count.
    QByteArray dense(250000, '#');
    // Each third byte is "$" and the others "#", so all 102,400 bytes of a full chunk need an
    // escape and the piece doubles to 204,800 bytes.
    for (int i = 0; i < dense.size(); i += 3)
        dense[i] = '$';
    QTest::newRow("a file of markers") << dense << QList<qint64>{102400, 102400, 45200};
    // Bytes at random: markers alone, in pairs and runs, anywhere in a block and across blocks.
    QByteArray random(300000, Qt::Uninitialized);
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(17);
    generator.fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    // Writes a pair of equal markers at each step, "$$" at every third place and "##" at the
    // others. The last step is at 299,100, so i + 1 stays inside the array.
    for (int i = 0; i < random.size(); i += 997)
        random[i + 1] = random[i] = i % 3 ? '#' : '$';
    QTest::newRow("random bytes") << random << QList<qint64>{102400, 102400, 95200};
}

void AgentTransfersTest::uploadChunks()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<qint64>, pieces);
    // QBuffer works on the array it is given and does not copy it, so file must outlive the
    // buffer.
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    UploadChunker chunker(&buffer, file.size(), APFileUpload::chunkBytes);
    QList<qint64> seen;
    QByteArray wire;
    QByteArray piece;
    qint64 n = 0;
    UploadChunker::Step step;
    // Each step fills piece with escaped bytes and n with the file bytes they stand for; progress
    // can be counted in n without unescaping.
    while ((step = chunker.next(&piece, &n)) == UploadChunker::Chunk) {
        seen << n;
        wire += piece;
    }
    // The loop also stops on ReadFailed, so the step has to be compared: the pieces alone would
    // not show why it ended.
    QCOMPARE(step, UploadChunker::End);
    QCOMPARE(seen, pieces);
    // A plain "$" ends a message for the agent, so one inside a piece would cut the file short
    // there. The closing one is not the chunker's to add.
    QVERIFY(!wire.contains('$'));
    QCOMPARE(fakeagent::unescape(wire), file);
}

void AgentTransfersTest::uploadReadFailureEndsWithoutDollar()
{
    // The disk gives 150,000 of the 250,000 bytes: the first chunk goes, the second read fails.
    FailingDevice disk(150000);
    UploadChunker chunker(&disk, 250000, APFileUpload::chunkBytes);
    QByteArray piece;
    qint64 n = 0;
    QCOMPARE(chunker.next(&piece, &n), UploadChunker::Chunk);
    QCOMPARE(n, qint64(102400));
    // 47,600 good bytes are left for a chunk of 102,400. The chunker must not pass them on as a
    // short chunk or say End, because End means that the whole file was read.
    QCOMPARE(chunker.next(&piece, &n), UploadChunker::ReadFailed);
}

void AgentTransfersTest::readAheadDeliversEveryPiece_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("slowTaker");
    // Depth is how many pieces may wait in the queue. At 1 the two sides have to alternate, which
    // is where one waiting for the other shows soonest.
    for (int depth : {1, 2, 8}) {
        QTest::addRow("depth %d, taken at once", depth) << depth << false;
        QTest::addRow("depth %d, taken slowly", depth) << depth << true;
    }
}

// The reading thread against a taker that empties the queue at once (it then waits for `ready`)
// or lets it fill (the reader then waits for room): every piece comes, in order, then End, and
// neither side waits for the other for ever.
void AgentTransfersTest::readAheadDeliversEveryPiece()
{
    QFETCH(int, depth);
    QFETCH(bool, slowTaker);
    // 40,007 bytes in chunks of 1000 make 41 pieces, the last one of 7 bytes: far more than the
    // deepest queue of 8, so a slow taker makes the reader wait for room.
    QByteArray file(40 * 1000 + 7, Qt::Uninitialized);
    // The pattern repeats after 251 bytes, which does not divide 1000, so no two full pieces are
    // alike and a swapped or repeated one shows. Values 35 and 36 also bring "#" and "$" into it.
    for (int i = 0; i < file.size(); ++i)
        file[i] = char(i * 31 % 251);
    QBuffer buffer(&file);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    UploadChunker chunker(&buffer, file.size(), 1000);
    // Atomic because the callback may run on the reading thread while the test's thread reads the
    // count.
    std::atomic<int> readyCalls{0};
    // Declared after the buffer, the chunker and the counter, so it is destroyed before them and
    // its thread can't use something already gone.
    UploadReadAhead readAhead(&chunker, [&] { ++readyCalls; }, depth);
    QByteArray wire;
    UploadReadAhead::Piece piece;
    QElapsedTimer timer;
    timer.start();
    // The time limit ends the loop if pieces stop coming, so a stall shows as a failed comparison
    // below.
    while (timer.elapsed() < 10000) {
        if (slowTaker)
            QThread::usleep(200);
        // take() does not block: false means that nothing is ready yet, so the loop pauses briefly
        // and asks again.
        if (!readAhead.take(&piece)) {
            QThread::usleep(50);
            continue;
        }
        if (piece.step != UploadChunker::Chunk)
            break;
        wire += piece.bytes;
    }
    QCOMPARE(piece.step, UploadChunker::End);
    QCOMPARE(fakeagent::unescape(wire), file);
    // Only a taker that finds the queue empty is sure to need the call. A slow one may find a
    // piece waiting each time, so nothing is asked of the count there.
    if (!slowTaker)
        QVERIFY(readyCalls > 0);
}

void AgentTransfersTest::backupFileChecks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("sound");
    // Counting does not depend on soundness, so damaged rows have a count too. Messages are
    // counted once closed: the cut record in "truncated" is left out, giving 1. Contacts are
    // counted by their opening: the unclosed block gives 1 and the nested pair 2.
    QTest::addColumn<int>("count");

    const int msg = int(BackupFileKind::Messages);
    const int contacts = int(BackupFileKind::Contacts);
    QTest::newRow("messages") << QByteArray("[{\"body\":\"a #&1 #@\"},{\"body\":\"b\"}]$") << msg << true << 2;
    QTest::newRow("truncated") << QByteArray("[{\"body\":\"a\"},{\"bo") << msg << false << 1;
    // "$" may only stand at the end. Inside a text it would have been written as "#@", so a plain
    // one marks a damaged file.
    QTest::newRow("inner $") << QByteArray("[{\"body\":\"a$\"}]$") << msg << false << 1;
    QTest::newRow("bad escape") << QByteArray("[{\"body\":\"#x\"}]$") << msg << false << 1;
    // The "#" has no letter of an escape after it, only the closing "$", so the escape is
    // incomplete.
    QTest::newRow("# at the end") << QByteArray("[]#$") << msg << false << 0;
    QTest::newRow("empty") << QByteArray() << msg << false << 0;
    QTest::newRow("contacts") << QByteArray("Begin\nnames:a;b;;\nphone:2;1;\nEnd\nBegin\nEnd\n$") << contacts << true << 2;
    // A lone "$" is a sound contacts file with no one in it, whereas a file of no bytes at all is
    // damaged.
    QTest::newRow("no contacts") << QByteArray("$") << contacts << true << 0;
    QTest::newRow("unclosed block") << QByteArray("Begin\nnames:a;;;\n$") << contacts << false << 1;
    // The phone line comes after the block's End, so it belongs to no contact.
    QTest::newRow("line outside a block") << QByteArray("Begin\nEnd\nphone:1;2;\n$") << contacts << false << 1;
    QTest::newRow("nested block") << QByteArray("Begin\nBegin\nEnd\nEnd\n$") << contacts << false << 2;
}

void AgentTransfersTest::backupFileChecks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(bool, sound);
    QFETCH(int, count);
    // Both checks get the same bytes, still in their escaped form with the closing "$".
    QCOMPARE(isSoundBackupFile(bytes, BackupFileKind(kind)), sound);
    QCOMPARE(backupRecordCount(bytes, BackupFileKind(kind)), count);
}

void AgentTransfersTest::mediaResumeSendsTheFileEscaped_data()
{
    QTest::addColumn<QByteArray>("file");
    QByteArray random(250000, '\0');
    // These bytes differ from run to run, unlike those of the large file below, which come from a
    // fixed seed.
    for (char &c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    QTest::newRow("250,000 random bytes") << random;
    // More than the kernel's buffers hold: pieces go partly straight out, partly through the socket.
    QByteArray large(8 << 20, Qt::Uninitialized);
    QRandomGenerator generator(8);
    generator.fillRange(reinterpret_cast<quint32 *>(large.data()), large.size() / 4);
    QTest::newRow("8 MB random bytes") << large;
    // The agent then gets a message that is only the closing "$".
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only # and $") << QByteArray("$$##$#", 6);
}

void AgentTransfersTest::mediaResumeSendsTheFileEscaped()
{
    QFETCH(QByteArray, file);
    const QString path = m_dir->filePath(QStringLiteral("up.bin"));
    writeFile(path, file);
    // The values are the path on the phone, the local file, the scan flag, the code for the result
    // and a last value that is only handed back.
    send(TRADE_PHONE_ANDROID_MEDIA_RESUME, {"sdcard/music/up.bin", path, "false", "60032", "-1"});
    QVERIFY(waitIdle());
    const auto got = results();
    QCOMPARE(got.size(), 1);
    QVERIFY(!got.at(0).first);
    // The result carries the caller's 60032 and not the 30048 that picked the request, so whoever
    // asked can tell its own transfer apart.
    QCOMPARE(got.at(0).second.code, 60032);
    QCOMPARE(got.at(0).second.args, (QStringList{"sdcard/music/up.bin", path, "-1"}));
    const QList<FakeAgentMessage> all = m_agent.messages();
    // The command is one message and the whole file a second, however many pieces the file was
    // sent in.
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).command, QStringLiteral("media_resume"));
    QCOMPARE(all.at(1).unescaped, file);
    // Each "$" of the file has to arrive as "#@", leaving just the closing one in the raw bytes.
    QCOMPARE(all.at(1).raw.count('$'), 1);
}

// The media upload sends its command before it finds that the file can't be read. The restores
// differ here: they check the file first and send nothing, as damagedRestoreFileSendsNothing
// shows.
void AgentTransfersTest::uploadOfUnreadableFileEndsWithError()
{
    send(TRADE_PHONE_ANDROID_MEDIA_RESUME, {"sdcard/image/x.jpg", m_dir->filePath("missing.jpg"), "false", "60027", "-1"});
    QVERIFY(waitIdle());
    const auto got = results();
    QCOMPARE(got.size(), 1);
    QVERIFY(got.at(0).first);
    QCOMPARE(m_agent.messages().size(), 1);   // the command only: no "$" for a file never read
}

void AgentTransfersTest::installRefusalAndUninstall()
{
    const QString apk = m_dir->filePath(QStringLiteral("a.apk"));
    // Holds both marker bytes, so the check of the received file below also covers their escaping.
    writeFile(apk, "PK\x03\x04#$");
    // The first answer lets the file go out, and the second judges it. A state of "0" has to come
    // back as an error with the agent's own reply kept.
    m_agent.answerSteps(QStringLiteral("installation"), {FakeAgentReply::ready(), FakeAgentReply::raw("{\"state\":\"0\"}$")});
    send(TRADE_PHONE_ANDROID_WIFI_INSTALL_APP, {"com.example.app", "3", apk, "200012", "1"});
    QVERIFY(waitIdle());
    auto got = results();
    QCOMPARE(got.size(), 1);
    QVERIFY(got.at(0).first);
    QCOMPARE(got.at(0).second.reply, QByteArray("{\"state\":\"0\"}$"));
    QCOMPARE(got.at(0).second.args.value(4), QStringLiteral("1"));
    // value(1) gives an empty message if the file never came, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(m_agent.messages().value(1).unescaped, QByteArray("PK\x03\x04#$"));

    // Drops the install's result, so that results() holds only the uninstall's.
    m_spy->clear();
    FakeAgentScript script;
    const QList<QByteArray> sent{"{\"progress\":1}$", "{\"state\":\"success\"}$"};
    // The first message is 15 bytes long with its "$", so the cut falls exactly between the two.
    script.steps << FakeAgentReply::raw(sent.at(0) + sent.at(1)).split({15});
    m_agent.setScript(QStringLiteral("uninstallation"), script);
    send(TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP, {"com.example.app"});
    QVERIFY(waitIdle());
    got = results();
    QCOMPARE(got.size(), 1);
    QVERIFY(!got.at(0).first);
    // The reply is the read that brought the success: the progress may have come with it or before.
    const QList<QByteArray> replied = agentMessages(got.at(0).second.reply);
    QVERIFY(!replied.isEmpty() && replied.size() <= sent.size());
    // Compares with the last messages sent: one replied message must be the success, two must be
    // the progress and the success in that order.
    QCOMPARE(replied, sent.mid(sent.size() - replied.size()));
    QCOMPARE(got.at(0).second.args, QStringList{"com.example.app"});
}

void AgentTransfersTest::mediaBackupCompletesOnlyAtDollar()
{
    QByteArray picture(300000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i % 251);
    // Puts both markers side by side in the picture; they also occur singly, as the pattern passes
    // through 35 and 36.
    picture.replace(1000, 4, "#$#$");
    m_agent.setSplitGapMs(30);
    const QByteArray escaped = fakeagent::escape(picture) + '$';
    // Three pieces, cut at 10 and 200,000. Escaping leaves no "$" in the picture, so only the last
    // piece has one, and a request that took a pause for the end would report too early.
    m_agent.answer(QStringLiteral("media_backup"), FakeAgentReply::raw(escaped).split({10, 200000}));
    send(TRADE_PHONE_ANDROID_MEDIA_BACKUP, {"sdcard/DCIM/a.jpg", "/pc/out", "60028"});
    QVERIFY(waitIdle());
    const auto got = results();
    QCOMPARE(got.size(), 1);
    QVERIFY(!got.at(0).first);
    QCOMPARE(got.at(0).second.code, 60028);
    // The reply is what came over the wire, still escaped and with its "$"; it is not unescaped on
    // the way.
    QCOMPARE(got.at(0).second.reply, escaped);
    QCOMPARE(got.at(0).second.args, (QStringList{"sdcard/DCIM/a.jpg", "/pc/out"}));
}

void AgentTransfersTest::smsSendToThreeResentPerReady()
{
    FakeAgentScript script;
    // The first ready answers the command, so the body is sent. The second answers the body, so
    // the same body is sent again. Only then comes a progress report, which leads to the query,
    // the report of -1 and the finish.
    script.steps << FakeAgentReply::ready() << FakeAgentReply::ready() << FakeAgentReply::message("{\"current\":1}");
    script.followUps.insert(QStringLiteral("progress_query"), {FakeAgentReply::message("{\"current\":-1}")});
    script.followUps.insert(QStringLiteral("finish"), {FakeAgentReply::message("{\"state\":\"success\"}")});
    m_agent.setScript(QStringLiteral("sms_send"), script);
    const QStringList args{"hello", "111;222;333", "0", "1;2;3", "A;B;C", "a;b;c", ";;", "-1"};
    send(TRADE_PHONE_ANDROID_SMS_SEND, args);
    QVERIFY(waitIdle());
    const QList<FakeAgentMessage> all = m_agent.messages();
    QStringList kinds;
    // The body has no command of its own, so it is shown by its addresses. All three numbers must
    // be there both times.
    for (const FakeAgentMessage &m : all)
        kinds << (m.command.isEmpty() ? QString::fromUtf8(m.fields.value("addresses").toString().toUtf8()) : m.command);
    QCOMPARE(kinds, (QStringList{"sms_send", "111;222;333", "111;222;333", "progress_query", "finish"}));
    const auto got = results();
    QCOMPARE(got.size(), 3);   // progress, the end report, the final answer
    for (const auto &r : got) {
        QVERIFY(!r.first);
        QCOMPARE(r.second.args, args);
    }
    QCOMPARE(got.at(1).second.reply, QByteArray("{\"current\":-1}$"));
    QCOMPARE(got.at(2).second.reply, QByteArray("{\"state\":\"success\"}$"));
}

void AgentTransfersTest::backupWritesTheAgentBytesWhole()
{
    writeFile(m_dir->filePath("msg.bak"), "an older backup");
    // Both backups are started before either has ended, so they also must not mix their files or
    // their results.
    send(TRADE_PHONE_ANDROID_SMS_BACKUP, {});
    send(TRADE_PHONE_ANDROID_CALLLOGS_BACKUP, {});
    QVERIFY(waitIdle());
    const QByteArray sms = fakeagent::escape(m_agent.backupData("sms_backup")) + '$';
    const QByteArray calls = fakeagent::escape(m_agent.backupData("calllogs_backup")) + '$';
    QCOMPARE(readAll(m_dir->filePath("msg.bak")), sms);
    QCOMPARE(readAll(m_dir->filePath("calllog.bak")), calls);
    // 0x0077 covers the group and other bits of Qt's permission flags, so only the owner may have
    // rights to the file, which holds private messages.
    QCOMPARE(QFileInfo(m_dir->filePath("msg.bak")).permissions() & 0x0077, QFileDevice::Permissions());
    // Only the two backups may be left, with no working file beside them.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
    QList<QByteArray> smsReplies;
    for (const auto &r : results()) {
        QVERIFY(!r.first);
        // Results of the two dialogues may come mixed, so they are sorted by code before their
        // order is checked.
        if (r.second.code == TRADE_PHONE_ANDROID_SMS_BACKUP)
            smsReplies << r.second.reply;
    }
    // The total, two progress reports, the end report (once the file is written), the data.
    QCOMPARE(smsReplies.size(), 5);
    QVERIFY(smsReplies.at(0).startsWith("{\"total\":"));
    QCOMPARE(smsReplies.at(3), QByteArray("{\"current\":-1}$"));
    QCOMPARE(smsReplies.at(4), sms);
}

void AgentTransfersTest::cancelledBackupLeavesOlderFileUntouched()
{
    writeFile(m_dir->filePath("msg.bak"), "an older backup");
    // Leaves 300 ms between the two reads of the data, time enough to clear the flag below.
    m_agent.setSplitGapMs(300);
    FakeAgentScript script;
    script.steps << FakeAgentReply::message("{\"total\":3}");
    script.followUps.insert(QStringLiteral("progress_query"), {FakeAgentReply::message("{\"current\":-1}")});
    // The data comes in two reads, far apart: the cancel falls between them.
    script.followUps.insert(QStringLiteral("finish"), {FakeAgentReply::message("[{\"body\":\"a\"}]").split({5})});
    m_agent.setScript(QStringLiteral("sms_backup"), script);
    send(TRADE_PHONE_ANDROID_SMS_BACKUP, {});
    // Cancelling before this point would end the exchange before any data was asked for, which is
    // a different case.
    QVERIFY(m_agent.waitForCommand(QStringLiteral("finish")));
    // Clearing the flag is the cancel itself; the running backup has to notice it.
    transferRunFlags[TransferSmsBackup] = false;
    QVERIFY(waitIdle());
    QCOMPARE(readAll(m_dir->filePath("msg.bak")), QByteArray("an older backup"));
    // Hidden files are listed too, so a working file left under a dotted name would be found.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"msg.bak"});
    for (const auto &r : results())
        QVERIFY(r.second.reply != "{\"current\":-1}$");   // never reported finished
}

void AgentTransfersTest::backupInPiecesIsReadAsMessages_data()
{
    // Pieces of one byte split every message and escape, while 300 bytes can hold a short report
    // whole.
    QTest::addColumn<int>("pieceBytes");
    for (int bytes : {1, 2, 7, 19, 300})
        QTest::addRow("pieces of %d bytes", bytes) << bytes;
}

// The agent's replies cut into pieces of every size: one progress query per report, the end report
// once, and the file written whole from the data alone.
void AgentTransfersTest::backupInPiecesIsReadAsMessages()
{
    QFETCH(int, pieceBytes);
    writeFile(m_dir->filePath("msg.bak"), "an older backup");
    // Records that speak of "current" and "total" themselves, with "#" and "$" to escape.
    QByteArray data = "[";
    // 40 records, each with text that looks like a report. If the dialogue searched the data for
    // such words, it would send extra queries or end early.
    for (int i = 0; i < 40; ++i)
        data += QByteArray(i ? "," : "") + "{\"body\":\"{current} #" + QByteArray::number(i) + " $5 total\",\"date\":\"1\"}";
    data += "]";
    m_agent.setBackupData(QStringLiteral("sms_backup"), data);
    m_agent.trickle(QStringLiteral("sms_backup"), 1, pieceBytes);
    send(TRADE_PHONE_ANDROID_SMS_BACKUP, {});
    // One byte at a time takes far longer than the usual wait, so the limit is a minute here.
    QVERIFY(waitIdle(60000));
    const QByteArray escaped = fakeagent::escape(data) + '$';
    QCOMPARE(readAll(m_dir->filePath("msg.bak")), escaped);
    QStringList sent;
    for (const FakeAgentMessage &m : m_agent.messages())
        sent << m.command;
    // The total and the reports of 20 and 40 each lead to one query; the report of -1 leads to the
    // finish. An extra query would mean that half a message was taken for a whole one.
    QCOMPARE(sent, (QStringList{"sms_backup", "progress_query", "progress_query", "progress_query", "finish"}));
    QList<QByteArray> replies;
    for (const auto &r : results()) {
        QVERIFY(!r.first);
        replies << r.second.reply;
    }
    // The total equals the 40 records, and each report appears once and whole, whatever the size
    // of the pieces.
    QCOMPARE(replies, (QList<QByteArray>{"{\"total\":40}$", "{\"current\":20}$", "{\"current\":40}$",
                                         "{\"current\":-1}$", escaped}));
}

void AgentTransfersTest::unfinishedBackupLeavesOlderFileUntouched_data()
{
    // The agent's answers to the finish command; the next column holds its answers to the progress
    // query, so a row can break the dialogue before or after the end report.
    QTest::addColumn<QList<FakeAgentReply>>("afterFinish");
    QTest::addColumn<QList<FakeAgentReply>>("progress");
    const QList<FakeAgentReply> endReport{FakeAgentReply::message("{\"current\":-1}")};
    // The data has no closing "$" when the connection ends, so it can't be taken as complete.
    QTest::newRow("closed before the data's end")
        << QList<FakeAgentReply>{FakeAgentReply::raw("[{\"body\":\"a\"}").thenClose()} << endReport;
    QTest::newRow("error instead of the data") << QList<FakeAgentReply>{FakeAgentReply::error()} << endReport;
    // Cut after 5 bytes, so the first read alone does not show that this is an exception.
    QTest::newRow("exception cut in two")
        << QList<FakeAgentReply>{FakeAgentReply::exception("disk full").split({5})} << endReport;
    // Properly closed by "$", but "#x" is no escape. The ending alone does not make the data good:
    // it is checked before it takes the older file's place.
    QTest::newRow("damaged escape in the data")
        << QList<FakeAgentReply>{FakeAgentReply::raw("[{\"body\":\"#x\"}]$")} << endReport;
    // A report the dialogue has no place for is no data, however it ends.
    QTest::newRow("a stray message before the end report")
        << QList<FakeAgentReply>{FakeAgentReply::message("[{\"body\":\"a\"}]")}
        << QList<FakeAgentReply>{FakeAgentReply::raw("{\"current\":1}${\"state\":\"done\"}$").split({8})};
    // The report breaks off before its "$", so the finish is never reached and needs no answers.
    QTest::newRow("no end report, then closed")
        << QList<FakeAgentReply>{} << QList<FakeAgentReply>{FakeAgentReply::raw("{\"current\":1").thenClose()};
}

// However the exchange breaks off, the older file stays as it was and no end is reported.
void AgentTransfersTest::unfinishedBackupLeavesOlderFileUntouched()
{
    QFETCH(QList<FakeAgentReply>, afterFinish);
    QFETCH(QList<FakeAgentReply>, progress);
    writeFile(m_dir->filePath("msg.bak"), "an older backup");
    FakeAgentScript script;
    script.steps << FakeAgentReply::message("{\"total\":1}");
    script.followUps.insert(QStringLiteral("progress_query"), progress);
    script.followUps.insert(QStringLiteral("finish"), afterFinish);
    m_agent.setScript(QStringLiteral("sms_backup"), script);
    send(TRADE_PHONE_ANDROID_SMS_BACKUP, {});
    QVERIFY(waitIdle());
    QCOMPARE(readAll(m_dir->filePath("msg.bak")), QByteArray("an older backup"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"msg.bak"});
    // The total may have been reported before the break, so only the last result has to be the
    // error.
    const auto got = results();
    QVERIFY(!got.isEmpty());
    QVERIFY(got.last().first);   // ended in error
    for (const auto &r : got)
        QVERIFY(r.second.reply != "{\"current\":-1}$");
}

void AgentTransfersTest::restoreSendsTheFileAndReportsTheCount()
{
    // The files already hold the wire form, "#&" and "#@" included, and are sent as they are.
    // Escaping them again would turn "#&" into "#&&".
    const QByteArray msg = "[{\"body\":\"a #&1\"},{\"body\":\"b\"},{\"body\":\"c #@\"}]$";
    const QByteArray contacts = "Begin\nnames:Li;;;\nEnd\nBegin\nEnd\n$";
    const QByteArray calls = "[{\"new\":\"0\"},{\"new\":\"1\"}]$";
    writeFile(m_dir->filePath("msg.bak"), msg);
    writeFile(m_dir->filePath("contact.bak"), contacts);
    writeFile(m_dir->filePath("calllog.bak"), calls);
    // The three restores run side by side, so both the messages and the results are sorted by
    // request before they are compared.
    send(TRADE_PHONE_ANDROID_CONTACT_IMPORT, {"true", m_dir->path()});
    send(TRADE_PHONE_ANDROID_SMS_IMPORT, {"200", m_dir->path()});
    send(TRADE_PHONE_ANDROID_CALLLOGS_IMPORT, {});
    QVERIFY(waitIdle());
    QHash<QString, QByteArray> restored;
    for (const FakeAgentMessage &m : m_agent.messages()) {
        // The message with the file has no command of its own; the command that opened its
        // connection tells which restore it belongs to.
        if (m.command.isEmpty())
            restored.insert(m.connectionCommand, m.raw);
    }
    QCOMPARE(restored.value("sms_import"), msg);
    QCOMPARE(restored.value("contact_import"), contacts);
    QCOMPARE(restored.value("calllogs_import"), calls);
    QHash<int, QList<QByteArray>> replies;
    for (const auto &r : results()) {
        QVERIFY(!r.first);
        replies[r.second.code] << r.second.reply;
    }
    // Three messages are reported as 1, then 3, then the end as -1. The other two files hold two
    // records each, so their second report is 2.
    QCOMPARE(replies.value(30023), (QList<QByteArray>{"{\"current\":1}$", "{\"current\":3}$", "{\"current\":-1}$"}));
    QCOMPARE(replies.value(30001).value(1), QByteArray("{\"current\":2}$"));
    QCOMPARE(replies.value(30079).value(1), QByteArray("{\"current\":2}$"));
}

void AgentTransfersTest::damagedRestoreFileSendsNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");   // "<missing>": no file; "<unreadable>": mode 000
    QTest::newRow("truncated msg.bak") << "msg.bak" << QByteArray("[{\"body\":\"a\"},{\"bo");
    QTest::newRow("inner $") << "msg.bak" << QByteArray("[{\"body\":\"$\"}]$");
    QTest::newRow("bad escape") << "msg.bak" << QByteArray("[{\"body\":\"#1\"}]$");
    QTest::newRow("unclosed block") << "contact.bak" << QByteArray("Begin\nnames:a;;;\n$");
    QTest::newRow("empty") << "calllog.bak" << QByteArray();
    QTest::newRow("missing") << "calllog.bak" << QByteArray("<missing>");
    QTest::newRow("unreadable") << "msg.bak" << QByteArray("<unreadable>");
}

void AgentTransfersTest::damagedRestoreFileSendsNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir->filePath(file);
    if (bytes != "<missing>")
        writeFile(path, bytes == "<unreadable>" ? QByteArray("[]$") : bytes);
    // The file is written first and loses all its rights afterwards. A user such as root can open
    // it anyway, and the row is then skipped since it can't show anything.
    if (bytes == "<unreadable>") {
        QFile::setPermissions(path, QFileDevice::Permissions());
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
    }
    const int code = file == "msg.bak" ? 30023 : file == "contact.bak" ? 30001 : 30079;
    // The contact restore wants a flag first and the SMS restore a total. For call logs the values
    // are not used, as send() passes none on.
    send(code, code == 30001 ? QStringList{"true", m_dir->path()} : QStringList{"200", m_dir->path()});
    QVERIFY(waitIdle());
    // The file is checked before anything goes out, so the agent doesn't even see the command and
    // can't begin a restore that has no data.
    QCOMPARE(m_agent.messages().size(), 0);
    const auto got = results();
    QCOMPARE(got.size(), 1);
    QVERIFY(got.at(0).first);
    QCOMPARE(got.at(0).second.code, code);
    // A missing or unreadable file gets the same reply as a damaged one.
    QCOMPARE(got.at(0).second.reply, QByteArray(backupFileDamagedReply));
}

void AgentTransfersTest::cancelledRestoreEndsAtNextMessage()
{
    writeFile(m_dir->filePath("msg.bak"), "[{\"body\":\"a\"}]$");
    m_agent.setSplitGapMs(300);
    FakeAgentScript script;
    // The first report is 14 bytes long with its "$", so the cut falls between it and the end
    // report, which follows 300 ms later.
    script.steps << FakeAgentReply::ready() << FakeAgentReply::raw("{\"current\":1}${\"current\":-1}$").split({14});
    // The query gets no answer of its own, so the only message still to come is the end report.
    script.followUps.insert(QStringLiteral("progress_query"), {});
    m_agent.setScript(QStringLiteral("sms_import"), script);
    send(TRADE_PHONE_ANDROID_SMS_IMPORT, {"200", m_dir->path()});
    // Waits for the first report, so that the cancel falls in the gap before the end report.
    QVERIFY(QTest::qWaitFor([this] { return m_spy->size() == 1; }, 5000));
    // A backup's cancel does not touch a restore; the restore's own does.
    transferRunFlags[TransferSmsBackup] = false;
    // The thread sees this when the next message arrives, and then stops without passing that
    // message on.
    transferRunFlags[TransferSmsRestore] = false;
    QVERIFY(waitIdle());
    // Still just the first report: a cancelled restore must not be shown as finished.
    QCOMPARE(m_spy->size(), 1);
}

// Makes a QCoreApplication without a GUI, which is enough for the event queue that brings the
// results to the test's thread.
QTEST_GUILESS_MAIN(AgentTransfersTest)
#include "tst_agenttransfers.moc"
