// The adb host-protocol client against the fake adb server: the bytes it sends, the frames it
// turns into BMP files, and every way the server can fail it (each ends in one empty path).
#include "device/adbclient.h"
#include "fakes/fakeadbserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using testsupport::FakeAdbServer;
using testsupport::FakeAdbServerScript;

namespace {

// Assembles a little-endian 32-bit value whatever the host's byte order, as the bytes 36 00 00 00
// give 54. Reading through uchar keeps bytes of 0x80 and above from being sign-extended. Nothing
// checks the range, so at + 4 must lie within b.
quint32 le32(const QByteArray &b, int at)
{
    const auto *u = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// A frame whose every pixel tells its row and column: R = row, G = column, B = 0x5a, A = 0xff.
QByteArray rgbaPattern(int width, int height)
{
    // Left uninitialized because the loops below write all width * height * 4 bytes. Rows and
    // columns keep just their low eight bits, so the pattern repeats after 256.
    QByteArray out(width * height * 4, Qt::Uninitialized);
    char *p = out.data();
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            *p++ = char(r);
            *p++ = char(c);
            *p++ = char(0x5a);
            *p++ = char(0xff);
        }
    }
    return out;
}

// Blue comes before green here, unlike in the pixel. The offsets are bit positions in a
// little-endian pixel, so 0, 8 and 16 select the first, second and third byte that rgbaPattern
// writes: red, green, blue.
const QList<quint32> rgbaChannels{0, 8, 16, 8, 8, 8, 24, 8};  // red, blue, green, alpha: offset, length

} // namespace

// A test scripts the fake server, drives a client through run() and then looks at the returned
// path, the BMP file or what the server recorded. Client and server share this thread, so an
// exchange advances only while an event loop runs, which the spy's wait() provides.
class AdbClientTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row.
    void requestsOnTheWire_data();
    void requestsOnTheWire();
    void shortHeaderFrame();
    void rgbaFrameRowsAndChannels();
    void rowPadding();
    void failures_data();
    void failures();
    void refused();
    void silentServerHitsTheTimeLimit();
    void everySplitPoint();
    void statusAndHeaderPrefixes();
    void unwritableFileGivesEmptyPath();
    void secondExchangeRunsAfterTheFirst();

private:
    // Runs one exchange to its end and returns the path the client signalled, which is empty on
    // failure. Misbehaviour of the exchange itself comes back as a text in angle brackets, so it
    // can match neither m_path nor the empty string a failure test expects.
    QString run(AdbClient &client, const QByteArray &serial = QByteArray(), int waitMs = 300000);

    std::unique_ptr<FakeAdbServer> m_server;
    // Lives as long as the test object, so files outlast a single test; init() removes the shot
    // for that reason.
    QTemporaryDir m_dir;
    QString m_path;
};

// Qt Test calls this before each test function and each data row, so no script, connection count
// or recorded request carries over. The default server must be set here because the port belongs
// to the new server.
void AdbClientTest::init()
{
    m_server = std::make_unique<FakeAdbServer>();
    QVERIFY(m_server->listen() != 0);
    AdbClient::setDefaultServer(QHostAddress::LocalHost, m_server->port());
    m_path = m_dir.filePath(QStringLiteral("shot.bmp"));
    QFile::remove(m_path);
}

QString AdbClientTest::run(AdbClient &client, const QByteArray &serial, int waitMs)
{
    // The spy has to exist before the request, or an early signal would be missed. wait() reports
    // only signals that arrive while it runs, so a result emitted inside requestFramebuffer()
    // itself would end as "<no signal>".
    QSignalSpy done(&client, &AdbClient::SignalSendImage);
    if (!client.requestFramebuffer(FrameFormat(), QByteArrayLiteral("framebuffer:"), serial, m_path))
        return QStringLiteral("<refused>");
    if (!done.wait(waitMs))
        return QStringLiteral("<no signal>");
    // Exactly one end, also when the server's close comes after it.
    QTest::qWait(20);
    if (done.count() != 1)
        return QStringLiteral("<%1 signals>").arg(done.count());
    return done.at(0).at(0).toString();
}

void AdbClientTest::requestsOnTheWire_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("sent");
    // The four hex digits count the bytes of the request after them: 0x0012 is 18 for
    // "host:transport-any", 0x000c is 12 for "framebuffer:". With the final zero byte that makes 4
    // + 18 + 4 + 12 + 1 = 39. The explicit length is needed because a QByteArray built from a
    // plain literal would stop at that zero.
    QTest::newRow("any phone") << QByteArray()
                               << QByteArray("0012host:transport-any" "000cframebuffer:" "\0", 39);
    // "host:transport:" has 15 characters and the serial 16, together 31 or 0x001f; the whole is 4
    // + 31 + 4 + 12 + 1 = 52 bytes.
    QTest::newRow("with serial") << QByteArray("0123456789ABCDEF")
                                 << QByteArray("001fhost:transport:0123456789ABCDEF" "000cframebuffer:" "\0", 52);
}

void AdbClientTest::requestsOnTheWire()
{
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, sent);
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header16(2, 2);
    script.pixels = QByteArray(8, '\0');
    m_server->setScript(script);
    AdbClient client;
    QCOMPARE(run(client, serial), m_path);
    // value(0) yields an empty array when nothing was recorded, so the comparison fails instead of
    // running out of range.
    QCOMPARE(m_server->received().value(0), sent);
}

void AdbClientTest::shortHeaderFrame()
{
    // 480 x 800 in 5-6-5: pure red (0xF800) everywhere but the first pixel, which is pure blue.
    QByteArray pixels;
    // Pixels are little-endian: 0x001F, blue's five low bits, is sent as 1f 00, and 0xF800 as 00
    // f8. The length 2 keeps the zero bytes in the arrays.
    for (int i = 0; i < 480 * 800; ++i)
        pixels += i == 0 ? QByteArray("\x1f\x00", 2) : QByteArray("\x00\xf8", 2);
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header16(480, 800);
    script.pixels = pixels;
    m_server->setScript(script);
    AdbClient client;
    QCOMPARE(run(client), m_path);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    // A row takes 480 * 3 = 1440 bytes, already a multiple of four, so there is no padding: 54 +
    // 800 * 1440 = 1152054.
    QCOMPARE(bmp.size(), 1152054);
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    // The BMP header holds the file size at offset 2, the start of the pixels at 10, the width at
    // 18 and the height at 22. A positive height means the rows are stored bottom up.
    QCOMPARE(le32(bmp, 2), 1152054u);
    QCOMPARE(le32(bmp, 10), 54u);
    QCOMPARE(le32(bmp, 18), 480u);
    QCOMPARE(le32(bmp, 22), 800u);
    // Pixels are stored as B, G, R. A full five-bit channel becomes 0xf8: 31 shifted left by
    // three, not stretched to 0xff.
    QCOMPARE(bmp.mid(54, 3), QByteArray("\x00\x00\xf8", 3));
    // The frame's first pixel is the file's last row's first pixel.
    QCOMPARE(bmp.mid(54 + 799 * 1440, 3), QByteArray("\xf8\x00\x00", 3));
    // A screenshot can show private content, so group and others must have no read permission on
    // the file.
    QCOMPARE(int(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)), 0);
}

void AdbClientTest::rgbaFrameRowsAndChannels()
{
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header1(32, 1080, 2400, rgbaChannels);
    script.pixels = rgbaPattern(1080, 2400);
    m_server->setScript(script);
    AdbClient client;
    QCOMPARE(run(client), m_path);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    // 1080 * 3 = 3240 bytes a row, again without padding, and 54 + 2400 * 3240 = 7776054.
    QCOMPARE(bmp.size(), 7776054);
    // First file row = last frame row (2399 & 0xff = 0x5f); B, G, R.
    QCOMPARE(bmp.mid(54, 6), QByteArray("\x5a\x00\x5f\x5a\x01\x5f", 6));
    // The file's last row is frame row 0, so its pixel in column 7 must read B = 5a, G = 07, R =
    // 00. A mix-up of rows, columns or channels would show here.
    const int lastRow = 54 + 2399 * 3240;
    QCOMPARE(bmp.mid(lastRow + 3 * 7, 3), QByteArray("\x5a\x07\x00", 3));
}

// Checks a width whose rows need filling: 854 * 3 = 2562 bytes is rounded up to 2564, the next
// multiple of four. The two extra bytes must be zero, and the next row must start after them.
void AdbClientTest::rowPadding()
{
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header1(32, 854, 2, rgbaChannels);
    script.pixels = rgbaPattern(854, 2);
    m_server->setScript(script);
    AdbClient client;
    QCOMPARE(run(client), m_path);
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bmp = file.readAll();
    QCOMPARE(bmp.size(), 54 + 2 * 2564);
    QCOMPARE(bmp.mid(54 + 2562, 2), QByteArray(2, '\0'));
    QCOMPARE(bmp.mid(54 + 2564, 3), QByteArray("\x5a\x00\x00", 3));
}

// Each row spoils one part of an otherwise good exchange, whose 4 x 4 frame at two bytes a pixel
// takes 32 bytes. A closeAfter of -1 stands in the rows that do not test an early close.
void AdbClientTest::failures_data()
{
    QTest::addColumn<QByteArray>("transport");
    QTest::addColumn<QByteArray>("service");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("pixelBytes");
    QTest::addColumn<int>("closeAfter");

    const QByteArray okay("OKAY");
    const QByteArray good = FakeAdbServer::header16(4, 4);
    QTest::newRow("device not found") << FakeAdbServer::fail("device not found") << okay << good << 32 << -1;
    QTest::newRow("other refusal") << FakeAdbServer::fail("more than one device") << okay << good << 32 << -1;
    QTest::newRow("refusal without close") << FakeAdbServer::fail("x") << okay << good << 32 << -1;
    // 0x0400 announces 1024 bytes and all of them are there, so the message is long but not cut
    // short.
    QTest::newRow("message too long") << QByteArray("FAIL0400") + QByteArray(1024, 'x') << okay << good << 32 << -1;
    QTest::newRow("length not hex") << QByteArray("FAILzz10") << okay << good << 32 << -1;
    QTest::newRow("unknown status") << QByteArray("OKEY") << okay << good << 32 << -1;
    QTest::newRow("service refused") << okay << FakeAdbServer::fail("closed") << good << 32 << -1;
    QTest::newRow("version 2") << okay << okay << QByteArray::fromHex("02000000") + QByteArray(52, '\0') << 32 << -1;
    // One byte less than the 4 * 4 * 2 = 32 the pixels need.
    QTest::newRow("size below pixels") << okay << okay << FakeAdbServer::header16(4, 4, 31) << 32 << -1;
    QTest::newRow("size beyond bound") << okay << okay << FakeAdbServer::header16(4, 4, 0x10000001) << 32 << -1;
    QTest::newRow("width beyond bound") << okay << okay << FakeAdbServer::header16(16385, 1) << 32 << -1;
    // The size is given as 8 so that the width is what is wrong, not an empty frame size.
    QTest::newRow("zero width") << okay << okay << FakeAdbServer::header16(0, 4, 8) << 32 << -1;
    // The three colour channels fit into 12 bits and 64 bytes are more than enough for the frame,
    // which leaves the depth as the reason to refuse.
    QTest::newRow("bpp not whole bytes")
        << okay << okay << FakeAdbServer::header1(12, 4, 4, {0, 4, 4, 4, 8, 4, 0, 0}, 64) << 64 << -1;
    // The first channel would end at bit 30 + 8 = 38 of a 16-bit pixel.
    QTest::newRow("channel outside pixel")
        << okay << okay << FakeAdbServer::header1(16, 4, 4, {30, 8, 0, 5, 5, 6, 0, 0}) << 32 << -1;
    // The close offsets count from the start of the answers: the two OKAYs take 8 bytes, so this
    // ends 10 bytes into the header. The next row ends 20 bytes into the pixels, the last one
    // right after the first OKAY.
    QTest::newRow("closed in header") << okay << okay << good << 32 << 8 + 10;
    QTest::newRow("closed mid-frame") << okay << okay << good << 32 << 8 + 16 + 20;
    QTest::newRow("closed after status") << okay << okay << good << 32 << 4;
}

void AdbClientTest::failures()
{
    QFETCH(QByteArray, transport);
    QFETCH(QByteArray, service);
    QFETCH(QByteArray, header);
    QFETCH(int, pixelBytes);
    QFETCH(int, closeAfter);
    FakeAdbServerScript script;
    script.transportAnswer = transport;
    script.serviceAnswer = service;
    script.header = header;
    script.pixels = QByteArray(pixelBytes, '\x11');
    script.closeAfter = closeAfter;
    m_server->setScript(script);
    AdbClient client;
    // Twice as long as run() waits, so the client's own time limit cannot supply the expected
    // empty path; an exchange that hangs shows up as "<no signal>".
    client.setTimeLimit(600000);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run(client), QString());
    // A refusal or a bad header ends the exchange at once, not at the time limit.
    QVERIFY2(clock.elapsed() < 300000, qPrintable(QString::number(clock.elapsed())));
    // A failed exchange must leave no file behind, not even a partial one, and the client must be
    // idle again.
    QVERIFY(!QFile::exists(m_path));
    QVERIFY(!client.isActive());
}

void AdbClientTest::refused()
{
    // The port is read before close(), while the server still listens on it. Nothing accepts
    // connections there afterwards, so the connection attempt itself fails.
    const quint16 port = m_server->port();
    m_server->close();
    AdbClient client;
    client.setServer(QHostAddress::LocalHost, port);
    QCOMPARE(run(client), QString());
}

void AdbClientTest::silentServerHitsTheTimeLimit()
{
    FakeAdbServerScript script;
    script.silent = true;
    m_server->setScript(script);
    AdbClient client;
    client.setTimeLimit(200);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run(client), QString());
    // The 10 ms of slack allow for a timer that fires slightly early; Qt's coarse timers may be
    // off by 5%, which is 10 of 200 ms.
    QVERIFY(clock.elapsed() >= 190);
    // Only the first request may have arrived: the client must not ask for the service before the
    // transport is answered.
    QCOMPARE(m_server->requests(), QList<QByteArray>{"host:transport-any"});
}

void AdbClientTest::everySplitPoint()
{
    // A 3 x 2 frame in 5-6-5 whose answer stream is cut at each offset in turn, and sent whole.
    QByteArray pixels;
    for (int i = 0; i < 6; ++i)
        pixels += QByteArray("\x00\xf8", 2);
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header16(3, 2);
    script.pixels = pixels;
    // The 8 are the two OKAY answers before the header. Cuts run from 1 to total - 1, so they also
    // fall inside a status, inside the header and between the two bytes of a pixel.
    const int total = 8 + script.header.size() + pixels.size();
    QByteArray expected;
    for (int cut = 0; cut < total; ++cut) {
        script.splitAt = cut == 0 ? QList<int>() : QList<int>{cut};
        m_server->setScript(script);
        AdbClient client;
        QCOMPARE(run(client), m_path);
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bmp = file.readAll();
        if (expected.isEmpty())
            expected = bmp;
        QVERIFY2(bmp == expected, qPrintable(QString::number(cut)));
    }
    // Three pixels take 9 bytes, padded to 12, in two rows.
    QCOMPARE(expected.size(), 54 + 2 * 12);
    // And byte by byte.
    QList<int> everyByte;
    for (int i = 1; i < total; ++i)
        everyByte << i;
    script.splitAt = everyByte;
    script.gapMs = 1;
    m_server->setScript(script);
    AdbClient client;
    QCOMPARE(run(client), m_path);
}

// Both parsers return the number of bytes they consumed, 0 meaning that more must arrive. The
// bytes appended to the whole answers show that whatever follows in the same read is left for the
// next step.
void AdbClientTest::statusAndHeaderPrefixes()
{
    // Every prefix of a complete answer is "not yet", the whole answer is consumed exactly.
    const QList<QByteArray> statuses{"OKAY", FakeAdbServer::fail("device not found")};
    for (const QByteArray &status : statuses) {
        for (int n = 0; n < status.size(); ++n) {
            bool okay = false;
            QByteArray message;
            QCOMPARE(adbwire::parseStatus(status.left(n), &okay, &message), 0);
        }
        bool okay = false;
        QByteArray message;
        QCOMPARE(adbwire::parseStatus(status + "tail", &okay, &message), status.size());
    }
    const QList<QByteArray> headers{FakeAdbServer::header16(3, 2), FakeAdbServer::header1(32, 3, 2, rgbaChannels)};
    for (const QByteArray &header : headers) {
        FrameFormat format;
        for (int n = 0; n < header.size(); ++n)
            QCOMPARE(adbwire::parseFrameHeader(header.left(n), &format), 0);
        QCOMPARE(adbwire::parseFrameHeader(header + "pixels", &format), header.size());
        QCOMPARE(format.width, 3u);
        QCOMPARE(format.height, 2u);
    }
    QCOMPARE(adbwire::request("framebuffer:"), QByteArray("000cframebuffer:"));
}

void AdbClientTest::unwritableFileGivesEmptyPath()
{
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header16(2, 2);
    script.pixels = QByteArray(8, '\0');
    m_server->setScript(script);
    AdbClient client;
    QSignalSpy done(&client, &AdbClient::SignalSendImage);
    // The folders do not exist, so the file cannot be created. The request is still accepted, and
    // the failure has to arrive through the signal.
    QVERIFY(client.requestFramebuffer(FrameFormat(), "framebuffer:", QByteArray(),
                                      m_dir.filePath(QStringLiteral("missing/folder/shot.bmp"))));
    QVERIFY(done.wait(5000));
    QCOMPARE(done.at(0).at(0).toString(), QString());
}

void AdbClientTest::secondExchangeRunsAfterTheFirst()
{
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header16(2, 2);
    script.pixels = QByteArray(8, '\0');
    m_server->setScript(script);
    AdbClient client;
    QSignalSpy done(&client, &AdbClient::SignalSendImage);
    // No event loop runs between these two calls, so the first exchange is certain to be
    // unfinished when the second is asked for.
    QVERIFY(client.requestFramebuffer(FrameFormat(), "framebuffer:", QByteArray(), m_path));
    // One at a time: a request while one runs is refused.
    QVERIFY(!client.requestFramebuffer(FrameFormat(), "framebuffer:", QByteArray(), m_path));
    QVERIFY(done.wait(5000));
    QCOMPARE(run(client), m_path);
    // One connection for each accepted exchange; the refused request must not have opened a third.
    QCOMPARE(m_server->connections(), 2);
}

// Runs the tests under a QCoreApplication, which gives sockets and timers their event loop without
// needing a display.
QTEST_GUILESS_MAIN(AdbClientTest)
#include "tst_adbclient.moc"
