#include "app/appstartup.h"

#include "agent/reply/replyseams.h"
#include "contacts/changetopinyin.h"
#include "contacts/messagemanager.h"
#include "store/namespelling.h"

#include "agent/reply/replydatabase.h"
#include "agent/request/chandlerecvdata.h"
#include "agent/request/phonedatarequester.h"
#include "app/bulkworkers.h"
#include "app/businessmonitor.h"
#include "app/desktopintegration.h"
#include "app/longlivedworkers.h"
#include "app/marlo.h"
#include "app/mentions.h"
#include "app/qmltypes.h"
#include "app/shellseams.h"
#include "app/webservices.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/sessionrecords.h"
#include "core/toolprocess.h"
#include "core/webexchange.h"
#include "core/workerregistry.h"
#include "device/cping.h"
#include "device/devicemanager.h"
#include "device/recognition.h"
#include "device/winmessageproc.h"
#include "device/winregisternotify.h"
#include "market/hmanager.h"
#include "market/marketweb.h"
#include "market/tarncookie.h"
#include "media/apiaudioplayer.h"
#include "media/screenshots.h"
#include "platform/quickbackend.h"
#include "platform/usbdevices.h"
#include "platform/winsysteminfo.h"
#include "processors/bulkprocessors.h"
#include "processors/contactprocessors.h"
#include "processors/startuphandlers.h"
#include "processors/storedatabasehooks.h"
#include "store/cdbquerythread.h"
#include "store/phonedatabase.h"
#include "store/replyrecords.h"
#include "store/sqliteadmin.h"

#include <QApplication>
#include <QFont>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QQuickWindow>
#include <QScreen>
#include <QTextCodec>
#include <QTranslator>
#include <QtConcurrent/QtConcurrentRun>

void installShellSeams()
{
    // Names are spelt in pinyin by the one shared converter table.
    setNameSpelling(&ChangeToPinYin::spell);
    setContactNameSpeller(&ChangeToPinYin::spell);
    ShellSeams &seams = shellSeams();
    // The reply parsers find the selected phone's database where the phone session put it.
    ReplyDatabase database = replyDatabase();
    if (!database.phoneDbPath) {
        database.phoneDbPath = [] { return phoneDatabasePath(); };
        setReplyDatabase(database);
    }
    // The phone session's start-up loads go through the load monitor and the bulk channel.
    seams.resetLoadMonitor = [] { BusinessMonitor::instance()->reset(); };
    seams.startLoads = [] { BusinessMonitor::instance()->startLoads(); };
    seams.setPictureIds = [](int code, const QStringList &ids) { BusinessMonitor::instance()->setPictureIds(code, ids); };
    seams.requestPhoneData = [](int code, const QStringList &args) { PhoneDataRequester().requestPhoneData(code, args); };
    // Phone data: the local-query thread takes every code the dispatcher has no row for.
    seams.queueLocalQuery = [](int code, const QStringList &args) { CDBQueryThread::instance()->addQuery(code, args); };
    // Phone discovery: the device manager's choices drive the window's phone session.
    seams.connectDeviceManager = [](MARLO *window) {
        DeviceManager *manager = DeviceManager::instance();
        QObject::connect(manager, &DeviceManager::signalCurrentDeviceChanged, window,
                         &MARLO::slotCurrentAndriodDeviceChangedTo);
        QObject::connect(manager, &DeviceManager::signalStartAdbManager, window, &MARLO::startAdbManager);
        QObject::connect(manager, &DeviceManager::signalWlanPhoneReady, window,
                         [window] { window->slotAdbProcess(AdbManager::AdbOnline); });
        QObject::connect(manager, &DeviceManager::signalRequestData, window, &MARLO::requestData);
        QObject::connect(manager, &DeviceManager::signalHidePopupViews, window, &MARLO::hidePopupViews);
        QObject::connect(manager, &DeviceManager::signalShowMention, window->mentionsManager(),
                         &MentionsManager::showMention);
        QObject::connect(window, &MARLO::signalNotifyFromUi, manager, &DeviceManager::slotNotifyFromUi);
        // The processors' follow-up requests for the dispatcher.
        QObject::connect(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toDispatcher, window,
                         &MARLO::requestData);
        QObject::connect(ProcessorRequestRoutes::instance(), &ProcessorRequestRoutes::toSoftList, window,
                         &MARLO::slotRefreshSoftList);
        // USB arrivals and removals reach the device manager through the event hook, which reads
        // them from udev. The hook lives as long as the window.
        WinMessageProc *hook = new WinMessageProc(window);
        hook->attach(usbDeviceSource());
        QObject::connect(hook, &WinMessageProc::signalDevicInterfaceChanged, manager,
                         &DeviceManager::slotDeviceChanged);
        // Phones the adb client may not open go to the driver step.
        connectDriverManager(window);
    };
    // The window registers for device notifications when its view is built: the udev monitor starts.
    // (Entries a test put in place are kept.)
    if (!seams.registerDeviceNotifications)
        seams.registerDeviceNotifications = [](quintptr windowId) {
            WinRegisterNotify notify;
            notify.setWindow(WId(windowId));
            if (!notify.registerNotify())
                qWarning("marlo: USB device notifications are not available");
        };
    // A phone plugged in before the start is listed at once; otherwise the USB devices are walked.
    // The adb client runs in a pool thread, so the window draws its first frame without waiting
    // for it; its listing is taken in this thread.
    if (!seams.initialDeviceCheck)
        seams.initialDeviceCheck = [] {
            DeviceManager *manager = DeviceManager::instance();
            auto *listing = new QFutureWatcher<ToolRun>(manager);
            QObject::connect(listing, &QFutureWatcher<ToolRun>::finished, manager, [listing, manager] {
                const ToolRun run = listing->result();
                listing->deleteLater();
                if (run.started && AdbDesc().enterListedPhone(run.output))
                    MARLO::sendResponseDataReady(false, CommandCode::APP_UI_USB_LIST, {manager->deviceListJson()});
                else
                    manager->refreshDevices();
            });
            const QString client = adbClientPath();
            listing->setFuture(QtConcurrent::run([client] { return runTool(client, {QStringLiteral("devices")}); }));
        };

    // The WLAN link check ends with the phone it watches; each new phone gets a first screenshot.
    if (!seams.stopLinkCheck)
        seams.stopLinkCheck = [] { CPing::instance()->stop(); };
    if (!seams.startScreenshots)
        seams.startScreenshots = [] { ScreenShotReturn::instance()->capture(); };
    // The music player lets go of the previous phone's songs.
    if (!seams.clearPlayList)
        seams.clearPlayList = [] {
            if (ApiAudioPlayer *player = ApiAudioPlayer::existing())
                player->PlayClear();
        };

    // Web requests: the facade, the request builders and the market's cookie, all in this thread.
    HManager *web = installMarketWeb();
    if (!seams.webRequests)
        seams.webRequests = [web]() -> WebRequestSink * { return web; };

    // The maker's log service, the feedback and the self-update.
    installWebServiceSeams();

    // The settings, the .apk association, the start at login and the driver step.
    installDesktopSeams();

    // Each subsystem sets its entries of shellSeams() here as it lands (see app/shellseams.h):
    //   phone discovery: connectDeviceManager, nativeEvent, registerDeviceNotifications,
    //     initialDeviceCheck;
    //   phone data: queueLocalQuery, closeSmsWindows.

    // A phone change closes every SMS window.
    if (!seams.closeSmsWindows) {
        seams.closeSmsWindows = [] {
            if (MARLO *window = MARLO::existingInstance(); window && window->messageManager())
                window->messageManager()->handleCommand(false, CommandCode::TRADE_MESSAGE_WINDOWS_CLOSE,
                                                        {QStringLiteral("-1"), QStringLiteral("all")});
        };
    }

    // The reply side writes sent and pushed messages through the store's database functions.
    installStoreDatabaseHooks();
    // The bulk channel's table pulls and start-up pages reach their processors.
    installBulkProcessors();
}

void connectMarketWeb(MARLO *window)
{
    QObject::connect(HManager::instance(), &HManager::signalRecieveMsg, window, &MARLO::slotHMRecive);
    TarnChangeHttpCookie *cookie = TarnChangeHttpCookie::instance();
    QObject::connect(cookie, &TarnChangeHttpCookie::signalGetCookie, window, &MARLO::slotGetCookieFinished);
    QObject::connect(window, &MARLO::signalChangeCookie, cookie, &TarnChangeHttpCookie::slotChangeCookie);
}

void installLongLivedWorkers()
{
    using namespace LongLivedWorkers;
    // Hooks already in place (a test's own workers) are kept.
    if (!installed(DbAdmin))
        install(DbAdmin, {[] { dbAdminInstance()->start(QThread::InheritPriority); },
                      [] { dbAdminInstance()->stop(); },
                      [](int msecs) { return dbAdminInstance()->wait(msecs); }});
    if (!installed(DbQueryThread))
        install(DbQueryThread, {[] { CDBQueryThread::instance()->start(QThread::InheritPriority); },
                            [] { CDBQueryThread::instance()->stop(); },
                            [](int msecs) { return CDBQueryThread::instance()->wait(msecs); }});
    // Each subsystem installs the hooks of its long-lived thread here as it lands:
    //   LongLivedWorkers::DbAdmin           the database gate (a new sqliteAdmin kept in dbAdmin)
    //   LongLivedWorkers::DbQueryThread     the local-query thread
    installBulkChannelWorkers();
}

void installQtTranslations()
{
    // Qt's own dialogs (folders, files, colours) speak the program's language: Debian's
    // qttranslations5-l10n lays the catalogue in Qt's translations folder.
    static QTranslator *qtTexts = nullptr;
    if (qtTexts)
        return;
    auto *translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        qWarning("marlo: Qt's Chinese texts are missing (install qttranslations5-l10n); its dialogs stay in English");
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    qtTexts = translator;
}

MARLO *startMarlo()
{
    installQtTranslations();
    // The locale's codec for 8-bit text; Qt 5 has no separate codecs for tr() and C strings, and
    // reads them as UTF-8.
    if (QTextCodec *system = QTextCodec::codecForName("System"))
        QTextCodec::setCodecForLocale(system);
    // The UI names its Chinese font by its Windows family: map it to the CJK font Debian ships.
    QFont::insertSubstitution(uiFontFamily, QStringLiteral("Noto Sans CJK SC"));
    // Chinese text in the default font falls back to that same face: outside a Chinese locale
    // fontconfig would offer the Japanese one of the collection (other glyph forms, and the font
    // files mapped a second time).
    QFont::insertSubstitution(QGuiApplication::font().family(), QStringLiteral("Noto Sans CJK SC"));
    registerSessionMetaTypes();
    registerReplyMetaTypes();
    registerMarloQmlTypes();

    MARLO *window = MARLO::instance();

    {
        // Read once, after the window's set-up, which still sees the initial "6.1" and "32".
        WinSystemInfo systemInfo;
        setOsVersion(systemInfo.version(), systemInfo.bits());
    }
    if (shellSeams().connectDeviceManager)
        shellSeams().connectDeviceManager(window);
    connectMarketWeb(window);

    window->slotUiShow();
    window->show();
    // The X connection has chosen how it draws; programs started from here get the user's settings.
    restoreOpenGlEnvironmentForChildren();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    window->move((desktop.width() - window->width()) / 2, (desktop.height() - window->height()) / 2);

    LongLivedWorkers::startAll();
    if (shellSeams().startSelfUpdate)
        shellSeams().startSelfUpdate();
    if (shellSeams().initialDeviceCheck)
        shellSeams().initialDeviceCheck();
    return window;
}

QStringList shutDownMarlo(int waitMsecs)
{
    // Every worker is told first: no exchange with the agent starts any more, and transfers, adb
    // runs and the other blocking calls are cut short, so no long-lived worker waits on one.
    WorkerRegistry::tellAll();
    QStringList stillRunning = LongLivedWorkers::stopAll(waitMsecs);
    for (const QString &name : qAsConst(stillRunning))
        qWarning("marlo: %s did not stop when the program quit", qPrintable(name));
    // Then each of them is waited for (the phone's set-up after its grace), and the thread pools.
    stillRunning += WorkerRegistry::waitAll(waitMsecs);

    // Nothing reports to the window any more: it goes now, with its views and their QML engines,
    // while the application object is still there; what they handed to deleteLater goes with them.
    // A thread that would not stop may still use it: then it stays (the process ends without it).
    if (stillRunning.isEmpty()) {
        delete MARLO::existingInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A worker its end started (told as it starts).
        stillRunning += WorkerRegistry::waitAll(waitMsecs);
        // The web requests still pending end with their network access and its thread.
        releaseWebNetwork();
    }
    return stillRunning;
}

void applyQuickBackend()
{
    const QuickBackendChoice choice = chooseQuickBackend();
    if (!choice.userChosen && choice.backend == QLatin1String("software"))
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    const QString why = choice.userChosen ? QStringLiteral("set by QT_QUICK_BACKEND")
                        : choice.renderer.isEmpty() ? QStringLiteral("no OpenGL renderer")
                                                    : QStringLiteral("OpenGL renderer: ") + choice.renderer;
    qInfo("marlo: Qt Quick backend: %s (%s)", qPrintable(choice.backend), qPrintable(why));
}

int runMarlo(QApplication &app, QStringList *stillRunning)
{
    applyQuickBackend();
    installShellSeams();
    installLongLivedWorkers();
    installStartupPageHandlers();
    installContactPhotoReset();
    startMarlo();
    // Shut down as the loop ends, while the application object is there and the deletions posted
    // on the way are still carried out.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [stillRunning] {
        const QStringList left = shutDownMarlo();
        if (stillRunning)
            *stillRunning = left;
    });
    return app.exec();
}
