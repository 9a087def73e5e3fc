/*
 * Maps the code of a reply to the class that processes it and creates that processor. Agent and
 * web replies follow the same path through separate tables: the public create methods hand the
 * program's table to createFrom(), which looks up a creator function, calls it and passes the
 * result through prepared(). There the processor is set to delete itself when its thread finishes
 * and is remembered as the latest one. Nothing here starts the thread; the caller does that, after
 * checking for null, since a code without a row yields no processor.
 */
#include "processors/abstractdatamanagerfactory.h"

#include "core/commandcode.h"
#include "processors/abstractdatamanager.h"
#include "processors/contactprocessors.h"
#include "processors/marketprocessors.h"
#include "processors/mediaprocessors.h"
#include "processors/messageprocessors.h"
#include "processors/transferprocessors.h"
#include "processors/webprocessors.h"

namespace {
// Does not own the processor. Being a QPointer, it turns null when the processor is deleted, so
// lastCreated() cannot return a dangling pointer.
QPointer<AbstractDataManager> lastProcessor;   // GUI thread only

// The last step of both createFrom() overloads. A null processor passes straight through and
// leaves lastProcessor pointing at the previous one.
AbstractDataManager *prepared(AbstractDataManager *processor)
{
    if (processor) {
        // Connected before the caller can start the thread, so even a very short run cannot finish
        // unnoticed. The QThread object belongs to the thread that created it, so the deletion
        // happens in that thread's event loop, not in the processor's own thread.
        QObject::connect(processor, &QThread::finished, processor, &QObject::deleteLater);
        lastProcessor = processor;
    }
    return processor;
}
}

// Built on the first call and shared from then on. The order of the rows has no meaning, but a
// code may appear only once: with a repeated key QHash keeps the later row. One class may serve
// several codes, as ProcessAndroidMediaExport does for photo and audio export; the reply passed to
// it still carries the code that chose it. A class fits a row when it derives from
// AbstractDataManager and can be constructed from the error flag and the reply.
const AbstractDataManagerFactory::AgentTable &AbstractDataManagerFactory::agentTable()
{
    // One row per agent reply that has a processor; each processor's class is added with its row,
    // e.g. {CommandCode::TRADE_PHONE_ANDROID_CONTACT_STARRED, &makeAgent<ProcessAndroidContactStarred>}.
    static const AgentTable table{
        {CommandCode::TRADE_PHONE_ANDROID_SCREEN_STATE, &makeAgent<ProcessAndroidScreenState>},
        {CommandCode::TRADE_PHONE_ANDROID_SCREEN_ON, &makeAgent<ProcessAndroidScreenOn>},
        {CommandCode::TRADE_PHONE_ANDROID_MEDIA_PATHS, &makeAgent<ProcessAndroidMediaPaths>},
        {CommandCode::TRADE_PHONE_ANDROID_INITSDCARD, &makeAgent<ProcessAndroidInitSdCard>},
        {CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA, &makeAgent<ProcessAndroidImageData>},
        {CommandCode::TRADE_PHONE_ANDROID_VIDEO_DATA, &makeAgent<ProcessAndroidVedioData>},
        {CommandCode::TRADE_PHONE_ANDROID_SETWALLPAPER, &makeAgent<ProcessAndroidSetWallPaper>},
        {CommandCode::TRADE_PHONE_ANDROID_SETRINGTONE, &makeAgent<ProcessAndrioSetRingTone>},
        {CommandCode::TRADE_PHONE_ANDROID_DELETEMUSICFILE, &makeAgent<ProcessAndroidDeleteMusicFile>},
        {CommandCode::TRADE_PHONE_ANDROID_DELETEPICFILE, &makeAgent<ProcessAndroidDeletePicFile>},
        {CommandCode::TRADE_PHONE_ANDROID_CALL, &makeAgent<ProcessAndroidCall>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_BACKUP, &makeAgent<ProcessAndroidContactBackup>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_IMPORT, &makeAgent<ProcessAndroidContactImport>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_DATA, &makeAgent<ProcessAndrioCantactData>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_COMPLETE, &makeAgent<ProcessAndroidContactComplete>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_DELETE, &makeAgent<ProcessAndroidContactDelete>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_STARRED, &makeAgent<ProcessAndroidContactStarred>},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_QUERY, &makeAgent<ProcessAndroidGroupsQuery>},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_UPDATE, &makeAgent<ProcessAndroidGroupsUpdate>},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_DELETE, &makeAgent<ProcessAndroidGroupsDelete>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_UPDATE, &makeAgent<ProcessAndroidContactUpdate>},
        {CommandCode::TRADE_PHONE_ANDROID_GROUPS_INSERT, &makeAgent<ProcessAndroidGroupsInsert>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_INSERT, &makeAgent<ProcessAndroidContactInsert>},
        {CommandCode::TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO, &makeAgent<ProcessAndroidContactNewPhoto>},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, &makeAgent<ProcessAndroidSmsDelConversation>},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_BACKUP, &makeAgent<ProcessAndroidSmsBackup>},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_IMPORT, &makeAgent<ProcessAndroidSmsImport>},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_DELETE, &makeAgent<ProcessAndroidSmsDelete>},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_QUERY_THREADS, &makeAgent<ProcessAndroidSmsQueryThreads>},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_QUERY, &makeAgent<ProcessAndroidSmsQuery>},
        {CommandCode::TRADE_PHONE_ANDROID_SMS_SEND, &makeAgent<ProcessAndroidSmsSend>},
        {CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_BACKUP, &makeAgent<ProcessAndroidCallLogsBackup>},
        {CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_QUERY, &makeAgent<ProcessAndroidCallLogsQuery>},
        {CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_DELETE, &makeAgent<ProcessAndroidCallLogsDelete>},
        {CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_IMPORT, &makeAgent<ProcessAndroidCallLogsImport>},
        {CommandCode::TRADE_IMAGE_GETIMGLIB, &makeAgent<ProcessAndroidMediaBackup>},
        {CommandCode::TRADE_IMAGE_PHOTOEXPORT, &makeAgent<ProcessAndroidMediaExport>},
        {CommandCode::TRADE_AUDIO_EXPORT, &makeAgent<ProcessAndroidMediaExport>},
        {CommandCode::TRADE_PHONE_ANDROID_GETPIC_ORIGINAL, &makeAgent<ProcessAndroidGetOriginalPic>},
        {CommandCode::TRADE_IMAGE_PHOTOIMPORT, &makeAgent<ProcessAndroidMediaResume>},
        {CommandCode::TRADE_AUDIO_IMPORT, &makeAgent<ProcessAndroidMediaResume>},
        {CommandCode::TRADE_PHONE_ANDROID_WIFI_INSTALL_APP, &makeAgent<ProcessAndroidWifiInstallApp>},
        {CommandCode::TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP, &makeAgent<ProcessAndroidWifiUnInstallApp>},
        {CommandCode::TRADE_PHONE_ANDROID_WIFI_PIC_PUSH, &makeAgent<ProcessAndroidWifiPicPush>},
    };
    return table;
}

// Separate from the agent table because its creators take another reply type. A number present in
// both tables would cause no clash, since each kind of reply is looked up only in its own.
const AbstractDataManagerFactory::WebTable &AbstractDataManagerFactory::webTable()
{
    // One row per web reply that has a processor, e.g.
    // {CommandCode::TRADE_TARN_MARKET_MULTI_UPDATE, &makeWeb<ProcessAndroidUpdateInfo>}.
    static const WebTable table{
        {CommandCode::TRADE_TARN_MARKET_RECOMMEND, &makeWeb<ProcessAndroidAppRecommend>},
        {CommandCode::TRADE_TARN_MARKET_GUESS_FAV, &makeWeb<ProcessAndroidAppGuassFav>},
        {CommandCode::TRADE_TARN_MARKET_MULTI_UPDATE, &makeWeb<ProcessAndroidUpdateInfo>},
        {CommandCode::TRADE_TARN_MARKET_DETAIL, &makeWeb<ProcessAndroidAppDetailsInfo>},
    };
    return table;
}

// The error flag does not affect the choice: a failed reply gets the same processor as a
// successful one, and the flag is handed on for the processor to act on.
AbstractDataManager *AbstractDataManagerFactory::createFrom(const AgentTable &table, bool error, const STUSKTRES &reply)
{
    // value() with a null default leaves the table untouched for an unknown code, and the null
    // creator is tested before it is called.
    const AgentCreator create = table.value(reply.code, nullptr);
    return prepared(create ? create(error, reply) : nullptr);
}

// The web counterpart; the compiler picks the overload from the types of the table and the reply.
AbstractDataManager *AbstractDataManagerFactory::createFrom(const WebTable &table, bool error, const STUHTTPRES &reply)
{
    const WebCreator create = table.value(reply.code, nullptr);
    return prepared(create ? create(error, reply) : nullptr);
}

// The reply parameter lives only until this returns, while the processor works later in its own
// thread; that is why AbstractDataManager stores a reply of its own.
AbstractDataManager *AbstractDataManagerFactory::createDataManager(bool error, STUSKTRES reply)
{
    return createFrom(agentTable(), error, reply);
}

AbstractDataManager *AbstractDataManagerFactory::createHttpDataManager(bool error, STUHTTPRES reply)
{
    return createFrom(webTable(), error, reply);
}

// Tells only about the newest processor: null before the first one is created and again once the
// newest is deleted, even if older ones are still running.
AbstractDataManager *AbstractDataManagerFactory::lastCreated()
{
    return lastProcessor.data();
}
