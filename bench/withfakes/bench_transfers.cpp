// Transfers through the agent, against the fake phone agent on loopback:
//  - a 200 MB random file up (media_resume) and down (media_backup) through the real request
//    threads, beside the same bytes over a bare QTcpSocket pair: throughput and the ratio of the
//    two (goal: at least 80 %), and the memory the upload adds (goal: flat, far below the file);
//  - a backup of 50,000 messages and its restore against an agent that answers at once (goal:
//    each within 2 s);
//  - the contacts backup of 5,000 contacts with 10 data rows each (goal: within 1 s).
// The file transfers' agent runs as a child process (`bench_transfers --agent`), so its buffers
// do not count in the memory figure.
#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "agent/request/requestsender.h"
#include "agent/request/tmanager.h"
#include "app/core/commandcode.h"
#include "app/core/filehelpers.h"
#include "app/core/phonestate.h"
#include "app/core/uinotifier.h"
#include "fakes/fakeagent.h"
#include "media/backupmanager.h"
#include "mirrortestdb.h"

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

// Waits in the event loop, asleep between events: a check every millisecond, never a spin that
// would take a core from the threads being measured.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

double mbPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / (1 << 20) / (double(ms) / 1000.0) : 0;
}

// The bare pair: one socket in a thread of its own that takes (or gives) the bytes as fast as the
// other end moves them.
class BareEnd : public QThread
{
public:
    BareEnd(bool receive, QByteArray bytes) : m_receive(receive), m_bytes(std::move(bytes)) {}
    quint16 port = 0;
    std::atomic<qint64> received{0};

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        port = server.serverPort();
        m_ready = true;
        if (!server.waitForNewConnection(60000))
            return;
        QTcpSocket *socket = server.nextPendingConnection();
        if (m_receive) {
            while (socket->state() == QAbstractSocket::ConnectedState && received < fileBytes) {
                if (socket->waitForReadyRead(1000))
                    received += socket->readAll().size();
            }
        } else {
            socket->write(m_bytes);
            while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
            }
            socket->waitForDisconnected(60000);
        }
    }

public:
    std::atomic<bool> m_ready{false};

private:
    bool m_receive;
    QByteArray m_bytes;
};

qint64 bareUploadMs(const QString &path)
{
    BareEnd end(true, QByteArray());
    end.start();
    waitFor([&] { return end.m_ready.load(); }, 5000);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QTcpSocket socket;
    QElapsedTimer timer;
    timer.start();
    socket.connectToHost(QHostAddress::LocalHost, end.port);
    socket.waitForConnected(5000);
    auto pump = [&] {
        while (socket.bytesToWrite() < 2 * 102400 && !file.atEnd())
            socket.write(file.read(102400));
    };
    QObject::connect(&socket, &QTcpSocket::bytesWritten, pump);
    pump();
    waitFor([&] { return end.received >= fileBytes; }, 120000);
    const qint64 ms = timer.elapsed();
    socket.abort();
    end.wait();
    return ms;
}

qint64 bareDownloadMs(const QByteArray &bytes)
{
    BareEnd end(false, bytes);
    end.start();
    waitFor([&] { return end.m_ready.load(); }, 5000);
    QTcpSocket socket;
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    socket.connectToHost(QHostAddress::LocalHost, end.port);
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { got += socket.readAll(); });
    waitFor([&] { return got.size() >= bytes.size(); }, 120000);
    const qint64 ms = timer.elapsed();
    socket.abort();
    end.wait();
    return ms;
}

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
    const bool ended = waitFor([&] { return !spy.isEmpty() && isLast(spy.last()); }, 300000);
    const qint64 ms = timer.elapsed();
    sampler.stop();
    if (last && !spy.isEmpty())
        *last = spy.last();
    return ended ? ms : -1;
}

int fileTransfers(const QString &self)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random.bin"));
    {
        const QByteArray bytes = randomBytes(fileBytes);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    QProcess agent;
    agent.start(self, {QStringLiteral("--agent")});
    if (!agent.waitForReadyRead(60000))
        return 1;
    const quint16 port = quint16(agent.readLine().trimmed().toUInt());
    useAgent(port);
    TManager manager;
    RequestSender sender;

    const long before = rssKb();
    long peak = 0;
    QList<QVariant> result;
    const qint64 upMs = timedRequest(manager, [&] {
        sender.sendMediaResume(&manager, {QStringLiteral("sdcard/music/random.bin"), path, QStringLiteral("false"),
                                          QStringLiteral("60032"), QStringLiteral("-1")});
    }, [](const QList<QVariant> &) { return true; }, &result, &peak);
    const bool upOk = upMs > 0 && !result.value(0).toBool();
    const qint64 bareUpMs = bareUploadMs(path);

    const qint64 downMs = timedRequest(manager, [&] {
        sender.sendMediaBackup(&manager, {QStringLiteral("sdcard/DCIM/random.bin"), dir.path(), QStringLiteral("60028")});
    }, [](const QList<QVariant> &) { return true; }, &result);
    const qint64 downBytes = result.value(1).value<STUSKTRES>().reply.size();
    result.clear();
    const qint64 bareDownMs = bareDownloadMs(randomBytes(fileBytes));

    std::printf("200 MB up (media_resume):   %6lld ms %7.1f MB/s | bare %6lld ms %7.1f MB/s | ratio %.2f | %s | "
                "memory +%ld kB during the upload\n",
                (long long)upMs, mbPerSecond(fileBytes, upMs), (long long)bareUpMs, mbPerSecond(fileBytes, bareUpMs),
                upMs > 0 ? double(bareUpMs) / double(upMs) : 0.0, upOk ? "success" : "FAILED", peak - before);
    std::printf("200 MB down (media_backup): %6lld ms %7.1f MB/s | bare %6lld ms %7.1f MB/s | ratio %.2f | %lld bytes\n",
                (long long)downMs, mbPerSecond(fileBytes, downMs), (long long)bareDownMs,
                mbPerSecond(fileBytes, bareDownMs), downMs > 0 ? double(bareDownMs) / double(downMs) : 0.0,
                (long long)downBytes);
    std::fflush(stdout);
    agent.kill();
    agent.waitForFinished();
    waitFor([] { return AgentRequestThread::activeCount() == 0; }, 10000);
    return upOk && downBytes > fileBytes ? 0 : 1;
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
    waitFor([] { return AgentRequestThread::activeCount() == 0; }, 10000);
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
    const bool ended = waitFor([&] { return over; }, 60000);
    const qint64 ms = timer.elapsed();
    std::printf("contacts backup of 5,000 contacts x 10 rows: %lld ms (contact.bak %lld bytes)\n", (long long)ms,
                (long long)QFileInfo(dir.filePath(QStringLiteral("contact.bak"))).size());
    std::fflush(stdout);
    return ended ? 0 : 1;
}

// The child: an agent that takes uploads without keeping them and sends the 200 MB file.
int serveAgent(QCoreApplication &app)
{
    FakePhoneAgent agent;
    agent.setRecordLimit(-1);
    agent.setSplitGapMs(0);
    // Escaped once, before anything is timed.
    agent.answer(QStringLiteral("media_backup"), FakeAgentReply::message(randomBytes(fileBytes)));
    const quint16 port = agent.listen();
    std::printf("%u\n", unsigned(port));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    registerSessionMetaTypes();
    if (app.arguments().contains(QStringLiteral("--agent")))
        return serveAgent(app);
    int result = fileTransfers(app.applicationFilePath());
    result |= messageBackupAndRestore();
    result |= contactsBackup();
    return result;
}
