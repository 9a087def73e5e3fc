/*
 * Decides whether a phone answers over the network by running cycles of four probes on a separate
 * thread and emitting a signal when the verdict flips. Control starts in startFor(), which stores
 * the host, picks a probe if none is set and starts run(); that loop copies the shared state under
 * m_mutex, runs one cycle unlocked and feeds the outcome to LinkHysteresis. Other threads steer
 * the loop through m_running and m_generation, and m_wake cuts its sleeps short. A probe is either
 * ICMP echo or, where the system refuses ICMP sockets, a plain TCP connect.
 */
#include "device/cping.h"

#include "core/appenv.h"
#include "core/phonestate.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcLinkCheck, "marlo.linkcheck")

namespace icmpecho {

quint16 internetChecksum(const char *data, int size)
{
    quint32 sum = 0;
    int i = 0;
    for (; i + 1 < size; i += 2) {
        quint16 word;
        std::memcpy(&word, data + i, 2);
        sum += word;
    }
    // The odd byte is copied to the word's first address, so the zero pad follows it in memory
    // whatever the machine's byte order.
    if (i < size) {
        quint16 word = 0;
        std::memcpy(&word, data + i, 1);
        sum += word;
    }
    // One fold can carry again, hence the loop: 0x1ffff becomes 0xffff + 1 = 0x10000, then 0 + 1 =
    // 1, and the result is 0xfffe.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

QByteArray echoRequest(quint16 identifier, quint16 sequence, quint32 stamp)
{
    QByteArray packet(requestSize, '\0');
    char *p = packet.data();
    p[0] = 8;
    p[1] = 0;
    std::memcpy(p + 4, &identifier, 2);
    std::memcpy(p + 6, &sequence, 2);
    std::memcpy(p + 8, &stamp, 4);
    std::memset(p + 12, 0x32, 32);
    // The sum is taken while bytes 2 and 3 are still zero, as the checksum must be computed with
    // its own field cleared; any field changed after this point would invalidate it.
    const quint16 sum = internetChecksum(p, requestSize);
    std::memcpy(p + 2, &sum, 2);
    return packet;
}

Reply checkReply(const char *data, int size, quint16 identifier)
{
    if (size < 1)
        return Reply::TooShort;
    // A raw socket hands over the IPv4 header (version 4 in the high nibble); a datagram socket
    // begins with the ICMP type, whose values never reach 64.
    const auto first = uchar(data[0]);
    int headerLength = 0;
    // The low nibble counts 32-bit words: a first byte of 0x45 gives 5 * 4 = 20 header bytes, so
    // at least 28 bytes are needed below. An echo reply without the IP header begins with 0 and
    // keeps the offset at 0.
    if ((first >> 4) == 4) {
        headerLength = (first & 0x0f) * 4;
        if (headerLength < 20)
            return Reply::TooShort;
    }
    if (size < headerLength + 8)
        return Reply::TooShort;
    if (data[headerLength] != 0)
        return Reply::NotEcho;
    quint16 id;
    std::memcpy(&id, data + headerLength + 4, 2);
    return id == identifier ? Reply::Counted : Reply::OtherIdentifier;
}

} // namespace icmpecho

// From a fresh state, three bad cycles return -1, -1, 0; a fourth bad one returns -1 because the
// loss is already reported, and the next good one returns 1. Good cycles at the start return -1,
// since the link begins as not lost.
int LinkHysteresis::feed(bool good)
{
    if (good) {
        m_failures = 0;
        m_lost = false;
    } else {
        ++m_failures;
        m_lost = m_failures >= 3;
    }
    if (m_lost == m_reported)
        return -1;
    m_reported = m_lost;
    return m_lost ? 0 : 1;
}

namespace {

// The probes' details go to the program's trace (at its most detailed level).
void trace(const QString &text)
{
    AppTrace(3, __FILE__, __LINE__, 0, QStringLiteral("link check: ") + text);
}

// The host as an IPv4 address, looked up by name when it is none.
bool resolve(const QByteArray &host, sockaddr_in *dest)
{
    std::memset(dest, 0, sizeof *dest);
    dest->sin_family = AF_INET;
    // A numeric address needs no lookup. Otherwise fromName() blocks the calling thread, and the
    // first IPv4 result is taken, because the socket is AF_INET.
    if (inet_pton(AF_INET, host.constData(), &dest->sin_addr) == 1)
        return true;
    const QHostInfo info = QHostInfo::fromName(QString::fromLatin1(host));
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            dest->sin_addr.s_addr = htonl(address.toIPv4Address());
            trace(QStringLiteral("dest.sin_addr = %1").arg(address.toString()));
            return true;
        }
    }
    trace(QStringLiteral("the host cannot be found: %1").arg(QString::fromLatin1(host)));
    return false;
}

int openIcmpSocket()
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs this process starts.
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
}

// Echo requests over an ICMP datagram socket (no administrator rights: net.ipv4.ping_group_range
// must admit the user's group). The kernel sets the identifier and checks the replies' sender.
class IcmpProbe : public LinkProbe
{
public:
    IcmpProbe(int timeoutMs, int gapMs) : m_timeoutMs(timeoutMs), m_gapMs(gapMs) {}

    int pingCycle(const QByteArray &host, const std::function<bool(int)> &pause) override
    {
        sockaddr_in dest;
        if (!resolve(host, &dest))
            return -1;
        const int fd = openIcmpSocket();
        if (fd < 0) {
            trace(QStringLiteral("socket() failed: %1").arg(errno));
            return -1;
        }
        // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. A
        // limit of 0 would make the socket wait without end.
        timeval limit{m_timeoutMs / 1000, (m_timeoutMs % 1000) * 1000};
        if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0
            || ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
            trace(QStringLiteral("setsockopt(SO_RCVTIMEO/SO_SNDTIMEO) failed: %1").arg(errno));
            ::close(fd);
            return -1;
        }
        int replies = 0;
        char buffer[1024];
        for (quint16 sequence = 0; sequence < 4; ++sequence) {
            const QByteArray request = icmpecho::echoRequest(quint16(::getpid()), sequence,
                                                             quint32(QDateTime::currentMSecsSinceEpoch()));
            const ssize_t sent = ::sendto(fd, request.constData(), size_t(request.size()), 0,
                                          reinterpret_cast<const sockaddr *>(&dest), sizeof dest);
            if (sent < 0) {
                trace(QStringLiteral("%1sendto() failed: %2").arg(errno == EAGAIN ? QStringLiteral("timed out; ") : QString()).arg(errno));
            } else {
                if (sent < request.size())
                    trace(QStringLiteral("Wrote %1 bytes").arg(sent));
                // The socket's identifier is the kernel's: its local "port".
                sockaddr_in local;
                // Asked for after the send, because the kernel assigns the identifier of an
                // unbound socket on its first send.
                socklen_t length = sizeof local;
                quint16 identifier = 0;
                if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) == 0)
                    std::memcpy(&identifier, &local.sin_port, 2);
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got < 0) {
                    trace(QStringLiteral("%1recvfrom() failed: %2").arg(errno == EAGAIN ? QStringLiteral("timed out; ") : QString()).arg(errno));
                } else {
                    switch (icmpecho::checkReply(buffer, int(got), identifier)) {
                    case icmpecho::Reply::Counted: ++replies; break;
                    case icmpecho::Reply::TooShort: trace(QStringLiteral("Too few bytes from %1").arg(QString::fromLatin1(host))); break;
                    case icmpecho::Reply::NotEcho: trace(QStringLiteral("nonecho type %1 recvd").arg(int(buffer[0]))); break;
                    case icmpecho::Reply::OtherIdentifier: trace(QStringLiteral("someone else's packet")); break;
                    }
                }
            }
            // The gap also follows the fourth probe, so with the default intervals about 3000 ms
            // pass between that probe and the next cycle. A false result leaves the cycle
            // incomplete; run() then discards its outcome.
            if (!pause(m_gapMs))
                break;
        }
        ::close(fd);
        // One unanswered probe in four is tolerated. Setup errors above also give -1 and so count
        // as a failed cycle.
        return replies >= 3 ? 0 : -1;
    }

private:
    int m_timeoutMs;
    int m_gapMs;
};

// Where ICMP is not allowed: the agent accepting a TCP connection on its port counts as a reply.
class TcpProbe : public LinkProbe
{
public:
    TcpProbe(int timeoutMs, int gapMs) : m_timeoutMs(timeoutMs), m_gapMs(gapMs) {}

    int pingCycle(const QByteArray &host, const std::function<bool(int)> &pause) override
    {
        int replies = 0;
        for (int i = 0; i < 4; ++i) {
            QTcpSocket socket;
            // The port is read anew for each connect, so a change of agentPort takes effect with
            // the next probe.
            socket.connectToHost(QString::fromLatin1(host), quint16(agentPort.load()));
            if (socket.waitForConnected(m_timeoutMs))
                ++replies;
            else
                trace(QStringLiteral("no connection: %1").arg(socket.errorString()));
            socket.abort();
            if (!pause(m_gapMs))
                break;
        }
        return replies >= 3 ? 0 : -1;
    }

private:
    int m_timeoutMs;
    int m_gapMs;
};

QMutex instanceMutex;
CPing *theInstance = nullptr;

} // namespace

bool icmpEchoAllowed()
{
    const int fd = openIcmpSocket();
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::unique_ptr<LinkProbe> makeIcmpProbe(int timeoutMs, int gapMs)
{
    return std::make_unique<IcmpProbe>(timeoutMs, gapMs);
}

std::unique_ptr<LinkProbe> makeTcpProbe(int timeoutMs, int gapMs)
{
    return std::make_unique<TcpProbe>(timeoutMs, gapMs);
}

CPing *CPing::instance()
{
    QMutexLocker lock(&instanceMutex);
    if (!theInstance)
        theInstance = new CPing;
    return theInstance;
}

CPing::CPing() : QThread(nullptr) {}

CPing::~CPing()
{
    // A QThread must not be destroyed while it runs. stop() merely asks, so wait() may last until
    // the current probe returns.
    stop();
    wait();
}

std::unique_ptr<LinkProbe> CPing::systemProbe()
{
    // These getters take no lock, and must not: startFor() calls this function while holding
    // m_mutex, which is not recursive. The values are copied into the probe, so a later
    // setIntervals() does not alter a probe already made.
    const int timeout = instance()->probeTimeoutMs();
    const int gap = instance()->probeGapMs();
    static bool told = false;
    if (icmpEchoAllowed()) {
        if (!told)
            qCInfo(lcLinkCheck) << "the WLAN link is checked with ICMP echo requests";
        told = true;
        return std::make_unique<IcmpProbe>(timeout, gap);
    }
    if (!told)
        qCInfo(lcLinkCheck) << "ICMP echo is not allowed for this user (net.ipv4.ping_group_range):"
                            << "the WLAN link is checked by connecting to the agent's port";
    told = true;
    return std::make_unique<TcpProbe>(timeout, gap);
}

void CPing::setProbe(std::unique_ptr<LinkProbe> probe)
{
    QMutexLocker lock(&m_mutex);
    m_probe = std::move(probe);
}

void CPing::setIntervals(int cycleGapMs, int probeGapMs, int probeTimeoutMs)
{
    QMutexLocker lock(&m_mutex);
    m_cycleGapMs = cycleGapMs;
    m_probeGapMs = probeGapMs;
    m_probeTimeoutMs = probeTimeoutMs;
}

void CPing::setHost(const QByteArray &host)
{
    QMutexLocker lock(&m_mutex);
    // The same host leaves the running check and its failure count alone, whereas startFor()
    // begins afresh even for an unchanged host.
    if (host != m_host) {
        m_host = host;
        ++m_generation;
        m_wake.wakeAll();
    }
}

QByteArray CPing::host() const
{
    QMutexLocker lock(&m_mutex);
    return m_host;
}

void CPing::startFor(const QByteArray &host)
{
    bool needStart = false;
    {
        QMutexLocker lock(&m_mutex);
        m_host = host;
        m_running = true;
        ++m_generation;
        m_wake.wakeAll();
        // A loop that has decided to end cannot be kept: it is waited for and started anew.
        needStart = m_exiting || !isRunning();
    }
    if (!needStart)
        return;
    // Returns at once if the thread never ran. For a loop on its way out it must come before
    // start(), which does nothing on a thread that is still running.
    wait();
    {
        QMutexLocker lock(&m_mutex);
        m_exiting = false;
        // run() uses the probe without a null check, so one must exist before the thread starts. A
        // probe already set is kept across restarts.
        if (!m_probe)
            m_probe = systemProbe();
    }
    start(QThread::InheritPriority);
}

void CPing::stop()
{
    QMutexLocker lock(&m_mutex);
    m_running = false;
    m_wake.wakeAll();
}

bool CPing::isChecking() const
{
    QMutexLocker lock(&m_mutex);
    // isRunning() stays true for a moment after the loop has decided to end; m_exiting covers that
    // interval.
    return m_running && !m_exiting && isRunning();
}

bool CPing::pause(int ms)
{
    QMutexLocker lock(&m_mutex);
    const quint64 generation = m_generation;
    QDeadlineTimer until(ms);
    // The loop absorbs spurious wake-ups. Only a stop or a host change made after this call began
    // ends it early, and both make it return false.
    while (m_running && generation == m_generation && !until.hasExpired())
        m_wake.wait(&m_mutex, until);
    return m_running && generation == m_generation;
}

void CPing::run()
{
    LinkHysteresis link;
    quint64 generation = 0;
    QByteArray host;
    LinkProbe *probe = nullptr;
    int cycleGap = 0;
    for (bool first = true;; first = false) {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_running) {
                // Set under the same lock as the test of m_running, so startFor() either revives
                // the loop before this decision or sees that it must start a new one.
                m_exiting = true;
                return;
            }
            if (first || generation != m_generation) {
                // A new pairing: its link starts as not lost and not reported.
                generation = m_generation;
                host = m_host;
                link.reset();
            }
            probe = m_probe.get();
            cycleGap = m_cycleGapMs;
        }
        // Called without m_mutex, because the callback locks it in pause() and other threads would
        // otherwise block for a whole cycle.
        const int result = probe->pingCycle(host, [this](int ms) { return pause(ms); });
        {
            QMutexLocker lock(&m_mutex);
            // A cycle of a host that is no longer checked says nothing.
            if (!m_running || generation != m_generation)
                continue;
        }
        // Reached with an outcome that belongs to the current host, so failures of an earlier host
        // never count towards this one's three.
        const int report = link.feed(result == 0);
        if (report >= 0)
            emit signalWifiStatus(report == 1);
        // The result can be ignored: the top of the loop checks m_running and the generation
        // again.
        pause(cycleGap);
    }
}
