/*
 * Posts one HTTP request at a time per object over the network access kept for the calling thread,
 * and reports the result through finished(). post() starts the reply and a single-shot timer
 * together. Whichever fires first takes the reply out of m_reply, so m_reply is both the mark of a
 * pending exchange and what keeps one from being reported twice. cancel() takes it out as well,
 * but without a report.
 */
#include "core/webexchange.h"

#include "core/syscfg.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadStorage>

namespace {
constexpr int defaultTransferLimitMs = 30000;
} // namespace

namespace {
// One per thread, made on first use there: the GUI thread's carries every market and backend
// exchange; a thread that waits for a lookup of its own gets its own.
QThreadStorage<QNetworkAccessManager *> &networks()
{
    static QThreadStorage<QNetworkAccessManager *> perThread;
    return perThread;
}
} // namespace

QNetworkAccessManager *webNetwork()
{
    if (!networks().hasLocalData() || !networks().localData())
        networks().setLocalData(new QNetworkAccessManager());
    return networks().localData();
}

void releaseWebNetwork()
{
    // Deletes the previous one, its pending replies and its thread with it.
    if (networks().hasLocalData())
        networks().setLocalData(nullptr);
}

int webTransferLimitMs()
{
    int limit = 0;
    // 1 to 600000 is accepted: a stored 600000 is used as it is, while 0 or 600001 gives 30000.
    if (GetSysCfgInt("SYSTEM", "SYSINFO", "WEBTIMEOUT", limit) != SysCfgOk || limit <= 0 || limit > 600000)
        return defaultTransferLimitMs;
    return limit;
}

QUrl webTarget(const QString &host, const QString &urlOrPath)
{
    // Only the path and the query are taken from here, so a full URL loses its own scheme and host
    // to the host argument.
    const QUrl given(urlOrPath);
    QUrl target(QStringLiteral("http://") + host);
    target.setPath(given.path().isEmpty() ? QStringLiteral("/") : given.path());
    if (given.hasQuery())
        target.setQuery(given.query());
    return target;
}

WebExchange::WebExchange(QObject *parent) : QObject(parent)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, &WebExchange::limitReached);
}

WebExchange::~WebExchange()
{
    cancel();
}

void WebExchange::post(const QUrl &target, const WebHeaders &headers, const QByteArray &body, int limitMs)
{
    cancel();
    QNetworkRequest request(target);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    m_reply = webNetwork()->post(request, body);
    connect(m_reply, &QNetworkReply::finished, this, &WebExchange::replyFinished);
    m_limit.start(limitMs > 0 ? limitMs : webTransferLimitMs());
}

bool WebExchange::isPending() const
{
    return !m_reply.isNull();
}

void WebExchange::cancel()
{
    m_limit.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // abort() emits finished() at once; were it still connected, replyFinished() would run for a
    // cancelled exchange.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void WebExchange::replyFinished()
{
    m_limit.stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the status attribute is missing and reads as 0, which counts as an
    // error.
    const bool error = reply->error() != QNetworkReply::NoError || status < 200 || status > 299;
    reply->deleteLater();
    emit finished(error, body);
}

void WebExchange::limitReached()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    // Read before abort(), which closes the reply and drops what it still holds.
    const QByteArray body = reply->readAll();
    reply->abort();
    reply->deleteLater();
    emit finished(true, body);
}
