/*
 * Handles the phone's replies to the requests for device state, apps and media. A typical handler
 * parses the reply into a shared result store, takes a snapshot of that store and answers the
 * screens with it; others emit follow-up requests or queue local queries that reload a list. Two
 * jobs outlast a single reply and keep their state at file scope: the icon load, guarded by
 * iconLoadMutex, and the adb forwards for FTP, whose future is guarded by ftpMutex. The session
 * hooks are called here without testing whether they are set, so they must be installed before the
 * first reply is handled.
 */
#include "processors/startuphandlers.h"

#include "agent/reply/appreplies.h"
#include "agent/reply/mirrorhelper.h"
#include "agent/reply/replydatabase.h"
#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "agent/reply/startupreading.h"
#include "agent/request/crecvphonedata.h"
#include "core/agenttext.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/uinotifier.h"
#include "processors/startupseams.h"

#include <QFuture>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent>

#include <algorithm>

namespace {

// The reply text as the device-state parsers take it: UTF-8 up to the first zero byte.
QString replyText(const STUSKTRES &reply)
{
    return QString::fromUtf8(reply.reply.constData());
}

QString fullText(const STUSKTRES &reply)
{
    return QString::fromUtf8(reply.reply);
}

void answer(bool error, int code, const QStringList &list)
{
    UiNotifier::instance()->respond(error, code, list);
}

void queueLocalQuery(int code)
{
    startupSessionHooks().queueLocalQuery(code, QStringList() << QString());
}

// ---- the icon load ----
// The items of one icon stream reach several receive workers and may be handled in any order; the
// stream's closing record says how many icons it brought.
QMutex iconLoadMutex;
int pendingIcons = 0;        // icons still expected for the apps of the list
int iconsReceived = 0;       // icon items handled since the load began
int iconStreamTotal = -1;    // icons the stream brought, once its closing record is in
// Icon items parked until their load is finished; guarded by iconLoadMutex like the three
// counters.
QList<STUSKTRES> iconChunks;

// The caller must hold iconLoadMutex. The parked items are left alone: whoever ends a load takes
// them out separately. The total goes back to -1 and not to 0, because 0 is a real total, that of
// a stream without icons.
void resetIconLoad(int pending)
{
    pendingIcons = pending;
    iconsReceived = 0;
    iconStreamTotal = -1;
}

// ---- the FTP forwards ----
QMutex ftpMutex;
// Guarded by ftpMutex. Before the first run it is an empty future, and waiting on that returns at
// once.
QFuture<void> ftpForwards;

// The limit for one adb run; setting up the forwards takes up to two of them.
constexpr int adbTimeoutMs = 30000;

// An empty host counts as loopback, so with no address set the FTP ports are forwarded through
// adb.
bool isLoopbackHost(const QString &host)
{
    return host.isEmpty() || host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

void startFtpForwards()
{
    const QString serial = currentDeviceSerial();
    // Cleared first, so that an earlier success does not stand while the new forwards are still
    // being made or when there is no serial to make them for.
    ftpReady = false;
    if (!isLoopbackHost(agentHost())) {
        // Over the WLAN the PC reaches the phone's FTP server at the phone's own address.
        ftpReady = true;
        return;
    }
    if (serial.isEmpty())
        return;
    // The lock covers only the storing of the future; the task itself never takes it. The serial
    // is captured by value because this function returns while the task may still be running.
    QMutexLocker lock(&ftpMutex);
    // The adb runs take up to a minute; they must not hold a receive worker that long.
    ftpForwards = QtConcurrent::run([serial] {
        const StartupSessionHooks hooks = startupSessionHooks();
        const QStringList base{QStringLiteral("-s"), serial, QStringLiteral("forward")};
        const bool command = hooks.runAdb(base + QStringList{QStringLiteral("tcp:2121"), QStringLiteral("tcp:2121")},
                                          adbTimeoutMs);
        // The second forward is tried only after the first succeeded: if 2121 fails, adb is not
        // run for 2120 and ftpReady ends up false.
        const bool data = command
                          && hooks.runAdb(base + QStringList{QStringLiteral("tcp:2120"), QStringLiteral("tcp:2120")},
                                          adbTimeoutMs);
        ftpReady = command && data;
    });
}

// Moves the pictures that pass the test out of rest and returns them; both lists keep their order.
// With rest a, b, c and a test that only b passes, b is returned and a, c stay in rest.
QList<STUTAIMAGE> takeBatch(QList<STUTAIMAGE> &rest, const std::function<bool(const STUTAIMAGE &)> &test)
{
    QList<STUTAIMAGE> batch;
    QList<STUTAIMAGE> kept;
    for (const STUTAIMAGE &picture : rest) {
        if (test(picture))
            batch.append(picture);
        else
            kept.append(picture);
    }
    rest = kept;
    return batch;
}

// Builds the item map of a finished icon load and stores the icon files; then the app list is
// reloaded, whether or not every icon could be stored, so the app page always completes.
void finishIconLoad(const QList<STUSKTRES> &chunks)
{
    QMap<QString, QByteArray> items;
    // The items are keyed by their header, so of two items with the same header the later one in
    // the list counts.
    for (const STUSKTRES &chunk : chunks)
        items.insert(QString::fromUtf8(chunk.data), chunk.reply);
    QMap<QString, QString> iconFiles;
    if (!items.isEmpty()) {
        RESTAAppQueryIcons parser;
        parser.parse(items, iconFiles);
    }
    // With no icon files the database is not touched, but the reload below is still queued.
    if (!iconFiles.isEmpty()) {
        const ReplyDatabase database = replyDatabase();
        database.callInsertAppIcons(database.databasePath(), iconFiles);
    }
    queueLocalQuery(CommandCode::QUERY_GET_ALL_APPS_DATA);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Device state

ProcessAndroidWhetherRoot::~ProcessAndroidWhetherRoot() = default;

void ProcessAndroidWhetherRoot::handle(bool error, STUSKTRES reply)
{
    parseWhetherRootReply(replyText(reply));
    const QStringList result = whetherRootResult.snapshot();
    // phoneRooted changes only on a reply without error that left a result: true when the first
    // entry contains a "1", false otherwise. The screens are answered in every case.
    if (!error && !result.isEmpty())
        phoneRooted = result.first().contains(QLatin1Char('1'));
    answer(error, reply.code, result);
}

ProcessAndroidSimGemini::~ProcessAndroidSimGemini() = default;

void ProcessAndroidSimGemini::handle(bool error, STUSKTRES reply)
{
    const QString text = unescapeAgentText(replyText(reply));
    // There is no parser for this reply; the unescaped text is itself the result, both stored and
    // sent on.
    simGeminiText.replace(text);
    answer(error, reply.code, QStringList() << text);
}

// Defines the destructor and handle of a handler that only parses and answers. Store must be the
// one that Wrapper fills, since its snapshot is taken right after the parse and is what the
// screens get.
#define MARLO_PLAIN_DEVICE_STATE(Name, Wrapper, Store)                                                                \
    Name::~Name() = default;                                                                                          \
    void Name::handle(bool error, STUSKTRES reply)                                                                    \
    {                                                                                                                 \
        Wrapper(replyText(reply));                                                                                    \
        answer(error, reply.code, Store.snapshot());                                                                  \
    }

MARLO_PLAIN_DEVICE_STATE(ProcessAndroidQuerySmsNumbers, parseQuerySmsNumbersReply, smsNumbersResult)
MARLO_PLAIN_DEVICE_STATE(ProcessAndroidQueryCallTimes, parseQueryCallTimesReply, callTimesResult)
MARLO_PLAIN_DEVICE_STATE(ProcessAndroidNetworkFlows, parseNetWorkFlowsReply, networkFlowsResult)
MARLO_PLAIN_DEVICE_STATE(ProcessAndroidBatteryQuery, parseBatteryQueryReply, batteryResult)

ProcessAndroidGetMemoryInfo::~ProcessAndroidGetMemoryInfo() = default;

void ProcessAndroidGetMemoryInfo::handle(bool error, STUSKTRES reply)
{
    const QString text = replyText(reply);
    parseGetMemoryInfoReply(text);
    if (!error) {
        updatePhoneHasSdCard(text);
        updatePhoneHasTwoSdCards(text);
        // Read only after the two updates above have seen this reply. With a card the folders are
        // asked for under "/sdcard/", without one under "/".
        const QString root = sdCardPresent ? QStringLiteral("/sdcard/") : QStringLiteral("/");
        const StartupSessionHooks hooks = startupSessionHooks();
        for (const char *folder : {"music", "picture", "video"})
            hooks.requestPhoneData(CommandCode::TRADE_PHONE_ANDROID_CREATEFOLDER,
                                   QStringList{root, QString::fromLatin1(folder)});
    }
    answer(error, reply.code, memoryInfoResult.snapshot());
}

ProcessAndroidGetCommonInfo::~ProcessAndroidGetCommonInfo() = default;

void ProcessAndroidGetCommonInfo::handle(bool error, STUSKTRES reply)
{
    parseGetCommonInfoReply(replyText(reply));
    // Read after the parse, so the lines built below come from this reply's facts.
    const PhoneCommonInfo info = phoneCommonInfo();
    const QString query = phoneInfoQuery(info);
    const QString description = phoneFactsLine(info);
    const StartupSessionHooks hooks = startupSessionHooks();
    // The cookie start and the phone info go out on an error reply too; only the notices and the
    // answer carry the error flag.
    hooks.startMarketCookie();
    hooks.sendPhoneInfo(description);
    UiNotifier::instance()->notify(error, CommandCode::WIFI_GET_MODEL, QStringList{info.manufacturer, info.model});
    UiNotifier::instance()->notify(error, CommandCode::APP_UI_WALLPAPER_URL, QStringList{query});
    answer(error, reply.code, commonInfoResult.snapshot());
}

ProcessAndrioFtpInfo::~ProcessAndrioFtpInfo() = default;

void ProcessAndrioFtpInfo::handle(bool error, STUSKTRES reply)
{
    parseFtpInfoReply(replyText(reply));
    const QStringList result = ftpInfoResult.snapshot();
    if (!error && !result.isEmpty()) {
        // The forwards run in the background, so the answer below can reach the screens while
        // ftpReady is still false. An error or an empty result leaves ftpReady as it was.
        if (result.first().contains(QLatin1String("success")))
            startFtpForwards();
        else
            ftpReady = false;
    }
    answer(error, reply.code, result);
}

// Blocks until the forwards begun last are done, whether they succeeded or not; ftpReady tells
// which.
void waitForFtpForwards()
{
    QFuture<void> running;
    {
        QMutexLocker lock(&ftpMutex);
        // The future is copied under the lock and waited for outside it, so startFtpForwards is
        // not held up meanwhile.
        running = ftpForwards;
    }
    running.waitForFinished();
}

ProcessAndroidCreateFolder::~ProcessAndroidCreateFolder() = default;

void ProcessAndroidCreateFolder::handle(bool, STUSKTRES)
{
    // The folders exist on the phone now; nothing is told to anyone.
}

ProcessAndroidQueryByPackageName::~ProcessAndroidQueryByPackageName() = default;

void ProcessAndroidQueryByPackageName::handle(bool error, STUSKTRES reply)
{
    if (error)
        return;
    const STUAPPDETAILSINFO app = parseAppInfoQueryByPackageNameReply(fullText(reply));
    emit signalRequestDataEx(CommandCode::TRADE_TARN_MARKET_MULTI_UPDATE,
                             QStringList() << multiUpdateBody(QList<STUAPPDETAILSINFO>() << app));
    // While app moves are pending neither the update list nor the app list is reloaded; the market
    // request above has gone out all the same.
    if (!startupSessionHooks().appMovesPending()) {
        queueLocalQuery(CommandCode::QUERY_GET_ALL_UPDATE_APPS_DATA);
        MirrorHelper().reloadAppsFromDb();
    }
}

// ---------------------------------------------------------------------------------------------
// Apps

int pendingAppIconCount()
{
    QMutexLocker lock(&iconLoadMutex);
    return pendingIcons;
}

void setPendingAppIconCount(int count)
{
    // Starts the count of a new load: no item received and the stream's total not yet known.
    QMutexLocker lock(&iconLoadMutex);
    resetIconLoad(count);
}

int appIconChunkCount()
{
    QMutexLocker lock(&iconLoadMutex);
    return iconChunks.size();
}

void clearAppIconChunks()
{
    // Declared before the lock and so destroyed after it: the items are freed once the mutex is
    // released, and other workers need not wait for that.
    QList<STUSKTRES> dropped;
    QMutexLocker lock(&iconLoadMutex);
    // pendingIcons is not changed here, so the icons still expected stay expected.
    std::swap(dropped, iconChunks);
    // The stream those items came from is gone with them.
    iconsReceived = 0;
    iconStreamTotal = -1;
}

ProcessAndroidAppQuery::~ProcessAndroidAppQuery() = default;

void ProcessAndroidAppQuery::handle(bool, STUSKTRES reply)
{
    const QList<STUAPPDETAILSINFO> apps = parseAppQueryReply(fullText(reply));
    // The count must be set before the icons are requested, because their items may reach another
    // worker at once and would be counted against the old number.
    setPendingAppIconCount(apps.size());
    emit signalRequestData(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, QStringList() << QString());
    if (!apps.isEmpty())
        emit signalRequestDataEx(CommandCode::TRADE_TARN_MARKET_MULTI_UPDATE, QStringList() << multiUpdateBody(apps));
    // The list is loaded now without waiting for the icons; finishIconLoad queues the same query
    // again at the end of the icon load.
    queueLocalQuery(CommandCode::QUERY_GET_ALL_APPS_DATA);
}

ProcessAndroidAppQueryIcons::~ProcessAndroidAppQueryIcons() = default;

void ProcessAndroidAppQueryIcons::handle(bool, STUSKTRES reply)
{
    // An item carries its header; the stream's closing record ({"state":"success"}) carries none,
    // and the number of icons the stream brought in its text. The load is finished by the item that
    // brings the count of expected icons to 0, or, when the phone sent fewer icons than it has apps,
    // once as many items as the stream brought have been handled, so the app page always completes.
    const bool closing = reply.data.isEmpty();
    QList<STUSKTRES> chunks;
    {
        QMutexLocker lock(&iconLoadMutex);
        // After a load that ended with its last icon, the counters are back at 0 and no item is
        // parked, so the closing record has nothing to do. An empty app list ends here too, as its
        // list was queued already.
        if (closing) {
            // Nothing waits: the load was finished by its last icon already.
            if (pendingIcons <= 0 && iconsReceived == 0 && iconChunks.isEmpty())
                return;
            // Text that is no number gives 0, which ends the load below with the items at hand.
            iconStreamTotal = reply.text.toInt();
        } else {
            iconChunks.append(reply);
            ++iconsReceived;
            --pendingIcons;
        }
        // With 5 apps and 5 icons the fifth item brings the count to 0 and ends the load, even if
        // the closing record is not in yet.
        const bool allExpected = !closing && pendingIcons == 0;
        // With 5 apps but 3 icons, the closing record may be handled after the second item: the
        // total is 3, received is 2, and the load waits. The third item then makes it 3 of 3 and
        // ends it, with 2 icons still expected.
        const bool allSent = iconStreamTotal >= 0 && iconsReceived >= iconStreamTotal;
        if (!allExpected && !allSent)
            return;
        // Counters and items are taken in the same locked step that found the load complete, so no
        // second worker can finish it again.
        resetIconLoad(0);
        std::swap(chunks, iconChunks);
    }
    // Done outside the lock, as parsing the icons and storing them would otherwise block the
    // workers that bring further items.
    finishIconLoad(chunks);
}

ProcessAndroidAppQueryByPackageName::~ProcessAndroidAppQueryByPackageName() = default;

void ProcessAndroidAppQueryByPackageName::handle(bool, STUSKTRES reply)
{
    // The parser needs the first argument of the request beside the reply's bytes; without it the
    // reply is dropped.
    if (reply.args.isEmpty())
        return;
    parseAppQueryByPackageNameReply(reply.args.first(), reply.reply);
    if (!startupSessionHooks().appMovesPending())
        MirrorHelper().reloadAppsFromDb();
}

// ---------------------------------------------------------------------------------------------
// Media

ProcessAndroidAudioData::~ProcessAndroidAudioData() = default;

void ProcessAndroidAudioData::handle(bool, STUSKTRES reply)
{
    parseAudioDataReply(fullText(reply));
    // The list has been asked for: from now on the page's refresh asks again.
    mediaLoadStates[MediaMusic] = 2;
    emit signalRequestDataEx(CommandCode::QUERY_LOACAL_ADUIO_TOTAL, QStringList());
}

// Answers with the pictures in at most two batches, the camera's first and then the other folders,
// and closes with an answer of its own that is sent even when there are no pictures.
void sendPictureBatches(bool newestFirst)
{
    QList<STUTAIMAGE> rest = pictureList.snapshot();
    if (!rest.isEmpty()) {
        if (newestFirst) {
            // The dates are text and are compared as numbers; as text "9" would rank above "10".
            // One that is no number counts as 0. Pictures of equal date keep their order.
            std::stable_sort(rest.begin(), rest.end(), [](const STUTAIMAGE &a, const STUTAIMAGE &b) {
                return a.dateModified.toLongLong() > b.dateModified.toLongLong();
            });
        }
        // Newest first goes with the wider test: a folder "/storage/dcim/100" is a camera folder
        // there, while the other mode wants exactly "/sdcard/DCIM/" in the path.
        const QList<STUTAIMAGE> camera = takeBatch(rest, [newestFirst](const STUTAIMAGE &picture) {
            if (!newestFirst)
                return picture.folder.contains(QLatin1String("/sdcard/DCIM/"));
            const QString folder = picture.folder.toUpper();
            return folder.contains(QLatin1String("DCIM")) || folder.contains(QLatin1String("CAMERA"));
        });
        const QString label = newestFirst ? QStringLiteral("/CAMERA/DCIM/") : QStringLiteral("/sdcard/DCIM/");
        // Sent even when no picture is in a camera folder, as long as the list itself is not
        // empty.
        answer(false, CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA, QStringList{label, picturesJson(camera)});
        if (!rest.isEmpty()) {
            // Pictures without a folder are left behind in rest and go out in neither batch.
            const QList<STUTAIMAGE> others =
                takeBatch(rest, [](const STUTAIMAGE &picture) { return !picture.folder.isEmpty(); });
            // The empty label tells this batch from the camera's, which comes under the same code.
            answer(false, CommandCode::TRADE_PHONE_ANDROID_IMAGE_DATA, QStringList{QString(), picturesJson(others)});
        }
    }
    answer(false, CommandCode::TRADE_IMAGE_GETORIGINALIMG, QStringList{QStringLiteral("0")});
}

ProcessAndroidTraverse::~ProcessAndroidTraverse() = default;

void ProcessAndroidTraverse::handle(bool error, STUSKTRES reply)
{
    parseImageDataReply(fullText(reply));
    mediaLoadStates[MediaPictures] = 2;
    if (!error)
        sendPictureBatches(true);
    // Sent after the batches, and also after an error, when it is the only answer; its error flag
    // is false in both cases.
    answer(false, CommandCode::TRADE_PHONE_ANDROID_GET_PICTURE_FILE, QStringList());
}

// ---------------------------------------------------------------------------------------------

void installStartupPageHandlers()
{
    // Ties the parked icon items to the manager's clearing, so that they are dropped along with
    // it.
    CRecvPhoneDataManager::instance()->addClearHook(clearAppIconChunks);
}

// Makes a new handler at each call, or null for a code not listed. Whatever must last from one
// reply to the next, such as the icon count, therefore lives outside the handlers.
CHandleRecvData *createStartupPageHandler(int code)
{
    switch (code) {
    case CommandCode::TRADE_PHONE_ANDROID_WHETHERROOT: return new ProcessAndroidWhetherRoot;
    case CommandCode::TRADE_PHONE_ANDROID_SIM_GEMINI: return new ProcessAndroidSimGemini;
    case CommandCode::TRADE_PHONE_ANDROID_QUERY_SMS_NUMBERS: return new ProcessAndroidQuerySmsNumbers;
    case CommandCode::TRADE_PHONE_ANDROID_QUERY_CALL_TIMES: return new ProcessAndroidQueryCallTimes;
    case CommandCode::TRADE_PHONE_ANDROID_NETWORK_FLOWS: return new ProcessAndroidNetworkFlows;
    case CommandCode::TRADE_PHONE_ANDROID_BATTERY_QUERY: return new ProcessAndroidBatteryQuery;
    case CommandCode::TRADE_PHONE_ANDROID_GET_MEMORY_INFO: return new ProcessAndroidGetMemoryInfo;
    case CommandCode::TRADE_PHONE_ANDROID_GET_COMMON_INFO: return new ProcessAndroidGetCommonInfo;
    case CommandCode::TRADE_PHONE_ANDROID_FTP_INFO: return new ProcessAndrioFtpInfo;
    case CommandCode::TRADE_PHONE_ANDROID_CREATEFOLDER: return new ProcessAndroidCreateFolder;
    case CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME: return new ProcessAndroidQueryByPackageName;
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY: return new ProcessAndroidAppQuery;
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS: return new ProcessAndroidAppQueryIcons;
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME: return new ProcessAndroidAppQueryByPackageName;
    case CommandCode::TRADE_PHONE_ANDROID_AUDIO_DATA: return new ProcessAndroidAudioData;
    case CommandCode::TRADE_PHONE_ANDROID_TRAVERSE: return new ProcessAndroidTraverse;
    default: return nullptr;
    }
}
