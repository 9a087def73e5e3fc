/*
 * Asks the backend whether USB ids belong to an Android phone and holds the one lookup object that
 * callers share. A caller takes it from phoneTypeLookup() and calls post(), which builds the body
 * with phoneTypeLookupBody() and waits in a nested event loop for the reply. A mutex guards the
 * shared pointer, not the request itself.
 */
#include "device/phonetypelookup.h"

#include "core/constants.h"
#include "core/webexchange.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

PhoneTypeLookup::~PhoneTypeLookup() = default;

// The first key alone decides whether there is a body at all; after that, a key with fewer than
// three parts is skipped, which can leave "params" empty. "4EE7#18D1#0123ABC" becomes
// {"pid":"4EE7","vid":"18D1"}.
QByteArray phoneTypeLookupBody(const QStringList &keys)
{
    if (keys.isEmpty() || !keys.first().contains(QLatin1Char('#')))
        return QByteArray();
    QJsonArray params;
    for (const QString &key : keys) {
        const QStringList parts = key.split(QLatin1Char('#'));
        if (parts.size() < 3)
            continue;
        QJsonObject item;
        item.insert(QStringLiteral("pid"), parts.at(0));
        item.insert(QStringLiteral("vid"), parts.at(1));
        params.append(item);
    }
    // Built as text so that "request" stays ahead of "params".
    return QByteArrayLiteral("{\"request\":\"devicetype\",\"params\":")
           + QJsonDocument(params).toJson(QJsonDocument::Compact) + '}';
}

HttpPhoneTypeLookup::HttpPhoneTypeLookup(const QUrl &url, int timeoutMs) : m_url(url), m_timeoutMs(timeoutMs)
{
    if (m_url.isEmpty())
        m_url = webTarget(backendHost, backendClientPath);
}

QString HttpPhoneTypeLookup::post(const QStringList &keys)
{
    // Other events are handled while loop runs, so unrelated slots may run before this returns.
    WebExchange exchange;
    QEventLoop loop;
    QString text;
    QObject::connect(&exchange, &WebExchange::finished, &loop, [&](bool error, const QByteArray &body) {
        if (!error)
            text = QString::fromUtf8(body);
        loop.quit();
    });
    exchange.post(m_url, {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")}},
                  phoneTypeLookupBody(keys), m_timeoutMs);
    loop.exec();
    return text;
}

namespace {
QMutex lookupMutex;
std::shared_ptr<PhoneTypeLookup> installed;
} // namespace

std::shared_ptr<PhoneTypeLookup> phoneTypeLookup()
{
    QMutexLocker lock(&lookupMutex);
    if (!installed)
        installed = std::make_shared<HttpPhoneTypeLookup>();
    return installed;
}

void setPhoneTypeLookup(std::shared_ptr<PhoneTypeLookup> lookup)
{
    // Setting a null pointer makes the next phoneTypeLookup() call create the HTTP lookup again.
    QMutexLocker lock(&lookupMutex);
    installed = std::move(lookup);
}
