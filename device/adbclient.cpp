/*
 * Fetches one screen frame from a device through the adb server and saves it as a 24-bit BMP. The
 * socket's signals drive a state machine: Send() asks for the transport, then advance() takes each
 * answer from m_in, requests the service, reads the frame header, asks for the pixels and collects
 * them until finishFrame() writes the file. m_state tells what the next bytes mean, and m_busy
 * keeps a second request from going out before the first is answered. Success and failure both go
 * through end(), which emits SignalSendImage with the file's path, or an empty string on failure.
 */
#include "device/adbclient.h"

#include <QFileDevice>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTcpSocket>

#include <cstring>

Q_LOGGING_CATEGORY(lcAdbClient, "marlo.adbclient")

namespace {

constexpr int defaultTimeLimitMs = 10000;
constexpr int maxFailMessage = 1024;

// The adb server's own default, which its client also reads from ANDROID_ADB_SERVER_PORT.
quint16 adbServerPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("ANDROID_ADB_SERVER_PORT", &ok);
    // A variable that is unset, not a number, or out of range (0 or 70000) falls back to 5037.
    return ok && port > 0 && port < 65536 ? quint16(port) : quint16(5037);
}

QHostAddress defaultHost(QHostAddress::LocalHost);
quint16 defaultPort = adbServerPort();

quint32 le32(const char *p)
{
    // Read as unsigned bytes: a signed char of 0x80 or more would be sign-extended and spoil the
    // higher bits.
    const auto *u = reinterpret_cast<const uchar *>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

void putLe32(char *p, quint32 v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
    p[2] = char(v >> 16);
    p[3] = char(v >> 24);
}

void putLe16(char *p, quint16 v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
}

// One channel of a pixel value: its bits moved to bit 0, then scaled to 8 bits by shifting alone
// (a 5-bit 31 becomes 248).
struct Channel
{
    quint32 offset = 0;
    quint32 mask = 0;
    int up = 0;    // left shift for channels of up to 8 bits
    int down = 0;  // right shift for wider ones

    explicit Channel(quint32 off, quint32 length)
    {
        if (length == 0)
            return;
        offset = off;
        // Shifting a 32-bit 1 by 32 is undefined, so a full-width channel gets its mask directly.
        mask = length >= 32 ? 0xffffffffu : (1u << length) - 1;
        // A 6-bit 63 is shifted up by 2 to 252; a 10-bit 1023 is shifted down by 2 to 255. A
        // channel of length 0 keeps mask 0 and always reads 0.
        if (length <= 8)
            up = int(8 - length);
        else
            down = int(length - 8);
    }
    uchar operator()(quint32 value) const { return uchar((((value >> offset) & mask) << up) >> down); }
};

} // namespace

namespace adbwire {

QByteArray request(const QByteArray &text)
{
    // The length goes first as four hex digits: "host:transport-any" has 18 characters and becomes
    // "0012host:transport-any".
    return QByteArray::number(text.size(), 16).rightJustified(4, '0') + text;
}

// Returns the number of bytes the status takes up, 0 when more bytes are needed, or -1 when it is
// no status. The outputs are set only with a positive result.
int parseStatus(const QByteArray &in, bool *okay, QByteArray *message)
{
    if (in.size() < 4)
        return 0;
    if (in.startsWith("OKAY")) {
        *okay = true;
        return 4;
    }
    if (!in.startsWith("FAIL"))
        return -1;
    if (in.size() < 8)
        return 0;
    bool hex = false;
    const int length = in.mid(4, 4).toInt(&hex, 16);
    // Limits how long a bad length could keep the caller waiting. "FAIL0010device not found" has
    // length 16, so 24 bytes are used.
    if (!hex || length < 0 || length >= maxFailMessage)
        return -1;
    if (in.size() < 8 + length)
        return 0;
    *okay = false;
    *message = in.mid(8, length);
    return 8 + length;
}

int parseFrameHeader(const QByteArray &in, FrameFormat *format)
{
    if (in.size() < 4)
        return 0;
    const char *p = in.constData();
    FrameFormat f;
    f.version = le32(p);
    int length = 0;
    // This short header carries no channel layout, so the 5-6-5 one is filled in: red in bits 11
    // to 15, green in 5 to 10, blue in 0 to 4.
    if (f.version == 16) {
        length = 16;
        if (in.size() < length)
            return 0;
        f.bpp = 16;
        f.size = le32(p + 4);
        f.width = le32(p + 8);
        f.height = le32(p + 12);
        f.redOffset = 11;
        f.redLength = 5;
        f.greenOffset = 5;
        f.greenLength = 6;
        f.blueOffset = 0;
        f.blueLength = 5;
    } else if (f.version == 1) {
        length = 52;
        if (in.size() < length)
            return 0;
        // The order is that of the header on the wire, with blue before green. Field i lies at
        // byte 4 + 4 * i, so the last one starts at 48 and ends the 52 bytes.
        quint32 *fields[] = {&f.bpp, &f.size, &f.width, &f.height, &f.redOffset, &f.redLength,
                             &f.blueOffset, &f.blueLength, &f.greenOffset, &f.greenLength,
                             &f.alphaOffset, &f.alphaLength};
        for (int i = 0; i < 12; ++i)
            *fields[i] = le32(p + 4 + 4 * i);
    } else {
        return -1;
    }
    // Checked before the caller's format is touched, so a refused header leaves that as it was.
    if (!frameFormatSound(f))
        return -1;
    *format = f;
    return length;
}

bool frameFormatSound(const FrameFormat &f)
{
    if (f.width == 0 || f.height == 0 || f.width > maxFrameSide || f.height > maxFrameSide)
        return false;
    if (f.bpp < 8 || f.bpp > 32 || f.bpp % 8 != 0)
        return false;
    // The product is taken in 64 bits so it cannot wrap. 1080 x 2400 at 32 bits needs 10368000
    // bytes; a larger size passes up to maxFrameBytes, a smaller one would leave rows without
    // pixels.
    if (f.size > maxFrameBytes || quint64(f.size) < quint64(f.width) * f.height * (f.bpp / 8))
        return false;
    const quint32 channels[][2] = {{f.redOffset, f.redLength}, {f.greenOffset, f.greenLength},
                                   {f.blueOffset, f.blueLength}, {f.alphaOffset, f.alphaLength}};
    for (const auto &c : channels) {
        if (c[1] > 32 || (c[1] > 0 && c[0] + c[1] > f.bpp))
            return false;
    }
    return true;
}

QByteArray frameToBmp(const FrameFormat &f, const QByteArray &pixels)
{
    if (!frameFormatSound(f))
        return QByteArray();
    const int bytesPerPixel = int(f.bpp / 8);
    const qint64 width = f.width;
    const qint64 height = f.height;
    if (pixels.size() < width * height * bytesPerPixel)
        return QByteArray();
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of colour, a row
    // of 16 and a padding of 1.
    const qint64 rowSize = (width * 3 + 3) / 4 * 4;
    const qint64 imageSize = rowSize * height;
    QByteArray bmp(int(54 + imageSize), Qt::Uninitialized);
    char *h = bmp.data();
    // The array was created uninitialized; header fields not set below, such as the compression,
    // must be 0.
    std::memset(h, 0, 54);
    h[0] = 'B';
    h[1] = 'M';
    putLe32(h + 2, quint32(54 + imageSize));
    // The pixels start after the 14-byte file header and the 40-byte info header.
    putLe32(h + 10, 54);
    putLe32(h + 14, 40);
    putLe32(h + 18, f.width);
    putLe32(h + 22, f.height);
    putLe16(h + 26, 1);
    putLe16(h + 28, 24);
    putLe32(h + 34, quint32(imageSize));

    const Channel red(f.redOffset, f.redLength);
    const Channel green(f.greenOffset, f.greenLength);
    const Channel blue(f.blueOffset, f.blueLength);
    const auto *src = reinterpret_cast<const uchar *>(pixels.constData());
    auto *out = reinterpret_cast<uchar *>(bmp.data() + 54);
    const qint64 padding = rowSize - width * 3;
    // A positive BMP height means the bottom row is stored first, so the source is walked from its
    // last row up. Source rows are taken to follow each other without gaps.
    for (qint64 row = height - 1; row >= 0; --row) {
        const uchar *s = src + row * width * bytesPerPixel;
        for (qint64 col = 0; col < width; ++col, s += bytesPerPixel) {
            quint32 value = 0;
            switch (bytesPerPixel) {
            case 4: value = quint32(s[0]) | quint32(s[1]) << 8 | quint32(s[2]) << 16 | quint32(s[3]) << 24; break;
            case 3: value = quint32(s[0]) | quint32(s[1]) << 8 | quint32(s[2]) << 16; break;
            case 2: value = quint32(s[0]) | quint32(s[1]) << 8; break;
            default: value = s[0]; break;
            }
            // BMP stores each pixel as blue, green, red.
            out[0] = blue(value);
            out[1] = green(value);
            out[2] = red(value);
            out += 3;
        }
        for (qint64 i = 0; i < padding; ++i)
            *out++ = 0;
    }
    return bmp;
}

} // namespace adbwire

AdbClient::AdbClient(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_host(defaultHost)
    , m_port(defaultPort)
{
    // Started once per request and not renewed by arriving data, so the limit covers connecting,
    // all the answers and the pixels together.
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(defaultTimeLimitMs);
    connect(&m_deadline, &QTimer::timeout, this, [this] { fail("no answer within the time limit"); });
    connect(m_socket, &QTcpSocket::readyRead, this, &AdbClient::Receive);
    connect(m_socket, &QTcpSocket::connected, this, &AdbClient::Send);
    connect(m_socket, &QTcpSocket::disconnected, this, &AdbClient::SlotSocketDiscon);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &AdbClient::SlotSocketError);
    // Direct connections run these slots inside the emit. advance() depends on that: it looks at
    // m_state right after emitting.
    connect(this, &AdbClient::SignalSendServerCommand, this, &AdbClient::SlotSendServerCommand, Qt::DirectConnection);
    connect(this, &AdbClient::SignalInitImageFormat, this, &AdbClient::SlotInitImageFormat, Qt::DirectConnection);
    connect(this, &AdbClient::SignalSendImgRecCommand, this, &AdbClient::SlotSendImgRecCommand, Qt::DirectConnection);
}

AdbClient::~AdbClient()
{
    // Cleared and disconnected first, so that the abort cannot call back into an object being
    // destroyed or report a result.
    m_active = false;
    m_socket->disconnect(this);
    m_socket->abort();
}

// The constructor copies these values, so clients that already exist keep the server they have.
void AdbClient::setDefaultServer(const QHostAddress &host, quint16 port)
{
    defaultHost = host;
    defaultPort = port;
}

void AdbClient::setServer(const QHostAddress &host, quint16 port)
{
    m_host = host;
    m_port = port;
}

// True means only that the request was started; its outcome comes through SignalSendImage. False
// means another is still running and nothing was changed. The format passed in is replaced by the
// one read from the frame header.
bool AdbClient::requestFramebuffer(const FrameFormat &format, const QByteArray &service, const QByteArray &serial,
                                   const QString &path)
{
    if (m_active)
        return false;
    m_path = path;
    m_format = format;
    m_service = service;
    setTarget(QByteArray());
    if (!serial.isEmpty())
        setTarget(serial);
    m_in.clear();
    m_pixels.clear();
    m_busy = false;
    m_state = State::Idle;
    m_active = true;
    m_deadline.start();
    m_socket->abort();
    m_socket->connectToHost(m_host, m_port, QIODevice::ReadWrite);
    return true;
}

bool AdbClient::writeRequest(const QByteArray &text)
{
    const QByteArray bytes = adbwire::request(text);
    return m_socket->write(bytes) == bytes.size();
}

void AdbClient::Send()
{
    if (!m_active || m_busy)
        return;
    m_busy = true;
    m_state = State::TransportRequested;
    const QByteArray text = m_serial.isEmpty() ? QByteArrayLiteral("host:transport-any")
                                               : QByteArrayLiteral("host:transport:") + m_serial;
    if (!writeRequest(text))
        fail("the transport request could not be written");
}

void AdbClient::SlotSendServerCommand()
{
    if (!m_active || m_busy)
        return;
    m_busy = true;
    m_state = State::ServiceRequested;
    if (!writeRequest(m_service))
        fail("the service request could not be written");
}

void AdbClient::SlotSendImgRecCommand()
{
    if (!m_active || m_busy)
        return;
    m_busy = true;
    m_state = State::PixelsExpected;
    // One byte asks the service for the pixels.
    if (m_socket->write(QByteArray(1, '\0')) != 1)
        fail("the pixel request could not be written");
}

void AdbClient::Receive()
{
    if (!m_active)
        return;
    // TCP may split an answer anywhere, so bytes are gathered here and the parsers try again from
    // the start of m_in.
    m_in += m_socket->readAll();
    advance();
}

// False means either that bytes are missing or that the request has failed and already ended.
// Callers just return in both cases.
bool AdbClient::takeStatus()
{
    bool okay = false;
    QByteArray message;
    const int used = adbwire::parseStatus(m_in, &okay, &message);
    if (used == 0)
        return false;
    if (used < 0) {
        fail("the adb server's answer is not a status");
        return false;
    }
    m_in.remove(0, used);
    if (!okay) {
        qCWarning(lcAdbClient) << "the adb server refused:" << message;
        fail(message == "device not found" ? "device not found" : "refused");
        return false;
    }
    return true;
}

void AdbClient::advance()
{
    // A step goes on with the bytes that came with the previous answer ("OKAY" and the header
    // usually arrive in one read).
    while (m_active) {
        switch (m_state) {
        case State::TransportRequested:
            if (!takeStatus())
                return;
            // Both are reset before the emit: the slot it runs refuses to send while m_busy is
            // set, and itself moves m_state on to ServiceRequested.
            m_state = State::Idle;
            m_busy = false;
            emit SignalSendServerCommand();
            break;
        case State::ServiceRequested:
            if (!takeStatus())
                return;
            m_state = State::HeaderExpected;
            m_busy = false;
            break;
        case State::HeaderExpected:
            if (m_in.isEmpty())
                return;
            emit SignalInitImageFormat();
            // An unchanged state means the header is still incomplete. After a failure m_active is
            // false and the loop ends; otherwise the pixels may already follow in m_in.
            if (m_state == State::HeaderExpected)
                return;
            break;
        case State::PixelsExpected: {
            m_busy = false;
            const int missing = int(m_format.size) - m_pixels.size();
            // Takes no more than the frame still lacks: with 100 bytes missing and 130 received,
            // 100 are taken and 30 stay in m_in until end() clears it.
            const int take = qMin(missing, m_in.size());
            m_pixels.append(m_in.constData(), take);
            m_in.remove(0, take);
            if (m_pixels.size() < int(m_format.size))
                return;
            finishFrame();
            return;
        }
        case State::Idle:
            return;
        }
    }
}

void AdbClient::SlotInitImageFormat()
{
    FrameFormat format = m_format;
    const int used = adbwire::parseFrameHeader(m_in, &format);
    if (used == 0)
        return;
    if (used < 0) {
        fail("the frame header is unknown or inconsistent");
        return;
    }
    m_in.remove(0, used);
    m_format = format;
    m_pixels.clear();
    m_pixels.reserve(int(m_format.size));
    emit SignalSendImgRecCommand();
}

void AdbClient::finishFrame()
{
    m_state = State::Idle;
    const QByteArray bmp = adbwire::frameToBmp(m_format, m_pixels);
    // Frees the raw pixels before writing, as the BMP holds its own converted copy.
    m_pixels = QByteArray();
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed write
    // leaves an earlier screenshot at this path untouched.
    QSaveFile file(m_path);
    bool written = !bmp.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bmp) == bmp.size();
    if (written) {
        // Set before commit(), so that the file does not first appear under its path with wider
        // permissions.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        written = file.commit();
    } else {
        file.cancelWriting();
    }
    if (!written) {
        qCWarning(lcAdbClient) << "the screenshot cannot be written:" << m_path;
        end(QString());
        return;
    }
    end(m_path);
}

void AdbClient::SlotSocketError(QAbstractSocket::SocketError error)
{
    if (!m_active)
        return;
    // A close by the server is not failed at once, because the last pixels may still be waiting in
    // the socket.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        SlotSocketDiscon();
        return;
    }
    qCWarning(lcAdbClient) << "adb server:" << m_socket->errorString();
    fail("socket error");
}

void AdbClient::SlotSocketDiscon()
{
    if (!m_active)
        return;
    // What came with the close is still read.
    if (m_socket->bytesAvailable() > 0)
        Receive();
    // Receive() may just have completed the frame or failed, in which case the result is already
    // reported.
    if (m_active)
        fail("the adb server closed the connection");
}

// The reason goes only to the log; receivers see an empty path. The first failure counts, and
// later ones find m_active false.
void AdbClient::fail(const char *why)
{
    if (!m_active)
        return;
    qCInfo(lcAdbClient) << "screenshot failed:" << why;
    end(QString());
}

void AdbClient::end(const QString &path)
{
    // Must come before the abort below, which can emit disconnected() and so re-enter
    // SlotSocketDiscon(); with m_active still set, the same request would be reported twice.
    m_active = false;
    m_busy = false;
    m_state = State::Idle;
    m_deadline.stop();
    m_in.clear();
    m_pixels = QByteArray();
    m_socket->abort();
    emit SignalSendImage(path);
}
