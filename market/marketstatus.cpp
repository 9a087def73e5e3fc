// Installed-status answers for the market pages: the comparison and the MarketManager side.
#include "market/marketmanager.h"
#include "market/marketstatus.h"

#include "agent/reply/jsonreader.h"
#include "core/commandcode.h"

#include <QRegularExpression>

using namespace CommandCode;

// The separator is dropped, so the pieces are not JSON on their own:
// {"7":{"version":"3"},"8":{"version":"4"}} becomes {"7":{"version":"3" and "8":{"version":"4"}}.
// This is why the fields are then picked out with patterns. An empty text gives one empty entry.
QStringList splitStatusQuery(const QString &text)
{
    return text.split(QStringLiteral("},"), Qt::KeepEmptyParts);
}

// The colon must follow the closing quote, so a quoted number that is a value, such as
// "version":"3", is not taken for the id. Without a match the result is empty.
QString extractEntryId(const QString &entry)
{
    static const QRegularExpression pattern(QStringLiteral("\"([0-9]+)\":"));
    return pattern.match(entry).captured(1);
}

// The pattern allows no space around the colon. An entry spelled otherwise yields an empty
// version, which installedStatusPairs treats as not comparable.
QString extractVersionCode(const QString &entry)
{
    static const QRegularExpression pattern(QStringLiteral("\"version\":\"([0-9]+)\""));
    return pattern.match(entry).captured(1);
}

QStringList parseAppVersionEntries(const QString &reply)
{
    QStringList entries;
    JsonDocument document;
    if (!document.parse(reply))
        return entries;
    document.root().forEachMember([&entries](const JsonMember &member) {
        const JsonValue app = member.valueOf();
        entries << member.nameText() + QLatin1Char(' ') + app.memberText("packageName") + QLatin1Char('+')
                       + app.memberText("versionCode");
    });
    return entries;
}

namespace {

// A version code as a number; false for an empty or non-numeric text.
bool versionNumber(const QString &text, qulonglong *value)
{
    // A failed conversion also stores 0, so callers must look at the returned flag, not at the
    // value.
    bool ok = false;
    *value = text.toULongLong(&ok);
    return ok;
}

} // namespace

QList<QPair<QString, QString>> installedStatusPairs(const QStringList &pageEntries,
                                                    const QStringList &installedEntries)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &installed : installedEntries) {
        // The first plus sign separates the two parts: "com.a+12" gives package "com.a" and
        // version "12". A text without one is all package, with no version.
        const int plus = installed.indexOf(QLatin1Char('+'));
        const QString package = plus < 0 ? installed : installed.left(plus);
        const QString version = plus < 0 ? QString() : installed.mid(plus + 1);
        // An empty package would search for two adjacent quotes and so match any entry that has an
        // empty value.
        if (package.isEmpty())
            continue;
        // "com.a" must not match "com.ab": the package is one whole quoted value of the entry.
        const QString quoted = QLatin1Char('"') + package + QLatin1Char('"');
        qulonglong have = 0;
        const bool haveNumber = versionNumber(version, &have);
        // The loop goes on after a match, so a package named by several page entries gives a pair
        // for each.
        for (const QString &entry : pageEntries) {
            if (!entry.contains(quoted))
                continue;
            // With version 9 on the phone and 10 on the page, 10 > 9 gives "2"; compared as texts,
            // "10" would sort before "9". An equal or older offer gives "1".
            qulonglong offered = 0;
            // Without a comparable version the app is there, so it counts as installed.
            const bool newer = haveNumber && versionNumber(extractVersionCode(entry), &offered) && offered > have;
            pairs.append(qMakePair(extractEntryId(entry), QString(newer ? QStringLiteral("2") : QStringLiteral("1"))));
        }
    }
    return pairs;
}

QString installedStatusCallback(const QList<QPair<QString, QString>> &pairs)
{
    if (pairs.isEmpty())
        return QString();
    // The ids are digits only (extractEntryId), the statuses "1" or "2": nothing needs escaping.
    QString text = QStringLiteral("vl_callback(1,'{\"");
    for (int i = 0; i < pairs.size(); ++i) {
        // The separator closes the previous status and object and opens the next id's quote. Pairs
        // (7, "1") and (8, "2") give vl_callback(1,'{"7":{"status":"1"},"8":{"status":"2"}}').
        if (i > 0)
            text += QStringLiteral("\"},\"");
        text += pairs.at(i).first + QStringLiteral("\":{\"status\":\"") + pairs.at(i).second;
    }
    text += QStringLiteral("\"}}')");
    return text;
}

int installedStatusCode(int kind)
{
    if (kind == TARN_MARKET)
        return APP_UI_TARNMARKET_STATUS;
    if (kind == WOWSEARCH_MARKET)
        return APP_UI_WOWSEARCHMARKET_STATUS;
    return 0;
}

QStringList MarketManager::requestInstalledStatus(int kind, const QString &text)
{
    // The kind is stored for every market, while the entries change only for the two below. After
    // a query of another kind the old entries remain, but installedStatusCode returns 0 for it, so
    // sendInstalledStatus sends nothing.
    m_statusMarketKind = kind;
    if (kind == TARN_MARKET || kind == WOWSEARCH_MARKET) {
        m_statusEntries = splitStatusQuery(text);
        m_statusQuery = text;
        // The window answers the app query (20121014) with its list of the phone's apps.
        if (parent() && parent()->metaObject()->indexOfSignal(
                            "signalResponseAppQueryData(bool,int,QList<STUAPPDETAILSINFO>)") >= 0) {
            // A page may ask repeatedly; the unique connection keeps one app list from being
            // handled several times.
            connect(parent(), SIGNAL(signalResponseAppQueryData(bool, int, QList<STUAPPDETAILSINFO>)), this,
                    SLOT(slotRecieveAppList(bool, int, QList<STUAPPDETAILSINFO>)), Qt::UniqueConnection);
        }
    }
    return QStringList();
}

void MarketManager::slotRecieveAppList(bool error, int code, QList<STUAPPDETAILSINFO> apps)
{
    QMap<QString, STUAPPDETAILSINFO> byPackage;
    // Of two records with the same package name the later one wins. The map also sorts by package
    // name, which sets the order of the ids in the callback.
    for (const STUAPPDETAILSINFO &app : apps)
        byPackage.insert(app.packageName, app);
    slotRecieveAppInfo(error, code, byPackage);
}

void MarketManager::slotRecieveAppInfo(bool error, int code, QMap<QString, STUAPPDETAILSINFO> apps)
{
    // A failed or unrelated reply returns before the clear below, so the previous installed
    // entries stay in use.
    if (error || code != TRADE_PHONE_ANDROID_APP_QUERY)
        return;
    // The phone's apps as they are now: an app removed since an earlier list is no longer there.
    m_installedEntries.clear();
    for (auto it = apps.cbegin(); it != apps.cend(); ++it)
        m_installedEntries << it.value().packageName + QLatin1Char('+') + it.value().versionCode;
    sendInstalledStatus();
}

void MarketManager::answerInstalledStatus(int kind, const QString &text, const QList<STUAPPDETAILSINFO> &apps)
{
    // The query must be stored first, because handling the app list compares and sends straight
    // away.
    requestInstalledStatus(kind, text);
    slotRecieveAppList(false, TRADE_PHONE_ANDROID_APP_QUERY, apps);
}

void MarketManager::sendInstalledStatus()
{
    const QString text = installedStatusCallback(installedStatusPairs(m_statusEntries, m_installedEntries));
    const int code = installedStatusCode(m_statusMarketKind);
    // An empty text means no page entry names an installed app; the page then gets no signal at
    // all, not an empty answer.
    if (text.isEmpty() || code == 0)
        return;
    emit signalSendToHtml(false, code, {text});
}
