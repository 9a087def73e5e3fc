/*
 * Passes the body of a web reply to the UI as one string, unparsed, with the error flag beside it.
 */
#include "store/processors/webprocessors.h"

#include "app/core/commandcode.h"
#include "app/core/uinotifier.h"

void ProcessAndroidAppRecommend::process()
{
    UiNotifier::instance()->respond(error, CommandCode::TRADE_TARN_MARKET_RECOMMEND,
                                    QStringList{QString::fromUtf8(webReply.body)});
}
