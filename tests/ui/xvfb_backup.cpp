// The backup and restore windows in real windows, driven by clicks, against the fake phone agent
// with 50,000 messages, 5,000 calls and a mirror of 1,000 contacts: the backup fills the three
// rows and writes the three files, a cancelled backup leaves nothing behind, and the restore of
// that folder sends the files byte for byte and shows the counts.
#include "agent/request/agentrequestthread.h"
#include "agent/request/agentstate.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/mentions.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "mirrortestdb.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QtTest>

using namespace CommandCode;

namespace {

// The generators and some checks use these counts, but others have them written out, such as
// "25000/50000", the outcome texts, the call totals and the restore's progress replies. Change a
// count and those must follow.
constexpr int contactCount = 1000;
constexpr int messageCount = 50000;
constexpr int callCount = 5000;

// Builds one JSON array, with a comma before every entry but the first. Entry 901 has the body
// "message 901 #5 $" (901 % 7 = 5) and the address 13800001 (901 % 900 = 1). Each body holds a $,
// the same character that closes the backup file, so the file is only right if the data is
// escaped.
QByteArray messagesData()
{
    QByteArray data = "[";
    for (int i = 0; i < messageCount; ++i)
        data += (i ? ",{" : "{") + QByteArray("\"body\":\"message ") + QByteArray::number(i)
                + " #" + QByteArray::number(i % 7) + " $\",\"address\":\"1380000" + QByteArray::number(i % 900)
                + "\",\"date\":\"1700000000" + QByteArray::number(i) + "\",\"type\":\"1\"}";
    return data + "]";
}

// Built like the messages. Call 301 has the number 139301 and a duration of 301 % 300 = 1.
QByteArray callsData()
{
    QByteArray data = "[";
    for (int i = 0; i < callCount; ++i)
        data += (i ? ",{" : "{") + QByteArray("\"number\":\"139") + QByteArray::number(i)
                + "\",\"type\":\"2\",\"new\":\"0\",\"duration\":\"" + QByteArray::number(i % 300) + "\"}";
    return data + "]";
}

// A file that cannot be opened gives a marker instead of empty data, so a missing file never
// passes for an empty one in a comparison.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The progress of a backup as the agent reports it: half-way a moment after the total (each
// report has a processor thread of its own, so one that overtakes the total would not count),
// then the rest a while later.
// The agent reports half of total done, then holds its next report until the test releases it.
FakeAgentScript backupScript(int total)
{
    FakeAgentScript script;
    script.steps << FakeAgentReply::message("{\"total\":" + QByteArray::number(total) + "}");
    // For a total of 50,000 the replies are 25000 after 300 ms, then 50000 once releaseHeld() is
    // called, then -1 as the closing report. The held reply gives a test all the time it needs to
    // look at the window half-way.
    script.followUps.insert(QStringLiteral("progress_query"),
                            {FakeAgentReply::message("{\"current\":" + QByteArray::number(total / 2) + "}").after(300),
                             FakeAgentReply::message("{\"current\":" + QByteArray::number(total) + "}").untilReleased(),
                             FakeAgentReply::message("{\"current\":-1}")});
    return script;
}

} // namespace

// The slots are one story and must run in this order. The home page starts with its loads
// unfinished; homeButtonsTipUntilLoadsEnd ends them, which lets the buttons open their windows.
// backupOfALargePhone leaves its folder in m_backupFolder, the cancelled backup must use a
// different one, and the restore reads the first. The test drives the windows by clicks while the
// fake agent answers on the other side; replies held back in the agent freeze a transfer mid-way
// until releaseHeld().
class XvfbBackupTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void homeButtonsTipUntilLoadsEnd();
    void backupOfALargePhone();
    void cancelledBackupLeavesNothing();
    void restoreOfThatFolder();

private:
    QQuickItem *item(MARLO::PopupView which, const char *name) const;
    void click(MARLO::PopupView which, const char *name);
    QImage shoot(MARLO::PopupView which, const QString &name);
    QString text(MARLO::PopupView which, const char *row, const char *child) const;
    // Clicks a button of the home page's bottom bar in the main window.
    void clickHome(const char *name);

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    std::unique_ptr<testsupport::MirrorTestDb> m_db;
    FakePhoneAgent m_agent;
    // Made by startMarlo() and ended by shutDownMarlo(); the test does not delete it.
    MARLO *m_window = nullptr;
    // The bytes the agent hands out, kept so that the written files can be compared with them.
    QByteArray m_messages;
    QByteArray m_calls;
    // Empty until the full backup has succeeded.
    QString m_backupFolder;
    // Everything the backups write lies below this folder and is removed with it.
    QTemporaryDir m_backupBase;
};

QQuickItem *XvfbBackupTest::item(MARLO::PopupView which, const char *name) const
{
    // Gives null while the window has not been made or its page has not loaded, so a caller can
    // ask before the window was first opened.
    QQuickView *view = m_window->popupView(which);
    return view && view->rootObject() ? view->rootObject()->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

// Any missing link gives an empty string, which lets QTRY_COMPARE poll a row that does not exist
// yet.
QString XvfbBackupTest::text(MARLO::PopupView which, const char *row, const char *child) const
{
    QQuickItem *r = item(which, row);
    QQuickItem *c = r ? r->findChild<QQuickItem *>(QLatin1String(child)) : nullptr;
    return c ? c->property("text").toString() : QString();
}

// Clicks the item's centre in the popup's own coordinates. A missing item fails the test but
// returns only from this helper; the calling slot runs on.
void XvfbBackupTest::click(MARLO::PopupView which, const char *name)
{
    QQuickItem *target = item(which, name);
    QVERIFY2(target, name);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window->popupView(which), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// The main view is a QQuickWidget, not a window like the popups, so the click goes to a widget.
// The item must also be visible, since a click on a hidden button would prove nothing.
void XvfbBackupTest::clickHome(const char *name)
{
    QQuickItem *target = m_window->mainView()->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    QVERIFY2(target && target->isVisible(), name);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QImage XvfbBackupTest::shoot(MARLO::PopupView which, const QString &name)
{
    // Gives the window a moment to draw the latest state before it is grabbed.
    QTest::qWait(150);
    // The view's own scene is grabbed, not the screen, so another window lying over it does no
    // harm.
    const QImage shot = m_window->popupView(which)->grabWindow();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name);
    return shot;
}

void XvfbBackupTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    // Set before startMarlo(), like the application folder below, so that the program already
    // starts with both.
    shellSeams().webRequests = nullptr;
    MARLO::setApplicationFolder(m_env->home());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());

    // The backups go into a folder of the test's own, as the settings window would set it.
    SettingValues settings = settingValues();
    // A copy of the current settings with one field changed, so the other values stay as they
    // were.
    settings.backupDir = m_backupBase.path();
    setSettingValues(settings);
    // The stored setting alone tells no window; the notice passes the new path on to them.
    UiNotifier::instance()->notify(false, TRADE_VL_BACKUP_SETBACUP_PATH, {m_backupBase.path()});

    // The phone: its mirror with the contacts, its agent with the messages and calls.
    m_db = std::make_unique<testsupport::MirrorTestDb>();
    m_db->addStandardConstants();
    m_db->exec("insert into consttypes(_id,type) values (27,'data2'),(28,'data3'),(29,'data5'),"
               "(30,'vnd.android.cursor.item/nickname'),(31,'vnd.android.cursor.item/website'),(32,'data1'),(33,'data1')");
    QStringList rows;
    // Each contact takes two rows: contact 7 gets the name "Contact 7" and the phone 13800007. The
    // ids start at 1, which is why the backup file must begin with "Contact 1".
    for (int id = 1; id <= contactCount; ++id)
        rows << QStringLiteral("('vnd.android.cursor.item/name',%1,'Contact %1')").arg(id)
             << QStringLiteral("('vnd.android.cursor.item/phone_v2',%1,'1380000%1')").arg(id);
    // All 2,000 rows go in with one statement instead of one each.
    QVERIFY(m_db->exec(QStringLiteral("insert into data(mimetype,raw_contact_id,data1) values ") + rows.join(',')));
    m_messages = messagesData();
    m_calls = callsData();
    m_agent.setBackupData(QStringLiteral("sms_backup"), m_messages);
    m_agent.setBackupData(QStringLiteral("calllogs_backup"), m_calls);
    m_agent.setSplitGapMs(5);
    // The port is known only once the agent listens, so agentPort is set after this.
    QVERIFY(m_agent.listen() != 0);
    agentPort = m_agent.port();
    setAgentHost(QStringLiteral("127.0.0.1"));
    CurrentDevice phone;
    // The backup folder's name begins with this model; backupOfALargePhone checks for "Nexus_".
    phone.selected = true;
    phone.info.device = QStringLiteral("SERIAL-1");
    phone.info.model = QStringLiteral("Nexus");
    setCurrentDevice(phone);

    // The home page of a connected phone whose loads are still running.
    MARLO::sendNotifyUI(false, INSTALL_ANDRIOD_APK_FINISHED, {QStringLiteral("finishedSetup")});
    MARLO::sendNotifyUI(false, USB_CONECT_SUCESS, {QStringLiteral("Nexus")});
    // The notice that the loads have finished is left out on purpose: the first slot needs them
    // unfinished and sends it itself.
    MARLO::sendNotifyUI(false, TRADE_VL_RESPONSE_ALL_INIT, {});
    QQuickItem *bottom = m_window->mainView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("homeBottom"));
    QTRY_VERIFY(bottom && bottom->isVisible());
}

void XvfbBackupTest::cleanupTestCase()
{
    // Request threads are given time to end before the shutdown, so that its check finds real
    // leftovers and not a last exchange.
    QTRY_VERIFY_WITH_TIMEOUT(AgentRequestThread::activeCount() == 0, 10000);
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

void XvfbBackupTest::homeButtonsTipUntilLoadsEnd()
{
    // Before the phone's loads end, both buttons only say why nothing opens.
    for (const char *button : {"backupButton", "restoreButton"}) {
        // A tip left from the round before would satisfy the wait below without any effect of this
        // click, so it is hidden first.
        MentionDialog *tip = m_window->mentionsManager()->dialog();
        if (tip)
            tip->hide();
        clickHome(button);
        QTRY_VERIFY(m_window->mentionsManager()->dialog() && m_window->mentionsManager()->dialog()->isVisible());
        QCOMPARE(m_window->mentionsManager()->lastCode(), int(MENTIONS_BACKUP_IMPORT_OPTION));
        // A popup that was never made counts as closed, just like a hidden one.
        QVERIFY(!m_window->popupView(MARLO::BackupView) || !m_window->popupView(MARLO::BackupView)->isVisible());
        QVERIFY(!m_window->popupView(MARLO::RestoreView) || !m_window->popupView(MARLO::RestoreView)->isVisible());
    }
    m_window->mentionsManager()->dialog()->hide();
    // From here on the home buttons open their windows, which the later slots rely on.
    MARLO::sendNotifyUI(false, TRADE_VL_RESPONSE_ALL_FINISH, {});
    QTRY_VERIFY(m_window->mainView()->rootObject()->findChild<QQuickItem *>(QStringLiteral("homeBottom"))
                    ->property("loadsFinished").toBool());
}

void XvfbBackupTest::backupOfALargePhone()
{
    // The messages' second report waits until the test has seen the bars stand mid-way.
    FakeAgentScript messages = backupScript(messageCount);
    FakeAgentReply data = FakeAgentReply::message(m_messages);
    // Two cuts make three pieces, the last taking the remainder: 10 bytes would be cut at 3 and 6
    // into 3, 3 and 4. The program has to join the pieces again.
    const int third = data.bytes.size() / 3;
    messages.followUps.insert(QStringLiteral("finish"), {data.split({third, 2 * third})});
    m_agent.setScript(QStringLiteral("sms_backup"), messages);

    clickHome("backupButton");
    QQuickView *view = m_window->popupView(MARLO::BackupView);
    QVERIFY(view && QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->size(), QSize(408, 318));
    // The totals, as the local queries tell them.
    UiNotifier::instance()->respond(false, ALL_GROUPS_NUMBER_CHANGED, {QString::number(contactCount), "0"});
    UiNotifier::instance()->respond(false, SET_SMS_THREAD_TOTAL_COUNT, {QString::number(messageCount)});
    // The row shows the sum of the three groups: 2000 + 2000 + 1000 = 5000.
    UiNotifier::instance()->respond(false, CALLS_GROUPS_DATA_CHANGED, {"2000", "2000", "1000"});
    QTRY_COMPARE(item(MARLO::BackupView, "callsRow")->property("total").toString(), QString::number(callCount));

    click(MARLO::BackupView, "mainButton");
    // The counter cannot run past this value, because the agent holds its next report.
    QTRY_COMPARE_WITH_TIMEOUT(text(MARLO::BackupView, "messagesRow", "counter"), QStringLiteral("25000/50000"), 10000);
    QQuickItem *bar = item(MARLO::BackupView, "messagesRow")->findChild<QQuickItem *>(QStringLiteral("progressBar"));
    QVERIFY(bar->isVisible());
    // The fill stands at 80 pixels with 25,000 of 50,000 messages done.
    QCOMPARE(bar->findChild<QQuickItem *>(QStringLiteral("progressFill"))->width(), 80.0);
    const QImage progress = shoot(MARLO::BackupView, QStringLiteral("backup-1-progress.png"));
    QVERIFY(testsupport::distinctColours(progress) > 20);
    // Only now, with the half-way checks and the picture done, may the messages go on.
    m_agent.releaseHeld();

    QTRY_COMPARE_WITH_TIMEOUT(item(MARLO::BackupView, "stateLine")->property("text").toString(), QStringLiteral("完成"),
                              20000);
    QCOMPARE(text(MARLO::BackupView, "contactsRow", "outcomeText"), QStringLiteral("成功1000个,失败0个"));
    QCOMPARE(text(MARLO::BackupView, "messagesRow", "outcomeText"), QStringLiteral("成功50000个,失败0个"));
    QCOMPARE(text(MARLO::BackupView, "callsRow", "outcomeText"), QStringLiteral("成功5000个,失败0个"));
    shoot(MARLO::BackupView, QStringLiteral("backup-2-finished.png"));

    // Kept now because the next backup changes what backupPath() gives.
    m_backupFolder = backupPath();
    QVERIFY(m_backupFolder.startsWith(m_backupBase.path() + QLatin1String("/Nexus_")));
    // The file holds the agent's data in escaped form with one closing $.
    QCOMPARE(readAll(m_backupFolder + "/msg.bak"), fakeagent::escape(m_messages) + '$');
    QCOMPARE(readAll(m_backupFolder + "/calllog.bak"), fakeagent::escape(m_calls) + '$');
    const QByteArray contacts = readAll(m_backupFolder + "/contact.bak");
    // One "Begin" line per contact shows that none was lost or written twice over.
    QCOMPARE(contacts.count("Begin\n"), contactCount);
    QVERIFY(contacts.startsWith("Begin\nnames:;;;Contact 1\nphone:0;1380000"));
    QVERIFY(contacts.endsWith("End\n$"));
    // Hidden files are counted too, so a leftover working file would make the number wrong.
    QCOMPARE(QDir(m_backupFolder).entryList(QDir::Files | QDir::Hidden).size(), 3);

    click(MARLO::BackupView, "mainButton");   // "完成" closes the window
    QTRY_VERIFY(!view->isVisible());
}

void XvfbBackupTest::cancelledBackupLeavesNothing()
{
    // The call log's agent takes its time; the backup is cancelled while it does.
    m_agent.clearScripts();
    m_agent.setScript(QStringLiteral("calllogs_backup"), backupScript(callCount));
    m_agent.setScript(QStringLiteral("sms_backup"), backupScript(messageCount));
    // The first backup did ask for "finish"; its entries must go, or the check for none further
    // down would fail.
    m_agent.clearRecord();
    clickHome("backupButton");
    QQuickView *view = m_window->popupView(MARLO::BackupView);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTest::qWait(1100);   // a new second: a new backup folder
    click(MARLO::BackupView, "mainButton");
    // Both scripts hold the second report, so neither transfer can finish before the cancel.
    QTRY_COMPARE_WITH_TIMEOUT(text(MARLO::BackupView, "callsRow", "counter"), QStringLiteral("2500/5000"), 10000);
    const QString folder = backupPath();
    QVERIFY(folder != m_backupFolder);
    click(MARLO::BackupView, "mainButton");   // cancel
    // No waiting here: the window must show the cancel as soon as the click has been handled.
    QCOMPARE(item(MARLO::BackupView, "mainButton")->property("text").toString(), QStringLiteral("完成"));
    // The window says the backup was cancelled, and which kinds were stopped.
    QCOMPARE(item(MARLO::BackupView, "stateLine")->property("text").toString(), QStringLiteral("备份已取消"));
    QCOMPARE(text(MARLO::BackupView, "callsRow", "outcomeText"), QStringLiteral("已取消"));
    QCOMPARE(text(MARLO::BackupView, "messagesRow", "outcomeText"), QStringLiteral("已取消"));
    QVERIFY(item(MARLO::BackupView, "callsRow")->findChild<QQuickItem *>(QStringLiteral("outcome"))->isVisible());
    shoot(MARLO::BackupView, QStringLiteral("backup-3-cancelled.png"));
    // The flags drop at once, while the request threads may still be waiting for the agent.
    QVERIFY(!transferRunFlags[TransferSmsBackup] && !transferRunFlags[TransferCallLogsBackup]);
    // The exchanges end at the agent's next message; no finish is asked for, no file is made.
    m_agent.releaseHeld();
    // The folder is looked at only after the last thread has ended, since a running one could
    // still write a file.
    QTRY_VERIFY_WITH_TIMEOUT(AgentRequestThread::activeCount() == 0, 10000);
    QVERIFY(m_agent.messagesFor(QStringLiteral("finish")).isEmpty());
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(!left.contains("msg.bak") && !left.contains("calllog.bak"), qPrintable(left.join(',')));
    // The contacts come from the local mirror and not from the held agent, so their file may
    // already be complete when the cancel comes.
    for (const QString &name : left)
        QCOMPARE(name, QStringLiteral("contact.bak"));   // done before the cancel, or nothing
    click(MARLO::BackupView, "mainButton");
    QTRY_VERIFY(!view->isVisible());
}

void XvfbBackupTest::restoreOfThatFolder()
{
    // Stops here with a clear reason when the full backup did not succeed, as there is nothing to
    // restore.
    QVERIFY(!m_backupFolder.isEmpty());
    m_agent.clearScripts();
    FakeAgentScript messages;
    // The import is ready, reports 20,000, and then holds the 50,000 until the test has looked at
    // the window. Contacts and calls have no script of their own here.
    messages.steps << FakeAgentReply::ready() << FakeAgentReply::message("{\"current\":20000}");
    messages.followUps.insert(QStringLiteral("progress_query"),
                              {FakeAgentReply::message("{\"current\":50000}").untilReleased(),
                               FakeAgentReply::message("{\"current\":-1}")});
    m_agent.setScript(QStringLiteral("sms_import"), messages);
    m_agent.clearRecord();
    // Switched on beforehand so that the check after the start shows that the restore itself
    // switched it off.
    longConnectionOn = true;

    // The folder is both stored and announced before the window opens, so that the window finds
    // the files for its rows.
    setRestorePath(m_backupFolder);
    UiNotifier::instance()->notify(false, TRADE_VL_IMPORT_SETIMPORT_PATH, {m_backupFolder});
    m_window->responseNotifyUI(false, TRADE_UIREQUEST_GETBACUP_RECORD, {"0"});
    clickHome("restoreButton");
    QQuickView *view = m_window->popupView(MARLO::RestoreView);
    QVERIFY(view && QTest::qWaitForWindowExposed(view));
    QTRY_VERIFY(item(MARLO::RestoreView, "messagesRow")->isVisible());
    QVERIFY(item(MARLO::RestoreView, "contactsRow")->isVisible() && item(MARLO::RestoreView, "callsRow")->isVisible());

    click(MARLO::RestoreView, "mainButton");
    // The inner wait lasts only 100 ms and is repeated for up to 10 seconds, so the program's
    // events are handled between the tries.
    QTRY_VERIFY_WITH_TIMEOUT(m_agent.waitForConnectionMessages(QStringLiteral("sms_import"), 3, 100), 10000);
    QVERIFY(!longConnectionOn);   // 7009 went out
    QVERIFY(item(MARLO::RestoreView, "messagesRow")->findChild<QQuickItem *>(QStringLiteral("stateBar"))->isVisible());
    shoot(MARLO::RestoreView, QStringLiteral("restore-1-progress.png"));
    m_agent.releaseHeld();

    // The button's text is the sign that all is over; the outcome texts are read only after it.
    QTRY_COMPARE_WITH_TIMEOUT(item(MARLO::RestoreView, "mainButton")->property("text").toString(), QStringLiteral("完成"),
                              20000);
    QCOMPARE(text(MARLO::RestoreView, "contactsRow", "outcomeText"), QStringLiteral("成功导入1000个"));
    QCOMPARE(text(MARLO::RestoreView, "messagesRow", "outcomeText"), QStringLiteral("成功导入50000个"));
    QCOMPARE(text(MARLO::RestoreView, "callsRow", "outcomeText"), QStringLiteral("成功导入5000个"));
    const QImage finished = shoot(MARLO::RestoreView, QStringLiteral("restore-2-finished.png"));
    QVERIFY(testsupport::distinctColours(finished) > 20);

    QHash<QString, QByteArray> restored;
    // A record without a command is the raw file data, and it is filed under the command that
    // opened its connection. If a connection kind had several, the last one would stay.
    for (const FakeAgentMessage &m : m_agent.messages()) {
        if (m.command.isEmpty())
            restored.insert(m.connectionCommand, m.raw);
    }
    // If data and file were both missing the comparison would still fail: the hash gives empty
    // bytes and readAll() its marker.
    QCOMPARE(restored.value("sms_import"), readAll(m_backupFolder + "/msg.bak"));
    QCOMPARE(restored.value("calllogs_import"), readAll(m_backupFolder + "/calllog.bak"));
    QCOMPARE(restored.value("contact_import"), readAll(m_backupFolder + "/contact.bak"));
}

QTEST_MAIN(XvfbBackupTest)
#include "xvfb_backup.moc"
