/*
 * Hands two market replies on to the screens as text; the second is parsed first, only to decide
 * whether its body goes along.
 */
#include "processors/webprocessors.h"

#include "agent/reply/jsonreader.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"

void ProcessAndroidAppRecommend::process()
{
    UiNotifier::instance()->respond(error, CommandCode::TRADE_TARN_MARKET_RECOMMEND,
                                    QStringList{QString::fromUtf8(webReply.body)});
}

void ProcessAndroidAppGuassFav::process()
{
    const QString body = QString::fromUtf8(webReply.body);
    JsonDocument document;
    // A body that does not parse counts as no success and is replaced by an empty string.
    const bool succeeded = document.parse(webReply.body) && document.root().memberText("issucc") == QLatin1String("1");
    UiNotifier::instance()->respond(error, CommandCode::TRADE_TARN_MARKET_GUESS_FAV,
                                    QStringList{succeeded ? body : QString(), webReply.extra});
}
