// The thin layer between the command dispatcher and the two request facades: one method per code
// that builds the code's request and hands it on. Agent requests are built only while a phone is
// selected; web requests always.
#pragma once

#include <QStringList>

class TManager;
class WebRequestSink;

// Has no fields, so the facade comes in with each call. The methods return void, as the facades'
// send() does, so a caller gets no sign of a dropped request: TManager::send() ignores a type
// other than 5000, and TAManager::send() ignores a code above 160010 or without a thread class.
// Results of agent requests arrive later through TManager::signalRecieveMsg.
class RequestSender
{
public:
    // Agent requests.
    void sendInitSdcard(TManager *manager);
    // The list is untyped: the compiler accepts a wrong order or a missing entry, so the callers
    // and the code that builds the request must agree on its contents.
    void sendSetWallPaper(TManager *manager, const QStringList &arguments);
    void sendSetRingTone(TManager *manager, const QStringList &arguments);
    void sendDeleteMusicFile(TManager *manager, const QStringList &arguments);
    void sendDeletePicFile(TManager *manager, const QStringList &arguments);
    void sendDeleteVideoFile(TManager *manager, const QStringList &arguments);
    void sendCallLogsDelete(TManager *manager, const QStringList &arguments);
    void sendCall(TManager *manager, const QStringList &arguments);
    void sendContactStarred(TManager *manager, const QStringList &arguments);
    void sendContactDelete(TManager *manager, const QStringList &arguments);
    void sendGroupsInsert(TManager *manager, const QStringList &arguments);
    void sendGroupsUpdate(TManager *manager, const QStringList &arguments);
    void sendGroupsDelete(TManager *manager, const QStringList &arguments);
    void sendContactInsert(TManager *manager, const QStringList &arguments);
    void sendContactUpdate(TManager *manager, const QStringList &arguments);
    void sendContactNewPhoto(TManager *manager, const QStringList &arguments);
    void sendSmsDelConversation(TManager *manager, const QStringList &arguments);
    void sendSmsDelete(TManager *manager, const QStringList &arguments);
    void sendContactData(TManager *manager, const QStringList &arguments);
    void sendGroupsQuery(TManager *manager, const QStringList &arguments);
    void sendSmsQueryThreads(TManager *manager, const QStringList &arguments);
    void sendSmsQuery(TManager *manager, const QStringList &arguments);
    void sendCallLogsQuery(TManager *manager, const QStringList &arguments);

    // Transfers: messages sent, backed up and restored; files and apps moved through the agent.
    void sendSmsSend(TManager *manager, const QStringList &arguments);
    // The table of single commands in tamanager.cpp has no transfer codes; TAManager's constructor
    // adds those classes through registerTransferThreadClasses(). A new transfer needs its class
    // registered too, or its request ends at the empty factory without a reply.
    void sendSmsImport(TManager *manager, const QStringList &arguments);
    void sendContactImport(TManager *manager, const QStringList &arguments);
    void sendCallLogsImport(TManager *manager);
    void sendSmsBackup(TManager *manager);
    void sendCallLogsBackup(TManager *manager);
    void sendMediaBackup(TManager *manager, const QStringList &arguments);
    void sendMediaResume(TManager *manager, const QStringList &arguments);
    void sendAppWifiInstall(TManager *manager, const QStringList &arguments);
    // Spelled with APP where the install method has App; C++ names are case-sensitive, so a call
    // must use exactly this form.
    void sendAPPWifiUninstall(TManager *manager, const QStringList &arguments);

    // Web requests.
    void sendTarnSoftDetail(WebRequestSink *manager, const QStringList &arguments);
    // The parameter type keeps the two roads apart: TManager does not derive from WebRequestSink,
    // so the compiler rejects a web request handed to the agent facade.
    void sendTarnSingleUpdate(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnMultiUpdate(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnGuessFav(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnRecommend(WebRequestSink *manager, const QStringList &arguments);
    void sendWallpaperRecommend(WebRequestSink *manager, const QStringList &arguments);
    void sendBackendUnknownDeviceCommit(WebRequestSink *manager, const QStringList &arguments);
    void sendBackendDriverSearch(WebRequestSink *manager, const QStringList &arguments);
    void sendBackendDeviceInfoCollect(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnDrivers(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnComment(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnCommitComment(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnSearchSoft(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnDeviceInfo(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnCommitCommentReply(WebRequestSink *manager, const QStringList &arguments);
    void sendTarnCommentReply(WebRequestSink *manager, const QStringList &arguments);
    void sendBackendPhoneTypeSearch(WebRequestSink *manager, const QStringList &arguments);
    void sendBackendPhonePictureSearch(WebRequestSink *manager, const QStringList &arguments);
    void sendBackendCPMarket(WebRequestSink *manager, const QStringList &arguments);
};
