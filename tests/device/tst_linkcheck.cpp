// The WLAN link check: the echo request's bytes and checksum, which replies count, the
// hysteresis of its reports, restarts for a new phone, and the probes against real sockets.
#include "core/phonestate.h"
#include "device/cping.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <atomic>
#include <cstring>

namespace {

// Answers cycles from a script ("gf" = good, failed), then the last answer again.
class ScriptedProbe : public LinkProbe
{
public:
    // The script needs at least one character, because an empty one would make pingCycle() index
    // at -1.
    explicit ScriptedProbe(const QByteArray &script) : m_script(script) {}
    // Runs on the checking thread while the test reads hosts(), so the host list is filled under
    // the mutex. The answer is 0 for a good cycle and -1 for any other script letter.
    int pingCycle(const QByteArray &host, const std::function<bool(int)> &pause) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_hosts << host;
        }
        // The index stops at the last letter: with "ffg" the calls read 0, 1, 2, 2, 2, so the link
        // stays good from the third call on.
        const int at = qMin(m_next++, m_script.size() - 1);
        // The result of the pause is ignored, so a cycle still gives its scripted answer when the
        // callback returns false.
        pause(1);
        return m_script.at(at) == 'g' ? 0 : -1;
    }
    // Returns a copy taken under the lock, so the test can look through it while further cycles
    // append.
    QList<QByteArray> hosts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_hosts;
    }

private:
    // Mutable because the const hosts() has to lock it too.
    mutable QMutex m_mutex;
    QList<QByteArray> m_hosts;
    QByteArray m_script;
    int m_next = 0;
};

// Builds a received datagram, with an IPv4 header in front for the raw form or the bare ICMP
// message for the datagram form. The id goes in without a byte swap, as echoRequest() is tested to
// store it. Checksum and sequence stay zero. icmpBytes must be at least 1, since the type byte is
// always written.
QByteArray reply(bool ipHeader, int headerBytes, char type, quint16 id, int icmpBytes = 8)
{
    QByteArray out;
    if (ipHeader) {
        out = QByteArray(headerBytes, '\0');
        // High half is IP version 4, low half the header length in 32-bit words: 20 bytes give
        // 0x45 and 60 bytes give 0x4f.
        out[0] = char(0x40 | (headerBytes / 4));
    }
    QByteArray icmp(icmpBytes, '\0');
    icmp[0] = type;
    // The id fills bytes 4 and 5, so a shorter message has no room for it.
    if (icmpBytes >= 6)
        std::memcpy(icmp.data() + 4, &id, 2);
    return out + icmp;
}

// Takes the first argument of each signal in the order sent: false for a lost link, true for one
// that is back.
QList<bool> reports(const QSignalSpy &spy)
{
    QList<bool> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toBool();
    return out;
}

} // namespace

class LinkCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void checksumVectors_data();
    void checksumVectors();
    void echoRequestBytes();
    void checkReply_data();
    void checkReply();
    void hysteresis_data();
    void hysteresis();
    void threadReportsOnceEachWay();
    void newPairingStartsFromAFreshState();
    void pairingRightAfterStopKeepsChecking();
    void tcpProbeAgainstListenerThatGoesAway();
    void icmpOnLoopback();
};

// QtTest calls this after each test function and each data row. CPing is one shared instance, so
// its thread has to be finished before the next test changes the probe or the intervals.
void LinkCheckTest::cleanup()
{
    CPing *ping = CPing::instance();
    ping->stop();
    QVERIFY(ping->wait(5000));
}

void LinkCheckTest::checksumVectors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("stored");  // the checksum's bytes as they go into the packet
    // RFC 1071's example: sum ddf2, checksum 220d.
    QTest::newRow("rfc 1071") << QByteArray::fromHex("0001f203f4f5f6f7") << QByteArray::fromHex("220d");
    // The last byte is padded with a zero: 0001 + f203 + f4f5 + f600 = 2dcf9, folded to dcfb,
    // whose complement is 2304.
    QTest::newRow("odd length") << QByteArray::fromHex("0001f203f4f5f6") << QByteArray::fromHex("2304");
    // ffff + ffff = 1fffe. Adding the carry back gives ffff, and the complement is 0000.
    QTest::newRow("carry folds") << QByteArray::fromHex("ffffffff") << QByteArray::fromHex("0000");
    QTest::newRow("zeros") << QByteArray(4, '\0') << QByteArray::fromHex("ffff");
}

void LinkCheckTest::checksumVectors()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, stored);
    const quint16 sum = icmpecho::internetChecksum(data.constData(), data.size());
    QByteArray bytes(2, '\0');
    // The bytes are compared as they lie in memory, because that is how the sum is put into a
    // packet. The expected values therefore hold on machines of either byte order.
    std::memcpy(bytes.data(), &sum, 2);
    QCOMPARE(bytes.toHex(), stored.toHex());
}

void LinkCheckTest::echoRequestBytes()
{
    const QByteArray packet = icmpecho::echoRequest(0x1234, 2, 0xdeadbeef);
    // 8 bytes of ICMP header, 4 of time stamp and 32 of filling.
    QCOMPARE(packet.size(), 44);
    QCOMPARE(int(packet.at(0)), 8);
    QCOMPARE(int(packet.at(1)), 0);
    quint16 id, sequence;
    quint32 stamp;
    // The fields are copied out rather than read through a cast pointer, which could be
    // misaligned. They must come back in the machine's own byte order, as checkReply() compares
    // the id the same way.
    std::memcpy(&id, packet.constData() + 4, 2);
    std::memcpy(&sequence, packet.constData() + 6, 2);
    std::memcpy(&stamp, packet.constData() + 8, 4);
    QCOMPARE(id, quint16(0x1234));
    QCOMPARE(sequence, quint16(2));
    QCOMPARE(stamp, 0xdeadbeefu);
    QCOMPARE(packet.mid(12), QByteArray(32, 0x32));
    // A packet carrying its checksum sums to zero.
    QCOMPARE(icmpecho::internetChecksum(packet.constData(), packet.size()), quint16(0));
}

void LinkCheckTest::checkReply_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("result");
    using icmpecho::Reply;
    // Has to equal the identifier that checkReply() below passes in, or the "ours" rows would be
    // taken for another program's replies.
    const quint16 mine = 0x4321;
    QTest::newRow("raw: ours") << reply(true, 20, 0, mine) << int(Reply::Counted);
    // 60 bytes is the longest IPv4 header, so the ICMP part has to be found through the header
    // length and not at a fixed offset of 20.
    QTest::newRow("raw: with options") << reply(true, 60, 0, mine) << int(Reply::Counted);
    QTest::newRow("raw: other id") << reply(true, 20, 0, 0x1111) << int(Reply::OtherIdentifier);
    QTest::newRow("raw: other type") << reply(true, 20, 3, mine) << int(Reply::NotEcho);
    // Type 8 is a request, not an answer. It must not count even though it carries our identifier.
    QTest::newRow("raw: echo request") << reply(true, 20, 8, mine) << int(Reply::NotEcho);
    // 27 bytes in all, but only 7 after the header, one less than an ICMP header needs.
    QTest::newRow("raw: short") << reply(true, 20, 0, mine, 7) << int(Reply::TooShort);
    // 68 bytes cut to 67. That would be plenty behind a 20-byte header, but behind the 60 bytes
    // announced here only 7 are left.
    QTest::newRow("raw: options cut") << reply(true, 60, 0, mine).left(67) << int(Reply::TooShort);
    // 0x44 announces 4 words, or 16 bytes, which is below the IPv4 minimum of 20. The 41 bytes are
    // long enough, so the header length is what rejects it.
    QTest::newRow("raw: header length below 20") << QByteArray("\x44", 1) + QByteArray(40, '\0')
                                                 << int(Reply::TooShort);
    // checkReply() is not told which form it gets, so the bytes themselves must show that no IP
    // header is in front.
    QTest::newRow("datagram: ours") << reply(false, 0, 0, mine) << int(Reply::Counted);
    QTest::newRow("datagram: other id") << reply(false, 0, 0, 0x1111) << int(Reply::OtherIdentifier);
    QTest::newRow("datagram: other type") << reply(false, 0, 11, mine) << int(Reply::NotEcho);
    QTest::newRow("datagram: short") << reply(false, 0, 0, mine, 7) << int(Reply::TooShort);
    QTest::newRow("empty") << QByteArray() << int(Reply::TooShort);
}

void LinkCheckTest::checkReply()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, result);
    QCOMPARE(int(icmpecho::checkReply(datagram.constData(), datagram.size(), 0x4321)), result);
}

void LinkCheckTest::hysteresis_data()
{
    QTest::addColumn<QByteArray>("cycles");
    QTest::addColumn<QByteArray>("reported");  // "l" lost, "b" back, one per report
    QTest::newRow("two failures then good") << QByteArray("ffg") << QByteArray("");
    QTest::newRow("three failures") << QByteArray("fff") << QByteArray("l");
    QTest::newRow("lost reported once") << QByteArray("ffffff") << QByteArray("l");
    QTest::newRow("back after one good") << QByteArray("fffg") << QByteArray("lb");
    // Six failures in all, but never three in a row: each good cycle sets the count back to zero.
    QTest::newRow("good resets the count") << QByteArray("ffgffgff") << QByteArray("");
    QTest::newRow("lost again") << QByteArray("fffgfff") << QByteArray("lbl");
    QTest::newRow("all good") << QByteArray("gggg") << QByteArray("");
}

void LinkCheckTest::hysteresis()
{
    QFETCH(QByteArray, cycles);
    QFETCH(QByteArray, reported);
    LinkHysteresis link;
    QByteArray out;
    for (char c : cycles) {
        // feed() answers with a negative number when there is nothing to report, 1 when the link
        // is back and another non-negative value when it is lost.
        const int r = link.feed(c == 'g');
        if (r >= 0)
            out += r == 1 ? 'b' : 'l';
    }
    QCOMPARE(out, reported);
}

// In this script the first two failures are wiped out by the good third cycle. Cycles 4 to 6 fail,
// so the loss comes at the sixth, and cycle 9 brings the link back. The last "g" then repeats, so
// no third report may follow.
void LinkCheckTest::threadReportsOnceEachWay()
{
    CPing *ping = CPing::instance();
    ping->setIntervals(1, 1, 100);
    auto probe = std::make_unique<ScriptedProbe>("ffgfffffgg");
    // Taken before the move, since the unique pointer is empty afterwards. It is used only while
    // this probe is installed.
    ScriptedProbe *scripted = probe.get();
    ping->setProbe(std::move(probe));
    QSignalSpy status(ping, &CPing::signalWifiStatus);
    ping->startFor("192.168.1.5");
    QTRY_COMPARE(status.count(), 2);
    // Gives the thread time for more cycles, so that a surplus report would show up in the
    // comparison below.
    QTest::qWait(30);
    QCOMPARE(reports(status), (QList<bool>{false, true}));
    QCOMPARE(scripted->hosts().value(0), QByteArray("192.168.1.5"));
}

void LinkCheckTest::newPairingStartsFromAFreshState()
{
    // After a loss was reported, a new pairing's failing link is reported again.
    CPing *ping = CPing::instance();
    ping->setIntervals(1, 1, 100);
    // The single "f" repeats without end, yet gives just one report for each pairing.
    ping->setProbe(std::make_unique<ScriptedProbe>("f"));
    QSignalSpy status(ping, &CPing::signalWifiStatus);
    ping->startFor("192.168.1.5");
    QTRY_COMPARE(status.count(), 1);
    ping->stop();
    // The old thread has to be finished before its probe is replaced.
    QVERIFY(ping->wait(5000));
    ping->setProbe(std::make_unique<ScriptedProbe>("f"));
    ping->startFor("192.168.1.6");
    QTRY_COMPARE(status.count(), 2);
    QCOMPARE(reports(status), (QList<bool>{false, false}));
}

// Starts, stops and starts again without waiting in between, so the second start often meets a
// thread that is still ending. The stop must not take the newer start down with it. 200 rounds
// give the race many chances to show.
void LinkCheckTest::pairingRightAfterStopKeepsChecking()
{
    CPing *ping = CPing::instance();
    ping->setIntervals(1, 1, 100);
    auto probe = std::make_unique<ScriptedProbe>("g");
    ScriptedProbe *scripted = probe.get();
    ping->setProbe(std::move(probe));
    for (int i = 0; i < 200; ++i) {
        ping->startFor(i % 2 ? "10.0.0.1" : "10.0.0.2");
        ping->stop();
        ping->startFor("10.0.0.3");
        QVERIFY(ping->isRunning());
    }
    QVERIFY(ping->isChecking());
    QCOMPARE(ping->host(), QByteArray("10.0.0.3"));
    // hosts() is called twice, but the list only grows, so the index stays valid. While it is
    // empty, value(-1) gives an empty array and the macro tries again.
    QTRY_COMPARE(scripted->hosts().value(scripted->hosts().size() - 1), QByteArray("10.0.0.3"));
}

void LinkCheckTest::tcpProbeAgainstListenerThatGoesAway()
{
    QTcpServer agent;
    QVERIFY(agent.listen(QHostAddress::LocalHost));
    const quint16 port = agent.serverPort();
    // The system picks a free port, and makeTcpProbe() is given none, so the probe has to learn it
    // from this global before checking starts.
    agentPort = port;
    CPing *ping = CPing::instance();
    ping->setIntervals(5, 5, 200);
    // The agent here never reads or sends anything, so being able to connect must be enough for a
    // good cycle.
    ping->setProbe(makeTcpProbe(200, 5));
    QSignalSpy status(ping, &CPing::signalWifiStatus);
    ping->startFor("127.0.0.1");
    // A few good cycles report nothing (the link starts as not lost).
    QTest::qWait(300);
    QCOMPARE(status.count(), 0);
    // From here on connections to the port fail, and three failed cycles in a row make the one
    // report.
    agent.close();
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 1, 5000);
    QCOMPARE(status.at(0).at(0).toBool(), false);
    // A new pairing to the same dead address is reported lost again.
    ping->stop();
    QVERIFY(ping->wait(5000));
    // The probe stays the same. Starting again is what clears the loss that was already reported.
    ping->startFor("127.0.0.1");
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 2, 5000);
    QCOMPARE(status.at(1).at(0).toBool(), false);
    // The agent back: the link is reported back.
    QVERIFY(agent.listen(QHostAddress::LocalHost, port));
    // One good cycle is enough, in contrast to the three failures a loss takes.
    QTRY_COMPARE_WITH_TIMEOUT(status.count(), 3, 5000);
    QCOMPARE(status.at(2).at(0).toBool(), true);
}

void LinkCheckTest::icmpOnLoopback()
{
    if (!icmpEchoAllowed())
        QSKIP("this user may not open ICMP datagram sockets (net.ipv4.ping_group_range); "
              "the link check uses the TCP probe here");
    auto probe = makeIcmpProbe(500, 5);
    // Calls the probe directly on the test's thread, without CPing. The pause callback returns at
    // once, so it adds no delay.
    QCOMPARE(probe->pingCycle("127.0.0.1", [](int) { return true; }), 0);
}

QTEST_GUILESS_MAIN(LinkCheckTest)
#include "tst_linkcheck.moc"
