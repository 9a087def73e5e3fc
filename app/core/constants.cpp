// Definitions of the program-wide constants.
#include "app/core/constants.h"

#include <QCoreApplication>

// Each list entry expands to one QString definition. The variables are not const because
// retranslateUiTexts assigns new texts to them.
#define MARLO_DEFINE_TEXT(name, text) QString name = QStringLiteral(text);
MARLO_UI_TEXTS(MARLO_DEFINE_TEXT)
MARLO_PLAIN_TEXTS(MARLO_DEFINE_TEXT)
MARLO_FIXED_TEXTS(MARLO_DEFINE_TEXT)
#undef MARLO_DEFINE_TEXT

QString marketHost = QStringLiteral("market.vellumar.example");
QString marketApiUrl = QStringLiteral("http://market.vellumar.example/pc/api");
QString backendHost = QStringLiteral("market.vellumar.example");
QString wallpaperApiHost = QStringLiteral("www.vellumar.example");
QString makerSiteUrl = QStringLiteral("http://www.vellumar.example/");

void applyWebEndpoints(const QString &market, const QString &wallpaper, const QString &makerSite)
{
    // Each argument stands alone: an empty one keeps the present value. The three market values
    // change together.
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

void retranslateUiTexts()
{
// The literal from the list is the translation key, so a second language change starts from the
// source text again and not from an earlier translation. Texts of the fixed list are left as they
// were defined.
#define MARLO_TRANSLATE_TEXT(name, text) name = QCoreApplication::translate("marlo", text);
    MARLO_UI_TEXTS(MARLO_TRANSLATE_TEXT)
#undef MARLO_TRANSLATE_TEXT
#define MARLO_PLAIN_TEXT(name, text) name = QString::fromUtf8(text);
    MARLO_PLAIN_TEXTS(MARLO_PLAIN_TEXT)
#undef MARLO_PLAIN_TEXT
}
