/*
 * Runs FTP requests one after another on a worker thread over a reused curl handle, so the
 * caller's thread does not wait for the network. A request becomes a queued job; its Outcome is
 * posted back to the client's thread, where finish() updates the DIRNODE tree and emits the
 * signal. Jobs carry the m_generation they were queued under, and reconnect() raises it, so older
 * results and progress are dropped. A login builds a new root and lists it; m_listing marks the
 * folder from which listNextFolder() goes on.
 */
#include "media/mftp.h"

#include "agent/request/ftpcredentials.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "core/workerregistry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

// --- the worker -----------------------------------------------------------------------------------

namespace {

// Builds the path part of the URL: "/sdcard/my song.mp3" becomes "/%2Fsdcard/my%20song.mp3" and
// "/" becomes "/%2F". A trailing slash is kept, because curl takes a URL ending in one as a folder
// to list.
QByteArray encodedPath(const QString &path)
{
    // An absolute path starts with %2F so the server changes to it from its root, not from the
    // login folder.
    QByteArray out = path.startsWith(QLatin1Char('/')) ? QByteArray("/%2F") : QByteArray("/");
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        // Encoding each part alone leaves the separators as slashes, while a "#" or "?" in a name
        // cannot end the path early.
        out += QUrl::toPercentEncoding(parts.at(i));
    }
    if (path.endsWith(QLatin1Char('/')) && !parts.isEmpty())
        out += '/';
    return out;
}

int configuredSeconds(const char *key, int fallback)
{
    int value = 0;
    if (GetSysCfgInt("SYSTEM", "SETTING", key, value) == SysCfgOk && value > 0)
        return value;
    return fallback;
}

} // namespace

// The thread that owns the curl handle. m_mutex guards the queue, the server settings and the stop
// and fresh-connection flags, which both threads touch; the sinks, the last reply and the progress
// fields belong to the running job and need no lock. m_cancel is atomic because curl's callback
// reads it without the mutex.
class Mftp::Worker : public QThread
{
public:
    struct Job
    {
        quint64 generation;
        std::function<void()> run;
    };

    explicit Worker(Mftp *client) : m_client(client) {}
    ~Worker() override
    {
        // The thread must have ended before the handle is freed, since a transfer may still be
        // using it.
        stop();
        if (m_curl)
            curl_easy_cleanup(m_curl);
    }

    void post(quint64 generation, std::function<void()> run)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{generation, std::move(run)});
        m_wake.notify_one();
    }
    // Drops what waits and stops what runs.
    void dropAll()
    {
        // run() clears m_cancel under this same lock when it takes a job, so the cancel hits the
        // job now running and not one posted afterwards.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.clear();
        m_cancel = true;
        m_freshConnection = true;
    }
    // Drops the queue and ends the thread, the running transfer cut short; does not wait.
    void requestStop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
        m_cancel = true;
        m_wake.notify_one();
    }
    void stop()
    {
        requestStop();
        wait();
    }
    // Reaches only the running job: waiting jobs stay queued, and a cancel with nothing running is
    // wiped when the next job is taken.
    void cancel() { m_cancel = true; }

    struct Server
    {
        QString host;
        quint16 port = Mftp::defaultPort;
        QString user;
        QString password;
        int connectSeconds = 10;
        int stallSeconds = 30;
    };
    void setServer(const Server &server)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_server = server;
        // A reused control connection would still be logged in to the old server, so the next
        // request has to open a new one.
        m_freshConnection = true;
    }
    Server server()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_server;
    }

    Outcome login();
    Outcome list(const QString &path);
    Outcome get(const QString &remotePath, const QString &localFolder, const QString &localName);
    Outcome put(const QString &remoteFolder, const QString &localPath);
    Outcome quote(const QList<QByteArray> &commands);

protected:
    void run() override
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                // Tested before the queue, so a stop wins over jobs still waiting.
                if (m_stopping)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_cancel = false;
            }
            // Run without the lock; otherwise post(), dropAll() and requestStop() would block for
            // as long as the transfer takes.
            job.run();
        }
    }

private:
    using Sink = std::function<bool(const char *, size_t)>;
    using Source = std::function<size_t(char *, size_t)>;

    // One request on the reused connection. path is encoded into the URL; up and down, when given,
    // feed or take the data; quoted commands run after the login.
    CURLcode perform(const QByteArray &urlPath, const Sink &down, const Source &up, qint64 upSize,
                     const QList<QByteArray> &quoted, bool progress);
    QString failureText(CURLcode code) const;

    static size_t writeData(char *data, size_t size, size_t count, void *self)
    {
        const size_t bytes = size * count;
        // Reporting fewer bytes than offered makes curl end the transfer with CURLE_WRITE_ERROR,
        // which get() looks for.
        return static_cast<Worker *>(self)->m_sink(data, bytes) ? bytes : 0;
    }
    static size_t readData(char *buffer, size_t size, size_t count, void *self)
    {
        return static_cast<Worker *>(self)->m_source(buffer, size * count);
    }
    static size_t headerLine(char *data, size_t size, size_t count, void *self)
    {
        QByteArray line(data, int(size * count));
        // Each reply line replaces the one before, so after a failure this holds the last thing
        // the server said, for failureText().
        static_cast<Worker *>(self)->m_lastReply = QString::fromUtf8(line.trimmed());
        return size * count;
    }
    static int transferInfo(void *self, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                            curl_off_t upNow)
    {
        auto *worker = static_cast<Worker *>(self);
        // A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK, which list(), get()
        // and put() turn into Outcome::cancelled.
        if (worker->m_cancel)
            return 1;
        if (worker->m_reportProgress) {
            const bool up = upTotal > 0 || upNow > 0;
            worker->progress(up ? upNow : downNow, up ? upTotal : downTotal, false);
        }
        return 0;
    }
    void progress(qint64 done, qint64 total, bool final)
    {
        if (!final && done == m_lastDone)
            return;
        // At most one report every 50 ms: 10 ms after the last one, 400 of 1000 bytes is skipped
        // but 1000 of 1000 goes out. The clock is invalid at the start of a request, so the first
        // report is not held back.
        if (!final && m_progressClock.isValid() && m_progressClock.elapsed() < 50 && done != total)
            return;
        m_progressClock.start();
        m_lastDone = done;
        QPointer<Mftp> client(m_client);
        // Copied now, because the worker may have moved on to another job by the time the client's
        // thread runs the lambda. The comparison with m_generation happens there, in the thread
        // that changes it.
        const quint64 generation = m_currentGeneration;
        QMetaObject::invokeMethod(
            m_client,
            [client, generation, done, total] {
                if (client && client->m_generation == generation)
                    emit client->signalFTPprogress({QString::number(done), QString::number(total)});
            },
            Qt::QueuedConnection);
    }

public:
    quint64 m_currentGeneration = 0;

private:
    Mftp *m_client;
    CURL *m_curl = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    bool m_freshConnection = true;
    std::atomic<bool> m_cancel{false};
    Server m_server;

    Sink m_sink;
    Source m_source;
    QString m_lastReply;
    char m_errorText[CURL_ERROR_SIZE] = {};
    bool m_reportProgress = false;
    QElapsedTimer m_progressClock;
    qint64 m_lastDone = -1;
    // Told at quit: the transfer is aborted from curl's progress call.
    TrackedWorker m_tracked{this, QStringLiteral("FTP client (Mftp)"), [this] { requestStop(); }};
};

CURLcode Mftp::Worker::perform(const QByteArray &urlPath, const Sink &down, const Source &up, qint64 upSize,
                               const QList<QByteArray> &quoted, bool withProgress)
{
    // server() takes m_mutex itself and a std::mutex cannot be locked twice, so this copy is made
    // before the block below.
    const Server s = server();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Freeing the handle is what closes its connection. The flag is cleared under the lock, so
        // a setServer() or dropAll() coming later still counts for the next request.
        if (m_freshConnection && m_curl) {
            curl_easy_cleanup(m_curl);
            m_curl = nullptr;
        }
        m_freshConnection = false;
    }
    if (!m_curl)
        m_curl = curl_easy_init();
    if (!m_curl)
        return CURLE_FAILED_INIT;
    // Options of the previous request, such as upload or no body, are gone after this, so every
    // option needed has to be set again below.
    curl_easy_reset(m_curl);  // keeps the open connection

    // An IPv6 address has colons of its own; without brackets its end would be read as the port.
    const QString host = s.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + s.host + QLatin1Char(']') : s.host;
    const QByteArray url = "ftp://" + QUrl::toPercentEncoding(host, "[]:") + ':' + QByteArray::number(s.port) + urlPath;
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();

    // Cleared so that failureText() cannot report the words of an earlier request.
    m_errorText[0] = '\0';
    m_lastReply.clear();
    m_sink = down;
    m_source = up;
    m_reportProgress = withProgress;
    m_progressClock.invalidate();
    // No byte count equals -1, so a first report of 0 bytes is not taken for a repeat.
    m_lastDone = -1;

    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, password.constData());
    // Without this curl may use signals for its timeouts, which is not usable with several
    // threads.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, long(s.connectSeconds));
    curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(s.stallSeconds));
    // Gives up once less than one byte a second has come through for stallSeconds. There is no
    // limit on the total time, so a large file may take as long as it needs while data flows.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, long(s.stallSeconds));
    // The data connection goes to the control host, whatever address PASV names, so that a
    // forwarded port reaches the phone.
    curl_easy_setopt(m_curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // Changes to the folder with one CWD for the whole path instead of one for each part.
    curl_easy_setopt(m_curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &Worker::headerLine);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);
    // Switched on for requests that report no progress too, since cancelling works through this
    // callback.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &Worker::transferInfo);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, 256L * 1024L);

    curl_slist *commands = nullptr;
    // curl copies the command text, but not the list: it must stay alive until curl_easy_perform()
    // has returned.
    for (const QByteArray &command : quoted)
        commands = curl_slist_append(commands, command.constData());
    if (commands)
        curl_easy_setopt(m_curl, CURLOPT_QUOTE, commands);

    // An upload source takes precedence over a sink. With neither, no data is moved and the
    // request is only the login plus the quoted commands, as login() and quote() use it.
    if (up) {
        curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, &Worker::readData);
        curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
        curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upSize));
        curl_easy_setopt(m_curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    } else if (down) {
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Worker::writeData);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    } else {
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    }
    const CURLcode code = curl_easy_perform(m_curl);
    curl_slist_free_all(commands);
    // The functions hold references to locals of list(), get() or put(), which end soon after this
    // returns.
    m_sink = nullptr;
    m_source = nullptr;
    if (code != CURLE_OK) {
        // A failed request may leave the control connection in any state: start afresh.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_freshConnection = true;
    }
    return code;
}

// What a failure means to the user, in the screens' words; empty where only the library's and the
// server's own words say it.
static QString failureWords(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("无法连接手机的文件服务，请检查手机连接");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("手机的文件服务没有响应，请检查手机连接");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("用户名或密码错误");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("手机上没有这个文件");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("与手机的连接中断，请检查手机连接");
    default:
        return QString();
    }
}

QString Mftp::Worker::failureText(CURLcode code) const
{
    const QString words = failureWords(code);
    if (!words.isEmpty())
        return words;
    // curl does not fill the error buffer for every failure, hence the general text for the code
    // as a second choice.
    QString text = QString::fromUtf8(m_errorText);
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(code));
    // The server's own word, when it gave one (never holds the password: servers do not echo it).
    if (!m_lastReply.isEmpty() && m_lastReply.at(0) >= QLatin1Char('4') && m_lastReply.at(0) <= QLatin1Char('5'))
        text += QLatin1String(" (") + m_lastReply + QLatin1Char(')');
    return text;
}

Mftp::Outcome Mftp::Worker::login()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // On a kept connection curl would skip the login, and changed or wrong credentials would
        // seem to work.
        m_freshConnection = true;
    }
    Outcome out;
    const CURLcode code = perform("/", {}, {}, 0, {}, false);
    out.ok = code == CURLE_OK;
    if (!out.ok)
        out.reason = QStringLiteral("登录失败：") + failureText(code);
    return out;
}

Mftp::Outcome Mftp::Worker::list(const QString &path)
{
    Outcome out;
    QByteArray listing;
    QString folder = path;
    // Without the final slash curl would try to fetch the folder as a file.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const CURLcode code = perform(encodedPath(folder), [&listing](const char *data, size_t bytes) {
        // Chunks can end in the middle of a line, so the text is collected whole and split
        // afterwards.
        listing.append(data, int(bytes));
        return true;
    }, {}, 0, {}, false);
    out.cancelled = code == CURLE_ABORTED_BY_CALLBACK;
    out.ok = code == CURLE_OK;
    if (!out.ok) {
        out.reason = QStringLiteral("列出文件夹失败：") + failureText(code);
        return out;
    }
    // Read once, so that all dates without a year in this listing are judged from the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QByteArray &line : listing.split('\n')) {
        FtpListEntry entry;
        if (parseFtpListLine(line, &entry, now))
            out.entries.append(entry);
    }
    return out;
}

Mftp::Outcome Mftp::Worker::get(const QString &remotePath, const QString &localFolder, const QString &localName)
{
    Outcome out;
    const QString name = localName.isEmpty() ? extractFileName(remotePath) : localName;
    // The name is joined onto localFolder, so it is checked before a file is opened or anything is
    // asked of the phone.
    if (!isPlainFileName(name)) {
        out.reason = QStringLiteral("传输失败：文件名不能用作本地文件名：") + name;
        return out;
    }
    // The data goes to a temporary file beside the target, renamed only once it is complete, so a
    // broken transfer never leaves a half file (or spoils an older one) under the real name.
    QSaveFile file(QDir(localFolder).filePath(name));
    // With the fallback, a folder that allows no temporary file would have the target itself
    // overwritten, and cancelWriting() could not bring the old content back. Now open() fails
    // instead.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        out.reason = QStringLiteral("传输失败：") + file.errorString();
        return out;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qint64 received = 0;
    const CURLcode code = perform(encodedPath(remotePath), [&file, &received](const char *data, size_t bytes) {
        received += qint64(bytes);
        // A short write, as on a full disk, returns false and so ends the transfer as a write
        // error.
        return file.write(data, qint64(bytes)) == qint64(bytes);
    }, {}, 0, {}, true);
    out.cancelled = code == CURLE_ABORTED_BY_CALLBACK;
    if (code != CURLE_OK) {
        // Read before cancelWriting(), which puts its own text in errorString(). Only for a write
        // error does the local file know the cause.
        const QString writeError = code == CURLE_WRITE_ERROR ? file.errorString() : QString();
        file.cancelWriting();
        out.reason = QStringLiteral("传输失败：") + (writeError.isEmpty() ? failureText(code) : writeError);
        return out;
    }
    if (!file.commit()) {
        out.reason = QStringLiteral("传输失败：") + file.errorString();
        return out;
    }
    // The last regular report may have been held back or lacked a total, so the end is always
    // announced as done equal to total.
    progress(received, received, true);
    out.ok = true;
    return out;
}

Mftp::Outcome Mftp::Worker::put(const QString &remoteFolder, const QString &localPath)
{
    Outcome out;
    QFile file(localPath);
    if (!QFileInfo(localPath).isFile() || !file.open(QIODevice::ReadOnly)) {
        out.reason = QStringLiteral("传输失败：") + (file.errorString().isEmpty() ? localPath : file.errorString());
        return out;
    }
    // "/sdcard/music" and "/home/u/a.mp3" give "/sdcard/music/a.mp3", with or without a slash
    // after the folder.
    QString target = remoteFolder;
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    target += QFileInfo(localPath).fileName();
    // The URL is percent-encoded, but the DELE below carries the path as it is, where a line break
    // would split the command.
    if (!isSendableFtpPath(target)) {
        out.reason = QStringLiteral("传输失败：文件名含有换行符");
        return out;
    }
    const qint64 size = file.size();
    const CURLcode code = perform(encodedPath(target), {}, [&file](char *buffer, size_t bytes) -> size_t {
        const qint64 read = file.read(buffer, qint64(bytes));
        // A return of 0 tells curl the file has ended. A read error is -1 and must not reach the
        // cast, which would make it a huge byte count.
        return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
    }, size, {}, true);
    out.cancelled = code == CURLE_ABORTED_BY_CALLBACK;
    if (code != CURLE_OK) {
        // Taken before the clean-up request, as perform() clears the error text and the last
        // reply.
        out.reason = QStringLiteral("传输失败：") + failureText(code);
        // Leave no partial copy on the phone, where the server still answers.
        m_cancel = false;
        perform("/", {}, {}, 0, {"DELE " + toFtpName(target)}, false);
        return out;
    }
    progress(size, size, true);
    out.ok = true;
    return out;
}

Mftp::Outcome Mftp::Worker::quote(const QList<QByteArray> &commands)
{
    Outcome out;
    const CURLcode code = perform("/", {}, {}, 0, commands, false);
    out.ok = code == CURLE_OK;
    if (!out.ok)
        out.reason = failureText(code);
    return out;
}

// --- the client -----------------------------------------------------------------------------------

namespace {
struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
} // namespace

Mftp::Mftp(QObject *parent) : QObject(parent)
{
    // A static local is initialised once however many clients are made, and here that happens
    // before the worker can create a handle.
    static CurlGlobal global;
    Q_UNUSED(global);
    m_worker = std::make_unique<Worker>(this);
    Worker::Server server;
    server.host = agentHost();
    server.user = ftpUser();
    server.password = ftpPassword();
    server.connectSeconds = configuredSeconds("FTPCONNECTSECS", 10);
    server.stallSeconds = configuredSeconds("FTPSTALLSECS", 30);
    // Set before the thread starts, so the first job already finds the host, login and time
    // limits.
    m_worker->setServer(server);
    m_worker->start();
}

Mftp::~Mftp()
{
    // Jobs hold plain pointers to this client and its worker, so the thread has to end while both
    // still exist.
    m_worker->stop();
}

void Mftp::setServer(const QString &host, quint16 port)
{
    Worker::Server server = m_worker->server();
    server.host = host;
    server.port = port;
    m_worker->setServer(server);
}

void Mftp::setLogin(const QString &user, const QString &password)
{
    Worker::Server server = m_worker->server();
    server.user = user;
    server.password = password;
    m_worker->setServer(server);
}

void Mftp::setTimeouts(int connectSeconds, int stallSeconds)
{
    Worker::Server server = m_worker->server();
    server.connectSeconds = connectSeconds;
    server.stallSeconds = stallSeconds;
    m_worker->setServer(server);
}

void Mftp::enqueue(Op op, const std::function<Outcome(Worker &)> &work, DIRNODE *node)
{
    const quint64 generation = m_generation;
    Worker *worker = m_worker.get();
    QPointer<Mftp> self(this);
    // work is a reference to the caller's temporary; capturing by value copies it into the job.
    // node is only carried through and not touched on the worker thread, as the tree belongs to
    // the client's thread.
    worker->post(generation, [=] {
        // Set before the work starts, because progress() stamps its reports with it.
        worker->m_currentGeneration = generation;
        const Outcome outcome = work(*worker);
        QMetaObject::invokeMethod(
            this,
            [self, op, generation, node, outcome] {
                if (self)
                    self->finish(op, generation, node, outcome);
            },
            Qt::QueuedConnection);
    });
}

void Mftp::connectToServer()
{
    enqueue(Op::Login, [](Worker &w) { return w.login(); });
}

void Mftp::checkLogin()
{
    // The same login as connectToServer(), but finish() only emits signalLoggedIn() for it and
    // leaves the tree alone.
    enqueue(Op::Check, [](Worker &w) { return w.login(); });
}

void Mftp::reconnect()
{
    // Raised before the new login is queued, so the login carries the new number while results
    // still on their way are ignored by finish().
    ++m_generation;
    m_worker->dropAll();
    // Points into the tree that is deleted next.
    m_listing = nullptr;
    m_root.reset();
    connectToServer();
}

void Mftp::listFolder(const QString &path)
{
    if (!isSendableFtpPath(path)) {
        // Even a refusal goes through the queue, so the error comes as a signal after this call
        // has returned and in turn with earlier jobs.
        enqueue(Op::List, [](Worker &) { return Outcome{false, false, QStringLiteral("列出文件夹失败：路径含有换行符"), {}}; });
        return;
    }
    // The entries are hung under the node m_listing points to at this moment; it is not looked up
    // from path. Set m_listing first, as listNode() and listNextFolder() do, or finish() drops the
    // result.
    enqueue(Op::List, [path](Worker &w) { return w.list(path); }, m_listing);
}

void Mftp::listNode(DIRNODE *node)
{
    // node must not be null, and its name is sent as the path just as it stands. listCurrentPath()
    // builds the path from the display names instead.
    m_listing = node;
    listFolder(node->name);
}

void Mftp::download(const QString &remotePath, const QString &localFolder, const QString &localName)
{
    const bool sendable = isSendableFtpPath(remotePath);
    enqueue(Op::Get, [=](Worker &w) {
        if (!sendable)
            return Outcome{false, false, QStringLiteral("传输失败：路径含有换行符"), {}};
        return w.get(remotePath, localFolder, localName);
    });
}

void Mftp::upload(const QString &remoteFolder, const QString &localPath)
{
    enqueue(Op::Put, [=](Worker &w) { return w.put(remoteFolder, localPath); });
}

namespace {
// One FTP command with a path argument, or an empty command when the path cannot be sent.
QByteArray pathCommand(const char *verb, const QString &path)
{
    if (path.isEmpty() || !isSendableFtpPath(path))
        return QByteArray();
    return QByteArray(verb) + ' ' + toFtpName(path);
}
} // namespace

void Mftp::enqueueQuote(Op op, const QString &failText, const QList<QByteArray> &commands)
{
    enqueue(op, [failText, commands](Worker &w) {
        // One unusable path refuses the whole batch before anything is sent, so a rename with a
        // bad new name does not leave a lone RNFR behind.
        for (const QByteArray &command : commands) {
            if (command.isEmpty())
                return Outcome{false, false, failText + QStringLiteral("路径无效"), {}};
        }
        Outcome out = w.quote(commands);
        if (!out.ok)
            out.reason.prepend(failText);
        return out;
    });
}

void Mftp::removeFile(const QString &path)
{
    enqueueQuote(Op::Remove, QStringLiteral("删除失败："), {pathCommand("DELE", path)});
}

void Mftp::removeFolder(const QString &path)
{
    enqueueQuote(Op::RmDir, QStringLiteral("删除失败："), {pathCommand("RMD", path)});
}

void Mftp::makeFolder(const QString &path)
{
    enqueueQuote(Op::MkDir, QStringLiteral("新建文件夹失败："), {pathCommand("MKD", path)});
}

void Mftp::renameEntry(const QString &oldPath, const QString &newPath)
{
    // FTP wants RNFR directly followed by RNTO on the same connection, which one quote() call with
    // both commands provides.
    enqueueQuote(Op::Rename, QStringLiteral("重命名失败："), {pathCommand("RNFR", oldPath), pathCommand("RNTO", newPath)});
}

void Mftp::cancel()
{
    m_worker->cancel();
}

bool Mftp::holds(const DIRNODE *node) const
{
    if (!node || !m_root)
        return false;
    // Walks the tree with a stack of its own and only compares addresses. node may already have
    // been deleted, so it must not be dereferenced before this has found it.
    QList<const DIRNODE *> pending{m_root.get()};
    while (!pending.isEmpty()) {
        const DIRNODE *at = pending.takeLast();
        if (at == node)
            return true;
        for (const DIRNODE *child : at->children)
            pending.append(child);
    }
    return false;
}

void Mftp::addEntries(DIRNODE *node, const QList<FtpListEntry> &entries)
{
    // Listing a folder again deletes its old subtree, so pointers into it are invalid from here
    // on.
    qDeleteAll(node->children);
    node->children.clear();
    node->children.reserve(entries.size());
    for (const FtpListEntry &entry : entries) {
        auto *child = new DIRNODE;
        child->name = entry.name;
        child->displayName = entry.name;
        child->sizeText = ftpSizeText(entry.size);
        child->modified = ftpTimeText(entry.modified);
        child->isFolder = entry.isFolder;
        child->kindText = entry.isFolder ? QStringLiteral("Folder") : QStringLiteral("File");
        child->listed = !entry.isFolder;
        child->parent = node;
        node->children.append(child);
    }
}

void Mftp::finish(Op op, quint64 generation, DIRNODE *node, const Outcome &outcome)
{
    if (generation != m_generation)
        return;
    if (!outcome.ok) {
        // An empty text is how receivers can tell a cancelled request from a failed one.
        emit signalFtpError(outcome.cancelled ? QString() : outcome.reason);
        return;
    }
    switch (op) {
    case Op::Login:
        // Replaces any earlier tree. The fields are filled before listNode(), which reads the name
        // as the path.
        m_root = std::make_unique<DIRNODE>();
        m_root->name = QStringLiteral("/sdcard");
        m_root->displayName = QStringLiteral("sdcard");
        m_root->kindText = QStringLiteral("Folder");
        m_root->isFolder = true;
        listNode(m_root.get());
        break;
    case Op::List:
        if (!holds(node))
            return;  // the tree was renewed meanwhile
        addEntries(node, outcome.entries);
        // Set before the signal, so a slot that calls listNextFolder() straight away does not pick
        // this folder again.
        node->listed = true;
        emit signalDirCompleted(node);
        break;
    case Op::Get: emit signalGetFileSuccess(); break;
    case Op::Put: emit signalPutFileSuccess(); break;
    case Op::Remove: emit signalRmFileSuccess(); break;
    case Op::RmDir: emit signalRmDirSuccess(); break;
    case Op::Rename: emit signalReNameSuccess(); break;
    case Op::MkDir: emit signalMkDirSuccess(); break;
    case Op::Check: emit signalLoggedIn(); break;
    }
}

void Mftp::listNextFolder()
{
    // Finds one folder per call, depth first: the nearest unlisted child folder, else a search one
    // level up. If /sdcard holds A and B, and A holds A1, repeated calls after each completed
    // listing take A, A1, then B. Files count as listed and are passed over.
    DIRNODE *at = m_listing;
    while (at) {
        DIRNODE *next = nullptr;
        for (DIRNODE *child : at->children) {
            if (child->isFolder && !child->listed) {
                next = child;
                break;
            }
        }
        if (next) {
            m_listing = next;
            listCurrentPath();
            return;
        }
        at = at->parent;
    }
    // With no unlisted folder left up to the root, the signal carries the root itself, even though
    // nothing new was listed.
    if (m_root)
        emit signalDirCompleted(m_root.get());
}

void Mftp::listCurrentPath()
{
    // Nothing is queued, and no signal follows, for a file or a folder already listed.
    if (!m_listing || !m_listing->isFolder || m_listing->listed)
        return;
    QStringList parts;
    // Climbs to the root, which has no parent and is left out because the fixed prefix stands for
    // it: A1 inside A gives "/sdcard/A/A1", the root alone "/sdcard".
    for (const DIRNODE *at = m_listing; at && at->parent; at = at->parent)
        parts.prepend(at->displayName);
    listFolder(QStringLiteral("/sdcard") + (parts.isEmpty() ? QString() : QLatin1Char('/') + parts.join(QLatin1Char('/'))));
}
