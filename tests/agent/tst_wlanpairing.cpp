// WLAN pairing on loopback: the PC "at" 127.1.0.1, the fake phone agent at 127.1.1.5. A code
// pairs when the agent answers at its address; the phone's own "-1" announcement drops it, and
// nobody else's does.
#include "agent/request/apcloseserver.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "device/cping.h"
#include "device/devicemanager.h"
#include "device/wifipairing.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

using namespace CommandCode;

namespace {

const QString phoneIp = QStringLiteral("127.1.1.5");

// One signalNotifyUI as the test heard it; the signal's bool is not kept.
struct Note
{
    int code;
    QStringList data;
};

} // namespace

// The tests run the real DeviceManager against a fake agent and real UDP datagrams, all within the
// 127 network. initTestCase() connects the manager's signals once to recorders in this object, and
// init() empties those before each row, so a count covers one row only. pair() enters a code the
// way the window does and waits for the outcome, while announce() plays a phone or a stranger on
// the network. The address source, the agent's host and port and the selected device are
// process-wide, so a test that changes them affects the ones after it.
class WlanPairingTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void normalizeCode_data();
    void normalizeCode();
    void codeToIp_data();
    void codeToIp();
    void pairingAddress_data();
    void pairingAddress();
    void interfaceAddressIsNotLoopback();
    void codePairs_data();
    void codePairs();
    void codeWithoutAgentGivesTip();
    void leavingAnnouncement_data();
    void leavingAnnouncement();

private:
    void pair(const QString &code);
    void announce(const QString &from, const QByteArray &text);

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    // This list and the members below hold what was signalled since the last init().
    QList<Note> m_notes;
    QList<int> m_mentions;
    int m_changes = 0;
    int m_ready = 0;
};

void WlanPairingTest::initTestCase()
{
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    QVERIFY(m_agent.listen(QHostAddress(phoneIp)) != 0);
    // Requests take the agent's port from this global, so it has to point at the fake agent before
    // the first pairing.
    agentPort = m_agent.port();
    WifiKeyToIp::setLocalAddressSource([] { return QStringLiteral("127.1.0.1"); });
    CPing::instance()->setIntervals(50, 10, 200);
    DeviceManager *manager = DeviceManager::instance();
    // The announcements of this test go to a port of its own.
    manager->listenForPhones(0, QHostAddress::AnyIPv4);
    // Port 0 lets the system choose a free port, so the real number is known only after binding;
    // announce() sends to it.
    QVERIFY(manager->announcementPort() != 0);
    connect(UiNotifier::instance(), &UiNotifier::signalNotifyUI, this,
            [this](bool, int code, const QStringList &data) { m_notes << Note{code, data}; });
    connect(manager, &DeviceManager::signalShowMention, this, [this](int code, const QStringList &) { m_mentions << code; });
    connect(manager, &DeviceManager::signalCurrentDeviceChanged, this, [this] { ++m_changes; });
    connect(manager, &DeviceManager::signalWlanPhoneReady, this, [this] { ++m_ready; });
}

void WlanPairingTest::init()
{
    // The link check for the phone of the row before ends first, then the selection is cleared.
    // The records are emptied last, so a signal raised by the resetting itself is not counted.
    CPing::instance()->stop();
    setCurrentDevice(CurrentDevice());
    setAgentHost(QStringLiteral("127.0.0.1"));
    m_notes.clear();
    m_mentions.clear();
    m_changes = 0;
    m_ready = 0;
}

void WlanPairingTest::cleanupTestCase()
{
    CPing::instance()->stop();
    // The link check is a thread of its own and has to be finished before the process shuts down;
    // wait() gives false if that takes over 5 seconds.
    QVERIFY(CPing::instance()->wait(5000));
    WifiKeyToIp::setLocalAddressSource(nullptr);
}

void WlanPairingTest::normalizeCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("normalized");
    // A leading n in either pair stands for 0, so "n1n5" becomes "0105".
    QTest::newRow("n in both pairs") << "n1n5" << "0105";
    QTest::newRow("upper N") << "N1N5" << "0105";
    QTest::newRow("digits stay") << "110a" << "110a";
    // Only the first place of a pair is replaced; an N in the second place is left for codeToIp()
    // to deal with.
    QTest::newRow("N second stays") << "0N05" << "0N05";
    // A short code is not padded, and in the next row everything after the fourth character is cut
    // off.
    QTest::newRow("short") << "n1" << "01";
    QTest::newRow("long cut") << "n1n5x" << "0105";
}

void WlanPairingTest::normalizeCode()
{
    QFETCH(QString, code);
    QFETCH(QString, normalized);
    QCOMPARE(WifiKeyToIp().normalizeCode(code), normalized);
}

void WlanPairingTest::codeToIp_data()
{
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("ip");
    QTest::newRow("n1n5") << "192.168.3.20" << "n1n5" << "192.168.1.5";
    QTest::newRow("0105") << "192.168.3.20" << "0105" << "192.168.1.5";
    // Each pair is a hexadecimal number: 11 is 17 and 0a is 10, which replace the last two parts
    // of the PC's address.
    QTest::newRow("110a") << "192.168.3.20" << "110a" << "192.168.17.10";
    QTest::newRow("ffff") << "10.0.3.20" << "ffff" << "10.0.255.255";
    // "0N" is no hexadecimal number and counts as 0; the second pair is still read, giving 5.
    QTest::newRow("N in second place") << "192.168.3.20" << "0N05" << "192.168.0.5";
    // "-1" would parse as a negative number, but the address part becomes 0 as well.
    QTest::newRow("negative pair") << "192.168.3.20" << "-105" << "192.168.0.5";
    // Without a PC address of four parts there is nothing to build on, and the result is empty
    // instead of a partial address.
    QTest::newRow("no PC address") << "" << "0105" << "";
    QTest::newRow("PC address not four parts") << "10.0.1" << "0105" << "";
}

void WlanPairingTest::codeToIp()
{
    QFETCH(QString, pc);
    QFETCH(QString, code);
    QFETCH(QString, ip);
    // The address is captured by value, so the source does not depend on this function's local
    // variable.
    WifiKeyToIp::setLocalAddressSource([pc] { return pc; });
    const WifiKeyToIp key;
    QCOMPARE(key.codeToIp(key.normalizeCode(code)), ip);
    WifiKeyToIp::setLocalAddressSource([] { return QStringLiteral("127.1.0.1"); });
}

void WlanPairingTest::pairingAddress_data()
{
    QTest::addColumn<QStringList>("candidates");
    QTest::addColumn<QString>("address");
    QTest::newRow("the network's address") << QStringList{"192.168.3.20"} << "192.168.3.20";
    QTest::newRow("127.0.0.1 is skipped") << QStringList{"127.0.0.1", "10.0.0.5"} << "10.0.0.5";
    QTest::newRow("only 127.0.0.1") << QStringList{"127.0.0.1"} << "";
    QTest::newRow("another 127 address") << QStringList{"127.0.0.1", "127.1.0.1"} << "127.1.0.1";
    // The first acceptable candidate wins, even with a network address after it.
    QTest::newRow("127.0.1.1") << QStringList{"127.0.1.1", "192.168.3.20"} << "127.0.1.1";
    QTest::newRow("IPv6 skipped") << QStringList{"::1", "fe80::1", "::ffff:127.0.0.1", "172.16.0.9"} << "172.16.0.9";
    QTest::newRow("nothing") << QStringList() << "";
}

void WlanPairingTest::pairingAddress()
{
    QFETCH(QStringList, candidates);
    QList<QHostAddress> addresses;
    for (const QString &candidate : candidates)
        addresses << QHostAddress(candidate);
    // QTEST compares the result with this row's "address" column.
    QTEST(WifiKeyToIp::pairingAddress(addresses), "address");
}

void WlanPairingTest::interfaceAddressIsNotLoopback()
{
    // Debian maps the host name to 127.0.1.1: the address comes from the interfaces instead.
    WifiKeyToIp::setLocalAddressSource(nullptr);
    const QString address = WifiKeyToIp::localIPv4();
    // Put back before the checks, because a failing check leaves the function at once.
    WifiKeyToIp::setLocalAddressSource([] { return QStringLiteral("127.1.0.1"); });
    if (address.isEmpty())
        return;  // a machine without a network
    const QHostAddress ip(address);
    QCOMPARE(ip.protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY(ip != QHostAddress(QHostAddress::LocalHost));
}

void WlanPairingTest::pair(const QString &code)
{
    // The slot only starts the pairing. The answer comes through the event loop, which the wait
    // below keeps running until isPairing() turns false.
    DeviceManager::instance()->slotNotifyFromUi(OPEN_WIFI_CONNECTTION, {code});
    QTRY_VERIFY_WITH_TIMEOUT(!DeviceManager::instance()->isPairing(), 4000);
}

void WlanPairingTest::codePairs_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("n1n5") << "n1n5";
    QTest::newRow("0105") << "0105";
}

void WlanPairingTest::codePairs()
{
    QFETCH(QString, code);
    // The agent is shared by the rows, so its record is emptied for the count of close_server
    // below to cover this row alone.
    m_agent.clearRecord();
    pair(code);
    // A mention is the tip for a failed code, so a pairing that works must raise none.
    QCOMPARE(m_mentions, QList<int>());
    QCOMPARE(m_changes, 1);
    QCOMPARE(m_ready, 1);
    QCOMPARE(agentHost(), phoneIp);
    const CurrentDevice current = currentDeviceInfo();
    QVERIFY(current.selected);
    // For a phone on WLAN the address stands where a USB phone has its serial.
    // leavingAnnouncement() relies on this.
    QCOMPARE(current.info.device, phoneIp);
    QVERIFY(current.info.model.isEmpty());
    // The link check runs for the phone.
    QCOMPARE(CPing::instance()->host(), phoneIp.toLatin1());
    QVERIFY(CPing::instance()->isChecking());
    // The agent's requests go to the phone's address.
    APCloseServer request;
    request.setRequest("[{\"cmd\":\"close_server\"}]$");
    request.setTimeouts(2000, 200);
    request.start();
    QVERIFY(m_agent.waitForCommand(QStringLiteral("close_server"), 1, 5000));
    // The request runs in its own thread and is a local object, so the thread has to end before
    // the object goes out of scope.
    QVERIFY(request.wait(5000));
}

void WlanPairingTest::codeWithoutAgentGivesTip()
{
    // A USB phone is selected beforehand, so the test can show that a failed code leaves the
    // existing selection alone.
    CurrentDevice usb;
    usb.selected = true;
    usb.info.device = QStringLiteral("0123456789ABCDEF");
    setCurrentDevice(usb);
    QElapsedTimer clock;
    clock.start();
    // 127.1.17.10: nothing listens there.
    pair(QStringLiteral("110a"));
    // This is tighter than the 4000 ms in pair(), so the manager has to give up by itself well
    // before the helper does.
    QVERIFY(clock.elapsed() < 3500);
    QCOMPARE(m_mentions, QList<int>{MENTIONS_WLAN_INVALID_CODE});
    QCOMPARE(m_changes, 0);
    QCOMPARE(m_ready, 0);
    QCOMPARE(agentHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(currentDeviceInfo().info.device, usb.info.device);
    QVERIFY(currentDeviceInfo().selected);
}

void WlanPairingTest::announce(const QString &from, const QByteArray &text)
{
    QUdpSocket sender;
    // The bound address becomes the datagram's source address, which is how one machine can speak
    // as several hosts.
    QVERIFY(sender.bind(QHostAddress(from), 0));
    // The spy exists before the datagram is sent, so the signal cannot slip by unseen.
    QSignalSpy heard(DeviceManager::instance()->wifiListener(), &ListenWifiManager::signalListenSomeIp);
    QCOMPARE(sender.writeDatagram(text, QHostAddress::LocalHost, DeviceManager::instance()->announcementPort()),
             qint64(text.size()));
    // Waiting for the signal proves that the datagram arrived, which matters most in the rows
    // where nothing may happen afterwards.
    QVERIFY(heard.wait(3000));
    QCOMPARE(heard.at(0).at(2).toStringList().value(1), from);
}

void WlanPairingTest::leavingAnnouncement_data()
{
    QTest::addColumn<QString>("selected");   // the selected phone's address or serial, "" for none
    QTest::addColumn<QString>("from");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("dropped");
    const QByteArray leave = "{\"VerificationCode\":\"-1\",\"ip\":\"127.1.1.5\"}";
    QTest::newRow("from the phone") << phoneIp << phoneIp << leave << true;
    QTest::newRow("from another host") << phoneIp << "127.0.0.9" << leave << false;
    // Sender and text agree here, but on a phone that is not the selected one.
    QTest::newRow("for another ip") << phoneIp << "127.1.1.6"
                                    << QByteArray("{\"VerificationCode\":\"-1\",\"ip\":\"127.1.1.6\"}") << false;
    QTest::newRow("a code, not -1") << phoneIp << phoneIp
                                    << QByteArray("{\"VerificationCode\":\"0105\",\"ip\":\"127.1.1.5\"}") << false;
    // The selection holds a serial, which matches no sender's address, so a USB phone stays
    // although the message is a valid one.
    QTest::newRow("USB phone selected") << "0123456789ABCDEF" << phoneIp << leave << false;
    QTest::newRow("no phone") << "" << phoneIp << leave << false;
    QTest::newRow("not JSON") << phoneIp << phoneIp << QByteArray("-1 127.1.1.5") << false;
    QTest::newRow("JSON array") << phoneIp << phoneIp << QByteArray("[\"-1\",\"127.1.1.5\"]") << false;
}

void WlanPairingTest::leavingAnnouncement()
{
    QFETCH(QString, selected);
    QFETCH(QString, from);
    QFETCH(QByteArray, text);
    QFETCH(bool, dropped);
    CurrentDevice current;
    // An empty column means no phone, so the flag and the device text always agree.
    current.selected = !selected.isEmpty();
    current.info.device = selected;
    setCurrentDevice(current);
    announce(from, text);
    // An ignored announcement must leave no trace: same selection, no change signal and no message
    // to the window.
    if (!dropped) {
        QCOMPARE(currentDeviceInfo().selected, current.selected);
        QCOMPARE(m_changes, 0);
        QVERIFY(m_notes.isEmpty());
        return;
    }
    QVERIFY(!currentDeviceInfo().selected);
    QCOMPARE(m_changes, 1);
    QCOMPARE(m_notes.size(), 1);
    // The window hears of a WLAN phone's leaving through the same code that is named for USB,
    // without any data. The cast gives QCOMPARE two ints.
    QCOMPARE(m_notes.at(0).code, int(USB_DISCONECTED));
    QCOMPARE(m_notes.at(0).data, QStringList());
}

QTEST_GUILESS_MAIN(WlanPairingTest)
#include "tst_wlanpairing.moc"
