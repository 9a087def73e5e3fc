// The main window MARLO: the frameless, shaped top-level window that hosts the QML screens, owns
// the pop-up views and the tray icon, and carries every notification to every QML window.
#pragma once

#include "agent/request/requestsender.h"
#include "app/appmodels.h"
#include "app/commandtable.h"
#include "core/sessionrecords.h"
#include "device/adbmanager.h"
#include "store/replyrecords.h"

class BackUpManager;
class MarketManager;
class MessageManager;
class TaskManager;
class SearchManager;
class ApiAudioPlayer;
class AudioDataModel;
class AdbMediaPull;

#include <QPoint>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>

class APCloseServer;
class MentionsManager;
class OperationTipBox;
class TManager;
class QAction;
class QMenu;
class QQuickView;
class QQuickWidget;
class ScreenNotices;

class MARLO : public QWidget
{
    Q_OBJECT
public:
    // The separate QML windows, each created once and never recreated.
    enum PopupView {
        BackupView,
        RestoreView,
        SettingsView,
        ClosePromptView,
        FeedbackView,
        WlanHelpView,
        ContactEditorView,
        EditDialogView,
        OperationTipView,
        PopupViewCount
    };

    // The one window; created on first use under the instance mutex (from any thread).
    static MARLO *instance(QWidget *parent = nullptr);
    // The window when it exists, else null; never creates it.
    static MARLO *existingInstance();
    // The application folder the window's set-up gives the environment (MARLO_HOME). Defaults to
    // the program's own folder; tests point it at a throwaway folder before instance().
    static void setApplicationFolder(const QString &folder);

    ~MARLO() override;

    // Entry points through which every subsystem notifies the screens, from any thread:
    // an unsolicited notification, and the answer to a request.
    static void sendNotifyUI(bool error, int code, const QStringList &data);
    static void sendResponseDataReady(bool error, int code, const QStringList &data);

    // The window's normal size; it changes only through the maximise toggle.
    static constexpr int normalWidth = 978;
    static constexpr int normalHeight = 686;

    QQuickWidget *mainView() const { return m_mainView; }
    // The way of every notice and answer to the screens' DataPools (made on first use).
    ScreenNotices *screenNotices();
    // Whether the main view's pages after the home page exist (made just after its first frame).
    bool pagesMade() const { return m_pagesMade; }
    QQuickView *popupView(PopupView which) const { return m_views[which]; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    QMenu *trayMenu() const { return m_trayMenu; }
    bool isMaximised() const { return m_maximised; }
    QString startTimeStamp() const { return m_startTimeStamp; }
    QStringList versionIds() const { return m_versionIds; }
    APCloseServer *closeRequestThread() const { return m_closeServer; }
    TaskManager *taskManager() const { return m_taskManager; }
    // The window's picture transfer worker over adb.
    AdbMediaPull *adbMediaPull() const { return m_adbMediaPull; }

    // The shaped window mask from ":/Image/bg.png".
    static QRegion normalMask();

    // Hides the pop-ups that belong to one phone (on a phone change and when the device list is built).
    void hidePopupViews();

    // Maximise or restore (WIDGET_MAX).
    void toggleMaximise();

    // Tests answer the folder dialogs: the function gets (caption, start folder) and returns the
    // chosen folder or an empty text. An empty function restores the real dialog.
    using FolderChooser = std::function<QString(const QString &, const QString &)>;
    static void setFolderChooser(const FolderChooser &chooser);
    // The same for the dialog that picks several files: (caption, start folder, filter) -> files.
    using FilesChooser = std::function<QStringList(const QString &, const QString &, const QString &)>;
    static void setFilesChooser(const FilesChooser &chooser);

    // Centring rules of the pop-ups: on the whole virtual desktop, and over the main window.
    static QPoint centredOnDesktop(const QSize &size);
    QPoint centredOverWindow(const QSize &size) const;

    // The context-property names of the list models, in the order they are set.
    static const std::array<const char *, 7> &listModelNames();

    // The phone session: the adb control of a USB phone, the start once its agent answers, the
    // reset on every change of phone, and the page refreshes.
    void startAdbManager(const QString &serial);
    AdbManager *adbManager() const { return m_adbManager; }
    // Takes over the selected phone's database name and removes its old file: true when there is
    // no file left (a new one is to be made), false when it could not be removed.
    static bool selectPhoneDatabase();
    void startPhoneSession();
    void resetPhoneState();
    // Empties the contact and call-log list models.
    void clearContactListModels();
    void requestKindData(int page);
    void refreshContactsPage();
    void refreshMessagesPage();
    void refreshAppsPage();
    void refreshPicturesPage();
    void refreshMusicPage();
    void refreshVideoPage();
    void refreshAllPhoneData();

    TManager *tManager() const { return m_tManager; }
    MentionsManager *mentionsManager() const { return m_mentions; }
    OperationTipBox *operationTipBox() const { return m_tipBox; }
    // The reply processor most recently started (it deletes itself when done).
    QObject *lastProcessor() const { return m_lastProcessor; }

    // The SMS windows (made in the set-up, owned by the window).
    MessageManager *messageManager() const { return m_messageManager; }

    // The codes the dispatcher's agent and web rows send, by the senders that exist.
    static const QList<int> &agentSenderCodes();
    static const QList<int> &webSenderCodes();
    // The codes with a row in the dispatcher (requestData; any other code is a local query) and in
    // the UI-side requests (responseNotifyUI; any other code is ignored).
    QList<int> dispatcherCodes() const { return m_dispatcher.codes(); }
    QList<int> uiRequestCodes() const { return m_uiRequests.codes(); }

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);
    void signalNotifyUI(bool error, int code, QStringList data);
    void signalSettingOpen();
    void signalDelTask(QList<STUDOWNLOAD> tasks, bool withFiles);
    void signalRetry(STUDOWNLOAD task);
    void signalPicPushRetry(STUDOWNLOAD task);
    void signalAppUninstallRetry(STUDOWNLOAD task);
    void signalWifiInstallResult(QStringList data, bool ok, QString text);
    void signalWifiUnInstallResult(QStringList data, bool ok, QString text);
    void signalWifiPicPushResult(QStringList data, bool ok, QString text);
    void signalCurrentAndriodDeviceChangeTo(STUUSBINFO device);
    void signalAddAndriodDevice(STUUSBINFO device);
    void signalRemoveAndriodDevice(STUUSBINFO device);
    void signalChangeDevices();
    void signalChangeCookie();
    void signalCloseApp();
    void signalNotifyFromUi(qint64 code, QStringList args);
    void signalResponseAppQueryData(bool error, int code, QList<STUAPPDETAILSINFO> apps);

public slots:
    // The command dispatcher and the UI-side requests.
    void requestData(int code, QStringList args);
    void responseNotifyUI(bool flag, int code, QStringList args);
    void slotConfirm(QVariant answer);

    // The phone session.
    void slotAdbProcess(AdbManager::AdbDevicesState state);
    void slotCurrentAndriodDeviceChangedTo(const STUUSBINFO &device);
    void slotRefreshSoftList(int kind, QString packageName);

    // Replies of the agent and of the web services.
    void slotTMRecive(bool error, STUSKTRES reply);
    void slotHMRecive(bool error, STUHTTPRES reply);

    // What the reply processors and the managers reach.
    void slotMRequestData(int code, QStringList args);
    void getAllContactName();
    void getAllContactData();
    void getAllCalls();
    void getAllThreads();
    void getAllSms();
    void getAllApps();
    void getAllUpdateApps();
    void slotSetMusicModel();
    void getUpdateInfo(QString packages);
    void setContactModel();
    void slotGetCookieFinished(bool error);

    // The QML host view and the separate windows.
    void slotUiShow();
    void slotOpenSetting(QString page);
    void slotOpenDialog(QString which);
    void slotOpenFileDialog(QString which);
    void slotCollectSettingsInfo(QVariant info);
    void slotResloveDefalut();
    void slotOpenCloseView();
    void slotOpenFeedBack();
    void slotOpenHowToGetWLANapkView();
    void slotCloseHowToGetWLANapkView();
    void slotEditContactInfoShow();
    void slotPopUpEditDialogShow();
    void slotOperatePopUpTipsShow();

    // Tray, uploads and small window services.
    void SlotIconActivated(QSystemTrayIcon::ActivationReason reason);
    void slotOpenBBS();
    void slotOpenQuit();
    void SlotTest(bool ok);
    void slotReceiveScreenShotPic(QString path);
    void slotRefreshPicStatus(int state);
    void setMsgModel();
    void setMarketModel();
    void slotUserInfoFinished();
    void slotDownCountLogFinished();
    // The search box's answer (70005) and the recipient lookup's (120001).
    void slotAllFinish(const QStringList &results);
    void slotContactSearch(int code, const QString &tag, const QStringList &items);
    // The market pages' callbacks, relayed to the screens unchanged.
    void slotRecieveHtml(bool error, int code, QStringList texts);
    // The task manager's reports: to the market page of the task's kind and to the task list.
    void slotTaskStatus(STUDOWNLOAD task);
    void slotTaskProcess(QString key, int percent, QString currentSize, QString totalSize);
    // The music player's reports, into the song list (songs it no longer lists are dropped).
    void slotAudioPlayType(QString id, int type);
    void slotAudioUpdateCurrentTime(QString id, QString time, double percent);
    // The end of a media import or export, as an answer to the screens.
    void slotImportMedia(bool error, int code);
    void slotExportMedia(int code);

private slots:
    void slotSendFeedBack(QString text);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;

private:
    explicit MARLO(QWidget *parent);

    void runSetUp();
    void emptyWorkingFolders();
    void readVersionIds();
    void buildTrayIcon();
    void connectOwnedObjects();
    // Shows what start-up found wrong in marlo.cfg and its folders; false when nothing was.
    bool showStartupNotices();
    void promptApkAssociation();

    // The main view's pages after the home page, then the backup and restore windows: once, right
    // after the window's first frame (or a while after the view was made if nothing is drawn).
    void makePages();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The backup and restore windows with the folders they start in; once.
    void createBackupViews();
    QQuickView *createPopupView(PopupView which);
    QQuickView *ensurePopupView(PopupView which, bool centreOnDesktop);
    void moveView(QWindow *view, int dx, int dy);
    void centreOverWindow(QWindow *view);
    void reshowOverWindow(QWindow *view);
    void togglePopupView(PopupView which);
    void closeOrHideView(int code);
    void movePopupView(int code, int dx, int dy);
    void hideToTrayOrMinimise();
    void startFeedbackClose();
    QString chooseFolder(const QString &caption, const QString &startFolder);
    void finishQuitWhenUploadsDone();

    // --- owned for the whole run, in the order of their creation -----------------------------
    QQuickWidget *m_mainView = nullptr;  // child, made by slotUiShow
    ScreenNotices *m_screenNotices = nullptr;  // child
    bool m_pagesMade = false;
    std::array<QQuickView *, PopupViewCount> m_views{};  // no parent; deleted first in the destructor
    QObject *m_settingsRoot = nullptr;     // owned by its view
    QObject *m_closePromptRoot = nullptr;  // owned by its view
    QObject *m_feedbackRoot = nullptr;     // owned by its view
    QStringList m_versionIds;
    QString m_startTimeStamp;              // "yyyyMMddhhmmss" of the start
    QSystemTrayIcon *m_trayIcon = nullptr; // child
    QAction *m_siteAction = nullptr;       // child
    QAction *m_quitAction = nullptr;       // child
    QMenu *m_trayMenu = nullptr;           // parent: the desktop widget
    bool m_maximised = false;
    int m_restoreX = 0;
    int m_restoreY = 0;
    APCloseServer *m_closeServer = nullptr;  // made on close with a phone selected; finished before use ends
    bool m_userInfoFinished = false;
    bool m_downCountLogFinished = false;

    // The seven list models published to the main view, in the order of their context properties
    // (MyCalllogsModel, MyContactModel, MyMsgModel, MySessionModel, MyMarketModel,
    // MyMarketCanUpModel, MyAudioDataModel). Each model's subsystem sets its entry in the
    // constructor; until then the QML sees null.
    std::array<QObject *, 7> m_listModels{};
    AppModels m_appModels;   // also in m_listModels
    AudioDataModel *m_songs = nullptr;       // child; also in m_listModels (MyAudioDataModel)
    ApiAudioPlayer *m_player = nullptr;      // child: the one music player
    // Starts one picture or song transfer through the agent (60027, 60028, 60032, 60033).
    void startMediaTransfer(int code, const QStringList &list);
    // The message list and conversation models (MyMsgModel, MySessionModel) and their feed.
    void createMessageModels();
    void clearMessageModels();
    // The SMS windows' manager, with the calls the windows make into this window.
    MessageManager *m_messageManager = nullptr;  // child
    void createSmsWindows();

    // The phone session and the two request tables.
    TManager *m_tManager = nullptr;          // child
    BackUpManager *m_backUpManager = nullptr;   // child: the contacts backup
    RequestSender m_requestSender;
    AdbManager *m_adbManager = nullptr;      // no parent; the one in use
    MentionsManager *m_mentions = nullptr;   // child
    OperationTipBox *m_tipBox = nullptr;     // no parent; deleted with the window
    SearchManager *m_searchManager = nullptr;
    MarketManager *m_marketManager = nullptr; // child: the market pages' bridge
    TaskManager *m_taskManager = nullptr;     // child: downloads and installs
    AdbMediaPull *m_adbMediaPull = nullptr;   // child: picture push, pull and thumbnails over adb
    QObject *m_lastProcessor = nullptr;      // only remembered
    CommandTable m_dispatcher;
    CommandTable m_uiRequests;
    bool m_uiRequestFlag = false;            // the flag of the UI-side request being handled
    void buildRequestTables();
    void createTaskManager();
    void sendAgentCommand(int code, const QStringList &args);
    void sendWebCommand(int code, const QStringList &args);
    void windowCommand(int code, const QStringList &args);
    void uiWindowRequest(int code, const QStringList &args);
    void askConfirmation(int code, const QStringList &args, bool deleteLocal);

    // The subsystems built apart add their members here, each where its creation comes in the
    // set-up: HManager and TManager facades, AdbManager, MessageManager, MentionsManager,
    // ApkFileAssociations, UserInfo, XmlOperation, LogCollection, UserFeedBack, UserSetting,
    // MarketManager, DriverManager, TaskManager, AppMoveManager, RequestSender, AdbMediaPull, the
    // seven list models, SearchManager, OperationTipBox, ScreenShotReturn, ApiAudioPlayer, the
    // database script runner and BackUpManager. Until they exist, app/shellseams.h carries the
    // calls the window makes into them.
};
