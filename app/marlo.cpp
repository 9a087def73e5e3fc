#include "app/marlo.h"

#include "media/adbmediapull.h"
#include "media/backupmanager.h"

#include "agent/request/apcloseserver.h"
#include "agent/request/tmanager.h"
#include "app/mentions.h"
#include "app/operationtipbox.h"
#include "app/shellseams.h"
#include "contacts/contactlistfeeds.h"
#include "contacts/searchmanager.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "device/cping.h"
#include "market/marketdatamodel.h"
#include "market/marketmanager.h"
#include "media/apiaudioplayer.h"
#include "media/audiodatamodel.h"
#include "media/mediaimportexport.h"
#include "media/screenshots.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDesktopWidget>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMutex>
#include <QPixmap>
#include <QQuickView>
#include <QQuickWidget>
#include <QScreen>
#include <QUrl>

#include <atomic>

namespace {

std::atomic<MARLO *> windowInstance{nullptr};
QMutex windowInstanceMutex;

QString &applicationFolder()
{
    static QString folder;
    return folder;
}

const QString closeServerRequest = QStringLiteral("[{\"cmd\":\"close_server\"}]$");

QString downCountLogPath()
{
    return traceFolder() + QStringLiteral("/downlog/downlog.xml");
}

// Runs a callback from the event loop, so a report that comes at once still arrives after the
// caller has finished its own steps.
void later(QObject *context, std::function<void()> function)
{
    QMetaObject::invokeMethod(context, std::move(function), Qt::QueuedConnection);
}

} // namespace

MARLO *MARLO::instance(QWidget *parent)
{
    if (MARLO *window = windowInstance.load(std::memory_order_acquire))
        return window;
    QMutexLocker lock(&windowInstanceMutex);
    if (MARLO *window = windowInstance.load(std::memory_order_acquire))
        return window;
    MARLO *created = new MARLO(parent);
    MARLO *expected = nullptr;
    windowInstance.compare_exchange_strong(expected, created, std::memory_order_acq_rel);
    return windowInstance.load(std::memory_order_acquire);
}

MARLO *MARLO::existingInstance()
{
    return windowInstance.load(std::memory_order_acquire);
}

void MARLO::setApplicationFolder(const QString &folder)
{
    applicationFolder() = folder;
}

void MARLO::sendNotifyUI(bool error, int code, const QStringList &data)
{
    UiNotifier::instance()->notify(error, code, data);
}

void MARLO::sendResponseDataReady(bool error, int code, const QStringList &data)
{
    UiNotifier::instance()->respond(error, code, data);
}

const std::array<const char *, 7> &MARLO::listModelNames()
{
    static const std::array<const char *, 7> names{"MyCalllogsModel", "MyContactModel", "MyMsgModel",
                                                   "MySessionModel", "MyMarketModel", "MyMarketCanUpModel",
                                                   "MyAudioDataModel"};
    return names;
}

QRegion MARLO::normalMask()
{
    const QPixmap face(QStringLiteral(":/Image/bg.png"), nullptr, Qt::ThresholdDither | Qt::AvoidDither);
    return QRegion(face.mask());
}

MARLO::MARLO(QWidget *parent)
    : QWidget(parent)
{
    // Every subsystem's notifications reach the window, and through it every DataPool, in the order
    // they were sent: queued when they come from another thread, direct from the GUI thread.
    connect(UiNotifier::instance(), &UiNotifier::signalNotifyUI, this, &MARLO::signalNotifyUI);
    connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, this, &MARLO::signalResponseDataReady);

    m_startTimeStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    setWindowIcon(QIcon(QStringLiteral(":/Image/VL.png")));
    setMinimumSize(normalWidth, normalHeight);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMask(normalMask());
    runSetUp();
    setWindowTitle(mainWindowTitle);

    // The agent facade, the tips, the confirmation box and the two request tables.
    m_tManager = new TManager(this);
    m_backUpManager = new BackUpManager(this);
    connect(m_tManager, &TManager::signalRecieveMsg, this, &MARLO::slotTMRecive);
    m_mentions = new MentionsManager(this);
    m_tipBox = new OperationTipBox(mainWindowTitle);
    connect(m_tipBox, &OperationTipBox::signalOperationTipBoxSend, this, &MARLO::signalNotifyUI);
    connect(m_tipBox, &OperationTipBox::signalOperationConcel, this, &MARLO::signalNotifyUI);
    connect(m_tipBox, &OperationTipBox::signalOperateToRequestData, this, &MARLO::requestData);
    m_marketManager = new MarketManager(this);
    connect(m_marketManager, &MarketManager::signalSendToHtml, this, &MARLO::slotRecieveHtml);
    createTaskManager();
    // The picture worker over adb stops its pass when the phone changes or the pictures page reloads.
    m_adbMediaPull = new AdbMediaPull(this);
    connect(this, &MARLO::signalChangeDevices, m_adbMediaPull, &AdbMediaPull::slotCurrentDevicesChanged);
    connect(this, &MARLO::signalNotifyUI, m_adbMediaPull, &AdbMediaPull::slotGetRefreshment);
    connect(m_adbMediaPull, &AdbMediaPull::signalAdbPullMediaStep, this, &MARLO::signalNotifyUI);
    m_searchManager = new SearchManager(this);
    // The search pop-up reads its rows from the manager's hits model, not from the answer's text.
    m_searchManager->setAnswerArrays(false);
    connect(m_searchManager, &SearchManager::signalAllFinish, this, &MARLO::slotAllFinish);
    connect(m_searchManager, &SearchManager::signalContactSearch, this, &MARLO::slotContactSearch);
    // The song list, before the request tables that fill it.
    m_songs = new AudioDataModel(this);
    m_listModels[6] = m_songs;
    buildRequestTables();
    m_appModels = createAppModels(this);
    m_listModels[4] = m_appModels.installed;
    m_listModels[5] = m_appModels.updatable;
    // The contact and call-log lists: filled by the local queries, emptied with the phone.
    auto *callLogModel = new CalllogsListModel(this);
    auto *contactModel = new ContactDataModel(this);
    m_listModels[0] = callLogModel;
    m_listModels[1] = contactModel;
    installContactListFeeds(contactModel, callLogModel);
    createMessageModels();
    createSmsWindows();
    // The WLAN link check reports a lost link here; the screenshots' results come back here.
    connect(CPing::instance(), &CPing::signalWifiStatus, this, &MARLO::SlotTest);
    connect(ScreenShotReturn::instance(), &ScreenShotReturn::SignalReceivePic, this, &MARLO::slotReceiveScreenShotPic);
}

MARLO::~MARLO()
{
    // The screens go first, while the models and objects their bindings read are all still there.
    for (QQuickView *&view : m_views) {
        delete view;
        view = nullptr;
    }
    delete m_mainView;
    m_mainView = nullptr;
    releaseAppModels();
    removeContactListFeeds();
    delete m_tipBox;
    // The tray menu hangs on the desktop widget, which outlives every window: it goes with this one.
    delete m_trayMenu;
    m_trayMenu = nullptr;
    // The last close request has finished: closeEvent waited for it.
    delete m_closeServer;
    m_closeServer = nullptr;
    if (m_adbManager) {
        // The phone's adb steps may end on their own for a while (the quit waited for them
        // already); an adb client still running then is killed and the thread waited for.
        m_adbManager->disconnect(this);
        m_adbManager->exit(0);
        if (!m_adbManager->wait(QDeadlineTimer(AdbManager::quitGraceMs))) {
            m_adbManager->requestInterruption();
            m_adbManager->wait(QDeadlineTimer(AdbManager::quitGraceMs));
        }
        // Qt aborts on a running thread's deletion: one that would not stop is left, and said.
        if (!m_adbManager->isRunning())
            delete m_adbManager;
        else
            qWarning("marlo: the phone's set-up (adb) did not stop when the window closed");
        m_adbManager = nullptr;
    }
    windowInstance.store(nullptr, std::memory_order_release);
}

void MARLO::runSetUp()
{
    retranslateUiTexts();
    setupAppEnvironment(applicationFolder().isEmpty() ? QCoreApplication::applicationDirPath()
                                                      : applicationFolder());
    AppSysInit(appInternalName.toUtf8().constData());
    loadSysCfgValues();

    // A first run finds no data folders: they are made here, owner-only, before anything uses them.
    createWorkingFolders();   // says which folder it cannot make
    emptyWorkingFolders();

    if (QFile::exists(downCountLogPath()) && shellSeams().uploadDownCountLog)
        shellSeams().uploadDownCountLog(m_startTimeStamp, nullptr);

    readVersionIds();

    // The owned objects of the other subsystems are created here, in this order: AdbManager,
    // UserSetting, MarketManager, ApkFileAssociations, MessageManager, TaskManager, XmlOperation,
    // AppMoveManager, DriverManager, SearchManager, the database script runner, MentionsManager,
    // ApiAudioPlayer::instance(), OperationTipBox, ScreenShotReturn.
    m_player = ApiAudioPlayer::instance(this);
    connect(m_player, &ApiAudioPlayer::signalPlayType, this, &MARLO::slotAudioPlayType);
    connect(m_player, &ApiAudioPlayer::signalUpdateTime, this, &MARLO::slotAudioUpdateCurrentTime);
    // A song that cannot be played gets the screens' tip.
    connect(m_player, &ApiAudioPlayer::signalPlayFailed, this, [this](const QString &, bool unreachable) {
        responseNotifyUI(false, CommandCode::MENTIONS_MUSIC_PLAY_ERROR,
                         unreachable ? QStringList{QLatin1String(musicUnreachableArg)} : QStringList());
    });

    buildTrayIcon();
    if (m_trayIcon->supportsMessages())
        m_trayIcon->showMessage(mainWindowTitle, QStringLiteral("欢迎使用"), QSystemTrayIcon::Information, 500);

    // osBits still holds its initial "32" here: main reads the system's facts after the window.
    if (shellSeams().sendUserInfo)
        shellSeams().sendUserInfo(m_startTimeStamp, m_startTimeStamp, osBits(), nullptr);

    connectOwnedObjects();
}

void MARLO::emptyWorkingFolders()
{
    for (const QString &folder : scratchFolders()) {
        if (!QFileInfo::exists(folder))
            continue;
        // A folder marlo did not make (a TMPDIR naming the user's documents) keeps every file.
        if (!isOwnFolder(folder)) {
            qWarning("marlo: %s was not made by marlo (it holds no %s): its files are left as they are",
                     qPrintable(folder), ownFolderMarker);
            addStartupNotice(QStringLiteral("文件夹 %1 不是 marlo 自己建的：启动时不清空它，里面的文件都保留。"
                                            "请在 marlo.cfg 中让 TMPDIR 和 CONTACTICONSDIR 指向新的文件夹。")
                                 .arg(folder));
            continue;
        }
        emptyConfiguredFolder(folder);
    }
}

void MARLO::readVersionIds()
{
    m_versionIds = readIdListXml(sysInfoPaths().etcDir + QStringLiteral("/marlo.xml"));
    if (!m_versionIds.isEmpty() && !m_versionIds.first().isEmpty())
        setProgramVersionText(QLatin1Char('v') + m_versionIds.first().mid(1));
}

void MARLO::buildTrayIcon()
{
    const QIcon logo(QStringLiteral(":/Image/logo.png"));
    m_siteAction = new QAction(logo, txtMakerSite, this);
    m_quitAction = new QAction(logo, txtQuit, this);
    m_trayMenu = new QMenu(QApplication::desktop());
    m_trayMenu->addAction(m_siteAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_quitAction);
    m_trayMenu->addSeparator();

    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(logo);
    m_trayIcon->setToolTip(mainWindowTitle);
    m_trayIcon->setContextMenu(m_trayMenu);
    m_trayIcon->setVisible(true);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qInfo("marlo: no system tray on this desktop; closing the window minimises it instead of hiding it");
}

void MARLO::connectOwnedObjects()
{
    // The connections to the other subsystems' objects (load monitor, SMS windows, task list,
    // confirmation box, music player, screenshot saver, cookie thread, facades, market bridge,
    // search, settings and driver control) are made here by those subsystems, in that order.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MARLO::SlotIconActivated);
    connect(m_siteAction, &QAction::triggered, this, &MARLO::slotOpenBBS);
    connect(m_quitAction, &QAction::triggered, this, &MARLO::slotOpenQuit);
}

void MARLO::SlotIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        showNormal();
}

void MARLO::slotOpenBBS()
{
    QDesktopServices::openUrl(QUrl(makerSiteUrl));
}

void MARLO::slotOpenQuit()
{
    QCoreApplication::exit(0);
}

void MARLO::SlotTest(bool ok)
{
    if (!ok)
        requestData(CommandCode::MENTIONS_WLAN_DISCONNECTED, QStringList{QString()});
}

void MARLO::slotReceiveScreenShotPic(QString path)
{
    // The capture has ended either way: the next one may start.
    ScreenShotReturn::instance()->setCaptureIdle(true);
    const bool failed = path.isEmpty();
    emit signalResponseDataReady(failed, CommandCode::MENTIONS_UI_GET_SCREEN_SHOT_IMGPATH,
                                 QStringList{failed ? QStringLiteral("qrc:/Image/home/home_phone_def.png") : path});
}

void MARLO::slotRefreshPicStatus(int state)
{
    const QString text = QStringLiteral("{\"packageName\":\"") + QStringLiteral("\",\"state\":")
                         + QString::number(state) + QStringLiteral(",\"flag\":") + QLatin1Char('7') + QLatin1Char('}');
    emit signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_LONG_CONNECTION, QStringList{text});
}

void MARLO::setMsgModel()
{
}

void MARLO::setMarketModel()
{
}

void MARLO::toggleMaximise()
{
    if (!m_maximised) {
        m_maximised = true;
        m_restoreX = x();
        m_restoreY = y();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        resize(available.size());
        move(available.topLeft());
        setMask(QRegion(0, 0, width(), height()));
        emit signalNotifyUI(false, CommandCode::WIDGET_MAX, QStringList{QStringLiteral("1")});
    } else {
        m_maximised = false;
        setMask(normalMask());
        move(m_restoreX, m_restoreY);
        resize(normalWidth, normalHeight);
        emit signalNotifyUI(false, CommandCode::WIDGET_MAX, QStringList{QStringLiteral("0")});
    }
    if (m_mainView)
        m_mainView->setGeometry(0, 0, width(), height());
    update();
}

bool MARLO::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(result);
    if (shellSeams().nativeEvent)
        shellSeams().nativeEvent(eventType, message);
    return false;
}

void MARLO::hideToTrayOrMinimise()
{
    // Without a tray host a hidden window could never be shown again: minimise it instead.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void MARLO::closeEvent(QCloseEvent *event)
{
    if (hasCurrentDevice()) {
        // A previous close request has finished (the loop below waited for it).
        delete m_closeServer;
        m_closeServer = new APCloseServer;
        QEventLoop loop;
        connect(m_closeServer, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_closeServer->setRequest(closeServerRequest.toUtf8());
        m_closeServer->start(QThread::InheritPriority);
        loop.exec();
        m_closeServer->wait();
    }

    if (settingValues().sysClose != QLatin1String("1")) {
        event->ignore();
        hideToTrayOrMinimise();
        return;
    }

    hide();
    m_userInfoFinished = false;
    m_downCountLogFinished = false;
    const QString endStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    if (shellSeams().sendUserInfo) {
        shellSeams().sendUserInfo(m_startTimeStamp, endStamp, osBits(),
                                  [this] { later(this, [this] { slotUserInfoFinished(); }); });
    } else {
        later(this, [this] { slotUserInfoFinished(); });
    }
    if (QFile::exists(downCountLogPath()) && shellSeams().uploadDownCountLog) {
        shellSeams().uploadDownCountLog(m_startTimeStamp,
                                        [this] { later(this, [this] { slotDownCountLogFinished(); }); });
    } else {
        m_downCountLogFinished = true;
    }
    event->ignore();
}

void MARLO::slotUserInfoFinished()
{
    m_userInfoFinished = true;
    finishQuitWhenUploadsDone();
}

void MARLO::slotDownCountLogFinished()
{
    m_downCountLogFinished = true;
    finishQuitWhenUploadsDone();
}

void MARLO::finishQuitWhenUploadsDone()
{
    if (!m_userInfoFinished || !m_downCountLogFinished)
        return;
    m_trayIcon->hide();
    QCoreApplication::quit();
}

// --- music -----------------------------------------------------------------------------------------

void MARLO::slotAudioPlayType(QString id, int type)
{
    if (m_songs && m_songs->searchAudioDataById(id) >= 0)
        m_songs->setMusicPlayingByCurrentId(id, type != 1);
}

void MARLO::slotAudioUpdateCurrentTime(QString id, QString time, double percent)
{
    if (!m_songs)
        return;
    try {
        m_songs->setPlayProgress(id, time, percent);
    } catch (AudioDataModel::ExcptionCallog) {
        // a song the list no longer has
    }
}

void MARLO::slotImportMedia(bool error, int code)
{
    emit signalResponseDataReady(error, code, {});
}

void MARLO::slotExportMedia(int code)
{
    emit signalResponseDataReady(false, code, {});
}

void MARLO::startMediaTransfer(int code, const QStringList &list)
{
    // The worker deletes itself when it is done: at the end of its list, on a cancel, or when the
    // phone changes.
    auto *worker = new MediaImportAndExportByAp([this](int c, const QStringList &args) { requestData(c, args); });
    connect(this, &MARLO::signalChangeDevices, worker, &MediaImportAndExportByAp::slotCurrentDevicesChanged);
    connect(worker, &MediaImportAndExportByAp::signalAdbImExportMediaStep, this, &MARLO::signalNotifyUI);
    connect(worker, &MediaImportAndExportByAp::finished, worker, &QObject::deleteLater);
    connect(this, &MARLO::signalResponseDataReady, worker, &MediaImportAndExportByAp::slotResponseDataReady);
    worker->setRequest(code, list);
    worker->start();
}
