// Definitions of the program-wide constants.
#include "core/constants.h"

#include <QCoreApplication>

// Defines the program's texts by expanding the header's name and text lists, and holds the web
// addresses with their built-in defaults. The apply functions replace an address only when given a
// non-empty one, and isMarketBridgeUrl compares pages with the addresses in force at that moment,
// so the configuration must be applied before pages load.
#define MARLO_DEFINE_TEXT(name, text) QString name = QStringLiteral(text);
MARLO_UI_TEXTS(MARLO_DEFINE_TEXT)
MARLO_PLAIN_TEXTS(MARLO_DEFINE_TEXT)
MARLO_FIXED_TEXTS(MARLO_DEFINE_TEXT)
#undef MARLO_DEFINE_TEXT

QString marketHost = QStringLiteral("market.vellumar.example");
// Written out in full, so a new built-in host has to be changed here, in marketHost and in
// backendHost alike.
QString marketApiUrl = QStringLiteral("http://market.vellumar.example/pc/api");
QString backendHost = QStringLiteral("market.vellumar.example");
QString wallpaperApiHost = QStringLiteral("www.vellumar.example");
QString makerSiteUrl = QStringLiteral("http://www.vellumar.example/");

void applyWebEndpoints(const QString &market, const QString &wallpaper, const QString &makerSite)
{
    if (!market.isEmpty()) {
        marketHost = market;
        backendHost = market;
        marketApiUrl = QStringLiteral("http://") + market + QStringLiteral("/pc/api");
    }
    if (!wallpaper.isEmpty())
        wallpaperApiHost = wallpaper;
    if (!makerSite.isEmpty())
        makerSiteUrl = makerSite;
}

QString outerMarketUrl = QStringLiteral("http://outer-market.example/");
QString partnerPcStartUrl = QStringLiteral("http://market.vellumar.example/pc");

void applyMarketPageUrls(const QString &outerMarket, const QString &partnerPcStart)
{
    if (!outerMarket.isEmpty())
        outerMarketUrl = outerMarket;
    if (!partnerPcStart.isEmpty())
        partnerPcStartUrl = partnerPcStart;
}

QString wallpaperPageHost = QStringLiteral("bizhi.vellumar.example");
QString fpWallpaperUrl = QStringLiteral("http://fp-wallpaper.example/");

void applyWallpaperPageUrls(const QString &pageHost, const QString &secondSite)
{
    if (!pageHost.isEmpty())
        wallpaperPageHost = pageHost;
    if (!secondSite.isEmpty())
        fpWallpaperUrl = secondSite;
}

namespace {

int schemePort(const QUrl &url)
{
    // Anything but https counts as port 80, so isMarketBridgeUrl admits only http and https before
    // comparing.
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

// Same host, and the site's port when it names one (else the scheme's own port).
bool sameSite(const QUrl &url, const QUrl &site)
{
    if (!site.isValid() || site.host().isEmpty() || url.host().compare(site.host(), Qt::CaseInsensitive) != 0)
        return false;
    if (site.port() != -1)
        return url.port(schemePort(url)) == site.port();
    // The page's own scheme decides, so a site without a port matches http on 80 and https on 443.
    return url.port(schemePort(url)) == schemePort(url);
}

} // namespace

bool isMarketBridgeUrl(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return sameSite(url, QUrl(QStringLiteral("http://") + marketHost)) || sameSite(url, QUrl(outerMarketUrl))
           || sameSite(url, QUrl(QStringLiteral("http://") + wallpaperPageHost)) || sameSite(url, QUrl(fpWallpaperUrl));
}

void retranslateUiTexts()
{
// Assigns the existing variables, so copies taken earlier keep the old text.
#define MARLO_TRANSLATE_TEXT(name, text) name = QCoreApplication::translate("marlo", text);
    MARLO_UI_TEXTS(MARLO_TRANSLATE_TEXT)
#undef MARLO_TRANSLATE_TEXT
#define MARLO_PLAIN_TEXT(name, text) name = QString::fromUtf8(text);
    MARLO_PLAIN_TEXTS(MARLO_PLAIN_TEXT)
#undef MARLO_PLAIN_TEXT
}
