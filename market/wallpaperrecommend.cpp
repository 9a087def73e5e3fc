/*
 * Turns a page size and an offset into a recommendation request and ties the request's command
 * code to the function that builds it. The worker class adds no steps of its own; it only hands
 * the base class the rules to run by.
 */
#include "market/wallpaperrecommend.h"

#include "core/commandcode.h"
#include "core/constants.h"
#include "market/tarnrequests.h"

using namespace CommandCode;

STUHTTPREQ ReqhLovebizhiRecommend::makeWallpaperRecommendRequest(const QStringList &args)
{
    const QString body = webRequestBody(QStringLiteral("recommend"),
                                        {{QStringLiteral("limit"), args.value(0)},
                                         {QStringLiteral("offset"), args.value(1)}});
    STUHTTPREQ request = completeWebRequest(TRADE_LOVEBIZHI_MARKET_RECOMMEND,
                                            QStringLiteral("http://") + wallpaperApiHost + QStringLiteral("/api/index"),
                                            body);
    request.type = 2003;
    return request;
}

namespace {
WebWorkerRules wallpaperRules()
{
    WebWorkerRules rules;
    rules.service = WebWorkerRules::WallpaperService;
    rules.sendsCookie = true;
    return rules;
}
} // namespace

LoveBizhiRecomment::LoveBizhiRecomment(QObject *parent) : PerRequestWebWorker(wallpaperRules(), parent) {}

void registerWallpaperRequestBuilder()
{
    // The lambda captures nothing and makes a fresh builder for each call, so the registered
    // function depends on no object staying alive.
    registerWebRequestBuilder(TRADE_LOVEBIZHI_MARKET_RECOMMEND, [](const QStringList &args) {
        return ReqhLovebizhiRecommend().makeWallpaperRecommendRequest(args);
    });
}
