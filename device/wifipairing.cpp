/*
 * Finds a phone on the WLAN in two ways. ListenWifiManager turns each valid datagram on its UDP
 * port into a signal carrying the text and the sender's address, without parsing the text.
 * WifiKeyToIp turns a typed code into an address: normalizeCode() comes first, then codeToIp()
 * joins the code's two octets to the first two octets of the PC's own address. That address comes
 * from the running network interfaces, or from a replacement function when one is set.
 */
#include "device/wifipairing.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

Q_LOGGING_CATEGORY(lcWlan, "marlo.wlan")

namespace {

std::function<QString()> &localAddressSource()
{
    // A function-local static is constructed on first use, and returning a reference lets
    // setLocalAddressSource() assign to it.
    static std::function<QString()> source;
    return source;
}

// The addresses of the interfaces that are up and running: the loopback interface's last.
QList<QHostAddress> interfaceAddresses()
{
    QList<QHostAddress> addresses;
    QList<QHostAddress> loopback;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning))
            continue;
        const auto entries = iface.addressEntries();
        // Both lists may hold IPv6 addresses; pairingAddress() passes over them. Keeping loopback
        // apart lets a real network address win even when the system lists the loopback interface
        // first.
        for (const QNetworkAddressEntry &entry : entries)
            ((flags & QNetworkInterface::IsLoopBack) ? loopback : addresses) << entry.ip();
    }
    return addresses + loopback;
}

} // namespace

ListenWifiManager::ListenWifiManager(quint16 port, const QHostAddress &address)
    : QObject(nullptr)
    , m_socket(new QUdpSocket(this))
    , m_port(port)
{
    if (!m_socket->bind(address, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        qCWarning(lcWlan) << "cannot listen for phones on UDP port" << port << m_socket->errorString();
    connect(m_socket, &QUdpSocket::readyRead, this, &ListenWifiManager::readDataFromUdp);
}

bool ListenWifiManager::isListening() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

quint16 ListenWifiManager::localPort() const
{
    return m_socket->localPort();
}

void ListenWifiManager::readDataFromUdp()
{
    // Drains the queue, because the socket does not signal readyRead again for datagrams left
    // unread.
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        // The sender goes along: only the phone itself may say that it leaves.
        QHostAddress sender = datagram.senderAddress();
        bool mapped = false;
        const quint32 v4 = sender.toIPv4Address(&mapped);
        if (mapped)
            sender = QHostAddress(v4);
        emit signalListenSomeIp(false, 151001, {QString::fromUtf8(datagram.data()), sender.toString()});
    }
}

QString WifiKeyToIp::normalizeCode(const QString &code) const
{
    QString pieces[4];
    // mid() gives an empty piece past the end, so a short code stays short and characters after
    // the fourth are dropped.
    for (int i = 0; i < 4; ++i)
        pieces[i] = code.mid(i, 1);
    // Only the leading digit of each pair may be an N; an N elsewhere is kept and makes that pair
    // fail to parse in codeToIp().
    for (int i : {0, 2}) {
        if (pieces[i].toUpper() == QLatin1String("N"))
            pieces[i] = QStringLiteral("0");
    }
    return pieces[0] + pieces[1] + pieces[2] + pieces[3];
}

QString WifiKeyToIp::codeToIp(const QString &normalized) const
{
    bool ok = false;
    int third = normalized.mid(0, 2).toInt(&ok, 16);
    // Text that is not hexadecimal gives 0, and so does a signed pair: "-1" parses as -1. A valid
    // pair such as "1F" gives 31, so the octet stays within 0 to 255.
    if (!ok || third < 0)
        third = 0;
    int fourth = normalized.mid(2, 2).toInt(&ok, 16);
    if (!ok || fourth < 0)
        fourth = 0;
    const QStringList parts = splitAddress(localIPv4());
    // Also catches a PC without an address, since splitAddress() then returns an empty list.
    if (parts.size() != 4)
        return QString();
    return parts.at(0) + QLatin1Char('.') + parts.at(1) + QLatin1Char('.') + QString::number(third)
           + QLatin1Char('.') + QString::number(fourth);
}

QString WifiKeyToIp::localIPv4()
{
    if (localAddressSource())
        return localAddressSource()();
    return pairingAddress(interfaceAddresses());
}

QString WifiKeyToIp::pairingAddress(const QList<QHostAddress> &candidates)
{
    for (const QHostAddress &ip : candidates) {
        // Only 127.0.0.1 is this PC's own: a PC on a 127.x network pairs with phones there.
        if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isNull() && ip != QHostAddress(QHostAddress::LocalHost))
            return ip.toString();
    }
    return QString();
}

QStringList WifiKeyToIp::splitAddress(const QString &address)
{
    if (address.isEmpty() || !address.contains(QLatin1Char('.')))
        return QStringList();
    return address.split(QLatin1Char('.'));
}

void WifiKeyToIp::setLocalAddressSource(const std::function<QString()> &source)
{
    localAddressSource() = source;
}
