// Fetches one frame of a phone's screen from the adb server over its host protocol (TCP, by
// default 127.0.0.1:5037) and writes it as a 24-bit bottom-up BMP file.
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

// The framebuffer service's header, in its wire order (version 1: thirteen little-endian 32-bit
// numbers; version 16: version, size, width, height, with 16 bits per pixel in 5-6-5).
struct FrameFormat
{
    quint32 version = 0;
    quint32 bpp = 0;
    quint32 size = 0;
    quint32 width = 0;
    quint32 height = 0;
    quint32 redOffset = 0;
    quint32 redLength = 0;
    quint32 blueOffset = 0;
    quint32 blueLength = 0;
    quint32 greenOffset = 0;
    quint32 greenLength = 0;
    quint32 alphaOffset = 0;
    quint32 alphaLength = 0;
};

// The host protocol's wire format. The parsers return the number of bytes consumed, 0 when the
// answer is not complete yet and -1 when it can never be read.
namespace adbwire {

// A frame is refused beyond these: a header is outside input and its size is allocated.
constexpr quint32 maxFrameSide = 16384;
constexpr quint32 maxFrameBytes = 256u * 1024 * 1024;

// "host:transport-any" -> "0012host:transport-any"
QByteArray request(const QByteArray &text);

// "OKAY" -> *okay = true; "FAIL" "0010" "device not found" -> *okay = false and the message.
// A "FAIL" message of 1024 bytes or more is not read: -1.
int parseStatus(const QByteArray &in, bool *okay, QByteArray *message);

// The frame header. -1 for an unknown version (2 and later carry a colour space this reader does
// not know) and for a header that contradicts itself (see frameFormatSound).
int parseFrameHeader(const QByteArray &in, FrameFormat *format);

// Width and height 1..16384, whole bytes per pixel (8..32), channels inside the pixel, and a size
// that holds every pixel but stays within maxFrameBytes.
bool frameFormatSound(const FrameFormat &format);

// The BMP file of a frame (54-byte header, rows of three bytes blue, green, red padded to four
// bytes, the frame's last row first). Empty when the format is not sound or the pixels are short.
QByteArray frameToBmp(const FrameFormat &format, const QByteArray &pixels);

} // namespace adbwire

class AdbClient : public QObject
{
    Q_OBJECT
public:
    // The socket is a child of the client; one exchange runs at a time.
    explicit AdbClient(QObject *parent = nullptr);
    ~AdbClient() override;

    // Where the adb server listens: Debian's adb on 127.0.0.1:5037 unless set (tests use a fake).
    static void setDefaultServer(const QHostAddress &host, quint16 port);
    void setServer(const QHostAddress &host, quint16 port);
    // The whole exchange ends in failure unless it is done within this time.
    void setTimeLimit(int ms) { m_deadline.setInterval(ms); }
    int timeLimit() const { return m_deadline.interval(); }

    // Starts one exchange: connects, asks for the phone with the serial (any phone when empty),
    // opens the service ("framebuffer:") and writes the frame to path. SignalSendImage ends it.
    // A request while an exchange runs is refused (false).
    bool requestFramebuffer(const FrameFormat &format, const QByteArray &service, const QByteArray &serial,
                            const QString &path);
    bool isActive() const { return m_active; }

signals:
    void SignalSendServerCommand();
    void SignalInitImageFormat();
    void SignalSendImgRecCommand();
    // The written file's path, or an empty string when the exchange failed; once per exchange.
    void SignalSendImage(QString path);

private slots:
    void Send();
    void Receive();
    void SlotSendServerCommand();
    void SlotInitImageFormat();
    void SlotSendImgRecCommand();
    void SlotSocketError(QAbstractSocket::SocketError error);
    void SlotSocketDiscon();

private:
    enum class State { Idle, TransportRequested, ServiceRequested, HeaderExpected, PixelsExpected };

    void setTarget(const QByteArray &serial) { m_serial = serial; }
    bool writeRequest(const QByteArray &text);
    // Runs the steps over the bytes received so far, as far as they go.
    void advance();
    // Reads the status of the request in flight; false when the exchange has ended or must wait.
    bool takeStatus();
    void finishFrame();
    void fail(const char *why);
    void end(const QString &path);

    QTcpSocket *m_socket;  // child
    QHostAddress m_host;
    quint16 m_port;
    QTimer m_deadline;
    QByteArray m_serial;
    QByteArray m_service;
    QString m_path;
    FrameFormat m_format;
    QByteArray m_in;       // received and not yet consumed
    QByteArray m_pixels;
    bool m_busy = false;   // a request is written and its answer awaited
    bool m_active = false; // an exchange runs; SignalSendImage has not ended it yet
    State m_state = State::Idle;
};
