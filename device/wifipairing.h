// The WLAN road to a phone: the agent's announcements on UDP port 2888, and the pairing code the
// agent shows, which gives the phone's address on the PC's own network.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include <functional>

class QUdpSocket;

// Listens for the agents' announcements. An announcement is one datagram of JSON text:
//   { "VerificationCode" : "-1",          // "-1": the phone leaves its WLAN connection
//     "ip"               : "192.168.1.5"  // the phone's address
//   }
class ListenWifiManager : public QObject
{
    Q_OBJECT
public:
    // Binds the port on every address, shared with other listeners; a failed bind leaves the
    // listener deaf (logged). address: the local address to bind, any by default (tests).
    explicit ListenWifiManager(quint16 port, const QHostAddress &address = QHostAddress::AnyIPv4);
    bool isListening() const;
    quint16 localPort() const;

signals:
    // (false, 151001, [text of the datagram, address of its sender])
    void signalListenSomeIp(bool error, int code, QStringList data);

private slots:
    void readDataFromUdp();

private:
    QUdpSocket *m_socket;  // child
    quint16 m_port;
};

// A pairing code's four characters: the first two give the third octet of the phone's address, the
// last two the fourth, each as two hexadecimal digits; a leading 0 of either pair may be written N.
class WifiKeyToIp : public QObject
{
    Q_OBJECT
public:
    // "n1n5" -> "0105"; the second and fourth characters stay as they are.
    QString normalizeCode(const QString &code) const;
    // "0105" with the PC at 192.168.3.20 -> "192.168.1.5"; empty without a usable PC address.
    QString codeToIp(const QString &normalized) const;
    // The PC's own IPv4 address on its network, from the interfaces that are up and running: the
    // other interfaces' addresses first, then the loopback interface's (pairingAddress).
    static QString localIPv4();
    // The first IPv4 address of the candidates that is not 127.0.0.1, the PC's own loopback
    // address that no phone can share; empty when there is none.
    static QString pairingAddress(const QList<QHostAddress> &candidates);
    // "a.b.c.d" -> [a, b, c, d]; empty when the text is empty or holds no ".".
    static QStringList splitAddress(const QString &address);

    // Replaces where localIPv4() looks (tests); an empty function restores the interfaces.
    static void setLocalAddressSource(const std::function<QString()> &source);
};
