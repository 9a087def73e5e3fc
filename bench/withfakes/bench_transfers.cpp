// Transfers through the agent, against the fake phone agent on loopback:
//  - a 200 MB random file up (media_resume) and down (media_backup) through the real request
//    threads, beside the same bytes over a bare QTcpSocket pair: throughput and the ratio of the
//    two (goal: at least 80 %), and the memory the upload adds (goal: flat, far below the file);
//  - a backup of 50,000 messages and its restore against an agent that answers at once (goal:
//    each within 2 s);
//  - the contacts backup of 5,000 contacts with 10 data rows each (goal: within 1 s).
// The file transfers' agent and the bare pair's far end run in one child process
// (`bench_transfers --peers`), so their buffers do not count in the memory figure. The program's
// runs and the bare ones take turns, several rounds; the medians and ranges are reported, and the
// ratio of the medians.
#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "agent/request/requestsender.h"
#include "agent/request/tmanager.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "fakes/fakeagent.h"
#include "media/backupmanager.h"
#include "mirrortestdb.h"

#include "benchtiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 fileBytes = qint64(200) << 20;
constexpr quint32 seed = 20261217;

QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(size / 4));
    return bytes;
}

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

double mbPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / (1 << 20) / (double(ms) / 1000.0) : 0;
}

// The bare pair's far end, in the same child process as the fake agent and built like it (a
// server in a thread of its own, reading into one buffer kept per connection): one port takes
// bytes and answers "ok" once it has the whole file, the other sends the file as soon as a
// connection comes.
class BarePeer : public QObject
{
public:
    explicit BarePeer(QByteArray file) : m_file(std::move(file)), m_sink(this), m_source(this) {}

    // Listens on two loopback ports (in this object's thread): the sink's, then the source's.
    void listen()
    {
        m_sink.listen(QHostAddress::LocalHost);
        m_source.listen(QHostAddress::LocalHost);
        connect(&m_sink, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_sink.nextPendingConnection()) {
                auto *count = new qint64(0);
                auto *buffer = new QByteArray;
                connect(socket, &QIODevice::readyRead, socket, [socket, count, buffer] {
                    buffer->resize(int(qMax<qint64>(1, socket->bytesAvailable())));
                    *count += qMax<qint64>(0, socket->read(buffer->data(), buffer->size()));
                    if (*count >= fileBytes) {
                        *count = -fileBytes;   // answered once
                        socket->write("ok");
                        socket->flush();
                    }
                });
                connect(socket, &QAbstractSocket::disconnected, socket, [socket, count, buffer] {
                    delete count;
                    delete buffer;
                    socket->deleteLater();
                });
            }
        });
        connect(&m_source, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_source.nextPendingConnection()) {
                socket->write(m_file);
                socket->flush();
                connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 sinkPort() const { return m_sink.serverPort(); }
    quint16 sourcePort() const { return m_source.serverPort(); }

private:
    QByteArray m_file;
    QTcpServer m_sink;
    QTcpServer m_source;
};

// The bare pair's near end: a thread with its own event loop and socket, as a request thread has.
// Up: the file read in the upload's chunk size, the next chunk written whenever the socket holds
// less than two; ended by the far end's answer. Down: every read appended to one array, as the
// download keeps its reply; ended when the whole file is there.
class BareClient : public QThread
{
public:
    BareClient(bool upload, quint16 port, QString path) : m_upload(upload), m_port(port), m_path(std::move(path)) {}
    std::atomic<bool> over{false};
    std::atomic<qint64> moved{0};

protected:
    void run() override
    {
        QEventLoop loop;
        QTcpSocket socket;
        QFile file(m_path);
        QByteArray got;
        constexpr qint64 chunk = 102400;
        const auto end = [&] {
            over = true;
            loop.quit();
        };
        if (m_upload) {
            file.open(QIODevice::ReadOnly);
            const auto pump = [&] {
                while (socket.bytesToWrite() < 2 * chunk && !file.atEnd()) {
                    const QByteArray bytes = file.read(chunk);
                    moved += bytes.size();
                    socket.write(bytes);
                }
            };
            QObject::connect(&socket, &QAbstractSocket::connected, pump);
            QObject::connect(&socket, &QIODevice::bytesWritten, pump);
            QObject::connect(&socket, &QIODevice::readyRead, [&] {
                if (socket.readAll().contains("ok"))
                    end();
            });
        } else {
            QObject::connect(&socket, &QIODevice::readyRead, [&] {
                got += socket.readAll();
                moved = got.size();
                if (got.size() >= fileBytes)
                    end();
            });
        }
        QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&] { loop.quit(); });
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        loop.exec();
        socket.abort();
    }

private:
    const bool m_upload;
    const quint16 m_port;
    const QString m_path;
};

// A bare transfer, timed like a program's one: from the start until the main thread sees it over.
qint64 bareMs(bool upload, quint16 port, const QString &path)
{
    BareClient client(upload, port, path);
    QElapsedTimer timer;
    timer.start();
    client.start();
    const bool ended = waitUntil([&] { return client.over.load(); }, 300000);
    const qint64 ms = timer.elapsed();
    client.wait();
    return ended && client.moved >= fileBytes ? ms : -1;
}

// Median and range of several timings (in ms).
struct Spread
{
    QVector<qint64> ms;
    qint64 median() const { return ::median(ms); }
    qint64 low() const { return ms.isEmpty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    qint64 high() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

void useAgent(quint16 port)
{
    agentPort = port;
    setAgentHost(QStringLiteral("127.0.0.1"));
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = QStringLiteral("BENCH");
    setCurrentDevice(phone);
    AgentTimeLimits limits;
    limits.replyMaxBytes = qint64(1) << 30;
    limits.exchangeMs = 600000;
    setAgentTimeLimits(limits);
}

// One request through the real threads; the time until its last result, and that result.
qint64 timedRequest(TManager &manager, const std::function<void()> &send, const std::function<bool(const QList<QVariant> &)> &isLast,
                    QList<QVariant> *last, long *peakRssKb = nullptr)
{
    QSignalSpy spy(&manager, &TManager::signalRecieveMsg);
    QTimer sampler;
    if (peakRssKb) {
        *peakRssKb = rssKb();
        QObject::connect(&sampler, &QTimer::timeout, [&] { *peakRssKb = qMax(*peakRssKb, rssKb()); });
        sampler.start(10);
    }
    QElapsedTimer timer;
    timer.start();
    send();
    const bool ended = waitUntil([&] { return !spy.isEmpty() && isLast(spy.last()); }, 300000);
    const qint64 ms = timer.elapsed();
    sampler.stop();
    if (last && !spy.isEmpty())
        *last = spy.last();
    return ended ? ms : -1;
}

int fileTransfers(const QString &self, int rounds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random.bin"));
    {
        const QByteArray bytes = randomBytes(fileBytes);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QProcess peers;
    peers.start(self, {QStringLiteral("--peers")});
    if (!peers.waitForReadyRead(60000))
        return 1;
    const QList<QByteArray> ports = peers.readLine().trimmed().split(' ');
    useAgent(quint16(ports.value(0).toUInt()));
    const quint16 sinkPort = quint16(ports.value(1).toUInt());
    const quint16 sourcePort = quint16(ports.value(2).toUInt());
    TManager manager;
    RequestSender sender;

    // The program's transfers and the bare ones take turns, the one first in a round second in the
    // next, so a change of load on the machine falls on both alike.
    Spread up, bareUp, down, bareDown;
    long peakGrowth = 0;
    bool ok = true;
    qint64 downBytes = 0;
    const auto programUp = [&] {
        const long before = rssKb();
        long peak = 0;
        QList<QVariant> result;
        const qint64 ms = timedRequest(manager, [&] {
            sender.sendMediaResume(&manager, {QStringLiteral("sdcard/music/random.bin"), path, QStringLiteral("false"),
                                              QStringLiteral("60032"), QStringLiteral("-1")});
        }, [](const QList<QVariant> &) { return true; }, &result, &peak);
        ok = ok && ms > 0 && !result.value(0).toBool();
        peakGrowth = qMax(peakGrowth, peak - before);
        up.ms << ms;
    };
    const auto programDown = [&] {
        QList<QVariant> result;
        const qint64 ms = timedRequest(manager, [&] {
            sender.sendMediaBackup(&manager, {QStringLiteral("sdcard/DCIM/random.bin"), dir.path(), QStringLiteral("60028")});
        }, [](const QList<QVariant> &) { return true; }, &result);
        downBytes = result.value(1).value<STUSKTRES>().reply.size();
        ok = ok && ms > 0 && downBytes > fileBytes;
        down.ms << ms;
    };
    // The fixed cost of an exchange (thread, connection, request, ready, success), apart from the bytes.
    const QString smallPath = dir.filePath(QStringLiteral("small.bin"));
    {
        QFile small(smallPath);
        small.open(QIODevice::WriteOnly);
        small.write(randomBytes(1024));
    }
    Spread small;
    for (int i = 0; i < 5; ++i) {
        small.ms << timedRequest(manager, [&] {
            sender.sendMediaResume(&manager, {QStringLiteral("sdcard/music/small.bin"), smallPath, QStringLiteral("false"),
                                              QStringLiteral("60032"), QStringLiteral("-1")});
        }, [](const QList<QVariant> &) { return true; }, nullptr);
    }
    for (int round = 0; round < rounds; ++round) {
        const bool programFirst = round % 2 == 0;
        if (programFirst)
            programUp();
        bareUp.ms << bareMs(true, sinkPort, path);
        if (!programFirst)
            programUp();
        if (programFirst)
            programDown();
        bareDown.ms << bareMs(false, sourcePort, path);
        if (!programFirst)
            programDown();
        waitUntil([] { return AgentRequestThread::activeCount() == 0; }, 10000);
    }
    ok = ok && !bareUp.ms.contains(-1) && !bareDown.ms.contains(-1);

    const auto line = [](const char *what, const Spread &program, const Spread &bare) {
        std::printf("200 MB %s median %5lld ms %7.1f MB/s (%lld-%lld) | bare median %5lld ms %7.1f MB/s (%lld-%lld) | "
                    "ratio of medians %.2f",
                    what, (long long)program.median(), mbPerSecond(fileBytes, program.median()), (long long)program.low(),
                    (long long)program.high(), (long long)bare.median(), mbPerSecond(fileBytes, bare.median()),
                    (long long)bare.low(), (long long)bare.high(),
                    program.median() > 0 ? double(bare.median()) / double(program.median()) : 0.0);
    };
    std::printf("1 kB up (media_resume): median %lld ms (%lld-%lld), the fixed cost of an exchange\n",
                (long long)small.median(), (long long)small.low(), (long long)small.high());
    std::printf("%d rounds, program and bare runs taking turns\n", rounds);
    line("up (media_resume):  ", up, bareUp);
    std::printf(" | memory +%ld kB at most during an upload\n", peakGrowth);
    line("down (media_backup):", down, bareDown);
    std::printf(" | %lld bytes\n", (long long)downBytes);
    std::printf("%s\n", ok ? "all transfers succeeded" : "a transfer FAILED");
    std::fflush(stdout);
    peers.kill();
    peers.waitForFinished();
    return ok ? 0 : 1;
}

int messageBackupAndRestore()
{
    FakePhoneAgent agent;
    QByteArray data = "[";
    for (int i = 0; i < 50000; ++i) {
        data += (i ? ",{" : "{") + QByteArray("\"body\":\"message number ") + QByteArray::number(i)
                + " with some text #" + QByteArray::number(i % 97) + " $ and more\",\"address\":\"1380000"
                + QByteArray::number(i % 5000) + "\",\"date\":\"17000000" + QByteArray::number(i) + "\",\"type\":\"1\"}";
    }
    data += "]";
    agent.setBackupData(QStringLiteral("sms_backup"), data);
    agent.setRecordLimit(1 << 20);
    agent.setSplitGapMs(0);
    useAgent(agent.listen());
    QTemporaryDir dir;
    setBackupPath(dir.path());
    setImportFilePath(dir.path());
    TManager manager;
    RequestSender sender;
    QList<QVariant> last;
    const qint64 backupMs = timedRequest(manager, [&] { sender.sendSmsBackup(&manager); }, [](const QList<QVariant> &r) {
        return r.value(0).toBool() || r.value(1).value<STUSKTRES>().reply.size() > 100000;
    }, &last);
    const qint64 fileSize = QFileInfo(dir.filePath(QStringLiteral("msg.bak"))).size();
    const qint64 restoreMs = timedRequest(manager, [&] {
        sender.sendSmsImport(&manager, {QStringLiteral("200"), dir.path()});
    }, [](const QList<QVariant> &r) {
        return r.value(0).toBool() || r.value(1).value<STUSKTRES>().reply.contains("{\"current\":-1}");
    }, &last);
    std::printf("50,000 messages: backup %lld ms (msg.bak %lld bytes), restore %lld ms\n", (long long)backupMs,
                (long long)fileSize, (long long)restoreMs);
    std::fflush(stdout);
    waitUntil([] { return AgentRequestThread::activeCount() == 0; }, 10000);
    return backupMs > 0 && restoreMs > 0 ? 0 : 1;
}

int contactsBackup()
{
    testsupport::MirrorTestDb db;
    db.addStandardConstants();
    db.exec(QStringLiteral("insert into consttypes(_id,type) values (27,'data2'),(28,'data3'),(29,'data5'),"
                           "(30,'vnd.android.cursor.item/nickname'),(31,'vnd.android.cursor.item/website'),(32,'data1'),(33,'data1')"));
    QStringList rows;
    for (int id = 1; id <= 5000; ++id) {
        const QString c = QString::number(id);
        rows << QStringLiteral("('vnd.android.cursor.item/name',%1,'Name %1','Given','Family',null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/phone_v2',%1,'1380000%1','2','',null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/phone_v2',%1,'1390000%1','1','',null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/email_v2',%1,'c%1@example.org','1','',null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/email_v2',%1,'w%1@example.org','2','',null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/note',%1,'note of %1',null,null,null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/organization',%1,'Company %1','1','Title',null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/postal-address_v2',%1,'Street %1','2','home',null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/nickname',%1,'Nick %1',null,null,null,null)").arg(c)
             << QStringLiteral("('vnd.android.cursor.item/im',%1,'im%1',null,null,'4','work')").arg(c);
    }
    db.exec(QStringLiteral("begin; insert into data(mimetype,raw_contact_id,data1,data2,data3,data5,data6) values ")
            + rows.join(',') + QStringLiteral("; commit;"));
    QTemporaryDir dir;
    setBackupPath(dir.path());
    BackUpManager manager;
    bool over = false;
    QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &manager,
                     [&](bool, int code, const QStringList &data) {
                         over = over || (code == CommandCode::TRADE_PHONE_ANDROID_CONTACT_BACKUP && data.value(0) == "-1");
                     });
    QElapsedTimer timer;
    timer.start();
    manager.startBackup(CommandCode::TRADE_PHONE_ANDROID_CONTACT_BACKUP, {QStringLiteral("0")});
    const bool ended = waitUntil([&] { return over; }, 60000);
    const qint64 ms = timer.elapsed();
    std::printf("contacts backup of 5,000 contacts x 10 rows: %lld ms (contact.bak %lld bytes)\n", (long long)ms,
                (long long)QFileInfo(dir.filePath(QStringLiteral("contact.bak"))).size());
    std::fflush(stdout);
    return ended ? 0 : 1;
}

// The child: an agent that takes uploads without keeping them and sends the 200 MB file, and the
// bare pair's far end beside it. Prints the agent's port, the bare sink's and the bare source's.
int servePeers(QCoreApplication &app)
{
    FakePhoneAgent agent;
    agent.setRecordLimit(-1);
    agent.setSplitGapMs(0);
    // Escaped once, before anything is timed.
    const QByteArray file = randomBytes(fileBytes);
    agent.answer(QStringLiteral("media_backup"), FakeAgentReply::message(file));
    const quint16 port = agent.listen();
    QThread bareThread;
    BarePeer bare(file);
    bare.moveToThread(&bareThread);
    bareThread.start();
    QMetaObject::invokeMethod(&bare, [&] { bare.listen(); }, Qt::BlockingQueuedConnection);
    std::printf("%u %u %u\n", unsigned(port), unsigned(bare.sinkPort()), unsigned(bare.sourcePort()));
    std::fflush(stdout);
    const int code = app.exec();
    bareThread.quit();
    bareThread.wait();
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    registerSessionMetaTypes();
    if (app.arguments().contains(QStringLiteral("--peers")))
        return servePeers(app);
    // --rounds N: how many times each 200 MB transfer runs, the program's and the bare one.
    const int at = app.arguments().indexOf(QStringLiteral("--rounds"));
    const int rounds = at > 0 ? qMax(1, app.arguments().value(at + 1).toInt()) : 21;
    int result = fileTransfers(app.applicationFilePath(), rounds);
    result |= messageBackupAndRestore();
    result |= contactsBackup();
    return result;
}
