// The main window's QML host view and its separate QML windows: building, showing, placing, hiding.
#include "app/marlo.h"

#include "app/operationtipbox.h"
#include "app/screennotices.h"
#include "app/shellseams.h"
#include "contacts/searchmanager.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/filehelpers.h"
#include "platform/desktopopen.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>

#include <memory>

namespace {

// How long after the main view was made its pages are made when it has drawn nothing by then
// (a window started out of sight): nobody waits for them, but they must hear the phone's notices.
constexpr int pagesWithoutFrameMs = 3000;

// The fixed properties of one separate QML window, read once by createPopupView when that window
// is built.
struct ViewSpec
{
    const char *source;
    int width;   // 0: the QML root's own size
    int height;
    Qt::WindowFlags flags;
    bool sizeRootToView;  // the backup and restore views keep the view's default modes
    bool titled;          // the feedback view gets no title
};

const ViewSpec &viewSpec(MARLO::PopupView which)
{
    // Rows are found by position alone, so they must stand in the order of the PopupView values. A
    // new view needs its value and its row at the same place, or every later view would load its
    // neighbour's QML.
    static const ViewSpec specs[MARLO::PopupViewCount] = {
        {"qrc:/UI/qml/backup/BackUp.qml", 408, 318, Qt::Dialog | Qt::FramelessWindowHint, false, true},
        {"qrc:/UI/qml/backup/Restore.qml", 408, 318, Qt::Dialog | Qt::FramelessWindowHint, false, true},
        {"qrc:/UI/qml/usersetting/MetionsSettings.qml", 570, 355, Qt::Dialog | Qt::FramelessWindowHint, true, true},
        {"qrc:/UI/qml/usersetting/CloseAppTips.qml", 354, 214, Qt::FramelessWindowHint, true, true},
        {"qrc:/UI/qml/feedback/FeedBack.qml", 507, 580, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint, true,
         false},
        {"qrc:/UI/qml/global/IHowToGetWLANapk.qml", 530, 348, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint,
         true, true},
        {"qrc:/UI/qml/global/editContactInfo/EditContactInfo.qml", 0, 0, Qt::FramelessWindowHint, true, true},
        {"qrc:/UI/qml/global/editContactInfo/IPopUpEditDialog.qml", 0, 0, Qt::FramelessWindowHint, true, true},
        {"qrc:/UI/qml/icontrol/IOperatePopUpTips.qml", 0, 0, Qt::FramelessWindowHint, true, true},
    };
    return specs[which];
}

MARLO::FolderChooser &folderChooser()
{
    // Built on the first call and returned by reference, so that setFolderChooser can replace it
    // in place. While it is empty, chooseFolder uses Qt's own dialog.
    static MARLO::FolderChooser chooser;
    return chooser;
}

// Q_ARG(QVariant, ...) needs an argument whose type is exactly QVariant, which is how QML
// functions take their parameters; a plain QString would not compile there.
QVariant text(const QString &value)
{
    return QVariant(value);
}

QString folderInEffect(const QString &setting, const QString &configured)
{
    return settingFolder(setting, configured);
}

} // namespace

// Passing an empty chooser brings Qt's folder dialog back.
void MARLO::setFolderChooser(const FolderChooser &chooser)
{
    folderChooser() = chooser;
}

// The virtual geometry covers all screens joined together. With two 1920x1080 screens side by side
// it is 3840x1080, and a 408x318 view gets ((3840 - 408) / 2, (1080 - 318) / 2) = (1716, 381).
QPoint MARLO::centredOnDesktop(const QSize &size)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    return QPoint((desktop.width() - size.width()) / 2, (desktop.height() - size.height()) / 2);
}

// Centre of the main window less half the view. For a window at (100, 50) of 1000x600 and a
// 354x214 view: x = 100 + 500 - 177 = 423, y = 50 + 300 - 107 = 243.
QPoint MARLO::centredOverWindow(const QSize &size) const
{
    return QPoint(x() + width() / 2 - size.width() / 2, y() + height() / 2 - size.height() / 2);
}

// Created on the first call, and both signals are connected in the same step, so each signal is
// passed on once however often this is called. The object is also the connections' context, which
// ends them when it is destroyed.
ScreenNotices *MARLO::screenNotices()
{
    if (!m_screenNotices) {
        m_screenNotices = new ScreenNotices(this);
        connect(this, &MARLO::signalNotifyUI, m_screenNotices, [this](bool error, int code, const QStringList &data) {
            m_screenNotices->pass(ScreenNotices::Notice, error, code, data);
        });
        connect(this, &MARLO::signalResponseDataReady, m_screenNotices,
                [this](bool error, int code, const QStringList &data) {
                    m_screenNotices->pass(ScreenNotices::Answer, error, code, data);
                });
    }
    return m_screenNotices;
}

// Builds the main view in a fixed order: recording first, then the models, then the QML, then the
// start-up questions. The first call to screenNotices() here creates the object that eventFilter
// and makePages later use through the bare pointer.
void MARLO::slotUiShow()
{
    // What the screens hear from now on is kept for the pages made after the first frame.
    screenNotices()->startRecording();
    m_mainView = new QQuickWidget(this);
    QQmlContext *context = m_mainView->rootContext();
    // The models must be in the context before setSource, because the QML evaluates its bindings
    // while it loads and would find the names undefined. Names and models are paired by index, so
    // both lists must keep the same order.
    for (size_t i = 0; i < m_listModels.size(); ++i)
        context->setContextProperty(QString::fromLatin1(listModelNames()[i]), m_listModels[i]);
    context->setContextProperty(QStringLiteral("MySearchModel"), m_searchManager->hitsModel());
    m_mainView->setSource(QUrl(QStringLiteral("qrc:/UI/qml/main.qml")));
    m_mainView->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_mainView->setMinimumSize(size());
    m_mainView->setGeometry(0, 0, width(), height());
    // The view paints its whole area itself, so Qt need not erase the background first, which
    // would flicker.
    m_mainView->setAttribute(Qt::WA_OpaquePaintEvent);
    m_mainView->setAttribute(Qt::WA_NoSystemBackground);
    m_mainView->setWindowTitle(mainWindowTitle);
    m_mainView->show();

    if (shellSeams().applyStartWithSystem)
        shellSeams().applyStartWithSystem();
    // One box at a time: the association question waits for a start without notices.
    if (!showStartupNotices())
        promptApkAssociation();

    // The other pages and the backup and restore windows are made once the window's first frame
    // is on the screen: the scene's first rendering, then the paint that puts it in the window.
    // A window that is never drawn gets them a while later all the same.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = connect(m_mainView->quickWindow(), &QQuickWindow::afterRendering, this, [this, firstFrame] {
        // The signal comes with every rendered frame, so the first call ends the connection. The
        // lambda needs its own connection handle, which exists only after connect has returned;
        // the shared holder lets it read the handle then.
        disconnect(*firstFrame);
        // The filter is not needed if the timer below has already made the pages. Otherwise it
        // waits for the paint that follows this rendering.
        if (!m_pagesMade)
            m_mainView->installEventFilter(this);
    }, Qt::DirectConnection);
    // This timer is not cancelled when the first frame comes in time; makePages then finds the
    // work done and returns.
    QTimer::singleShot(pagesWithoutFrameMs, this, &MARLO::makePages);

    if (!m_versionIds.isEmpty())
        emit signalNotifyUI(false, CommandCode::APP_NEW_VERSION_SHOW, m_versionIds);

    // winId() creates the native window if there is none yet, so the registration gets a real
    // handle.
    if (shellSeams().registerDeviceNotifications)
        shellSeams().registerDeviceNotifications(quintptr(winId()));
}

// Watches the main view for one paint event. The filter runs before the widget handles the event,
// and the base class result lets the paint go on, so the pages cannot be made here directly: the
// zero timer runs them once control is back in the event loop.
bool MARLO::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainView && event->type() == QEvent::Paint) {
        // The first frame goes to the screen as this paint ends: the pages are made right after it,
        // and what the screens are told until then waits for them.
        m_mainView->removeEventFilter(this);
        // The timer set in slotUiShow may have fired between the rendering and this paint; the
        // pages are then made and nothing must be held any more.
        if (!m_pagesMade) {
            m_screenNotices->hold();
            QTimer::singleShot(0, this, &MARLO::makePages);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Reached from two timers, the one after the first paint and the one for a window without a frame;
// whichever comes first does the work and the other returns at the test.
void MARLO::makePages()
{
    if (m_pagesMade || !m_mainView)
        return;
    m_pagesMade = true;
    // On the path through eventFilter the notices are held already; on the other path this is the
    // first hold. The release must follow the QML call, since the new pages can hear nothing
    // before they exist.
    m_screenNotices->hold();
    if (QObject *root = m_mainView->rootObject())
        QMetaObject::invokeMethod(root, "makePages");
    m_screenNotices->release();
    // Left to a later turn of the event loop, so the window can handle input and painting between
    // the two pieces of work.
    QTimer::singleShot(0, this, &MARLO::createBackupViews);
}

// Both windows are made here together, so testing the backup view answers for the pair. Each path
// notice follows the creation of its own view, whose QML must be loaded to receive it.
void MARLO::createBackupViews()
{
    if (m_views[BackupView])
        return;
    ensurePopupView(BackupView, true);
    emit signalNotifyUI(false, CommandCode::TRADE_VL_BACKUP_SETBACUP_PATH, QStringList{defaultBackupFolder()});

    ensurePopupView(RestoreView, true);
    emit signalNotifyUI(false, CommandCode::TRADE_VL_IMPORT_SETIMPORT_PATH, QStringList{latestBackupFolder()});
    responseNotifyUI(false, CommandCode::TRADE_UIREQUEST_GETBACUP_RECORD, QStringList{QStringLiteral("0")});
}

// Joins all notices into one box, one per line, and returns true only if the box was shown, which
// tells slotUiShow to leave out the association question.
bool MARLO::showStartupNotices()
{
    const QStringList notices = startupNotices();
    if (notices.isEmpty() || !shellSeams().showConfirmationBox)
        return false;
    shellSeams().showConfirmationBox(txtStartupNotice, notices.join(QLatin1Char('\n')), startupNoticeTipCode);
    return true;
}

void MARLO::promptApkAssociation()
{
    if (!shellSeams().apkAssociationInPlace || shellSeams().apkAssociationInPlace())
        return;
    // Only the exact value "0" leads to the question; any other value, an empty one included,
    // suppresses it.
    if (settingValues().fileAssations != QLatin1String("0") || !shellSeams().showConfirmationBox)
        return;
    shellSeams().showConfirmationBox(txtAssociateApk, txtAssociateApkQuestion, 90020);
}

// Builds a view without showing or placing it. The format and flags are set before the window is
// first shown, and the QML is loaded before the size is settled, because some views take their
// size from the root item.
QQuickView *MARLO::createPopupView(PopupView which)
{
    const ViewSpec &spec = viewSpec(which);
    auto *view = new QQuickView;  // top-level, no parent; see the destructor
    QSurfaceFormat format = view->format();
    // A transparent colour shows what lies behind the window only if its surface has an alpha
    // channel, and the format must be set before that surface is created.
    format.setAlphaBufferSize(8);
    view->setFormat(format);
    view->setColor(Qt::transparent);
    if (spec.titled)
        view->setTitle(mainWindowTitle);
    if (spec.sizeRootToView)
        view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setFlags(spec.flags);
    view->setModality(Qt::ApplicationModal);
    view->setSource(QUrl(QString::fromLatin1(spec.source)));
    QSize size(spec.width, spec.height);
    // QSize::isEmpty() is true when either side is 0 or less, so the 0, 0 rows land here.
    // Fractions are cut, so a root 400.5 wide gives 400; if the QML did not load there is no root,
    // and 1x1 stands in.
    if (size.isEmpty()) {
        QQuickItem *root = view->rootObject();
        size = root ? QSize(int(root->width()), int(root->height())) : QSize(1, 1);
    }
    view->resize(size);
    // Equal minimum and maximum sizes keep the user from resizing the window.
    view->setMinimumSize(size);
    view->setMaximumSize(size);
    return view;
}

// Returns the existing view or creates it on first need. The centring flag counts only at
// creation: a view that exists is returned where it stands, and showing it is left to the caller.
QQuickView *MARLO::ensurePopupView(PopupView which, bool centreOnDesktop)
{
    if (!m_views[which]) {
        m_views[which] = createPopupView(which);
        if (centreOnDesktop)
            m_views[which]->setPosition(centredOnDesktop(m_views[which]->size()));
    }
    return m_views[which];
}

void MARLO::centreOverWindow(QWindow *view)
{
    view->setPosition(centredOverWindow(view->size()));
}

// show() does nothing to a window that is already visible, so it is hidden first and comes up
// anew.
void MARLO::reshowOverWindow(QWindow *view)
{
    view->hide();
    centreOverWindow(view);
    view->show();
}

// Moves by an offset, not to a position: a view at (300, 200) moved by (5, -3) ends at (305, 197).
// A null view is ignored.
void MARLO::moveView(QWindow *view, int dx, int dy)
{
    if (view)
        view->setPosition(view->x() + dx, view->y() + dy);
}

// The QML root's signals are connected once, when the view is created; connecting on each open
// would run the slots several times per click. The values are sent on every open, so the window
// shows the settings as they are now.
void MARLO::slotOpenSetting(QString page)
{
    if (!m_views[SettingsView]) {
        QQuickView *view = ensurePopupView(SettingsView, true);
        m_settingsRoot = view->rootObject();
        if (m_settingsRoot) {
            // Signals declared in QML are known only at run time, so they are connected by name. A
            // wrong name or signature still compiles and shows up only as a warning when it runs.
            connect(m_settingsRoot, SIGNAL(signalVlSettingButtonClicked(QString)), this, SLOT(slotOpenDialog(QString)));
            connect(m_settingsRoot, SIGNAL(signalVlSettingOpenFilePath(QString)), this,
                    SLOT(slotOpenFileDialog(QString)));
            connect(m_settingsRoot, SIGNAL(signalSaveSetting(QVariant)), this, SLOT(slotCollectSettingsInfo(QVariant)));
            connect(m_settingsRoot, SIGNAL(signalResloveDefalut()), this, SLOT(slotResloveDefalut()));
            connect(m_settingsRoot, SIGNAL(signalCancelDestory()), view, SLOT(hide()));
        }
    }
    if (m_settingsRoot) {
        const SettingValues s = settingValues();
        const SysInfoPaths &p = sysInfoPaths();
        QMetaObject::invokeMethod(m_settingsRoot, "vlCurrentPage", Q_ARG(QVariant, text(page)));
        QMetaObject::invokeMethod(m_settingsRoot, "vlGetDefalutPath",
                                  Q_ARG(QVariant, text(folderInEffect(s.dlAppDir, p.dlAppDir))),
                                  Q_ARG(QVariant, text(folderInEffect(s.backupDir, p.backupDir))),
                                  Q_ARG(QVariant, text(folderInEffect(s.dlPicDir, p.dlPicDir))),
                                  Q_ARG(QVariant, text(folderInEffect(s.screenshotDir, p.screenshotDir))));
        // These arguments are all strings matched by position, so two exchanged ones would go
        // unnoticed; their order must follow the parameters of the QML function.
        QMetaObject::invokeMethod(m_settingsRoot, "vlGetDefalutPathOfMetion", Q_ARG(QVariant, text(s.delSmsThread)),
                                  Q_ARG(QVariant, text(s.delSmsRecord)), Q_ARG(QVariant, text(s.delContact)),
                                  Q_ARG(QVariant, text(s.delSoft)), Q_ARG(QVariant, text(s.delDownloadSig)),
                                  Q_ARG(QVariant, text(s.delDownloadAll)), Q_ARG(QVariant, text(s.fileAssations)));
        QMetaObject::invokeMethod(m_settingsRoot, "vlGetDefalutPathOfSystem", Q_ARG(QVariant, text(s.sysClose)),
                                  Q_ARG(QVariant, text(s.associations)), Q_ARG(QVariant, text(s.bootAuto)),
                                  Q_ARG(QVariant, text(s.installChoose)), Q_ARG(QVariant, text(s.mentions)));
        // Unlike vlGetDefalutPath above, this passes the configured folders alone, without the
        // user's settings applied.
        QMetaObject::invokeMethod(m_settingsRoot, "vlresloveDefalutPath", Q_ARG(QVariant, text(p.dlAppDir)),
                                  Q_ARG(QVariant, text(p.backupDir)), Q_ARG(QVariant, text(p.dlPicDir)),
                                  Q_ARG(QVariant, text(p.screenshotDir)));
    }
    reshowOverWindow(m_views[SettingsView]);
}

// Returns an empty string when the user cancels. Backslashes become slashes, so D:\a\b is returned
// as D:/a/b.
QString MARLO::chooseFolder(const QString &caption, const QString &startFolder)
{
    QString folder = folderChooser() ? folderChooser()(caption, startFolder)
                                     : QFileDialog::getExistingDirectory(
                                           this, caption, startFolder,
                                           QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

// Finds the clicked button's row, lets the user pick a folder and hands it to the row's QML
// function. An unknown name matches no row and changes no folder, but the settings window is still
// brought back over the main window.
void MARLO::slotOpenDialog(QString which)
{
    struct Row
    {
        const char *which;
        const QString *caption;
        // A pointer to the member, not its value: the table is built once, while the start folder
        // is read at each click and so follows later changes of the paths. The caption is a
        // pointer for the same reason.
        QString SysInfoPaths::*start;
        const char *qmlFunction;
    };
    static const Row rows[] = {
        {"downLoad", &txtChooseDownloadDir, &SysInfoPaths::downloadDir, "vlTextSettingDownLoad"},
        {"backUp", &txtChooseBackupDir, &SysInfoPaths::backupDir, "vlTextSettingBak"},
        {"wallPaper", &txtChooseWallpaperDir, &SysInfoPaths::dlPicDir, "vlTextSettingWallPaper"},
        {"screenshot", &txtChooseScreenshotDir, &SysInfoPaths::screenshotDir, "vlTextSettingScreenShot"},
    };
    for (const Row &row : rows) {
        if (which != QLatin1String(row.which))
            continue;
        const QString folder = chooseFolder(*row.caption, sysInfoPaths().*row.start);
        // A cancelled dialog keeps the folder the settings window shows, and the backup folder.
        if (!folder.isEmpty()) {
            if (m_settingsRoot)
                QMetaObject::invokeMethod(m_settingsRoot, row.qmlFunction, Q_ARG(QVariant, text(folder)));
            // The backup folder takes effect at once and the backup window is told. The other
            // three are only shown in the settings window here.
            if (which == QLatin1String("backUp")) {
                setBackupPath(folder);
                emit signalNotifyUI(false, CommandCode::TRADE_VL_BACKUP_SETBACUP_PATH, QStringList{folder});
            }
        }
        break;
    }
    if (m_views[SettingsView])
        reshowOverWindow(m_views[SettingsView]);
}

// Opens the folder in effect at the moment of the click, not one that was picked in the window but
// not saved yet.
void MARLO::slotOpenFileDialog(QString which)
{
    const SettingValues s = settingValues();
    const SysInfoPaths &p = sysInfoPaths();
    QString folder;
    if (which == QLatin1String("opendownLoad"))
        folder = folderInEffect(s.dlAppDir, p.dlAppDir);
    else if (which == QLatin1String("openbackUp"))
        folder = folderInEffect(s.backupDir, p.backupDir);
    else if (which == QLatin1String("openwallPaper"))
        folder = folderInEffect(s.dlPicDir, p.dlPicDir);
    else if (which == QLatin1String("openscreenshot"))
        folder = folderInEffect(s.screenshotDir, p.screenshotDir);
    openLocalPath(folder);
}

// The window is only hidden, so the next slotOpenSetting reuses it and fills it again.
void MARLO::slotCollectSettingsInfo(QVariant info)
{
    if (m_views[SettingsView])
        m_views[SettingsView]->hide();
    if (shellSeams().saveSettings)
        shellSeams().saveSettings(info);
}

void MARLO::slotResloveDefalut()
{
    if (shellSeams().restoreDefaultSettings)
        shellSeams().restoreDefaultSettings();
}

// Follows the pattern of slotOpenSetting: connections once, values on every open, and the values
// go in before the window is shown.
void MARLO::slotOpenCloseView()
{
    if (!m_views[ClosePromptView]) {
        QQuickView *view = ensurePopupView(ClosePromptView, true);
        m_closePromptRoot = view->rootObject();
        if (m_closePromptRoot) {
            connect(m_closePromptRoot, SIGNAL(signalCloseVLapp()), view, SLOT(hide()));
            connect(m_closePromptRoot, SIGNAL(signalConfirm(QVariant)), this, SLOT(slotConfirm(QVariant)));
        }
    }
    if (m_closePromptRoot) {
        const SettingValues s = settingValues();
        QMetaObject::invokeMethod(m_closePromptRoot, "setDefault", Q_ARG(QVariant, text(s.sysClose)),
                                  Q_ARG(QVariant, text(s.mentions)));
    }
    centreOverWindow(m_views[ClosePromptView]);
    m_views[ClosePromptView]->show();
}

void MARLO::slotOpenFeedBack()
{
    if (!m_views[FeedbackView]) {
        QQuickView *view = ensurePopupView(FeedbackView, true);
        m_feedbackRoot = view->rootObject();
        if (m_feedbackRoot)
            connect(m_feedbackRoot, SIGNAL(signalsendFeedBack(QString)), this, SLOT(slotSendFeedBack(QString)));
    }
    QQuickView *view = m_views[FeedbackView];
    // Replaces the centring done at creation: 200 pixels right of the main window's left edge,
    // level with its top. A main window at (100, 50) puts the view at (300, 50).
    view->setPosition(x() + 200, y());
    view->hide();
    view->show();
    emit signalNotifyUI(false, CommandCode::TRADE_VL_FEEDBACK_OPEN_OVER, QStringList{QString()});
}

void MARLO::slotSendFeedBack(QString text)
{
    if (shellSeams().sendFeedback)
        shellSeams().sendFeedback(text);
}

void MARLO::slotOpenHowToGetWLANapkView()
{
    // No centring is asked for at creation because the next line places the view on every open.
    QQuickView *view = ensurePopupView(WlanHelpView, false);
    view->setPosition(centredOnDesktop(view->size()));
    view->hide();
    view->show();
}

void MARLO::slotCloseHowToGetWLANapkView()
{
    if (m_views[WlanHelpView])
        m_views[WlanHelpView]->hide();
}

void MARLO::slotEditContactInfoShow()
{
    if (!m_views[ContactEditorView]) {
        ensurePopupView(ContactEditorView, true);
        return;
    }
    centreOverWindow(m_views[ContactEditorView]);
    m_views[ContactEditorView]->show();
}

void MARLO::slotPopUpEditDialogShow()
{
    if (!m_views[EditDialogView]) {
        ensurePopupView(EditDialogView, true);
        return;
    }
    centreOverWindow(m_views[EditDialogView]);
    m_views[EditDialogView]->show();
}

void MARLO::slotOperatePopUpTipsShow()
{
    QQuickView *view = ensurePopupView(OperationTipView, true);
    centreOverWindow(view);
    view->show();
}

// Used by resetPhoneState when the phone changes or its data is read anew. The views are hidden
// and not deleted, so the pointers in m_views stay valid; views not named here stay as they are.
void MARLO::hidePopupViews()
{
    if (m_views[RestoreView])
        m_views[RestoreView]->hide();
    // The backup view is made some time after the start, so it may not exist yet. If it does, it
    // gets its notice before it disappears.
    if (m_views[BackupView]) {
        emit signalNotifyUI(false, CommandCode::TRADE_BACKUPINIT, QStringList{QString()});
        m_views[BackupView]->hide();
    }
    for (PopupView which : {FeedbackView, SettingsView, ContactEditorView}) {
        if (m_views[which])
            m_views[which]->hide();
    }
    if (shellSeams().closeSmsWindows)
        shellSeams().closeSmsWindows();
    // Both notices go out on every call, whether or not an export view is open, since this code
    // keeps no pointer to one.
    emit signalNotifyUI(false, CommandCode::TRADE_IMAGE_PHOTOEXPORT, QStringList{QString()});
    emit signalNotifyUI(false, CommandCode::TRADE_AUDIO_EXPORT, QStringList{QString()});
}
