/*
 * Turns calls for phone commands and web requests into records and hands them to the matching
 * sender. A phone command names a builder type, whose record goes to the TManager only while a
 * phone is selected. A web request looks up its build function by code and needs no phone.
 * Argument lists pass through unchanged, so their order and number are the builders' concern. The
 * methods return nothing, so a caller does not learn here whether a request went out.
 */
#include "agent/request/requestsender.h"

#include "agent/request/contactlistrequests.h"
#include "agent/request/reqtabuilders.h"
#include "agent/request/reqtatransfers.h"
#include "agent/request/tmanager.h"
#include "agent/request/webrequest.h"
#include "core/commandcode.h"
#include "core/phonestate.h"

namespace {

// Builds and sends one agent request while a phone is selected. The builder's record goes on as
// it is: a refused argument list gives a default record, which the facade drops.
template <typename Builder>
void sendAgent(TManager *manager, const QStringList &arguments)
{
    // Tested before the builder runs, so no record is made when there is nobody to send it to.
    if (!manager || !hasCurrentDevice())
        return;
    // The builder lives for this one call, so nothing carries over from one request to the next. A
    // type used here needs a default constructor and a build that accepts a string list.
    Builder builder;
    manager->send(builder.build(arguments));
}

// Does not ask for a current device, so web requests also work with no phone selected.
void sendWeb(WebRequestSink *manager, int code, const QStringList &arguments)
{
    // The lookup may yield no function, and such a code is dropped without a message. The function
    // gets only the arguments, so the code matters just for choosing it.
    const WebRequestBuilder build = webRequestBuilder(code);
    if (!manager || !build)
        return;
    manager->send(build(arguments));
}

} // namespace

void RequestSender::sendInitSdcard(TManager *manager)
{
    // Repeats the guard of sendAgent, which cannot serve here because it passes a list and this
    // build takes none.
    if (!manager || !hasCurrentDevice())
        return;
    REQTAInitSdcard builder;
    manager->send(builder.build());
}

// These one-line methods only choose the builder. A wrong list still reaches the manager, as a
// default record: two paths for a wallpaper, for example.
void RequestSender::sendSetWallPaper(TManager *m, const QStringList &a) { sendAgent<REQTASetWallPaper>(m, a); }
void RequestSender::sendSetRingTone(TManager *m, const QStringList &a) { sendAgent<REQTASetRingTone>(m, a); }
// Takes one or more paths, as does the picture deletion; both become a single message with a path
// array.
void RequestSender::sendDeleteMusicFile(TManager *m, const QStringList &a) { sendAgent<REQTADeleteMusicFile>(m, a); }
void RequestSender::sendDeletePicFile(TManager *m, const QStringList &a) { sendAgent<REQTADeletePicFile>(m, a); }
// Takes exactly one path; several videos need one call each.
void RequestSender::sendDeleteVideoFile(TManager *m, const QStringList &a) { sendAgent<REQTADeleteVideoFile>(m, a); }
// Expects call log ids, which end up comma-separated in one value.
void RequestSender::sendCallLogsDelete(TManager *m, const QStringList &a) { sendAgent<REQTACallLogsDelete>(m, a); }
void RequestSender::sendCall(TManager *m, const QStringList &a) { sendAgent<REQTACall>(m, a); }
void RequestSender::sendContactStarred(TManager *m, const QStringList &a) { sendAgent<REQTAContactStarred>(m, a); }
void RequestSender::sendContactDelete(TManager *m, const QStringList &a) { sendAgent<REQTAContactDelete>(m, a); }
void RequestSender::sendGroupsInsert(TManager *m, const QStringList &a) { sendAgent<REQTAGroupsInsert>(m, a); }
void RequestSender::sendGroupsUpdate(TManager *m, const QStringList &a) { sendAgent<REQTAGroupsUpdate>(m, a); }
void RequestSender::sendGroupsDelete(TManager *m, const QStringList &a) { sendAgent<REQTAGroupsDelete>(m, a); }
void RequestSender::sendContactInsert(TManager *m, const QStringList &a) { sendAgent<REQTAContactInsert>(m, a); }
void RequestSender::sendContactUpdate(TManager *m, const QStringList &a) { sendAgent<REQTAContactUpdate>(m, a); }
void RequestSender::sendContactNewPhoto(TManager *m, const QStringList &a) { sendAgent<REQTAContactNewPhoto>(m, a); }
// Expects thread ids, while sendSmsDelete expects message ids. The builders do not check which
// kind they get, so a mixed-up list would be sent as it is.
void RequestSender::sendSmsDelConversation(TManager *m, const QStringList &a) { sendAgent<REQTASmsDelConversation>(m, a); }
void RequestSender::sendSmsDelete(TManager *m, const QStringList &a) { sendAgent<REQTASmsDelete>(m, a); }
void RequestSender::sendContactData(TManager *m, const QStringList &a) { sendAgent<REQTAContactData>(m, a); }
void RequestSender::sendGroupsQuery(TManager *m, const QStringList &a) { sendAgent<REQTAGroupsQuery>(m, a); }
// The builders of this and the next two queries ignore the list, so an empty one will do.
void RequestSender::sendSmsQueryThreads(TManager *m, const QStringList &a) { sendAgent<REQTASmsQueryThreads>(m, a); }
void RequestSender::sendSmsQuery(TManager *m, const QStringList &a) { sendAgent<REQTASmsQuery>(m, a); }
void RequestSender::sendCallLogsQuery(TManager *m, const QStringList &a) { sendAgent<REQTACallLogsQuery>(m, a); }

// Needs all eight values in their fixed order. The record comes out with an empty text and its two
// messages in the arguments, unlike the plain commands above.
void RequestSender::sendSmsSend(TManager *m, const QStringList &a) { sendAgent<REQTASmsSend>(m, a); }
// Expects the total first and the folder second, and the folder without a closing slash, since the
// builder adds "/msg.bak".
void RequestSender::sendSmsImport(TManager *m, const QStringList &a) { sendAgent<REQTASmsImport>(m, a); }
// The first value must be "true" or "false" and the second the folder of contact.bak.
void RequestSender::sendContactImport(TManager *m, const QStringList &a) { sendAgent<REQTAContactImport>(m, a); }
// The caller's third value decides the record's code, where the commands above have theirs fixed
// in the builder.
void RequestSender::sendMediaBackup(TManager *m, const QStringList &a) { sendAgent<REQTAMediaBackup>(m, a); }
// Here the code is the fourth value, not the third as in the backup, because the notify_scan flag
// comes before it.
void RequestSender::sendMediaResume(TManager *m, const QStringList &a) { sendAgent<REQTAMediaResume>(m, a); }
// Takes exactly five values; a malformed package name or version code turns the request into a
// default record.
void RequestSender::sendAppWifiInstall(TManager *m, const QStringList &a) { sendAgent<REQTAAppWifiInstall>(m, a); }
void RequestSender::sendAPPWifiUninstall(TManager *m, const QStringList &a) { sendAgent<REQTAAPPWifiUninstall>(m, a); }

namespace {
// The twin of sendAgent for builders whose build has no parameters; a builder that takes a list
// does not compile here, and the reverse holds for sendAgent.
template <typename Builder>
void sendAgentWithoutArguments(TManager *manager)
{
    // Must stay in step with the guard in sendAgent, so that both kinds of command need a selected
    // phone.
    if (!manager || !hasCurrentDevice())
        return;
    Builder builder;
    manager->send(builder.build());
}
} // namespace

// This import and the two backups take no folder, so the caller has to keep track of any local
// file itself.
void RequestSender::sendCallLogsImport(TManager *m) { sendAgentWithoutArguments<REQTACallLogsImport>(m); }
void RequestSender::sendSmsBackup(TManager *m) { sendAgentWithoutArguments<REQTASmsBackup>(m); }
void RequestSender::sendCallLogsBackup(TManager *m) { sendAgentWithoutArguments<REQTACallLogsBackup>(m); }

// From here on the methods differ only in the code they pass, and that code alone selects the
// build function.
void RequestSender::sendTarnSoftDetail(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_DETAIL, a); }
// Single and multiple updates have separate codes, so the caller picks the method by kind; the
// length of the list is not looked at here.
void RequestSender::sendTarnSingleUpdate(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_SINGLE_UPDATE, a); }
void RequestSender::sendTarnMultiUpdate(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_MULTI_UPDATE, a); }
void RequestSender::sendTarnGuessFav(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_GUESS_FAV, a); }
void RequestSender::sendTarnRecommend(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_RECOMMEND, a); }
void RequestSender::sendWallpaperRecommend(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_LOVEBIZHI_MARKET_RECOMMEND, a); }
// The backend requests take the same route as the market ones, through the same sink.
void RequestSender::sendBackendUnknownDeviceCommit(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT, a); }
void RequestSender::sendBackendDriverSearch(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_BACKEND_DRIVER_SEARCH, a); }
void RequestSender::sendBackendDeviceInfoCollect(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_BACKEND_DEVICE_INFO_COLLECT, a); }
void RequestSender::sendTarnDrivers(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_DRIVERS, a); }
void RequestSender::sendTarnComment(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_COMMENT, a); }
// Commits a comment, while sendTarnComment uses a code of its own; the same split holds for the
// two reply methods below.
void RequestSender::sendTarnCommitComment(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_COMMIT_COMMENT, a); }
void RequestSender::sendTarnSearchSoft(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_SEARCH_SOFT, a); }
void RequestSender::sendTarnDeviceInfo(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_MOB_DEVICE_INFO, a); }
void RequestSender::sendTarnCommitCommentReply(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_COMMIT_COMMENT_REPLY, a); }
void RequestSender::sendTarnCommentReply(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_TARN_MARKET_COMMENT_REPLY, a); }
void RequestSender::sendBackendPhoneTypeSearch(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_BACKEND_PHONE_TYPE_SEARCH, a); }
void RequestSender::sendBackendPhonePictureSearch(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_BACKEND_PHONE_PICTURE_SEARCH, a); }
// A further web request needs its own code and a function that webRequestBuilder returns for it;
// without the latter, sendWeb returns without sending.
void RequestSender::sendBackendCPMarket(WebRequestSink *m, const QStringList &a)
{ sendWeb(m, CommandCode::TRADE_BACKEND_CP_MARKET, a); }
