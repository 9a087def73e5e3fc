// The main window: start-up of its views, notifications to every QML window, the separate windows,
// the tray, and the close and quit paths (with a loopback server standing in for the phone agent).
#include "agent/reply/resultstores.h"
#include "agent/request/apcloseserver.h"
#include "app/appstartup.h"
#include "app/datainterface.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "app/usersetting.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "device/cping.h"
#include "media/adbmediapull.h"
#include "platform/desktopopen.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

using namespace CommandCode;

namespace {

// Stands in for the phone agent: records what each connection wrote and answers it.
class LoopbackAgent : public QObject
{
    Q_OBJECT
public:
    // Port 0 lets the system choose a free port, so parallel runs do not collide. port() gives the
    // chosen number afterwards.
    LoopbackAgent()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                // The socket is the connection's context, so the handler goes away together with
                // the socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A message may arrive in pieces, so the bytes are collected and the answer is
                    // sent only when the last byte so far is "$". The buffer is shared by all
                    // connections of this agent.
                    received += socket->readAll();
                    if (received.endsWith('$'))
                        socket->write("{\"state\":\"success\"}$");
                });
                // The server would otherwise own the socket until it is destroyed itself.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    // Counted in the newConnection handler, so the number rises only while the event loop of the
    // test's thread runs.
    int connections = 0;
    QByteArray received;

private:
    QTcpServer m_server;
};

// The spied signals carry the error flag, the code and the texts in that order, so index 1 is the
// code.
QStringList codesOf(const QSignalSpy &spy)
{
    QStringList codes;
    for (const QList<QVariant> &call : spy)
        codes << call.at(1).toString();
    return codes;
}

// Runs the application's event loop until it is told to quit (0) or the bound runs out (2).
// The application's own loop, because a quit refuses every later local loop.
int waitForQuit(int msecs)
{
    // The timer is local: when a quit comes first it is destroyed on return and cannot end a later
    // loop.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    bound.start(msecs);
    // The exit code tells the cases apart. A quit gives 0, the timer gives 2.
    return QCoreApplication::exec();
}

} // namespace

// All tests share one window and run in the order of their declaration. startUpBuildsTheViews()
// has to come before the others, because it waits for the backup window, which later tests use
// without a null check. init() and cleanup() reset the phone, the window and the pop-ups between
// tests, but not the stored settings; a test that changes a setting puts it back itself.
class MarloWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpBuildsTheViews();
    void notificationsReachMainAndPopupInOrder();
    void everySeparateWindow_data();
    void everySeparateWindow();
    void settingsOpenOnceAndRefresh();
    void settingsSaveCarriesAFolderWithAComma();
    void folderDialogs();
    void openFolderInFileManager_data();
    void openFolderInFileManager();
    void closeButtonAsksFirstThenConfirmStores();
    void feedbackOpensBesideTheWindowAndSlidesAway();
    void contactEditorIsMadeHiddenThenShown();
    void hidePopupViewsLeavesTheOthers();
    void backupViewToggles();
    void trayActivation_data();
    void trayActivation();
    void smallWindowServices();
    void adbPictureWorkerFollowsTheWindow();
    void lostWlanLinkDropsThePhone();
    void closeWithoutPhoneSendsNothing();
    void closeWithPhoneTellsTheAgent();
    void closeToQuitWaitsForBothUploads();
    void trayQuitEndsAtOnceWithoutCloseRequest();

private:
    // The key and the field must belong to the same setting. A failing QCOMPARE leaves only this
    // helper, so the calling test runs on after it.
    void setSetting(const char *key, QString SettingValues::*field, const QString &value)
    {
        QCOMPARE(changeSetting(key, field, value), 0);
    }
    // Selects a phone and points the agent connection at the loopback server. init() later drops
    // the phone only, so the host and the port stay set until the next call.
    void selectPhone(quint16 port)
    {
        CurrentDevice device;
        device.selected = true;
        device.info.model = QStringLiteral("MI 2S");
        device.info.device = QStringLiteral("0123456789AB");
        setCurrentDevice(device);
        setAgentHost(QStringLiteral("127.0.0.1"));
        agentPort = port;
    }
    // Null both when the window has not been made yet and when its QML has no root object.
    QObject *root(MARLO::PopupView which) const
    {
        QQuickView *view = m_window->popupView(which);
        return view ? view->rootObject() : nullptr;
    }

    testsupport::AppFolder m_folder;
    MARLO *m_window = nullptr;
    // What the replaced shell functions were asked to do, in the order of the calls.
    QStringList m_seamCalls;
    QList<QUrl> m_opened;
    // The callbacks of the two uploads are kept rather than called, so that the test decides when
    // and in which order each upload reports.
    std::function<void()> m_userInfoDone;
    std::function<void()> m_logDone;
};

void MarloWindowTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // The shell functions are replaced before startMarlo(), because the start-up already calls
    // them. startUpBuildsTheViews() reads those calls back.
    ShellSeams &seams = shellSeams();
    seams.applyStartWithSystem = [this] { m_seamCalls << QStringLiteral("startWithSystem"); };
    // With no association in place the start-up asks its question, which the recorder below
    // catches instead of showing a box.
    seams.apkAssociationInPlace = [] { return false; };
    seams.showConfirmationBox = [this](const QString &title, const QString &text, int code) {
        m_seamCalls << QStringLiteral("confirm %1 %2 %3").arg(title, text).arg(code);
    };
    seams.registerDeviceNotifications = [this](quintptr id) {
        // The bool is written as 1 or 0, so "register 1" means that the id handed over was the
        // main window's own.
        m_seamCalls << QStringLiteral("register %1").arg(id == quintptr(MARLO::existingInstance()->winId()));
    };
    seams.closeSmsWindows = [this] { m_seamCalls << QStringLiteral("closeSms"); };
    // Returning true reports success, and no file manager is started while the tests run.
    setLocalPathOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });

    MARLO::setApplicationFolder(m_folder.path());
    m_window = startMarlo();
    QVERIFY(m_window);
    // The backup and restore windows are made after the first drawn frame, so the main window has
    // to be on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void MarloWindowTest::init()
{
    m_opened.clear();
    // Without a selected phone a close sends nothing to the agent; a test that wants the request
    // selects one itself.
    setCurrentDevice(CurrentDevice());
    // The tray and close tests can leave the window hidden. Later tests rely on its position and
    // its state.
    if (!m_window->isVisible())
        m_window->showNormal();
}

void MarloWindowTest::cleanup()
{
    // The chooser from folderDialogs() refers to that test's local variables, so it must not stay
    // installed after it.
    MARLO::setFolderChooser({});
    // The upload functions belong to closeToQuitWaitsForBothUploads() alone and are removed even
    // if that test stops early.
    shellSeams().sendUserInfo = nullptr;
    shellSeams().uploadDownCountLog = nullptr;
    // Views are made on demand, so a slot may still be null. Hiding matters for the backup window
    // in particular, since its open request is a toggle.
    for (int i = 0; i < MARLO::PopupViewCount; ++i) {
        if (QQuickView *view = m_window->popupView(MARLO::PopupView(i)))
            view->hide();
    }
}

void MarloWindowTest::startUpBuildsTheViews()
{
    QCOMPARE(m_window->mainView()->status(), QQuickWidget::Ready);
    QCOMPARE(m_window->mainView()->geometry(), QRect(0, 0, 978, 686));
    const QQmlContext *context = m_window->mainView()->rootContext();
    // An unknown name gives an invalid variant, and the message then names the missing model.
    for (const char *name : MARLO::listModelNames())
        QVERIFY2(context->contextProperty(QString::fromLatin1(name)).isValid(), name);

    // The backup and restore windows are made once the main window has drawn its first frame.
    QTRY_VERIFY(m_window->popupView(MARLO::BackupView) && m_window->popupView(MARLO::RestoreView));
    for (MARLO::PopupView which : {MARLO::BackupView, MARLO::RestoreView}) {
        QQuickView *view = m_window->popupView(which);
        QVERIFY(view && view->rootObject());
        // Made in advance but not shown: opening them is left to the later request.
        QVERIFY(!view->isVisible());
        QCOMPARE(view->size(), QSize(408, 318));
        // Before the first opening they stand in the middle of the desktop. backupViewToggles()
        // shows that opening moves the window over the main one.
        QCOMPARE(view->position(), MARLO::centredOnDesktop(QSize(408, 318)));
    }
    // The start-up notifications reached the pop-ups that existed then.
    QCOMPARE(root(MARLO::BackupView)->property("backupPath").toString(), sysInfoPaths().backupDir);
    QCOMPARE(root(MARLO::RestoreView)->property("restorePath").toString(), restorePath());

    // value() gives an empty string for a missing call, so a shorter start-up fails in the
    // comparison and does not read past the list.
    QCOMPARE(m_seamCalls.value(0), QStringLiteral("startWithSystem"));
    QCOMPARE(m_seamCalls.value(1), QStringLiteral("confirm 关联APK文件 是否关联APK文件，让程序安装更简单? 90020"));
    QCOMPARE(m_seamCalls.value(2), QStringLiteral("register 1"));
    QVERIFY(m_window->trayIcon());
    QCOMPARE(m_window->trayIcon()->toolTip(), QStringLiteral("青梧手机助手(T岚定制版)"));
    const QList<QAction *> actions = m_window->trayMenu()->actions();
    // The count includes the two separators. trayQuitEndsAtOnceWithoutCloseRequest() takes the
    // quit entry by its index 2.
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("青梧主站"));
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2)->text(), QStringLiteral("退出"));
    QVERIFY(actions.at(3)->isSeparator());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("青梧手机助手(T岚定制版)"));
    QCOMPARE(m_window->startTimeStamp().size(), 14);
}

namespace {
// Sends 40 notices from a second thread with codes 500 to 539. Every fourth one, beginning with
// 500, goes out as a response and the rest as UI notices, so the order between the two kinds is
// tested too.
class Notifier : public QThread
{
public:
    void run() override
    {
        for (int i = 0; i < 40; ++i) {
            if (i % 4 == 0)
                MARLO::sendResponseDataReady(false, 500 + i, {});
            else
                MARLO::sendNotifyUI(false, 500 + i, {});
        }
    }
};
} // namespace

void MarloWindowTest::notificationsReachMainAndPopupInOrder()
{
    // The main view and the pop-up each hold a DataInterface of their own; the notices have to
    // reach both.
    auto *mainPool = m_window->mainView()->rootObject()->findChild<DataInterface *>();
    auto *popupPool = root(MARLO::BackupView)->findChild<DataInterface *>();
    QVERIFY(mainPool && popupPool);
    QStringList mainOrder;
    QStringList popupOrder;
    QObject listening;  // the connections end with this test
    for (auto pair : {qMakePair(mainPool, &mainOrder), qMakePair(popupPool, &popupOrder)}) {
        QStringList *order = pair.second;
        // The context object lives in the test's thread, so the lists are written in that thread
        // and need no lock.
        connect(pair.first, &DataInterface::signalNotifyUI, &listening,
                [order](bool, int code, QStringList) { *order << QStringLiteral("n%1").arg(code); });
        connect(pair.first, &DataInterface::signalResponseDataReady, &listening,
                [order](bool, int code, QStringList) { *order << QStringLiteral("r%1").arg(code); });
    }
    Notifier thread;
    thread.start();
    // wait() does not run the event loop, so notices queued for this thread are delivered only in
    // the QTRY_COMPARE after it.
    QVERIFY(thread.wait(5000));
    QTRY_COMPARE(mainOrder.size(), 40);
    QStringList expected;
    // The sequence begins r500, n501, n502, n503, r504.
    for (int i = 0; i < 40; ++i)
        expected << QStringLiteral("%1%2").arg(i % 4 == 0 ? QLatin1Char('r') : QLatin1Char('n')).arg(500 + i);
    QCOMPARE(mainOrder, expected);
    // The pop-up's list gets no wait of its own: it has to be complete by the time the main
    // window's is.
    QCOMPARE(popupOrder, expected);
}

void MarloWindowTest::everySeparateWindow_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("titled");
    const int dialog = int(Qt::Dialog | Qt::FramelessWindowHint);
    const int frameless = int(Qt::FramelessWindowHint);
    const int withMenu = int(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    QTest::newRow("backup") << int(MARLO::BackupView) << QSize(408, 318) << dialog << true;
    QTest::newRow("restore") << int(MARLO::RestoreView) << QSize(408, 318) << dialog << true;
    QTest::newRow("settings") << int(MARLO::SettingsView) << QSize(570, 355) << dialog << true;
    QTest::newRow("close prompt") << int(MARLO::ClosePromptView) << QSize(354, 214) << frameless << true;
    // The one window without a title.
    QTest::newRow("feedback") << int(MARLO::FeedbackView) << QSize(507, 580) << withMenu << false;
    QTest::newRow("WLAN agent help") << int(MARLO::WlanHelpView) << QSize(530, 348) << withMenu << true;
    QTest::newRow("contact editor") << int(MARLO::ContactEditorView) << QSize(413, 425) << frameless << true;
    QTest::newRow("edit dialog") << int(MARLO::EditDialogView) << QSize(380, 144) << frameless << true;
    QTest::newRow("operation tip") << int(MARLO::OperationTipView) << QSize(366, 220) << frameless << true;
}

void MarloWindowTest::everySeparateWindow()
{
    QFETCH(int, which);
    QFETCH(QSize, size);
    QFETCH(int, flags);
    QFETCH(bool, titled);
    // Backup and restore fall to the default branch, because they exist since the start-up. The
    // others are made by the request that opens them.
    switch (which) {
    case MARLO::SettingsView: m_window->requestData(USER_SETTING, {}); break;
    case MARLO::ClosePromptView: m_window->slotOpenCloseView(); break;
    case MARLO::FeedbackView: m_window->requestData(FEEDBACK_OPEN, {}); break;
    case MARLO::WlanHelpView: m_window->requestData(HOWTOGETWLANAPK_OPEN, {}); break;
    case MARLO::ContactEditorView: m_window->requestData(TRADE_VL_CONTACT_EDIT_WIDGET_SHOW, {}); break;
    case MARLO::EditDialogView: m_window->requestData(TRADE_VL_POPUPEDIT_DIALOG_SHOW, {}); break;
    case MARLO::OperationTipView: m_window->responseNotifyUI(false, TRADE_VL_OPERATEPOPUPTIPS_SHOW, {}); break;
    default: break;
    }
    QQuickView *view = m_window->popupView(MARLO::PopupView(which));
    QVERIFY(view);
    // errors() is empty for a view that loaded cleanly; the first QML error otherwise becomes the
    // failure message.
    QVERIFY2(view->errors().isEmpty(), qPrintable(view->errors().value(0).toString()));
    QVERIFY(view->rootObject());
    QCOMPARE(view->size(), size);
    QCOMPARE(int(view->flags()), flags);
    QCOMPARE(view->modality(), Qt::ApplicationModal);
    // Only the presence of a title is compared, not its wording.
    QCOMPARE(view->title().isEmpty(), !titled);
    QCOMPARE(view->color(), QColor(Qt::transparent));
    // Each window has its own DataPool.
    QVERIFY(view->rootObject()->findChild<DataInterface *>());
}

void MarloWindowTest::settingsOpenOnceAndRefresh()
{
    // BOOTAUTO "1" has to show as startAtLogin false further down, so for this setting "1" is the
    // off state.
    setSetting("BOOTAUTO", &SettingValues::bootAuto, QStringLiteral("1"));
    setSetting("FILEASSATIONS", &SettingValues::fileAssations, QStringLiteral("1"));
    m_window->move(100, 80);
    m_window->requestData(USER_SETTING, {});
    QQuickView *view = m_window->popupView(MARLO::SettingsView);
    QObject *settings = view->rootObject();
    QVERIFY(view->isVisible());
    QCOMPARE(settings->property("currentPage").toString(), QStringLiteral("system"));
    QObject *folderPage = settings->findChild<QObject *>(QStringLiteral("folderPage"));
    QObject *systemPage = settings->findChild<QObject *>(QStringLiteral("systemPage"));
    QObject *mentionPage = settings->findChild<QObject *>(QStringLiteral("mentionPage"));
    QVERIFY(folderPage && systemPage && mentionPage);
    QCOMPARE(folderPage->property("folders").toStringList().value(0), sysInfoPaths().dlAppDir);  // "-1"
    // SYSCLOSE "0", ASSOCIATIONS "0", BOOTAUTO "1", INSTALLCHOOSE "0", MENTIONS "0".
    QCOMPARE(systemPage->property("minimise").toBool(), true);
    QCOMPARE(systemPage->property("associate").toBool(), true);
    QCOMPARE(systemPage->property("startAtLogin").toBool(), false);
    QCOMPARE(systemPage->property("installPlace").toInt(), 0);
    QCOMPARE(systemPage->property("dontAskOnClose").toBool(), false);
    QCOMPARE(mentionPage->property("ask").toList(),
             (QVariantList{true, true, true, true, true, true, false}));
    // Stored settings outlast the test, so both go back as soon as the page has been checked.
    setSetting("BOOTAUTO", &SettingValues::bootAuto, QStringLiteral("0"));
    setSetting("FILEASSATIONS", &SettingValues::fileAssations, QStringLiteral("0"));
    QCOMPARE(view->position(), m_window->centredOverWindow(QSize(570, 355)));

    setSetting("DLAPPDIR", &SettingValues::dlAppDir, QStringLiteral("/srv/apps"));
    // The window is moved while the settings are open, so that the second opening has to place
    // them anew.
    m_window->move(140, 90);
    // A DataInterface outside any QML window works as well: its request reaches the one main
    // window and turns the settings to the folder page.
    DataInterface pool;
    pool.slotSetScreenShotDefaultPath();
    // The same view and the same root object show that the open window was refreshed and not
    // loaded a second time.
    QCOMPARE(m_window->popupView(MARLO::SettingsView), view);
    QCOMPARE(view->rootObject(), settings);
    QCOMPARE(settings->property("currentPage").toString(), QStringLiteral("pathSetting"));
    QCOMPARE(folderPage->property("folders").toStringList().value(0), QStringLiteral("/srv/apps"));
    // The default folder is kept apart from the chosen one, so it still shows the configured path
    // after the change.
    QCOMPARE(settings->property("defaultFolders").toStringList().value(0), sysInfoPaths().dlAppDir);
    // The main window is 978 by 686, so its centre lies 489 and 343 from its corner. Taking off
    // half of 570 by 355, that is 285 and 177, gives the point 344, 256.
    QCOMPARE(view->position(), QPoint(140 + 489 - 285, 90 + 343 - 177));
    // "-1" stands for the configured folder.
    setSetting("DLAPPDIR", &SettingValues::dlAppDir, QStringLiteral("-1"));

    // The window's cancel hides it.
    QMetaObject::invokeMethod(settings, "signalCancelDestory");
    QVERIFY(!view->isVisible());
}

// The window's choices cross from QML as a list: a folder holding "," stays one field.
void MarloWindowTest::settingsSaveCarriesAFolderWithAComma()
{
    QVariant handed;
    // The replacement still stores the choices through UserSetting, so the checks below read what
    // was really saved.
    shellSeams().saveSettings = [&handed](const QVariant &info) {
        handed = info;
        UserSetting().saveSettings(info);
    };
    m_window->requestData(USER_SETTING, {});
    QObject *settings = root(MARLO::SettingsView);
    // Sets the backup folder in the window by its own function, without a folder dialog.
    QMetaObject::invokeMethod(settings, "vlTextSettingBak", Q_ARG(QVariant, QStringLiteral("/data/备份,2")));
    QMetaObject::invokeMethod(settings, "save");
    // The function refers to the local variable above and cleanup() does not remove it, so it has
    // to go before this test returns.
    shellSeams().saveSettings = nullptr;
    QVERIFY(!m_window->popupView(MARLO::SettingsView)->isVisible());
    QCOMPARE(settingValues().backupDir, QStringLiteral("/data/备份,2"));
    // A folder split at its comma could spill into other settings, so one that was not touched is
    // checked too.
    QCOMPARE(settingValues().installChoose, QStringLiteral("0"));
    setSetting("BACKUPDIR", &SettingValues::backupDir, QStringLiteral("-1"));
}

void MarloWindowTest::folderDialogs()
{
    m_window->requestData(USER_SETTING, {});
    QObject *settings = root(MARLO::SettingsView);
    QObject *folderPage = settings->findChild<QObject *>(QStringLiteral("folderPage"));
    QSignalSpy notes(m_window, &MARLO::signalNotifyUI);
    QStringList asked;
    QString answer = QStringLiteral("/data\\backups");
    // The variables are captured by reference, so assigning to answer changes what the next dialog
    // returns.
    MARLO::setFolderChooser([&](const QString &caption, const QString &start) {
        asked << caption << start;
        return answer;
    });

    m_window->slotOpenDialog(QStringLiteral("backUp"));
    // The dialog has to start in the folder now in use, here still the configured one.
    QCOMPARE(asked, (QStringList{QStringLiteral("选择备份路径"), sysInfoPaths().backupDir}));
    // Index 1 of the folders is the backup folder. The backslash in the chosen path is turned into
    // a slash.
    QCOMPARE(folderPage->property("folders").toStringList().value(1), QStringLiteral("/data/backups"));
    QCOMPARE(backupPath(), QStringLiteral("/data/backups"));
    // One choice sends one notice, which carries the cleaned path.
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0).at(1).toInt(), int(TRADE_VL_BACKUP_SETBACUP_PATH));
    QCOMPARE(notes.at(0).at(2).toStringList(), QStringList{QStringLiteral("/data/backups")});

    // Cancelled: the old folder stays, in the window and as the backup folder.
    answer.clear();
    m_window->slotOpenDialog(QStringLiteral("backUp"));
    QCOMPARE(folderPage->property("folders").toStringList().value(1), QStringLiteral("/data/backups"));
    QCOMPARE(backupPath(), QStringLiteral("/data/backups"));
    // The count is still that of the first choice: a cancelled dialog sends no notice.
    QCOMPARE(notes.size(), 1);

    answer = QStringLiteral("/data/shots");
    m_window->slotOpenDialog(QStringLiteral("screenshot"));
    // Index 3 is the screenshot folder.
    QCOMPARE(folderPage->property("folders").toStringList().value(3), QStringLiteral("/data/shots"));
    asked.clear();
    // The name is compared with its letter case. "Screenshot" matches no folder, so no dialog is
    // asked for.
    m_window->slotOpenDialog(QStringLiteral("Screenshot"));
    QVERIFY(asked.isEmpty());
    QVERIFY(m_window->popupView(MARLO::SettingsView)->isVisible());
}

void MarloWindowTest::openFolderInFileManager_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("folder");
    QTest::newRow("downloads (-1: configured)") << "opendownLoad" << sysInfoPaths().dlAppDir;
    QTest::newRow("backups") << "openbackUp" << sysInfoPaths().backupDir;
    QTest::newRow("wallpapers") << "openwallPaper" << sysInfoPaths().dlPicDir;
    QTest::newRow("screenshots") << "openscreenshot" << sysInfoPaths().screenshotDir;
    // A name that matches none of the four does not fail; the home folder is opened instead.
    QTest::newRow("letter case differs: no folder") << "OpenDownLoad" << QDir::homePath();
}

void MarloWindowTest::openFolderInFileManager()
{
    QFETCH(QString, which);
    QFETCH(QString, folder);
    m_window->slotOpenFileDialog(which);
    // init() empties the list, so comparing all of it also shows that just one folder was opened.
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

void MarloWindowTest::closeButtonAsksFirstThenConfirmStores()
{
    // MENTIONS "0": the close button opens the prompt, as often as it is pressed, one view.
    m_window->responseNotifyUI(false, WIDGET_CLOSE, {});
    // A second press must reuse the prompt that is already open.
    m_window->responseNotifyUI(false, WIDGET_CLOSE, {});
    QQuickView *prompt = m_window->popupView(MARLO::ClosePromptView);
    QVERIFY(prompt && prompt->isVisible());
    // SYSCLOSE is "0", which the prompt shows as the choice to minimise.
    QCOMPARE(prompt->rootObject()->property("minimiseToTray").toBool(), true);
    QCOMPARE(prompt->position(), m_window->centredOverWindow(QSize(354, 214)));

    // One text carries both answers: first whether to minimise, then whether to stop asking.
    // "true,false" therefore stores SYSCLOSE "0" and leaves MENTIONS at "0".
    QMetaObject::invokeMethod(prompt->rootObject(), "signalConfirm", Q_ARG(QVariant, QStringLiteral("true,false")));
    QCOMPARE(settingValues().sysClose, QStringLiteral("0"));
    QCOMPARE(settingValues().mentions, QStringLiteral("0"));
    // The window system may report the new state late, so it is polled.
    QTRY_VERIFY(m_window->windowState() & Qt::WindowMinimized);

    QMetaObject::invokeMethod(prompt->rootObject(), "signalConfirm", Q_ARG(QVariant, QStringLiteral("true,true")));
    QCOMPARE(settingValues().mentions, QStringLiteral("1"));
    // Reads the file itself, because settingValues() shows only the values held in memory.
    QFile file(m_folder.configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("MENTIONS = 1"));

    // MENTIONS "1", SYSCLOSE "0": the close button minimises, without the prompt.
    m_window->showNormal();
    // The prompt is hidden first; otherwise the check after the next press could not tell a new
    // prompt from the old one.
    prompt->hide();
    m_window->responseNotifyUI(false, WIDGET_CLOSE, {});
    QVERIFY(!prompt->isVisible());
    QTRY_VERIFY(m_window->windowState() & Qt::WindowMinimized);
    // Back to asking, as the other tests expect.
    setSetting("MENTIONS", &SettingValues::mentions, QStringLiteral("0"));
    m_window->showNormal();
}

void MarloWindowTest::feedbackOpensBesideTheWindowAndSlidesAway()
{
    m_window->move(120, 60);
    QSignalSpy notes(m_window, &MARLO::signalNotifyUI);
    m_window->requestData(FEEDBACK_OPEN, {});
    m_window->requestData(FEEDBACK_OPEN, {});
    QQuickView *view = m_window->popupView(MARLO::FeedbackView);
    // The feedback window lines up with the top of the main window and stands 200 to the right of
    // its left edge: 120 + 200 = 320.
    QCOMPARE(view->position(), QPoint(320, 60));
    // Each request sends its notice, even when the window is already open.
    QCOMPARE(codesOf(notes), (QStringList{"60058", "60058"}));

    // The distances come as texts with fractions, which are cut toward zero: 320 + 10 = 330 and 60
    // - 3 = 57. Rounding would give 331, and rounding down would give 56.
    m_window->responseNotifyUI(false, TRADE_VL_FEEDBACK_MOVE, {QStringLiteral("10.7"), QStringLiteral("-3.2")});
    QCOMPARE(view->position(), QPoint(330, 57));

    // Drops the two opening notices, so that only those of the closing are compared.
    notes.clear();
    m_window->responseNotifyUI(false, TRADE_VL_SETTING_WINDOW_FEDDBACK_HIDE, {});
    // The window slides before it is hidden, so the end of the movement has to be waited for.
    QTRY_VERIFY(!view->isVisible());
    QTRY_COMPARE(codesOf(notes), QStringList{"60010"});
    QCOMPARE(notes.at(0).at(2).toStringList(), QStringList{"0"});
    // The slide ends with the window's lower edge at the top of the screen.
    QCOMPARE(view->y() + view->height(), 0);
}

void MarloWindowTest::contactEditorIsMadeHiddenThenShown()
{
    m_window->move(200, 100);
    m_window->requestData(TRADE_VL_POPUPEDIT_DIALOG_SHOW, {});
    QQuickView *dialog = m_window->popupView(MARLO::EditDialogView);
    QVERIFY(dialog);
    // The first request may only create the dialog, so it is checked as visible after the second.
    m_window->requestData(TRADE_VL_POPUPEDIT_DIALOG_SHOW, {});
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->position(), m_window->centredOverWindow(QSize(380, 144)));
    // The movement is relative to where the dialog stands, and a negative value moves it up.
    m_window->responseNotifyUI(false, TRADE_VL_POPUPEDIT_DIALOG_MOVE, {QStringLiteral("5"), QStringLiteral("-7")});
    QCOMPARE(dialog->position(), m_window->centredOverWindow(QSize(380, 144)) + QPoint(5, -7));
    m_window->responseNotifyUI(false, TRADE_VL_POPUPEDIT_DIALOG_MOVE, {QStringLiteral("5")});  // too few: nothing
    QCOMPARE(dialog->position(), m_window->centredOverWindow(QSize(380, 144)) + QPoint(5, -7));
    // Closing only hides: the view pointer stays valid and is used again on the next request.
    m_window->responseNotifyUI(false, TRADE_VL_POPUPEDIT_DIALOG_CLOSE, {});
    QVERIFY(!dialog->isVisible());
}

void MarloWindowTest::hidePopupViewsLeavesTheOthers()
{
    m_window->requestData(USER_SETTING, {});
    m_window->requestData(FEEDBACK_OPEN, {});
    m_window->requestData(HOWTOGETWLANAPK_OPEN, {});
    // This request is a toggle. It opens the window here because cleanup() has hidden it after the
    // test before.
    m_window->responseNotifyUI(false, TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE, {});
    // Calls and notices are recorded only from here on, so those made while opening the windows do
    // not count.
    m_seamCalls.clear();
    QSignalSpy notes(m_window, &MARLO::signalNotifyUI);

    m_window->hidePopupViews();
    QVERIFY(!m_window->popupView(MARLO::SettingsView)->isVisible());
    QVERIFY(!m_window->popupView(MARLO::FeedbackView)->isVisible());
    QVERIFY(!m_window->popupView(MARLO::BackupView)->isVisible());
    // The WLAN help is no part of the common hiding and needs its own request further down.
    QVERIFY(m_window->popupView(MARLO::WlanHelpView)->isVisible());
    // The exact list fixes both which notices go out and their order.
    QCOMPARE(codesOf(notes), (QStringList{"50007", "60028", "60033"}));
    QCOMPARE(m_seamCalls, QStringList{"closeSms"});
    m_window->requestData(HOWTOGETWLANAPK_HIDE, {});
    QVERIFY(!m_window->popupView(MARLO::WlanHelpView)->isVisible());
}

void MarloWindowTest::backupViewToggles()
{
    QQuickView *view = m_window->popupView(MARLO::BackupView);
    // The same request with the same argument first opens and then closes the window, so the
    // argument does not decide the direction.
    m_window->responseNotifyUI(false, TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE, {QStringLiteral("0")});
    QVERIFY(view->isVisible());
    QCOMPARE(view->position(), m_window->centredOverWindow(view->size()));
    // The notice carries the pointer's travel, so the window moves from where it stands.
    m_window->responseNotifyUI(false, TRADE_VL_BACKUP_MOVE, {QStringLiteral("3"), QStringLiteral("4")});
    QCOMPARE(view->position(), m_window->centredOverWindow(view->size()) + QPoint(3, 4));
    m_window->responseNotifyUI(false, TRADE_VL_BACKUP_WINDOW_OPEN_OR_CLOSE, {QStringLiteral("0")});
    QVERIFY(!view->isVisible());
}

void MarloWindowTest::trayActivation_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("shown");
    QTest::newRow("single click shows") << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << false;
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
    QTest::newRow("context menu") << int(QSystemTrayIcon::Context) << false;
}

void MarloWindowTest::trayActivation()
{
    QFETCH(int, reason);
    QFETCH(bool, shown);
    // Starts hidden, so a visible window afterwards can only come from the tray signal.
    m_window->hide();
    // The signal is emitted directly, because a real click would need a tray host on the desktop.
    emit m_window->trayIcon()->activated(QSystemTrayIcon::ActivationReason(reason));
    QCOMPARE(m_window->isVisible(), shown);
}

void MarloWindowTest::smallWindowServices()
{
    QSignalSpy answers(m_window, &MARLO::signalResponseDataReady);
    // The status 3 comes back in the "state" field of the JSON text below.
    m_window->slotRefreshPicStatus(3);
    // An empty path is how a failed capture is reported to the window.
    m_window->slotReceiveScreenShotPic(QString());
    // A capture the home page then shows: a real file.
    const QString shot = testsupport::TestPictures::instance()->path(QStringLiteral("shots/a.bmp"));
    QVERIFY(!shot.isEmpty());
    m_window->slotReceiveScreenShotPic(shot);
    // Counted without a wait, so the three answers have to be sent within the calls themselves.
    QCOMPARE(answers.size(), 3);
    QCOMPARE(answers.at(0).at(1).toInt(), int(TRADE_PHONE_ANDROID_LONG_CONNECTION));
    QCOMPARE(answers.at(0).at(2).toStringList(),
             QStringList{QStringLiteral("{\"packageName\":\"\",\"state\":3,\"flag\":7}")});
    // A failed capture: the default picture with the error flag; a capture: its path.
    QCOMPARE(answers.at(1).at(0).toBool(), true);
    QCOMPARE(answers.at(1).at(2).toStringList(), QStringList{QStringLiteral("qrc:/Image/home/home_phone_def.png")});
    QCOMPARE(answers.at(2).at(0).toBool(), false);
    QCOMPARE(answers.at(2).at(2).toStringList(), QStringList{shot});

    // The UI's drag moves the main window by the pointer's travel.
    const QPoint before = m_window->pos();
    // Measured against the position read just before, so the test does not depend on where the
    // window stands.
    m_window->responseNotifyUI(false, WIDGET_MOVE, {QStringLiteral("-12"), QStringLiteral("9")});
    QCOMPARE(m_window->pos(), before + QPoint(-12, 9));
}

void MarloWindowTest::lostWlanLinkDropsThePhone()
{
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = QStringLiteral("192.168.1.5");
    setCurrentDevice(phone);
    QSignalSpy notes(m_window, &MARLO::signalNotifyUI);
    // The link check's report crosses from its thread to the window.
    emit CPing::instance()->signalWifiStatus(true);
    QVERIFY(currentDeviceInfo().selected);
    emit CPing::instance()->signalWifiStatus(false);
    // The report may still be queued when emit returns, so the selection is polled.
    QTRY_VERIFY(!currentDeviceInfo().selected);
    // Other notices may come along with this one, so it is searched for and not expected at a
    // fixed place.
    bool dropped = false;
    for (const QList<QVariant> &note : notes)
        dropped = dropped || note.at(1).toInt() == int(USB_DISCONECTED);
    QVERIFY(dropped);
}

void MarloWindowTest::closeWithoutPhoneSendsNothing()
{
    // The agent listens although nothing is expected, so that an unwanted request would be
    // counted.
    LoopbackAgent agent;
    agentPort = agent.port();
    m_window->close();
    // Where the desktop has a tray the window is hidden, elsewhere it is minimised; either ends
    // the close.
    QTRY_VERIFY(!m_window->isVisible() || (m_window->windowState() & Qt::WindowMinimized));
    // Gives a late connection time to reach the agent, which counts only while events are
    // processed.
    QTest::qWait(50);
    QCOMPARE(agent.connections, 0);
    // The thread must not even be created. This relies on no earlier test closing the window with
    // a phone selected.
    QCOMPARE(m_window->closeRequestThread(), nullptr);
}

void MarloWindowTest::closeWithPhoneTellsTheAgent()
{
    // SYSCLOSE "0" and a phone selected: the agent is told to close, the window goes to the tray
    // (minimised where no tray host exists) and the program runs on.
    LoopbackAgent agent;
    selectPhone(agent.port());
    m_window->close();
    // There is no wait before this check, so close() itself must have let events run until the
    // agent saw the connection.
    QCOMPARE(agent.connections, 1);
    // The bytes may arrive after the connection, so they are polled for. "$" ends the message.
    QTRY_COMPARE(agent.received, QByteArray("[{\"cmd\":\"close_server\"}]$"));
    // close() waits for its request, so the thread is already done here.
    QVERIFY(m_window->closeRequestThread()->isFinished());
    QVERIFY(m_window->closeRequestThread()->written());
    QVERIFY(!m_window->isVisible() || (m_window->windowState() & Qt::WindowMinimized));
}

void MarloWindowTest::closeToQuitWaitsForBothUploads()
{
    // SYSCLOSE "1" turns the same close into a quit.
    setSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("1"));
    // Nothing is sent: the stamps are checked and the callback is kept, so that the program goes
    // on waiting until the test calls it.
    shellSeams().sendUserInfo = [this](const QString &start, const QString &end, const QString &, std::function<void()> done) {
        QCOMPARE(start, m_window->startTimeStamp());
        QCOMPARE(end.size(), 14);
        m_userInfoDone = done;
    };
    shellSeams().uploadDownCountLog = [this](const QString &, std::function<void()> done) { m_logDone = done; };

    // Without a download log only the user information is awaited.
    const QString log = traceFolder() + QStringLiteral("/downlog/downlog.xml");
    // With no log file the log upload must not be started, and m_logDone stays empty.
    QFile::remove(log);
    m_window->close();
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_userInfoDone);
    QVERIFY(!m_logDone);
    // The report is put off until waitForQuit() runs the loop, because a quit before exec() would
    // be lost.
    QTimer::singleShot(0, this, [this] { m_userInfoDone(); });
    QCOMPARE(waitForQuit(3000), 0);
    // The icon is taken away on the way out; the second half checks that it stays while an upload
    // is pending.
    QVERIFY(!m_window->trayIcon()->isVisible());

    // With a download log both must report, in either order.
    m_window->trayIcon()->show();
    m_window->showNormal();
    // Emptied, so that the check after the close proves a new call and not the one from the first
    // half.
    m_userInfoDone = nullptr;
    QDir().mkpath(QFileInfo(log).path());
    // Opening the file creates it. It stays empty, since its presence alone starts the log upload.
    QFile(log).open(QIODevice::WriteOnly);
    m_window->close();
    QVERIFY(m_userInfoDone && m_logDone);
    QTimer::singleShot(0, this, [this] { m_logDone(); });
    // Only the log has reported, so the 200 milliseconds run out and the result is 2.
    QCOMPARE(waitForQuit(200), 2);  // the user information has not reported yet
    QVERIFY(m_window->trayIcon()->isVisible());
    // The second report completes the pair, and now the quit has to come.
    QTimer::singleShot(0, this, [this] { m_userInfoDone(); });
    QCOMPARE(waitForQuit(3000), 0);
    // The window lives on after these quits, so the log, the setting and the tray icon are put
    // back for the tests that follow.
    QFile::remove(log);
    setSetting("SYSCLOSE", &SettingValues::sysClose, QStringLiteral("0"));
    m_window->trayIcon()->show();
}

void MarloWindowTest::trayQuitEndsAtOnceWithoutCloseRequest()
{
    LoopbackAgent agent;
    selectPhone(agent.port());
    // Entry 2 of the tray menu is the quit action; entries 1 and 3 are separators.
    QAction *quit = m_window->trayMenu()->actions().at(2);
    // Triggered from inside the loop, for the same reason as the upload reports: a quit needs a
    // running loop to end.
    QTimer::singleShot(0, quit, &QAction::trigger);
    QCOMPARE(waitForQuit(3000), 0);
    QTest::qWait(50);
    // A phone is selected, yet the agent hears nothing. Only the window's close sends the request.
    QCOMPARE(agent.connections, 0);
}

void MarloWindowTest::adbPictureWorkerFollowsTheWindow()
{
    AdbMediaPull *worker = m_window->adbMediaPull();
    QVERIFY(worker);
    // The window owns the worker, so the worker is destroyed with it.
    QCOMPARE(worker->parent(), m_window);
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = QStringLiteral("SER9");
    setCurrentDevice(phone);
    // A path the adb client is never given: the pass reports a failed pull without running it.
    STUTAIMAGE picture;
    picture.id = QStringLiteral("77");
    picture.path = QStringLiteral("none.jpg");
    // The worker looks up the requested ids in this shared list, so the picture has to be there
    // before the request.
    pictureList.replace({picture});
    QSignalSpy notes(m_window, &MARLO::signalNotifyUI);
    // Other notices also pass through the window's signal, so only the picture steps are kept.
    const auto stepsSeen = [&notes] {
        QList<QStringList> steps;
        for (const QList<QVariant> &call : notes) {
            if (call.at(1).toInt() == TRADE_IMAGE_GETPHOTOS)
                steps << call.at(2).toStringList();
        }
        return steps;
    };

    // The pictures page's reload notice stops a pass before its first picture.
    QVERIFY(worker->setRequest(TRADE_IMAGE_GETPHOTOS, {QStringLiteral("77")}));
    // The notice comes after the request is set and before the thread starts, so the stop has to
    // be remembered until the pass begins.
    emit m_window->signalNotifyUI(false, TRADE_VL_REQUEST_PICTURE, {});
    worker->start();
    QVERIFY(worker->wait(20000));
    // Delivers steps the worker may have queued; without it an empty list would prove nothing.
    QCoreApplication::processEvents();
    QVERIFY(stepsSeen().isEmpty());

    // A pass that runs reaches the screens through the window.
    QVERIFY(worker->setRequest(TRADE_IMAGE_GETPHOTOS, {QStringLiteral("77")}));
    // The new request has to clear the earlier stop, or this pass would end without a step as
    // well.
    worker->start();
    QVERIFY(worker->wait(20000));
    // A failed pull is reported with the picture's id and an empty path, so the page learns that
    // this picture is finished.
    QTRY_COMPARE(stepsSeen(), (QList<QStringList>{{QStringLiteral("77"), QString()}}));
    // The list and the phone are shared by the whole program, so neither is left behind for later
    // tests.
    pictureList.clear();
    setCurrentDevice(CurrentDevice());
}

QTEST_MAIN(MarloWindowTest)
#include "tst_marlowindow.moc"
