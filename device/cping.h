// Watches the link to a phone connected over the WLAN: a thread of its own probes the phone's
// address in cycles of four echo requests and reports when the link is lost and when it is back.
#pragma once

#include "core/workerregistry.h"

#include <QByteArray>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>

// The echo request and reply of ICMP, as pure functions.
namespace icmpecho {

constexpr int requestSize = 44;

// RFC 1071: the ones' complement of the ones' complement sum of the 16-bit words (an odd last
// byte padded with 0), in the byte order of the data.
quint16 internetChecksum(const char *data, int size);

// type 8, code 0, checksum, identifier, sequence, a 4-byte time stamp, 32 bytes of 0x32; the
// numbers in the machine's byte order.
QByteArray echoRequest(quint16 identifier, quint16 sequence, quint32 stamp);

enum class Reply { Counted, TooShort, NotEcho, OtherIdentifier };

// A received datagram, with its IPv4 header (raw sockets) or without (datagram sockets, whose
// replies begin with the ICMP type): only an echo reply carrying the identifier counts.
Reply checkReply(const char *data, int size, quint16 identifier);

} // namespace icmpecho

// The link state across cycles: the loss is reported after the third failed cycle in a row, the
// return after the first good cycle that follows.
class LinkHysteresis
{
public:
    // Feeds one cycle's outcome; returns 1 (report "back"), 0 (report "lost") or -1 (nothing).
    int feed(bool good);
    void reset() { *this = LinkHysteresis(); }

private:
    int m_failures = 0;
    bool m_lost = false;
    bool m_reported = false;
};

// One cycle of four probes of a host; 0 when three or more were answered, else -1. pause(ms)
// sleeps between probes and returns false when the check is being stopped.
class LinkProbe
{
public:
    virtual ~LinkProbe() = default;
    virtual int pingCycle(const QByteArray &host, const std::function<bool(int)> &pause) = 0;
};

// True when this user may open ICMP datagram sockets (net.ipv4.ping_group_range).
bool icmpEchoAllowed();
// Four echo requests over an ICMP datagram socket; replies wait at most timeoutMs.
std::unique_ptr<LinkProbe> makeIcmpProbe(int timeoutMs, int gapMs);
// Four TCP connects to the agent's port (agentPort); each waits at most timeoutMs.
std::unique_ptr<LinkProbe> makeTcpProbe(int timeoutMs, int gapMs);

class CPing : public QThread
{
    Q_OBJECT
public:
    // The single instance, made on first use (its signal goes to the main window from start-up).
    static CPing *instance();
    ~CPing() override;

    void setHost(const QByteArray &host);
    QByteArray host() const;
    // Starts the check for the host, or hands it the host when it still runs (also when stop()
    // has only just been called): afterwards the check always runs for this host, from a fresh
    // link state.
    void startFor(const QByteArray &host);
    // Asks the loop to end after its current probe; does not wait.
    void stop();
    bool isChecking() const;

    // The probe: ICMP echo over an unprivileged datagram socket where the system allows this user,
    // else a TCP connect to the agent's port. Replaced by tests.
    void setProbe(std::unique_ptr<LinkProbe> probe);
    static std::unique_ptr<LinkProbe> systemProbe();
    // Sleep between cycles (2000 ms) and between probes (1000 ms), and one probe's time limit.
    void setIntervals(int cycleGapMs, int probeGapMs, int probeTimeoutMs);
    int probeGapMs() const { return m_probeGapMs; }
    int probeTimeoutMs() const { return m_probeTimeoutMs; }

signals:
    // true: the link is back; false: lost. Emitted from the check's thread.
    void signalWifiStatus(bool ok);

protected:
    void run() override;

private:
    CPing();
    bool pause(int ms);

    mutable QMutex m_mutex;  // guards everything below
    QWaitCondition m_wake;
    bool m_running = false;
    bool m_exiting = false;
    quint64 m_generation = 0;
    QByteArray m_host;
    std::unique_ptr<LinkProbe> m_probe;
    int m_cycleGapMs = 2000;
    int m_probeGapMs = 1000;
    int m_probeTimeoutMs = 1000;
    TrackedWorker m_tracked{this, QStringLiteral("WLAN link check (CPing)"), [this] { stop(); }};
};
