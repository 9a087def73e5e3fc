// The one-shot installed-status worker.
#include "market/marketcallback.h"
#include "market/marketstatus.h"

#include "core/commandcode.h"

using namespace CommandCode;

MarketCallBack::MarketCallBack(QObject *parent)
    : QThread(parent)
{
    // finished() comes once run() has returned, so the object is not deleted while its loop still
    // works.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

QStringList MarketCallBack::requestInstalledStatus(int kind, const QString &text)
{
    m_statusMarketKind = kind;
    if (kind == TARN_MARKET || kind == WOWSEARCH_MARKET) {
        m_statusEntries = splitStatusQuery(text);
        m_statusQuery = text;
    }
    // The list is always empty; the answer comes later through signalSendToHtml.
    return QStringList();
}

void MarketCallBack::slotRecieveAppInfo(bool error, int code, QList<STUAPPDETAILSINFO> apps)
{
    if (!error && code == TRADE_PHONE_ANDROID_APP_QUERY) {
        // Each entry joins package and version code, for example "com.example.app+12".
        for (const STUAPPDETAILSINFO &app : apps)
            m_installedEntries << app.packageName + QLatin1Char('+') + app.versionCode;
        sendInstalledStatus();
    }
    // Ends exec() in run(), after a failed or unrelated reply too, so the first reply of any kind
    // finishes the worker.
    exit(0);
}

void MarketCallBack::sendInstalledStatus()
{
    const QString text = installedStatusCallback(installedStatusPairs(m_statusEntries, m_installedEntries));
    const int code = installedStatusCode(m_statusMarketKind);
    if (text.isEmpty() || code == 0)
        return;
    emit signalSendToHtml(false, code, {text});
}

void MarketCallBack::run()
{
    exec();
}
