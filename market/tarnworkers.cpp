/*
 * Posts a request record to its service and turns the outcome into a STUHTTPRES for
 * signalRecieveMsg. The rules given to the constructor settle host, path, cookie and extra, so the
 * small classes at the end differ from each other just in those rules and in their base. post()
 * keeps the record in m_request and replied() reads it back to label the reply. A per-request
 * worker needs setRequest() before start(), while a long-lived one takes its record with send().
 */
#include "market/tarnworkers.h"

#include "core/appenv.h"
#include "core/constants.h"
#include "market/tarncookie.h"

namespace {

// The service stays at the struct's default, PartnerMarket, and fixedPath stays empty, so the
// record's own URL is posted.
WebWorkerRules marketRules(bool sendsCookie, bool returnsExtra)
{
    WebWorkerRules rules;
    rules.sendsCookie = sendsCookie;
    rules.returnsExtra = returnsExtra;
    return rules;
}

// The cookie has to be switched off here, because the struct's default sends it.
WebWorkerRules backendRules(bool returnsExtra = false, const QString &fixedPath = QString())
{
    WebWorkerRules rules;
    rules.service = WebWorkerRules::MakerBackend;
    rules.sendsCookie = false;
    rules.returnsExtra = returnsExtra;
    rules.fixedPath = fixedPath;
    return rules;
}

} // namespace

// replied() is virtual, so this one connection also reaches an override, such as the one that
// deletes a per-request worker.
WebRequestWorker::WebRequestWorker(const WebWorkerRules &rules, QObject *parent)
    : QObject(parent), m_rules(rules), m_exchange(this)
{
    connect(&m_exchange, &WebExchange::finished, this, &WebRequestWorker::replied);
}

// m_request is replaced before the exchange starts, so a reply carries the code and sequence of
// the record posted last.
void WebRequestWorker::post(const STUHTTPREQ &request)
{
    m_request = request;
    const bool market = m_rules.service == WebWorkerRules::PartnerMarket;
    const QString host = market ? marketHost
                         : m_rules.service == WebWorkerRules::WallpaperService ? wallpaperApiHost
                                                                               : backendHost;
    // A fixed path wins over the record's URL.
    const QUrl target = webTarget(host, m_rules.fixedPath.isEmpty() ? request.url : m_rules.fixedPath);
    WebHeaders headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")}};
    // Another service still gets the real cookie when its host equals the market's; the comparison
    // ignores case, as host names do.
    if (m_rules.sendsCookie) {
        // Sent also while empty; a non-null empty value keeps the header in the request.
        QByteArray cookie = market || host.compare(marketHost, Qt::CaseInsensitive) == 0
                                ? currentMarketCookie().toUtf8()
                                : QByteArray();
        if (cookie.isNull())
            cookie = QByteArray("", 0);
        headers.append({QByteArrayLiteral("cookie"), cookie});
    }
    // Just the path is traced, which leaves the query, the cookie and the body out of this line.
    AppTrace(3, __FILE__, __LINE__, 0,
             QStringLiteral("web request %1 #%2 to %3").arg(request.code).arg(request.sequence).arg(target.path()));
    m_exchange.post(target, headers, request.body.toUtf8());
}

// The body is passed on with an error too, and extra stays at its default unless the rules return
// it.
void WebRequestWorker::replied(bool error, const QByteArray &body)
{
    STUHTTPRES reply;
    reply.sequence = m_request.sequence;
    reply.code = m_request.code;
    reply.body = body;
    if (m_rules.returnsExtra)
        reply.extra = m_request.extra;
    AppTrace(3, __FILE__, __LINE__, 0,
             QStringLiteral("web reply %1 #%2: error %3, %4 bytes")
                 .arg(reply.code)
                 .arg(reply.sequence)
                 .arg(error ? 1 : 0)
                 .arg(body.size()));
    emit signalRecieveMsg(error, reply);
}

PerRequestWebWorker::PerRequestWebWorker(const WebWorkerRules &rules, QObject *parent)
    : WebRequestWorker(rules, parent)
{
}

void PerRequestWebWorker::setRequest(const STUHTTPREQ &request)
{
    m_request = request;
}

// post() gets a reference to m_request itself, so its assignment there changes nothing.
void PerRequestWebWorker::start()
{
    post(m_request);
}

// The signal goes out first and the deletion waits for the event loop, so directly connected slots
// still find the worker alive.
void PerRequestWebWorker::replied(bool error, const QByteArray &body)
{
    WebRequestWorker::replied(error, body);
    deleteLater();
}

LongLivedWebRequest::LongLivedWebRequest(const WebWorkerRules &rules, QObject *parent)
    : WebRequestWorker(rules, parent)
{
}

void LongLivedWebRequest::send(const STUHTTPREQ &request)
{
    post(request);
}

TarnMultiUpdate::TarnMultiUpdate(QObject *parent) : PerRequestWebWorker(marketRules(true, false), parent)
{
    m_cookieWait.setSingleShot(true);
    connect(&m_cookieWait, &QTimer::timeout, this, &TarnMultiUpdate::cookieWaitOver);
}

// Without a cookie two things can end the wait, the stored-cookie signal or the timer, and each
// handler turns the other one off.
void TarnMultiUpdate::start()
{
    if (!currentMarketCookie().isEmpty()) {
        PerRequestWebWorker::start();
        return;
    }
    m_cookieConnection = connect(TarnChangeHttpCookie::instance(), &TarnChangeHttpCookie::signalCookieStored, this,
                                 &TarnMultiUpdate::cookieKnown);
    // A wait of 500 is used as 500 ms; 0, the default, or a negative value gives the transfer
    // limit.
    m_cookieWait.start(m_cookieWaitMs > 0 ? m_cookieWaitMs : webTransferLimitMs());
}

// The signal may come while the cookie is still empty, and then the wait goes on. Otherwise the
// connection is cut first, so that a later cookie cannot post the request a second time.
void TarnMultiUpdate::cookieKnown()
{
    if (currentMarketCookie().isEmpty())
        return;
    disconnect(m_cookieConnection);
    m_cookieWait.stop();
    PerRequestWebWorker::start();
}

// Cutting the connection keeps a late cookie from posting on a worker that is about to be deleted.
// The virtual replied() then reports the error under the record's own sequence and schedules the
// deletion.
void TarnMultiUpdate::cookieWaitOver()
{
    disconnect(m_cookieConnection);
    replied(true, QByteArray());
}

// The flags are cookie first, then extra.
TarnDrivers::TarnDrivers(QObject *parent) : PerRequestWebWorker(marketRules(false, false), parent) {}
TarnSoftDetail::TarnSoftDetail(QObject *parent) : PerRequestWebWorker(marketRules(true, true), parent) {}
TarnSingleUpdate::TarnSingleUpdate(QObject *parent) : PerRequestWebWorker(marketRules(true, true), parent) {}
TarnGuessFav::TarnGuessFav(QObject *parent) : PerRequestWebWorker(marketRules(true, true), parent) {}
TarnRecomment::TarnRecomment(QObject *parent) : PerRequestWebWorker(marketRules(true, false), parent) {}

TarnConnect::TarnConnect(QObject *parent) : LongLivedWebRequest(marketRules(false, false), parent) {}
TarnComment::TarnComment(QObject *parent) : LongLivedWebRequest(marketRules(true, false), parent) {}
TarnCommitComment::TarnCommitComment(QObject *parent) : LongLivedWebRequest(marketRules(true, false), parent) {}
TarnSearchSoft::TarnSearchSoft(QObject *parent) : LongLivedWebRequest(marketRules(true, false), parent) {}
TarnMobDeviceInfo::TarnMobDeviceInfo(QObject *parent) : LongLivedWebRequest(marketRules(true, false), parent) {}
TarnCommitCommentReply::TarnCommitCommentReply(QObject *parent)
    : LongLivedWebRequest(marketRules(true, false), parent)
{
}
TarnCommentReply::TarnCommentReply(QObject *parent) : LongLivedWebRequest(marketRules(true, false), parent) {}

VellumarBackendPhoneTypeSearchApi::VellumarBackendPhoneTypeSearchApi(QObject *parent)
    : PerRequestWebWorker(backendRules(false, QStringLiteral("/pc/api/api")), parent)
{
}
// The only backend worker here whose reply brings the extra back.
VellumarBackendUnknownPhoneDeviceCommitApi::VellumarBackendUnknownPhoneDeviceCommitApi(QObject *parent)
    : PerRequestWebWorker(backendRules(true), parent)
{
}
VellumarBackendPhonePictureSearchApi::VellumarBackendPhonePictureSearchApi(QObject *parent)
    : PerRequestWebWorker(backendRules(), parent)
{
}
VellumarBackendDriverSearch::VellumarBackendDriverSearch(QObject *parent) : PerRequestWebWorker(backendRules(), parent) {}
VellumarBackendDeviceInfoCollectApi::VellumarBackendDeviceInfoCollectApi(QObject *parent)
    : PerRequestWebWorker(backendRules(), parent)
{
}
VellumarBackendCPMarketApi::VellumarBackendCPMarketApi(QObject *parent) : PerRequestWebWorker(backendRules(), parent) {}
