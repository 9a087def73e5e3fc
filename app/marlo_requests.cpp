// The main window's two entries for the UI's numbered commands: the dispatcher requestData and
// the UI-side requests responseNotifyUI. Each subsystem adds the rows of its own targets.
#include "app/marlo.h"

#include "app/shellseams.h"
#include "app/usersetting.h"
#include "contacts/messagemanager.h"
#include "contacts/searchmanager.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "widgets/feedbackclose.h"

#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/tmanager.h"
#include "agent/request/webrequest.h"
#include "app/mentions.h"
#include "app/operationtipbox.h"
#include "market/marketmanager.h"
#include "market/taskmanager.h"
#include "media/backupmanager.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QQuickView>

using namespace CommandCode;

// The dispatcher's rows come first, and only a code they do not take falls through to the local
// queries, so adding a row for a code takes that code away from the local-query thread. With no
// phone selected, or no queueLocalQuery hook set, such a code is dropped without an answer.
void MARLO::requestData(int code, QStringList args)
{
    if (m_dispatcher.dispatch(code, args))
        return;
    // Every code no row knows goes to the local-query thread, and only while a phone is selected.
    if (hasCurrentDevice() && shellSeams().queueLocalQuery)
        shellSeams().queueLocalQuery(code, args);
}

// This list must stay in step with the switch in sendAgentCommand, because buildRequestTables
// hands the two over together. A code listed here without a case there would end in the empty
// default and be lost silently. The list is built on the first call and returned by reference, so
// callers share one object.
const QList<int> &MARLO::agentSenderCodes()
{
    static const QList<int> codes{
        TRADE_PHONE_ANDROID_CONTACT_DELETE,      TRADE_PHONE_ANDROID_CONTACT_STARRED,
        TRADE_PHONE_ANDROID_GROUPS_UPDATE,       TRADE_PHONE_ANDROID_GROUPS_DELETE,
        TRADE_PHONE_ANDROID_CONTACT_UPDATE,      TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION,
        TRADE_PHONE_ANDROID_SMS_DELETE,          TRADE_PHONE_ANDROID_CALLLOGS_DELETE,
        TRADE_PHONE_ANDROID_CALL,                TRADE_PHONE_ANDROID_SETWALLPAPER,
        TRADE_PHONE_ANDROID_SETRINGTONE,         TRADE_PHONE_ANDROID_GROUPS_INSERT,
        TRADE_PHONE_ANDROID_CONTACT_INSERT,      TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO,
        TRADE_PHONE_ANDROID_INITSDCARD,          TRADE_PHONE_ANDROID_DELETEMUSICFILE,
        TRADE_PHONE_ANDROID_DELETEPICFILE,       TRADE_PHONE_ANDROID_CONTACT_DATA,
        TRADE_PHONE_ANDROID_GROUPS_QUERY,
        TRADE_PHONE_ANDROID_SMS_QUERY_THREADS,   TRADE_PHONE_ANDROID_SMS_QUERY,
        TRADE_PHONE_ANDROID_CALLLOGS_QUERY,
        // Transfers: messages sent, backed up and restored; files and apps moved through the agent.
        TRADE_PHONE_ANDROID_SMS_SEND,            TRADE_PHONE_ANDROID_SMS_IMPORT,
        TRADE_PHONE_ANDROID_CONTACT_IMPORT,      TRADE_PHONE_ANDROID_CALLLOGS_IMPORT,
        TRADE_PHONE_ANDROID_SMS_BACKUP,          TRADE_PHONE_ANDROID_CALLLOGS_BACKUP,
        TRADE_PHONE_ANDROID_MEDIA_BACKUP,        TRADE_PHONE_ANDROID_MEDIA_RESUME,
        TRADE_PHONE_ANDROID_GETPIC_ORIGINAL,     TRADE_PHONE_ANDROID_WIFI_INSTALL_APP,
        TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP};
    return codes;
}

// The web counterpart of agentSenderCodes, to be kept in step with sendWebCommand. A code listed
// here without a case there still has a second chance, because the default of that switch looks
// for a registered builder.
const QList<int> &MARLO::webSenderCodes()
{
    static const QList<int> codes{TRADE_TARN_MARKET_DRIVERS,          TRADE_TARN_MARKET_DETAIL,
                                  TRADE_TARN_MARKET_SINGLE_UPDATE,    TRADE_TARN_MARKET_MULTI_UPDATE,
                                  TRADE_TARN_MARKET_GUESS_FAV,        TRADE_TARN_MARKET_COMMENT,
                                  TRADE_TARN_MARKET_COMMIT_COMMENT,   TRADE_TARN_MARKET_SEARCH_SOFT,
                                  TRADE_TARN_MARKET_MOB_DEVICE_INFO,  TRADE_TARN_MARKET_COMMIT_COMMENT_REPLY,
                                  TRADE_TARN_MARKET_COMMENT_REPLY,    TRADE_TARN_MARKET_RECOMMEND,
                                  TRADE_LOVEBIZHI_MARKET_RECOMMEND,   TRADE_BACKEND_PHONE_TYPE_SEARCH,
                                  TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT, TRADE_BACKEND_PHONE_PICTURE_SEARCH,
                                  TRADE_BACKEND_DRIVER_SEARCH,        TRADE_BACKEND_DEVICE_INFO_COLLECT,
                                  TRADE_BACKEND_CP_MARKET};
    return codes;
}

// Picks the sender by code and gives it m_tManager as it stands at the time of the call. The
// storage set-up, the call-log import and the SMS and call-log backups take no arguments, so
// anything the caller passed with those codes is ignored.
void MARLO::sendAgentCommand(int code, const QStringList &args)
{
    RequestSender &s = m_requestSender;
    TManager *t = m_tManager;
    switch (code) {
    case TRADE_PHONE_ANDROID_CONTACT_DELETE: s.sendContactDelete(t, args); break;
    case TRADE_PHONE_ANDROID_CONTACT_STARRED: s.sendContactStarred(t, args); break;
    case TRADE_PHONE_ANDROID_GROUPS_UPDATE: s.sendGroupsUpdate(t, args); break;
    case TRADE_PHONE_ANDROID_GROUPS_DELETE: s.sendGroupsDelete(t, args); break;
    case TRADE_PHONE_ANDROID_CONTACT_UPDATE: s.sendContactUpdate(t, args); break;
    case TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION: s.sendSmsDelConversation(t, args); break;
    case TRADE_PHONE_ANDROID_SMS_DELETE: s.sendSmsDelete(t, args); break;
    case TRADE_PHONE_ANDROID_CALLLOGS_DELETE: s.sendCallLogsDelete(t, args); break;
    case TRADE_PHONE_ANDROID_CALL: s.sendCall(t, args); break;
    case TRADE_PHONE_ANDROID_SETWALLPAPER: s.sendSetWallPaper(t, args); break;
    case TRADE_PHONE_ANDROID_SETRINGTONE: s.sendSetRingTone(t, args); break;
    case TRADE_PHONE_ANDROID_GROUPS_INSERT: s.sendGroupsInsert(t, args); break;
    case TRADE_PHONE_ANDROID_CONTACT_INSERT: s.sendContactInsert(t, args); break;
    case TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO: s.sendContactNewPhoto(t, args); break;
    case TRADE_PHONE_ANDROID_INITSDCARD: s.sendInitSdcard(t); break;
    case TRADE_PHONE_ANDROID_DELETEMUSICFILE: s.sendDeleteMusicFile(t, args); break;
    case TRADE_PHONE_ANDROID_DELETEPICFILE: s.sendDeletePicFile(t, args); break;
    case TRADE_PHONE_ANDROID_CONTACT_DATA: s.sendContactData(t, args); break;
    case TRADE_PHONE_ANDROID_GROUPS_QUERY: s.sendGroupsQuery(t, args); break;
    case TRADE_PHONE_ANDROID_SMS_QUERY_THREADS: s.sendSmsQueryThreads(t, args); break;
    case TRADE_PHONE_ANDROID_SMS_QUERY: s.sendSmsQuery(t, args); break;
    case TRADE_PHONE_ANDROID_CALLLOGS_QUERY: s.sendCallLogsQuery(t, args); break;
    case TRADE_PHONE_ANDROID_SMS_SEND: s.sendSmsSend(t, args); break;
    // The restores read the folder the restore screen chose.
    case TRADE_PHONE_ANDROID_SMS_IMPORT: s.sendSmsImport(t, {args.value(0), importFilePath()}); break;
    // value(0) gives an empty text when the caller sent no arguments, where at(0) would be out of
    // range. Further arguments are not passed on. importFilePath() is read at the moment of
    // sending, so the folder has to be chosen before this command arrives.
    case TRADE_PHONE_ANDROID_CONTACT_IMPORT: s.sendContactImport(t, {args.value(0), importFilePath()}); break;
    case TRADE_PHONE_ANDROID_CALLLOGS_IMPORT: s.sendCallLogsImport(t); break;
    case TRADE_PHONE_ANDROID_SMS_BACKUP: s.sendSmsBackup(t); break;
    case TRADE_PHONE_ANDROID_CALLLOGS_BACKUP: s.sendCallLogsBackup(t); break;
    // The media senders take the record's code from the caller's arguments.
    case TRADE_PHONE_ANDROID_MEDIA_BACKUP: s.sendMediaBackup(t, args); break;
    case TRADE_PHONE_ANDROID_MEDIA_RESUME: s.sendMediaResume(t, args); break;
    case TRADE_PHONE_ANDROID_GETPIC_ORIGINAL:
        // The original-picture request shares the media backup sender and tells itself apart by
        // its own code, added as the last argument: [a, b] becomes [a, b, code]. The list is
        // copied first because args is const.
        s.sendMediaBackup(t, QStringList(args) << QString::number(TRADE_PHONE_ANDROID_GETPIC_ORIGINAL));
        break;
    case TRADE_PHONE_ANDROID_WIFI_INSTALL_APP: s.sendAppWifiInstall(t, args); break;
    case TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP: s.sendAPPWifiUninstall(t, args); break;
    default: break;
    }
}

void MARLO::sendWebCommand(int code, const QStringList &args)
{
    // The sink is fetched anew for each command, so a hook set later is picked up. It is null when
    // there is no hook or the hook returns null, and the cases below pass that null on to the
    // senders.
    WebRequestSink *web = shellSeams().webRequests ? shellSeams().webRequests() : nullptr;
    RequestSender &s = m_requestSender;
    switch (code) {
    case TRADE_TARN_MARKET_DETAIL: s.sendTarnSoftDetail(web, args); break;
    case TRADE_TARN_MARKET_SINGLE_UPDATE: s.sendTarnSingleUpdate(web, args); break;
    case TRADE_TARN_MARKET_MULTI_UPDATE: s.sendTarnMultiUpdate(web, args); break;
    case TRADE_TARN_MARKET_GUESS_FAV: s.sendTarnGuessFav(web, args); break;
    case TRADE_TARN_MARKET_RECOMMEND: s.sendTarnRecommend(web, args); break;
    case TRADE_LOVEBIZHI_MARKET_RECOMMEND: s.sendWallpaperRecommend(web, args); break;
    case TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT: s.sendBackendUnknownDeviceCommit(web, args); break;
    case TRADE_BACKEND_DRIVER_SEARCH: s.sendBackendDriverSearch(web, args); break;
    case TRADE_BACKEND_DEVICE_INFO_COLLECT: s.sendBackendDeviceInfoCollect(web, args); break;
    case TRADE_TARN_MARKET_DRIVERS: s.sendTarnDrivers(web, args); break;
    case TRADE_TARN_MARKET_COMMENT: s.sendTarnComment(web, args); break;
    case TRADE_TARN_MARKET_COMMIT_COMMENT: s.sendTarnCommitComment(web, args); break;
    case TRADE_TARN_MARKET_SEARCH_SOFT: s.sendTarnSearchSoft(web, args); break;
    case TRADE_TARN_MARKET_MOB_DEVICE_INFO: s.sendTarnDeviceInfo(web, args); break;
    case TRADE_TARN_MARKET_COMMIT_COMMENT_REPLY: s.sendTarnCommitCommentReply(web, args); break;
    case TRADE_TARN_MARKET_COMMENT_REPLY: s.sendTarnCommentReply(web, args); break;
    case TRADE_BACKEND_PHONE_TYPE_SEARCH: s.sendBackendPhoneTypeSearch(web, args); break;
    case TRADE_BACKEND_PHONE_PICTURE_SEARCH: s.sendBackendPhonePictureSearch(web, args); break;
    case TRADE_BACKEND_CP_MARKET: s.sendBackendCPMarket(web, args); break;
    // Both the sink and a builder for the code are needed here; if either is null the command ends
    // without a request. Codes with a case above never reach this lookup, so a builder registered
    // for one of them is not used on this path.
    default:
        // A web code without a sender of its own goes through its registered builder the same way.
        if (const WebRequestBuilder build = webRequestBuilder(code); web && build)
            web->send(build(args));
        break;
    }
}

// Carries out the dispatcher's window commands by calling the same slots that the rest of the
// program can call. The fixed "system" text selects the settings page, whatever arguments came
// with the command.
void MARLO::windowCommand(int code, const QStringList &args)
{
    switch (code) {
    case FEEDBACK_OPEN:
        slotOpenFeedBack();
        break;
    case USER_SETTING:
        slotOpenSetting(QStringLiteral("system"));
        break;
    case HOWTOGETWLANAPK_OPEN:
        slotOpenHowToGetWLANapkView();
        break;
    case HOWTOGETWLANAPK_HIDE:
        slotCloseHowToGetWLANapkView();
        break;
    case TRADE_VL_CONTACT_EDIT_WIDGET_SHOW:
        // The slot that shows the editor takes no arguments, so the contact's data travels
        // separately, as a notification sent before the window is brought up. The edit dialog
        // below works the same way.
        emit signalNotifyUI(true, MENTIONS_UI_SENDDATATO_EDITCONTACTINFO, args);
        slotEditContactInfoShow();
        break;
    case TRADE_VL_POPUPEDIT_DIALOG_SHOW:
        emit signalNotifyUI(true, MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG, args);
        slotPopUpEditDialogShow();
        break;
    default:
        break;
    }
}

// Puts a question to the user in the shared tip box. It returns at once and hands back no answer,
// so the caller must not go on as if the user had agreed. Without a tip box the question is
// dropped.
void MARLO::askConfirmation(int code, const QStringList &args, bool deleteLocal)
{
    if (!m_tipBox)
        return;
    // The position is worked out again for every question, because the main window may have moved
    // since the last one. frameGeometry() counts the window frame too, so the box is centred as a
    // whole.
    m_tipBox->move(centredOverWindow(m_tipBox->frameGeometry().size()));
    // The edit dialog's question is filled in before the box is shown, and deleteLocal plays no
    // part in it.
    if (code == MENTIONS_UI_SENDDATATO_POPUPEDITDIALOG) {
        m_tipBox->showTip(code, args);
        m_tipBox->show();
        return;
    }
    // For the other codes the box is shown first, and the delete-local choice is switched on
    // before showTip gets the texts. Keep this order when adding a step.
    m_tipBox->show();
    if (deleteLocal)
        m_tipBox->setDeleteLocalVisible(true);
    m_tipBox->showTip(code, args);
}

// Gives a reference to the stored chooser set through setFilesChooser. An empty std::function
// tests as false, which is how the code below decides on the real dialog.
MARLO::FilesChooser &filesChooser();

// Fills two sets of callbacks and turns them into the two command tables. Most callbacks capture
// this and read the managers only when a command arrives, so the managers have to exist before the
// first command, not before this call. The exceptions are m_player, m_songs and the screenshot
// hook: their values are copied now, so they must be set earlier.
void MARLO::buildRequestTables()
{
    DispatcherTargets d;
    d.sendAgent = [this](int code, const QStringList &args) { sendAgentCommand(code, args); };
    d.agentCodes = agentSenderCodes();
    d.sendWeb = [this](int code, const QStringList &args) { sendWebCommand(code, args); };
    d.webCodes = webSenderCodes();
    d.notifyUI = [this](bool error, int code, const QStringList &data) { emit signalNotifyUI(error, code, data); };
    d.respond = [this](bool error, int code, const QStringList &data) {
        emit signalResponseDataReady(error, code, data);
    };
    d.respondApps = [this](bool error, int code, const QList<STUAPPDETAILSINFO> &apps) {
        emit signalResponseAppQueryData(error, code, apps);
    };
    d.notifyFromUi = [this](qint64 code, const QStringList &args) { emit signalNotifyFromUi(code, args); };
    d.delTask = [this](const QList<STUDOWNLOAD> &tasks, bool withFiles) { emit signalDelTask(tasks, withFiles); };
    d.retry = [this](const STUDOWNLOAD &task) { emit signalRetry(task); };
    d.picPushRetry = [this](const STUDOWNLOAD &task) { emit signalPicPushRetry(task); };
    d.appUninstallRetry = [this](const STUDOWNLOAD &task) { emit signalAppUninstallRetry(task); };
    d.addDownloadTask = [this](const STUDOWNLOAD &task) { m_taskManager->addDownloadTask(task); };
    d.addUninstallTasks = [this](const QStringList &packages) { m_taskManager->addUninstallTasks(packages); };
    // The snapshot of the app list is taken when the question is asked, so the answer reflects the
    // apps known at that time and not those known when the table was built.
    d.installedStatus = [this](int kind, const QString &query) {
        m_marketManager->answerInstalledStatus(kind, query, allApps.snapshot());
    };
    d.window = [this](int code, const QStringList &args) { windowCommand(code, args); };
    d.requestKindData = [this](int page) { requestKindData(page); };
    d.refreshAllPhoneData = [this] { refreshAllPhoneData(); };
    d.changeDevice = [this] { slotCurrentAndriodDeviceChangedTo(STUUSBINFO()); };
    // Lets a row issue another command. It goes through requestData and not straight to the table,
    // so a code without a row still reaches the local queries.
    d.dispatch = [this](int code, const QStringList &args) { requestData(code, args); };
    d.showMention = [this](int code, const QStringList &args) { m_mentions->showMention(code, args); };
    d.writeMentionsSetting = [](const QString &value) { UserSetting().setCloseTipsSetting(value); };
    // The hook is copied once, here, so one set after this call is not seen. When there is none,
    // the target keeps its default value.
    if (shellSeams().startScreenshots)
        d.captureScreenshot = shellSeams().startScreenshots;
    d.search = [this](int code, const QString &tag, const QString &key) { m_searchManager->search(code, tag, key); };
    d.startContactBackup = [this](int code, const QStringList &args) { m_backUpManager->startBackup(code, args); };
    d.player = m_player;
    d.songs = m_songs;
    m_dispatcher = buildDispatcherTable(d);
    // The list pages' app moves: [page name, code].
    for (int code : {MOVE_APP_TO_SDCARD, MOVE_APP_TO_PHONE}) {
        // The lambda outlives both the loop and the local d, so it holds its own copies of code
        // and showMention. The code used is the one of the row, not the one in the second
        // argument. These rows must be added after the assignment above, which replaces the whole
        // table.
        m_dispatcher.add(code, 2, [this, code, show = d.showMention](const QStringList &args) {
            m_taskManager->addAppMoveTasks(requestedAppMoves(m_appModels, args.at(0), code, show));
        });
    }
    // A waiting app move taken back: [page name, package name].
    m_dispatcher.add(CANCEL_MOVE_APP, 2, [this](const QStringList &args) {
        // Only these two pages can take back a move; a request that names another page is ignored
        // without a message.
        if (args.at(0) == QLatin1String("softTotal") || args.at(0) == QLatin1String("softUpdate"))
            m_taskManager->cancelAppMove(args.at(1));
    });

    // The second table reuses dispatch, notifyUI and showMention from the first set, so a UI-side
    // request and a dispatcher command act through the same paths.
    UiRequestTargets u;
    u.dispatch = d.dispatch;
    u.notifyUI = d.notifyUI;
    u.respond = [](bool error, int code, const QStringList &data) { sendResponseDataReady(error, code, data); };
    u.ask = [this](int code, const QStringList &args, bool deleteLocal) { askConfirmation(code, args, deleteLocal); };
    u.showMention = d.showMention;
    u.showNotice = [this](const QString &title, const QString &text) { m_mentions->showTexts(title, text); };
    u.window = [this](int code, const QStringList &args) { uiWindowRequest(code, args); };
    // Unlike the screenshot hook, this one is looked up at each call, so it may be set or removed
    // after the tables are built. Without it the ids are dropped.
    u.setPictureIds = [](int code, const QStringList &ids) {
        if (shellSeams().setPictureIds)
            shellSeams().setPictureIds(code, ids);
    };
    u.copyToClipboard = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    u.chooseFolder = [this](const QString &title, const QString &start) { return chooseFolder(title, start); };
    u.chooseFile = [this](const QString &title, const QString &start, const QString &filter, int over) {
        QWidget *parent = this;
        Q_UNUSED(over);
        // The caption and the filter are looked up in the translations at run time by their UTF-8
        // text, and a text with no entry is shown unchanged. Cancelling gives an empty string.
        return QFileDialog::getOpenFileName(parent, tr(title.toUtf8().constData()), start,
                                            tr(filter.toUtf8().constData()));
    };
    // Returns only a name, empty on cancel; the dialog creates no file.
    u.chooseSaveFile = [this](const QString &title, const QString &start, const QString &filter) {
        return QFileDialog::getSaveFileName(this, tr(title.toUtf8().constData()), start,
                                            tr(filter.toUtf8().constData()));
    };
    // The views have to be created before m_views is read, since they may not exist yet. Only the
    // import path code leads to the restore window; every other code leads to the backup window.
    u.reshowView = [this](int code) {
        createBackupViews();
        reshowOverWindow(m_views[code == TRADE_VL_IMPORT_SETIMPORT_PATH ? RestoreView : BackupView]);
    };
    // The manager is checked at each call, so SMS commands that arrive before it is made are
    // dropped.
    u.smsWindows = [this](bool error, int code, const QStringList &args) {
        if (m_messageManager)
            m_messageManager->handleCommand(error, code, args);
    };
    u.chooseFiles = [this](const QString &title, const QString &start, const QString &filter) {
        if (filesChooser())
            return filesChooser()(title, start, filter);
        return QFileDialog::getOpenFileNames(this, tr(title.toUtf8().constData()), start,
                                             tr(filter.toUtf8().constData()));
    };
    u.installLocalFiles = [this](const QStringList &files) { m_taskManager->installLocalFiles(files); };
    u.cancelContactBackup = [this](int code, const QStringList &args) { m_backUpManager->cancelBackup(code, args); };
    u.startMediaTransfer = [this](int code, const QStringList &list) { startMediaTransfer(code, list); };
    // The table receives the address of the flag, not its value. That is why responseNotifyUI must
    // set m_uiRequestFlag before it dispatches.
    m_uiRequests = buildUiRequestTable(u, &m_uiRequestFlag);
}

// dx and dy are distances from the present position, not screen coordinates: with x() at 100 and
// dx at -5 the main window goes to 95. The pop-ups move by the same rule through moveView.
void MARLO::movePopupView(int code, int dx, int dy)
{
    switch (code) {
    case WIDGET_MOVE:
        move(x() + dx, y() + dy);
        break;
    case HOWTOGETWLANAPK_MOVE:
        moveView(m_views[WlanHelpView], dx, dy);
        break;
    case TRADE_VL_CONTACT_EDIT_WIDGET_MOVE:
        moveView(m_views[ContactEditorView], dx, dy);
        break;
    case TRADE_VL_POPUPEDIT_DIALOG_MOVE:
        moveView(m_views[EditDialogView], dx, dy);
        break;
    case TRADE_VL_OPERATEPOPUPTIPS_MOVE:
        moveView(m_views[OperationTipView], dx, dy);
        break;
    default:
        break;
    }
}

// For the main window the stored settings decide what closing means; the pop-ups are merely
// hidden, so they keep their state and can be shown again.
void MARLO::closeOrHideView(int code)
{
    switch (code) {
    case WIDGET_CLOSE: {
        // Both tests use this one copy of the settings. Mentions "0" asks the user first, whatever
        // sysClose says. Otherwise sysClose "0" minimises and any other value closes: mentions "1"
        // with sysClose "1" goes straight to the last branch.
        const SettingValues s = settingValues();
        if (s.mentions == QLatin1String("0")) {
            slotOpenCloseView();
        } else if (s.sysClose == QLatin1String("0")) {
            showMinimized();
        } else {
            // hide() comes first, so the window leaves the screen before close() runs closeEvent.
            hide();
            close();
        }
        break;
    }
    case TRADE_VL_CONTACT_EDIT_WIDGET_CLOSE:
        // A pop-up has no entry until it is first made, so a close request may find null here.
        if (m_views[ContactEditorView])
            m_views[ContactEditorView]->hide();
        break;
    case TRADE_VL_POPUPEDIT_DIALOG_CLOSE:
        if (m_views[EditDialogView])
            m_views[EditDialogView]->hide();
        break;
    case TRADE_VL_OPERATEPOPUPTIPS_CLOSE:
        if (m_views[OperationTipView])
            m_views[OperationTipView]->hide();
        break;
    default:
        break;
    }
}

// Works only on a view that already exists; for one not yet made it returns quietly, so callers
// that need the window must create it beforehand.
void MARLO::togglePopupView(PopupView which)
{
    QQuickView *view = m_views[which];
    if (!view)
        return;
    if (view->isVisible()) {
        view->hide();
    } else {
        // Centred before it is shown, so that it does not appear at its old place and then jump.
        // This also means that a position the user dragged it to is lost once it is hidden and
        // toggled back.
        centreOverWindow(view);
        view->show();
    }
}

void MARLO::startFeedbackClose()
{
    if (!m_views[FeedbackView])
        return;
    auto *slide = new FeedbackClose;  // deletes itself after the last frame
    // The signal is connected and the widget set before start(), because the thread may run at
    // once and its report could otherwise be missed. The pointer is not kept, since the object
    // deletes itself.
    connect(slide, &FeedbackClose::signalFeedbackMoveOver, this, &MARLO::signalNotifyUI);
    slide->setWidget(m_views[FeedbackView]);
    slide->start(QThread::InheritPriority);
}

// Runs the row for the code with the flag placed where the table can read it, as the rows receive
// only the arguments. A code without a row has no effect.
void MARLO::responseNotifyUI(bool flag, int code, QStringList args)
{
    // Requests can nest: a file dialog opened by a row runs its own event loop, in which another
    // request may arrive. The earlier flag is put back so that the outer row still sees its own:
    // with true outside and false inside, it is true again afterwards.
    const bool outer = m_uiRequestFlag;
    m_uiRequestFlag = flag;
    m_uiRequests.dispatch(code, args);
    m_uiRequestFlag = outer;
}

void MARLO::uiWindowRequest(int code, const QStringList &args)
{
    // The index must be checked by the caller, as at() does not allow one out of range. Text that
    // is not a whole number gives 0, so a malformed distance means no movement along that axis.
    auto intAt = [&args](int i) { return args.at(i).toInt(); };
    switch (code) {
    // Window actions.
    case WIDGET_MIN:
        showMinimized();
        break;
    case WIDGET_MAX:
        toggleMaximise();
        break;
    case WIDGET_CLOSE:
    case TRADE_VL_CONTACT_EDIT_WIDGET_CLOSE:
    case TRADE_VL_POPUPEDIT_DIALOG_CLOSE:
    case TRADE_VL_OPERATEPOPUPTIPS_CLOSE:
        closeOrHideView(code);
        break;
    case WIDGET_MOVE:
    case HOWTOGETWLANAPK_MOVE:
    case TRADE_VL_CONTACT_EDIT_WIDGET_MOVE:
    case TRADE_VL_POPUPEDIT_DIALOG_MOVE:
    case TRADE_VL_OPERATEPOPUPTIPS_MOVE:
        // Both distances are needed; a shorter list leaves the window where it is.
        if (args.size() >= 2)
            movePopupView(code, intAt(0), intAt(1));
        break;
    case TRADE_VL_FEEDBACK_MOVE:
        // The feedback window sends fractions: truncate towards zero.
        if (args.size() >= 2)
            moveView(m_views[FeedbackView], int(args.at(0).toDouble()), int(args.at(1).toDouble()));
        break;
    case TRADE_VL_BACKUP_MOVE:
    case TRADE_VL_Restore_MOVE:
    case TRADE_VL_SETTING_MOVE:
    case APP_UI_VL_CLOSE_MOVE:
        if (args.size() >= 2) {
            // The close prompt is the last choice of the chain, so a move code added to the cases
            // above needs its own test here or it would move the prompt.
            const PopupView which = code == TRADE_VL_BACKUP_MOVE    ? BackupView
                                    : code == TRADE_VL_Restore_MOVE ? RestoreView
                                    : code == TRADE_VL_SETTING_MOVE ? SettingsView
                                                                    : ClosePromptView;
            moveView(m_views[which], intAt(0), intAt(1));
        }
        break;
    case TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE:
        // togglePopupView ignores a view that does not exist, so without this call the first
        // request could do nothing.
        createBackupViews();
        togglePopupView(BackupView);
        break;
    case TRADE_VL_IMPORT_WINDOW_OPEN_OR_CLOSE:
        createBackupViews();
        togglePopupView(RestoreView);
        break;
    case TRADE_VL_OPERATEPOPUPTIPS_SHOW:
        slotOperatePopUpTipsShow();
        break;
    case TRADE_VL_SETTING_WINDOW_FEDDBACK_HIDE:
        startFeedbackClose();
        break;

    default:
        break;
    }
}

// Takes the close prompt's answer as one text of two parts split by a comma, stores both choices
// and then acts on the first. "true,true" stores sysClose "0" and mentions "1": the window is
// minimised, and the next close minimises it again without asking.
void MARLO::slotConfirm(QVariant answer)
{
    const QStringList parts = answer.toString().split(QLatin1Char(','));
    // value() gives an empty text for a missing part. That matches neither word below, so the
    // setting concerned keeps its old value.
    const QString closing = parts.value(0);
    const QString prompt = parts.value(1);
    // The two parts are stored in opposite senses: "false" here becomes "1", while "false" in the
    // second part becomes "0". contains() is used, so extra characters around the word do no harm.
    if (closing.contains(QLatin1String("false")))
        changeSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("1"));
    else if (closing.contains(QLatin1String("true")))
        changeSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("0"));
    if (prompt.contains(QLatin1String("false")))
        changeSetting("MENTIONS", &SettingValues::mentions, QStringLiteral("0"));
    else if (prompt.contains(QLatin1String("true")))
        changeSetting("MENTIONS", &SettingValues::mentions, QStringLiteral("1"));

    // Read back from the settings and not from the answer, so that an answer without a usable
    // first part follows the choice stored earlier.
    if (settingValues().sysClose == QLatin1String("0")) {
        showMinimized();
    } else {
        hide();
        close();
    }
}

// An empty result list is reported through the error flag, so the screens learn that the search
// has ended even when nothing was found.
void MARLO::slotAllFinish(const QStringList &results)
{
    emit signalNotifyUI(results.isEmpty(), SEARCH_UI_MANAGER_FINISH, results);
}

void MARLO::slotContactSearch(int code, const QString &tag, const QStringList &items)
{
    // Builds one bracketed text from the items: "x" and "y" give "[x,y]". No quotes are added, so
    // each item goes in as it stands. With no items the text is empty, not "[]", and the error
    // flag is set.
    const QString list = items.isEmpty() ? QString() : QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    emit signalResponseDataReady(items.isEmpty(), code, {tag, list});
}

// Goes out as a notification, whereas slotContactSearch sends its result as an answer.
void MARLO::slotRecieveHtml(bool error, int code, QStringList texts)
{
    emit signalNotifyUI(error, code, texts);
}
