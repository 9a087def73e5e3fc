/*
 * Turns argument lists into finished web requests for the partner market and for the program's own
 * backend. Each builder picks its keys, webRequestBody or a backend variant writes the JSON text,
 * and completeWebRequest adds the sequence number, code and address. registerMarketRequestBuilders
 * ties each trade code to its builder, so callers need only the code and a list of texts.
 * Arguments count by position, so the order of the keys in a builder is also the order its callers
 * must keep.
 */
#include "market/tarnrequests.h"

#include "core/agenttext.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/jsontext.h"
#include "core/phonestate.h"
#include "device/phonetypelookup.h"

#include <QDateTime>

using namespace CommandCode;

// Every value is written as a JSON string, numbers included. The name "guess_fav" with id 7 and
// limit 5 gives, after the prefix, "guess_fav","params":{"id":"7","limit":"5"}}. The parameters
// keep the order of the list.
QString webRequestBody(const QString &name, const JsonParams &params)
{
    QString body = httpRequestPrefix + jsonQuoted(name) + QStringLiteral(",\"params\":{");
    for (int i = 0; i < params.size(); ++i) {
        if (i > 0)
            body += QLatin1Char(',');
        body += jsonQuoted(params.at(i).first) + QLatin1Char(':') + jsonQuoted(params.at(i).second);
    }
    return body + QStringLiteral("}}");
}

STUHTTPREQ completeWebRequest(int code, const QString &url, const QString &body, const QString &extra)
{
    STUHTTPREQ request;
    // fetch_add returns the old value and counts up in one step, so two requests built at the same
    // time get different numbers.
    request.sequence = httpRequestSeq.fetch_add(1);
    request.type = 2000;
    request.code = code;
    request.url = url;
    request.body = body;
    request.extra = extra;
    return request;
}

namespace {

// The arguments a builder without a count check reads; a missing one reads as empty.
QString arg(const QStringList &args, int index)
{
    return args.value(index);
}

// The keys decide how many arguments are read: missing ones go out as empty strings, and surplus
// ones are left out of the body. Builders use the latter to pass a last argument that is meant
// only for the request's extra field.
STUHTTPREQ marketRequest(int code, const QString &name, const QStringList &keys, const QStringList &args,
                         const QString &extra = QString())
{
    JsonParams params;
    for (int i = 0; i < keys.size(); ++i)
        params.append({keys.at(i), arg(args, i)});
    return completeWebRequest(code, marketApiUrl, webRequestBody(name, params), extra);
}

// The four backend bodies pass the agent's "#"/"$" escaping, which the backend undoes.
STUHTTPREQ backendObjectRequest(int code, const QString &name, const JsonParams &params)
{
    // Without parameters the "params" member is left out altogether, where webRequestBody would
    // write an empty object.
    const QString body = params.isEmpty() ? httpRequestPrefix + jsonQuoted(name) + QLatin1Char('}')
                                          : webRequestBody(name, params);
    // The escaping covers the finished body, so builders have to pass their arguments unescaped.
    return completeWebRequest(code, backendClientPath, escapeAgentText(body));
}

// The "deviceinfo" body: one object per item of at least three "#"-parts.
QString backendListBody(const QString &name, const QStringList &items,
                        const std::function<JsonParams(const QStringList &parts)> &object)
{
    // Only the first item is tested. When it has no "#" the whole body is empty, even if later
    // items are well formed.
    if (items.isEmpty() || !items.first().contains(QLatin1Char('#')))
        return QString();
    QStringList objects;
    for (const QString &item : items) {
        const QStringList parts = item.split(QLatin1Char('#'));
        // Shorter items are skipped, which also lets the callback read parts 0 to 2 without a
        // check. If none is left, "params" is an empty list.
        if (parts.size() < 3)
            continue;
        QString text = QStringLiteral("{");
        const JsonParams params = object(parts);
        for (int i = 0; i < params.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += jsonQuoted(params.at(i).first) + QLatin1Char(':') + jsonQuoted(params.at(i).second);
        }
        objects << text + QLatin1Char('}');
    }
    return httpRequestPrefix + jsonQuoted(name) + QStringLiteral(",\"params\":[") + objects.join(QLatin1Char(','))
           + QStringLiteral("]}");
}

QString orDefault(const QString &value, const char *fallback)
{
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

// Arguments in order: pid, vid, os, bit. Here os and bit come from the caller, not from this
// computer.
STUHTTPREQ makeDriverSearchRequest(const QStringList &args)
{
    return marketRequest(TRADE_TARN_MARKET_DRIVERS, QStringLiteral("drivers"),
                         {QStringLiteral("pid"), QStringLiteral("vid"), QStringLiteral("os"), QStringLiteral("bit")},
                         args);
}

STUHTTPREQ makeConnectRequest(const PhoneCommonInfo &phone)
{
    // Width and height joined by a blank, as in "1080 1920"; the fixed pair is used only when both
    // are empty.
    const QString density = phone.screenWidth.isEmpty() && phone.screenHeight.isEmpty()
                                ? QStringLiteral("400 300")
                                : phone.screenWidth + QLatin1Char(' ') + phone.screenHeight;
    const JsonParams params{{QStringLiteral("imei"), orDefault(phone.imei, "A1000007956033")},
                            {QStringLiteral("manufacturer"), orDefault(phone.manufacturer, "VellumarDefault")},
                            {QStringLiteral("model"), orDefault(phone.model, "G7")},
                            {QStringLiteral("device_type"), QStringLiteral("USB")},
                            {QStringLiteral("sdk"), orDefault(phone.sdkInt, "10")},
                            {QStringLiteral("network"), orDefault(phone.networkType, "6")},
                            {QStringLiteral("density"), density},
                            {QStringLiteral("client"), QStringLiteral("tarna")}};
    return completeWebRequest(TRADE_TARN_MARKET_CONNECT, marketApiUrl, webRequestBody(QStringLiteral("connect"), params));
}

STUHTTPREQ ReqhTarnSoftDetail::build(const QStringList &args)
{
    // A wrong count gives a default request, for which no sequence number is used up.
    if (args.size() != 3)
        return STUHTTPREQ();
    // Arguments 0 and 1 fill id and type; argument 2 stays out of the body and goes into extra.
    return marketRequest(TRADE_TARN_MARKET_DETAIL, QStringLiteral("detail"), {QStringLiteral("id"), QStringLiteral("type")},
                         args, args.at(2));
}

STUHTTPREQ ReqhTarnSingleUpdate::build(const QStringList &args)
{
    if (args.isEmpty())
        return STUHTTPREQ();
    // The package name is used twice: as a parameter and as the request's extra text.
    return marketRequest(TRADE_TARN_MARKET_SINGLE_UPDATE, QStringLiteral("single_update"),
                         {QStringLiteral("package"), QStringLiteral("version_name"), QStringLiteral("version_code")},
                         args, args.at(0));
}

// Argument 0 is the complete JSON body, made by the caller, and is sent unchanged; no name or
// quoting is added here.
STUHTTPREQ ReqhTarnMultiUpdate::build(const QStringList &args)
{
    return completeWebRequest(TRADE_TARN_MARKET_MULTI_UPDATE, marketApiUrl, arg(args, 0));
}

STUHTTPREQ ReqhTarnGuessFav::build(const QStringList &args)
{
    // Exactly three arguments: id and limit for the body, and the third for extra.
    if (args.size() != 3)
        return STUHTTPREQ();
    return marketRequest(TRADE_TARN_MARKET_GUESS_FAV, QStringLiteral("guess_fav"),
                         {QStringLiteral("id"), QStringLiteral("limit")}, args, args.at(2));
}

// The count is not checked: with only an id given, "w" and "offset" go out as empty strings.
STUHTTPREQ ReqhTarnComment::build(const QStringList &args)
{
    return marketRequest(TRADE_TARN_MARKET_COMMENT, QStringLiteral("comment"),
                         {QStringLiteral("id"), QStringLiteral("w"), QStringLiteral("offset")}, args);
}

// Arguments in order: id, content, stars. The content may hold quotes or line breaks, as
// webRequestBody quotes it for JSON.
STUHTTPREQ ReqhTarnCommitComment::build(const QStringList &args)
{
    return marketRequest(TRADE_TARN_MARKET_COMMIT_COMMENT, QStringLiteral("commit_comment"),
                         {QStringLiteral("id"), QStringLiteral("content"), QStringLiteral("stars")}, args);
}

// Ignores its arguments and sends one fixed search. The body is written out by hand because limit
// and offset are bare numbers here, while webRequestBody would put them in quotes.
STUHTTPREQ ReqhTarnSearchSoft::build(const QStringList &)
{
    return completeWebRequest(TRADE_TARN_MARKET_SEARCH_SOFT, marketApiUrl,
                              QStringLiteral("{\"request\":\"search_soft\",\"params\":{\"keyword\":\"tarna\","
                                             "\"type\":\"all\",\"limit\":1,\"offset\":0}}"));
}

STUHTTPREQ ReqhTarnMobDeviceInfo::build(const QStringList &args)
{
    return marketRequest(TRADE_TARN_MARKET_MOB_DEVICE_INFO, QStringLiteral("mob_device_info"),
                         {QStringLiteral("manufacturer"), QStringLiteral("model"), QStringLiteral("device_type")}, args);
}

STUHTTPREQ ReqhTarnCommitCommentReply::build(const QStringList &args)
{
    return marketRequest(TRADE_TARN_MARKET_COMMIT_COMMENT_REPLY, QStringLiteral("commit_comment_reply"),
                         {QStringLiteral("cid"), QStringLiteral("content")}, args);
}

// Takes cid, limit and offset; the reply that is being written goes through
// ReqhTarnCommitCommentReply instead, with cid and content.
STUHTTPREQ ReqhTarnCommentReply::build(const QStringList &args)
{
    return marketRequest(TRADE_TARN_MARKET_COMMENT_REPLY, QStringLiteral("comment_reply"),
                         {QStringLiteral("cid"), QStringLiteral("limit"), QStringLiteral("offset")}, args);
}

// Has the same three keys as ReqhTarnCommentReply, so only the request name and the code tell the
// two apart.
STUHTTPREQ ReqhTarnRecomment::build(const QStringList &args)
{
    return marketRequest(TRADE_TARN_MARKET_RECOMMEND, QStringLiteral("recommend"),
                         {QStringLiteral("cid"), QStringLiteral("limit"), QStringLiteral("offset")}, args);
}

STUHTTPREQ ReqhBackendPhoneTypeSearch::build(const QStringList &items)
{
    // The same body as the synchronous lookup of recognition.
    return completeWebRequest(TRADE_BACKEND_PHONE_TYPE_SEARCH, backendClientPath,
                              QString::fromUtf8(phoneTypeLookupBody(items)));
}

STUHTTPREQ ReqhBackendUnknownPhoneDeviceCommit::build(const QStringList &items)
{
    // One time stamp for every object of the request.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    // An item "1234#5678#G7" becomes an object with pid 1234, vid 5678 and model G7; parts after
    // the third are not used. System version and bits are those of this computer.
    const QString body = backendListBody(QStringLiteral("deviceinfo"), items, [&stamp](const QStringList &parts) {
        return JsonParams{{QStringLiteral("os"), osVersion()},     {QStringLiteral("bit"), osBits()},
                          {QStringLiteral("pid"), parts.at(0)},    {QStringLiteral("vid"), parts.at(1)},
                          {QStringLiteral("model"), parts.at(2)},  {QStringLiteral("datatime"), stamp}};
    });
    // The items travel along unchanged in extra, joined as "a#b#c$d#e#f". Unlike the bodies from
    // backendObjectRequest, this one is not escaped.
    return completeWebRequest(TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT, backendClientPath, body,
                              items.join(QLatin1Char('$')));
}

STUHTTPREQ ReqhBackendPhonePictureSearch::build(const QStringList &args)
{
    return backendObjectRequest(TRADE_BACKEND_PHONE_PICTURE_SEARCH, QStringLiteral("picture"),
                                {{QStringLiteral("pid"), arg(args, 0)},
                                 {QStringLiteral("vid"), arg(args, 1)},
                                 {QStringLiteral("model"), arg(args, 2)}});
}

// The caller gives pid, vid and model; system version and bits are filled in from this computer.
STUHTTPREQ ReqhBackendDriverSearch::build(const QStringList &args)
{
    return backendObjectRequest(TRADE_BACKEND_DRIVER_SEARCH, QStringLiteral("driver"),
                                {{QStringLiteral("pid"), arg(args, 0)},
                                 {QStringLiteral("vid"), arg(args, 1)},
                                 {QStringLiteral("model"), arg(args, 2)},
                                 {QStringLiteral("os"), osVersion()},
                                 {QStringLiteral("bit"), osBits()}});
}

// All five values come from the caller, os and bit too, so they may describe another system than
// the one running. Any other count gives a default request.
STUHTTPREQ ReqhBackendDeviceInfoCollect::build(const QStringList &args)
{
    if (args.size() != 5)
        return STUHTTPREQ();
    return backendObjectRequest(TRADE_BACKEND_DEVICE_INFO_COLLECT, QStringLiteral("devicefill"),
                                {{QStringLiteral("pid"), args.at(0)},
                                 {QStringLiteral("vid"), args.at(1)},
                                 {QStringLiteral("model"), args.at(2)},
                                 {QStringLiteral("os"), args.at(3)},
                                 {QStringLiteral("bit"), args.at(4)}});
}

// Has no parameters, so the body holds just the request name.
STUHTTPREQ ReqhBackendCPMarket::build(const QStringList &)
{
    return backendObjectRequest(TRADE_BACKEND_CP_MARKET, QStringLiteral("market"), {});
}

namespace {
// Makes a fresh Builder for every request, so a builder class cannot carry anything over from one
// call to the next.
template <typename Builder>
void registerBuilder(int code)
{
    registerWebRequestBuilder(code, [](const QStringList &args) { return Builder().build(args); });
}
} // namespace

// Has to run before the first request is made by code. The code given here should be the one the
// builder itself writes into the request; they are stated separately, so a change to one needs the
// other changed too.
void registerMarketRequestBuilders()
{
    registerWebRequestBuilder(TRADE_TARN_MARKET_DRIVERS, &makeDriverSearchRequest);
    // The arguments are ignored, and the phone's data are read when the request is built, not at
    // registration.
    registerWebRequestBuilder(TRADE_TARN_MARKET_CONNECT,
                              [](const QStringList &) { return makeConnectRequest(phoneCommonInfo()); });
    registerBuilder<ReqhTarnSoftDetail>(TRADE_TARN_MARKET_DETAIL);
    registerBuilder<ReqhTarnSingleUpdate>(TRADE_TARN_MARKET_SINGLE_UPDATE);
    registerBuilder<ReqhTarnMultiUpdate>(TRADE_TARN_MARKET_MULTI_UPDATE);
    registerBuilder<ReqhTarnGuessFav>(TRADE_TARN_MARKET_GUESS_FAV);
    registerBuilder<ReqhTarnComment>(TRADE_TARN_MARKET_COMMENT);
    registerBuilder<ReqhTarnCommitComment>(TRADE_TARN_MARKET_COMMIT_COMMENT);
    registerBuilder<ReqhTarnSearchSoft>(TRADE_TARN_MARKET_SEARCH_SOFT);
    registerBuilder<ReqhTarnMobDeviceInfo>(TRADE_TARN_MARKET_MOB_DEVICE_INFO);
    registerBuilder<ReqhTarnCommitCommentReply>(TRADE_TARN_MARKET_COMMIT_COMMENT_REPLY);
    registerBuilder<ReqhTarnCommentReply>(TRADE_TARN_MARKET_COMMENT_REPLY);
    registerBuilder<ReqhTarnRecomment>(TRADE_TARN_MARKET_RECOMMEND);
    registerBuilder<ReqhBackendPhoneTypeSearch>(TRADE_BACKEND_PHONE_TYPE_SEARCH);
    registerBuilder<ReqhBackendUnknownPhoneDeviceCommit>(TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT);
    registerBuilder<ReqhBackendPhonePictureSearch>(TRADE_BACKEND_PHONE_PICTURE_SEARCH);
    registerBuilder<ReqhBackendDriverSearch>(TRADE_BACKEND_DRIVER_SEARCH);
    registerBuilder<ReqhBackendDeviceInfoCollect>(TRADE_BACKEND_DEVICE_INFO_COLLECT);
    registerBuilder<ReqhBackendCPMarket>(TRADE_BACKEND_CP_MARKET);
}
