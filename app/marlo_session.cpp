// The main window's phone session: the adb control of a USB phone, the start of the phone's data
// once its agent answers, the reset on every change of phone, the page refreshes, and the routing
// of the agent's and the web services' replies.
#include "app/marlo.h"
#include "market/taskmanager.h"
#include "media/audiodatamodel.h"

#include "agent/reply/mirrorhelper.h"
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/initloadtasks.h"
#include "agent/request/tmanager.h"
#include "app/shellseams.h"
#include "app/webreplies.h"
#include "contacts/contactlistfeeds.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "device/devicemanager.h"
#include "device/xmloperation.h"
#include "market/marketdatamodel.h"
#include "processors/abstractdatamanager.h"
#include "processors/abstractdatamanagerfactory.h"
#include "processors/startuphandlers.h"
#include "processors/startupseams.h"
#include "store/phonedatabase.h"
#include "store/sqlfile.h"

#include <QFile>
#include <QFileInfo>

using namespace CommandCode;

namespace {

void queueBulk(int code, const QStringList &args)
{
    if (shellSeams().requestPhoneData)
        shellSeams().requestPhoneData(code, args);
}

// Makes the selected phone's database afresh (or empties the one that could not be removed);
// false, traced, when it cannot be made or opened.
bool preparePhoneDatabase(bool fresh)
{
    const QString path = phoneDbPath();
    const int result = fresh ? g_createDb(path) : g_clearDb(path);
    const QFileInfo file(path);
    if (result == 0 && file.isFile())
        return true;
    // The window says it cannot keep the phone's data; which file and why goes to the trace and
    // to standard error, where the user can act on it.
    QString why;
    if (file.exists() && !file.isFile())
        why = QStringLiteral("something that is not a file is in its place");
    else if (!QFileInfo(file.absolutePath()).isWritable())
        why = QStringLiteral("its folder cannot be written");
    else
        why = QStringLiteral("it cannot be written or opened");
    const QString text = QStringLiteral("the phone's database cannot be made: %1 (%2)").arg(path, why);
    AppTrace(1, __FILE__, __LINE__, 0, text);
    qWarning("marlo: %s", qPrintable(text));
    return false;
}

} // namespace

// --- adb control ---------------------------------------------------------------------------------

void MARLO::startAdbManager(const QString &serial)
{
    AdbManager *previous = m_adbManager;
    auto *manager = new AdbManager;
    m_adbManager = manager;
    connect(manager, &AdbManager::signalAdbProcess, this, &MARLO::slotAdbProcess);
    connect(manager, &AdbManager::signalSetUpVellumarClient, this, &MARLO::signalNotifyUI);
    connect(manager, &AdbManager::signalUpdateVellumarClient, this, &MARLO::signalNotifyUI);
    connect(manager, &AdbManager::signalAdbGetdevinfo, this, &MARLO::signalResponseDataReady);
    AdbCommandSet commands = AdbManager::commandsFor(serial);
    commands.listedReady = DeviceManager::instance()->listedReady(serial);
    manager->setCommands(commands);

    if (previous) {
        // The previous phone's control says nothing more, and the new one waits for it to finish,
        // so two never drive adb at once.
        previous->disconnect(this);
        previous->exit(0);
        if (previous->isRunning()) {
            connect(previous, &QThread::finished, manager, [manager] { manager->start(QThread::InheritPriority); },
                    Qt::QueuedConnection);
            connect(previous, &QThread::finished, previous, &QObject::deleteLater);
            return;
        }
        previous->deleteLater();
    }
    manager->start(QThread::InheritPriority);
}

void MARLO::slotAdbProcess(AdbManager::AdbDevicesState state)
{
    if (state == AdbManager::AdbOffline) {
        emit signalResponseDataReady(false, TRADE_VL_REQUEST_MAINUI, {QStringLiteral("1")});
        emit signalNotifyUI(false, CHECK_PHONE_OFFLINE, {QStringLiteral("offline")});
        return;
    }
    if (state != AdbManager::AdbOnline) {
        emit signalResponseDataReady(false, TRADE_VL_REQUEST_MAINUI, {QStringLiteral("2")});
        return;
    }
    if (shellSeams().resetLoadMonitor)
        shellSeams().resetLoadMonitor();
    // The phone's database comes first: without it nothing of the phone can be kept, and the
    // connection ends as a failure the window shows ("3") instead of a page that stays empty.
    if (!preparePhoneDatabase(MARLO::selectPhoneDatabase())) {
        setPhoneDatabasePath(QString());
        emit signalResponseDataReady(false, TRADE_VL_REQUEST_MAINUI, {QStringLiteral("3")});
        return;
    }
    const CurrentDevice device = currentDeviceInfo();
    const bool wlan = device.selected && device.info.device.contains(QLatin1Char('.'));
    emit signalNotifyUI(false, USB_CONECT_SUCESS, {wlan ? QStringLiteral("2") : QStringLiteral("1")});
    setPhoneDatabasePath(phoneDbPath());
    startPhoneSession();
}

bool MARLO::selectPhoneDatabase()
{
    // The name comes from the phone (serial) or the network (address): one file inside DBDIR.
    setPhoneDbName(phoneDbFileName(currentDeviceInfo().info.device));
    const QString path = phoneDbPath();
    if (!QFile::exists(path))
        return true;
    return QFile::remove(path);
}

void MARLO::startPhoneSession()
{
    const CurrentDevice current = currentDeviceInfo();
    if (!current.selected)
        return;
    const STUUSBINFO &d = current.info;
    XmlOperation cache;
    if (!d.device.contains(QLatin1Char('.')) && !cache.hasDevice(d.pid, d.vid, d.device, QStringLiteral("3")))
        requestData(TRADE_BACKEND_DEVICE_INFO_COLLECT, {d.pid, d.vid, d.device, osVersion(), osBits()});
    if (cache.deviceModel(d.pid, d.vid, d.device, QStringLiteral("AndroidXml")).isEmpty() && !d.model.isEmpty())
        cache.addOrReplaceDevice(d.pid, d.vid, d.device, d.model, QStringLiteral("AndroidXml"),
                                 QStringLiteral("AndroidXml"));
    if (shellSeams().startScreenshots)
        shellSeams().startScreenshots();
    if (shellSeams().startLoads)
        shellSeams().startLoads();
}

void MARLO::resetPhoneState()
{
    emit signalChangeDevices();
    if (shellSeams().resetLoadMonitor)
        shellSeams().resetLoadMonitor();
    // The transport: the single-flight flag, the push connection; the request counters.
    resetAgentTransportState();
    agentRequestSeq = 0;
    httpRequestSeq = 0;
    longConnectionOn = false;
    // Every result, mirror and fact of the previous phone, and the session's own values.
    clearPhoneResultStores();
    resetSessionValues();
    setPendingAppIconCount(0);
    pendingContactPhotos = 0;
    phoneHasSdCard = false;
    phoneHasTwoSdCards = false;
    agentPort = configuredAgentPort();
    // The contact lists are emptied here; the other list models clear themselves on the notification.
    clearContactListModels();
    hidePopupViews();
    clearAppModels(m_appModels);
    clearMessageModels();
    if (m_songs)
        m_songs->clear();
    for (int code : {CONTACT_MODEL_DATA_CHANGED, MSG_MODEL_DATA_CHANGED, MARKET_MODEL_DATA_CHANGED,
                     AUDIO_MODEL_DATA_CHANGED})
        sendNotifyUI(false, code, {});
    sendResponseDataReady(false, TRADE_VL_RESPONSE_ALL_CANCEL, {});
}

void MARLO::slotCurrentAndriodDeviceChangedTo(const STUUSBINFO &)
{
    if (shellSeams().stopLinkCheck)
        shellSeams().stopLinkCheck();
    if (shellSeams().clearPlayList)
        shellSeams().clearPlayList();
    // Uninstalls, pushes, installs and app moves on the previous phone end with it.
    if (m_taskManager)
        m_taskManager->abortPhoneTasks();
    resetPhoneState();
    // Local queries of the previous phone are dropped; a phone without an agent yet has no database.
    setPhoneDatabasePath(QString());
}

// --- page refreshes ------------------------------------------------------------------------------

void MARLO::requestKindData(int page)
{
    if (!longConnectionOn)
        return;
    switch (page) {
    case TRADE_VL_REQUEST_CONTACT:
        if (dataReadyGroup(ContactsGroup)) {
            emit signalNotifyUI(false, page, {});
            refreshContactsPage();
        }
        break;
    case TRADE_VL_REQUEST_MESSAGE:
        if (dataReadyGroup(MessagesGroup)) {
            emit signalNotifyUI(false, page, {});
            refreshMessagesPage();
        }
        break;
    case TRADE_VL_REQUEST_SOFT:
        if (dataReadyGroup(AppsGroup)) {
            emit signalNotifyUI(false, page, {});
            refreshAppsPage();
        }
        break;
    case TRADE_VL_REQUEST_PICTURE:
        if (mediaLoadStates[MediaPictures] == 2) {
            emit signalNotifyUI(false, page, {});
            refreshPicturesPage();
        }
        break;
    case TRADE_VL_REQUEST_MUSIC:
        if (mediaLoadStates[MediaMusic] == 2) {
            emit signalNotifyUI(false, page, {});
            refreshMusicPage();
        }
        break;
    case TRADE_VL_REQUEST_VIDEO:
        if (mediaLoadStates[MediaVideos] == 2)
            refreshVideoPage();
        break;
    default:
        break;
    }
}

// A page's lists are read again from the mirror. A refresh marks pending only the lists it asks
// for again: a flag no query of the refresh sets again (the photos, the labels) would keep the page
// "loading" and ignore every later refresh. The rows stay until the refill replaces them whole, so
// a refill that fails leaves the page as it was (and able to refresh again).
void MARLO::refreshContactsPage()
{
    dataReadyFlags[ReadyContacts] = false;
    dataReadyFlags[ReadyCallLogs] = false;
    requestData(QUERY_GET_ALL_CONTACT_DATA, {});
    requestData(QUERY_GET_ALL_CALLS_DATA, {});
}

void MARLO::refreshMessagesPage()
{
    dataReadyFlags[ReadyThreads] = false;
    dataReadyFlags[ReadySms] = false;
    requestData(QUERY_GET_ALL_THREADS_DATA, {});
    requestData(QUERY_GET_ALL_SMS_DATA, {});
}

void MARLO::refreshAppsPage()
{
    dataReadyFlags[ReadyApps] = false;
    dataReadyFlags[ReadyUpdatableApps] = false;
    requestData(QUERY_GET_ALL_APPS_DATA, {});
    requestData(QUERY_GET_ALL_UPDATE_APPS_DATA, {});
}

void MARLO::refreshPicturesPage()
{
    pictureList.clear();
    queueBulk(TRADE_PHONE_ANDROID_TRAVERSE, {});
    mediaLoadStates[MediaPictures] = 1;
}

void MARLO::refreshMusicPage()
{
    songsById.clear();
    if (m_songs)
        m_songs->clear();
    sendNotifyUI(false, AUDIO_MODEL_DATA_CHANGED, {});
    queueBulk(TRADE_PHONE_ANDROID_AUDIO_DATA, {});
    mediaLoadStates[MediaMusic] = 1;
}

void MARLO::refreshVideoPage()
{
    requestData(TRADE_PHONE_ANDROID_VIDEO_DATA, {});
    mediaLoadStates[MediaVideos] = 1;
}

void MARLO::refreshAllPhoneData()
{
    if (shellSeams().clearPlayList)
        shellSeams().clearPlayList();
    if (m_taskManager)
        m_taskManager->abortPhoneTasks();
    if (hasCurrentDevice())
        g_clearDb(phoneDbPath());
    for (int page = TRADE_VL_REQUEST_MAINUI; page <= TRADE_VL_REQUEST_MUSIC; ++page)
        emit signalNotifyUI(false, page, {});
    resetPhoneState();
    startPhoneSession();
}

void MARLO::slotRefreshSoftList(int kind, QString packageName)
{
    // After the change the market pages ask again about the first row they show: its details and
    // suggestions, and the first updatable app's update.
    const auto firstRow = [](MarketDataModel *model, MarketData *row) {
        if (!model || model->rowCount() == 0)
            return false;
        *row = model->rowAt(0);
        return true;
    };
    MarketData first;
    if (kind == 0) {
        // A package waiting for or in an app move is the task manager's; while moves are queued
        // the lists stay as they are.
        if (m_taskManager && m_taskManager->findPackage(packageName) >= 0)
            return;
        if (!m_taskManager || !m_taskManager->hasQueuedMoves())
            MirrorHelper().removeAppFromLists(packageName);
        if (firstRow(m_appModels.installed, &first)) {
            requestData(TRADE_TARN_MARKET_DETAIL, {first.getAppId(), QStringLiteral("all"), first.getPackageName()});
            requestData(TRADE_TARN_MARKET_GUESS_FAV, {first.getAppId(), QStringLiteral("29"), first.getPackageName()});
        }
        if (firstRow(m_appModels.updatable, &first))
            requestData(TRADE_TARN_MARKET_SINGLE_UPDATE,
                        {first.getPackageName(), first.getVersionName(), first.getVersionCode()});
    } else if (kind == 1) {
        queueBulk(TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME, {packageName});
        queueBulk(TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME, {packageName});
        if (firstRow(m_appModels.updatable, &first)) {
            requestData(TRADE_TARN_MARKET_SINGLE_UPDATE,
                        {first.getPackageName(), first.getVersionName(), first.getVersionCode()});
            requestData(TRADE_TARN_MARKET_GUESS_FAV, {first.getAppId(), QStringLiteral("29"), first.getPackageName()});
        }
    }
}

// --- replies -------------------------------------------------------------------------------------

void MARLO::slotTMRecive(bool error, STUSKTRES reply)
{
    if (!hasCurrentDevice())
        return;
    AbstractDataManager *processor = AbstractDataManagerFactory::createDataManager(error, reply);
    if (!processor)
        return;
    m_lastProcessor = processor;
    connect(processor, &AbstractDataManager::signalSetContactModel, this, &MARLO::setContactModel);
    connect(processor, &AbstractDataManager::signalGetUpdateInfo, this, &MARLO::getUpdateInfo);
    connect(processor, &AbstractDataManager::signalGetAllContactName, this, &MARLO::getAllContactName);
    connect(processor, &AbstractDataManager::signalGetAllCalls, this, &MARLO::getAllCalls);
    connect(processor, &AbstractDataManager::signalGetAllThreads, this, &MARLO::getAllThreads);
    connect(processor, &AbstractDataManager::signalGetAllSms, this, &MARLO::getAllSms);
    connect(processor, &AbstractDataManager::signalGetAllApps, this, &MARLO::getAllApps);
    connect(processor, &AbstractDataManager::signalGetAllContact, this, &MARLO::getAllContactData);
    connect(processor, &AbstractDataManager::signalSetMarketModel, this, &MARLO::setMarketModel);
    connect(processor, &AbstractDataManager::signalSetMsgModel, this, &MARLO::setMsgModel);
    connect(processor, &AbstractDataManager::signalSetMusicModel, this, &MARLO::slotSetMusicModel);
    connect(processor, &AbstractDataManager::signalRequestData, this, &MARLO::slotMRequestData);
    connect(processor, &AbstractDataManager::signalWifiInstallResult, this, &MARLO::signalWifiInstallResult);
    connect(processor, &AbstractDataManager::signalWifiUnInstallResult, this, &MARLO::signalWifiUnInstallResult);
    connect(processor, &AbstractDataManager::signalWifiPicPushResult, this, &MARLO::signalWifiPicPushResult);
    processor->start(QThread::InheritPriority);
}

void MARLO::slotHMRecive(bool error, STUHTTPRES reply)
{
    const QByteArray &body = reply.body;
    switch (reply.code) {
    case TRADE_TARN_MARKET_DRIVERS:
    case TRADE_BACKEND_DRIVER_SEARCH: {
        const QStringList found = reply.code == TRADE_TARN_MARKET_DRIVERS ? parseMarketDriverReply(body)
                                                                          : parseBackendDriverReply(body);
        if (found.isEmpty()) {
            emit signalNotifyUI(false, DOWNLOAD_ANDRIOD_DRIVER_ERROR, {QStringLiteral("dataEmpty")});
            break;
        }
        if (shellSeams().downloadDriver)
            shellSeams().downloadDriver(found.at(0), found.value(1));
        break;
    }
    case TRADE_TARN_MARKET_DETAIL:
    case TRADE_TARN_MARKET_GUESS_FAV:
    case TRADE_TARN_MARKET_RECOMMEND:
    case TRADE_TARN_MARKET_MULTI_UPDATE: {
        if (!hasCurrentDevice())
            break;
        // Update information is not applied while app moves are queued.
        if (reply.code == TRADE_TARN_MARKET_MULTI_UPDATE && startupSessionHooks().appMovesPending())
            break;
        AbstractDataManager *processor = AbstractDataManagerFactory::createHttpDataManager(error, reply);
        if (!processor)
            break;
        m_lastProcessor = processor;
        if (reply.code == TRADE_TARN_MARKET_MULTI_UPDATE) {
            connect(processor, &AbstractDataManager::signalGetAllUpdateApps, this, &MARLO::getAllUpdateApps);
            connect(processor, &AbstractDataManager::signalGetAllApps, this, &MARLO::getAllApps);
        }
        processor->start(QThread::InheritPriority);
        break;
    }
    case TRADE_TARN_MARKET_SINGLE_UPDATE:
        emit signalResponseDataReady(error, reply.code, {QString::fromLocal8Bit(body), reply.extra});
        break;
    case TRADE_TARN_MARKET_MOB_DEVICE_INFO:
    case TRADE_LOVEBIZHI_MARKET_RECOMMEND:
        emit signalResponseDataReady(error, reply.code, {QString::fromLocal8Bit(body)});
        break;
    case TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT:
        if (backendAccepted(body) && hasCurrentDevice()) {
            XmlOperation cache;
            for (const ReportedDevice &device : reportedDevices(reply.extra))
                cache.addDevice(device.productId, device.vendorId, device.instanceId, device.model,
                                QStringLiteral("3"));
        }
        break;
    case TRADE_BACKEND_DEVICE_INFO_COLLECT:
        if (backendAccepted(body)) {
            const CurrentDevice current = currentDeviceInfo();
            if (current.selected) {
                XmlOperation cache;
                cache.addDevice(current.info.pid, current.info.vid, current.info.device, current.info.model,
                                QStringLiteral("3"));
            }
        }
        break;
    default:
        break;
    }
}

void MARLO::slotMRequestData(int code, QStringList args) { requestData(code, args); }
void MARLO::getAllContactName() { requestData(QUERY_INSERT_FULL_SPELLING, {}); }
void MARLO::getAllContactData() { requestData(QUERY_GET_ALL_CONTACT_DATA, {}); }
void MARLO::getAllCalls() { requestData(QUERY_GET_ALL_CALLS_DATA, {}); }
void MARLO::getAllThreads() { requestData(QUERY_GET_ALL_THREADS_DATA, {}); }
void MARLO::getAllSms() { requestData(QUERY_GET_ALL_SMS_DATA, {}); }
void MARLO::getAllApps() { requestData(QUERY_GET_ALL_APPS_DATA, {}); }
void MARLO::getAllUpdateApps() { requestData(QUERY_GET_ALL_UPDATE_APPS_DATA, {}); }
void MARLO::slotSetMusicModel() { requestData(QUERY_LOACAL_ADUIO_TOTAL, {}); }
void MARLO::getUpdateInfo(QString packages) { requestData(TRADE_TARN_MARKET_MULTI_UPDATE, {packages}); }

void MARLO::setContactModel()
{
    if (auto *model = qobject_cast<ContactDataModel *>(m_listModels[1]))
        model->setModel(contactRows(contactsById.snapshot()));
    sendNotifyUI(false, CONTACT_MODEL_DATA_CHANGED, {});
}

void MARLO::clearContactListModels()
{
    if (auto *model = qobject_cast<ContactCalllogsModel *>(m_listModels[0]))
        model->clear();
    if (auto *model = qobject_cast<ContactDataModel *>(m_listModels[1]))
        model->clear();
}

void MARLO::slotGetCookieFinished(bool error)
{
    if (!error)
        requestData(TRADE_TARN_MARKET_RECOMMEND, {QStringLiteral("54521"), QStringLiteral("101"), QStringLiteral("2")});
    else
        emit signalResponseDataReady(true, TRADE_TARN_MARKET_RECOMMEND, {QString(QChar(1))});
}
