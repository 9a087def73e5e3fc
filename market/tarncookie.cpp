/*
 * Keeps the market's cookie current by sending "connect" on a timer and storing the cookie from
 * each usable reply. The cookie is a global guarded by its own mutex, so other threads read it
 * through currentMarketCookie, while the timer and the requests stay in the object's thread.
 */
#include "market/tarncookie.h"

#include "agent/reply/jsonreader.h"
#include "core/appenv.h"
#include "core/phonestate.h"
#include "market/tarnrequests.h"
#include "market/tarnworkers.h"

#include <QMetaObject>
#include <QMutexLocker>

QString marketCookie;
QMutex marketCookieMutex;

QString currentMarketCookie()
{
    QMutexLocker lock(&marketCookieMutex);
    return marketCookie;
}

TarnChangeHttpCookie *TarnChangeHttpCookie::instance()
{
    // Created on the first call and not deleted; the object and its timer belong to the thread
    // that made that call.
    static TarnChangeHttpCookie *object = new TarnChangeHttpCookie();
    return object;
}

TarnChangeHttpCookie::TarnChangeHttpCookie() : m_connect(new TarnConnect(this))
{
    m_period.setInterval(cookieRefreshSeconds * 1000);
    connect(&m_period, &QTimer::timeout, this, &TarnChangeHttpCookie::sendConnect);
    connect(m_connect, &TarnConnect::signalRecieveMsg, this, &TarnChangeHttpCookie::slotRecieveMsg);
}

TarnChangeHttpCookie::~TarnChangeHttpCookie() = default;

void TarnChangeHttpCookie::start()
{
    // Runs directly when called in the object's thread and is queued otherwise, so for another
    // thread isStarted() may still be false on return.
    QMetaObject::invokeMethod(this, [this] { startInOwnThread(); }, Qt::AutoConnection);
}

void TarnChangeHttpCookie::startInOwnThread()
{
    if (m_started)
        return;
    m_started = true;
    sendConnect();
    m_period.start();
}

void TarnChangeHttpCookie::setRefreshIntervalMs(int ms)
{
    m_period.setInterval(ms);
}

void TarnChangeHttpCookie::slotChangeCookie()
{
    // Starting a running timer begins its period anew. Before start() this does nothing, so the
    // first "connect" is still sent by startInOwnThread.
    if (m_started)
        m_period.start();
}

void TarnChangeHttpCookie::sendConnect()
{
    m_connect->send(makeConnectRequest(phoneCommonInfo()));
}

// A reply without error whose JSON has no "data" keeps the old cookie, yet reports
// signalGetCookie(false). An empty body without error emits no signalGetCookie at all.
void TarnChangeHttpCookie::slotRecieveMsg(bool error, STUHTTPRES reply)
{
    JsonDocument document;
    const bool parsed = !error && document.parse(reply.body);
    bool stored = false;
    if (parsed) {
        const JsonValue data = document.root().member("data");
        if (!data.isMissing()) {
            // The lock ends with this block, before the signals below, so a slot may call
            // currentMarketCookie without blocking itself.
            QMutexLocker lock(&marketCookieMutex);
            marketCookie = data.memberText("cookie");
            stored = true;
        }
    }
    AppTrace(3, __FILE__, __LINE__, 0,
             QStringLiteral("market connect answered: error %1, cookie %2")
                 .arg(error ? 1 : 0)
                 .arg(stored ? QStringLiteral("replaced") : QStringLiteral("kept")));
    if (stored)
        emit signalCookieStored();
    // A reply that is no JSON leaves the cookie as it was and counts as a failure.
    if (error || (!reply.body.isEmpty() && !parsed))
        emit signalGetCookie(true);
    else if (!reply.body.isEmpty())
        emit signalGetCookie(false);
}
