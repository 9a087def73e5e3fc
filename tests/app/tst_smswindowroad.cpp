// The SMS window in the whole program: the window with the fake adb and the fake phone agent
// serving the mirror phone; a screen's 60017 opens a window with the contact's chip and the
// conversation's balloons from the mirror, and unplugging the phone closes every window.
#include "roadtestsupport.h"
#include "smswindowpictures.h"

#include "agent/reply/resultstores.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/datainterface.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "contacts/messagemanager.h"
#include "contacts/smsballoons.h"
#include "contacts/smsrecipients.h"
#include "contacts/smswindow.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "processors/storedatabasehooks.h"
#include "store/cdbquerythread.h"
#include "store/phonedatabase.h"

#include "bulktestsupport.h"
#include "mirrorlistsphone.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

namespace {

// The fake adb's device list, the USB plug, the connection request and the unplug all use this one
// serial, so that they speak of the same phone.
const QString serial = QStringLiteral("0123456789ABCDEF");

// Reads a single number through a connection of its own, apart from the program's. It starts from
// -1 and keeps it when opening, preparing or stepping fails, so a broken query cannot pass for an
// empty table; the caller's check for more than 0 rejects both.
int count(const QString &path, const QString &sql)
{
    int out = -1;
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path fails here instead of leaving a new, empty database
    // behind.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            out = sqlite3_column_int(stmt, 0);
        // Also reached when preparing failed: stmt is then null, which sqlite3_finalize accepts.
        // It has to come before the close, because sqlite3_close refuses a connection that still
        // has an open statement.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

} // namespace

// The slots share one running session and depend on their declared order. screenOpensAWindow
// leaves window 1 open, both send tests work in that window, and unplugClosesEveryWindow counts on
// it being there, so those later slots cannot be run on their own.
class SmsWindowRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void picturesLoad();
    void screenOpensAWindow();
    void sendGoesThroughTheAgent();
    void failedSendKeepsTheTextAndSaysSo();
    void unplugClosesEveryWindow();

private:
    // Declared first and so destroyed last, after the agent and the message processor. It is null
    // until initTestCase fills it.
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
};

void SmsWindowRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    // The agent must listen first: its port is known only afterwards, and pointRoadAtAgent needs
    // it before the session starts.
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorListsPhone(m_agent);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    m_window = testsupport::startRoadSession(*m_env, m_proc);

    FakeAdb &adb = m_env->adb();
    adb.setRules({});
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({qMakePair(serial, QStringLiteral("device"))})));
    // The versionCode in this answer repeats the 27 that PhoneTestEnv is given above.
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.vellumar.client\n"
                              "@@marlo-dump@@\nPackages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
    // The adb rules are in place before the plug and the connection request, so the first adb call
    // made for this phone already finds its answer.
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
    // The slots rely on this wait: screenOpensAWindow takes one snapshot of allThreads without
    // waiting, and would find no thread 7 if the lists were still loading.
    QTRY_VERIFY_WITH_TIMEOUT(allThreads.snapshot().size() == 4 && !allContacts.snapshot().isEmpty(), 30000);
}

void SmsWindowRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

// A QPixmap is null when its file is missing or cannot be decoded, so this catches both, and the
// failing path is printed.
void SmsWindowRoadTest::picturesLoad()
{
    for (const QString &path : testsupport::smsWindowPictures())
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
}

// Acts as a screen would, by passing commands to DataInterface, and compares the window with what
// the stores and the database hold. It must end with window 1 open for the send tests.
void SmsWindowRoadTest::screenOpensAWindow()
{
    // Thread 7 is the one conversation with a single known partner.
    STUTATHREAD thread;
    // If no thread has the id 7, thread keeps its default value and the recipient count below
    // fails.
    for (const STUTATHREAD &t : allThreads.snapshot()) {
        if (t.threadId == QLatin1String("7"))
            thread = t;
    }
    QCOMPARE(thread.recipients.size(), 1);
    const STUTARECIPIENT partner = thread.recipients.first();
    // Guards the chip check further down: with an empty id here, a chip that found no contact
    // could compare equal.
    QVERIFY(!partner.contactId.isEmpty());
    // Counted straight from the database, so the expected number of balloons does not come from
    // the window under test.
    const int stored = count(phoneDatabasePath(), QStringLiteral("select count(*) from sms where thread_id = 7"));
    QVERIFY(stored > 0);

    DataInterface pool;
    // Only the number is passed. The contact id and the name checked on the chip must therefore be
    // found by the program itself.
    pool.slotResponseNotifyUI(false, TRADE_MESSAGE_WINDOWS_NEW, {"0", partner.number});
    MessageManager *manager = m_window->messageManager();
    // Checked without waiting: the window has to exist when the slot returns.
    QCOMPARE(manager->windows().size(), 1);
    MessageMain *window = manager->window(1);
    QVERIFY(window && window->isVisible());
    const QList<ContactFollowItem *> chips = window->header()->recipients()->chips();
    QCOMPARE(chips.size(), 1);
    QCOMPARE(chips.first()->contact().contactId, partner.contactId);
    QCOMPARE(chips.first()->displayText(), partner.name);
    ContactNumberMessageWidget *column = window->conversationPane()->messages();
    // The balloons may arrive after the window is shown, so this one waits; the thread id and the
    // first balloon are looked at only once all have come.
    QTRY_COMPARE(column->messages().size(), stored);
    QCOMPARE(column->threadId(), QString("7"));
    QVERIFY(column->balloonAt(0));

    // The main window's answers reach the window; the picker's query names the latest window.
    QSignalSpy answers(window, &MessageMain::signalResponseDataReady);
    MARLO::sendResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"99"});
    // Other answers may reach the window too, so the whole spy is searched for the code together
    // with the "99" sent above, and not just its last entry.
    auto relayed = [&answers] {
        for (const QList<QVariant> &answer : answers) {
            if (answer.at(1).toInt() == TRADE_PHONE_ANDROID_SMS_SEND && answer.at(2).toStringList() == QStringList{"99"})
                return true;
        }
        return false;
    };
    QTRY_VERIFY(relayed());
    QSignalSpy notices(m_window, &MARLO::signalNotifyUI);
    pool.slotResponseNotifyUI(false, TRADE_MESSAGE_SELECTCONTACT_INIT, {"0"});
    QList<QStringList> picker;
    for (const QList<QVariant> &notice : notices) {
        if (notice.at(1).toInt() == TRADE_MESSAGE_SELECTCONTACT_INIT)
            picker << notice.at(2).toStringList();
    }
    // Compares the whole list, so a second notice with this code would fail as well as a wrong
    // field.
    QCOMPARE(picker, (QList<QStringList>{{"0", "1", "1", "0", partner.number}}));

    // A second window, moved and closed by the screens' commands.
    pool.slotResponseNotifyUI(false, TRADE_MESSAGE_WINDOWS_NEW, {"2"});
    QCOMPARE(manager->windows().size(), 2);
    // Read before the move because the command is relative: from (100, 80) the offsets 5 and 6
    // must lead to (105, 86), wherever the window was first placed.
    const QPoint at = manager->window(2)->pos();
    pool.slotResponseNotifyUI(false, TRADE_MESSAGE_WINDOWS_MOVE, {"0", "2", "5", "6"});
    QCOMPARE(manager->window(2)->pos(), at + QPoint(5, 6));
    // Closes window 2 only; window 1 must stay for the slots that follow.
    pool.slotResponseNotifyUI(false, TRADE_MESSAGE_WINDOWS_CLOSE, {"0", "2"});
    QCOMPARE(manager->windows().size(), 1);
}

void SmsWindowRoadTest::sendGoesThroughTheAgent()
{
    // The window of thread 7 is still open: a message typed there goes to the phone's agent, the
    // progress pop-up comes and goes, and the conversation is read again with the message sent.
    MessageMain *window = m_window->messageManager()->window(1);
    QVERIFY(window);
    const QString partner = window->header()->recipients()->chips().first()->contact().number;
    // Non-ASCII text, double quotes and a line break in one body: each must survive the encoding
    // and the JSON escaping unchanged.
    const QString body = QStringLiteral("到家了 \"ok\"\nbye");
    ContactNumberMessageWidget *column = window->conversationPane()->messages();
    // Taken before sending, so the last check can tell a conversation that grew from one that
    // merely held the same text already.
    const int shown = column->messages().size();

    // The agent sends, reports its progress, and at the end names the message it stored.
    m_agent.setScript(QStringLiteral("sms_send"), FakePhoneAgent::smsSendStoring("7"));

    window->editorPane()->editor()->setPlainText(body);
    window->editorPane()->slotSendBtnClicked();
    // Must be checked at once: the agent's progress hides the pop-up again, and a later look could
    // miss it.
    QVERIFY(window->sendProgress()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_agent.messagesFor(QStringLiteral("sms_send")).size(), 1, 10000);
    // The command opens the exchange; the message itself follows on the same connection.
    QTRY_VERIFY_WITH_TIMEOUT(!m_agent.fieldsAfter(QStringLiteral("sms_send")).isEmpty(), 10000);
    const QJsonObject sent = m_agent.fieldsAfter(QStringLiteral("sms_send"));
    QCOMPARE(sent.value(QStringLiteral("body")).toString(), body);
    // Searches the whole JSON for the number, so the check does not depend on which field carries
    // it; on failure the JSON is printed.
    QVERIFY2(QJsonDocument(sent).toJson().contains(partner.toUtf8()), QJsonDocument(sent).toJson().constData());

    // The agent's progress closes the pop-up, the editor empties, the balloons reload.
    QTRY_VERIFY_WITH_TIMEOUT(!window->sendProgress()->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window->editorPane()->editor()->toPlainText().isEmpty(), 10000);
    // Run again at each retry, and reads the column afresh each time, since the reload replaces
    // what it shows.
    auto hasSent = [column, &body] {
        for (const auto &message : column->messages()) {
            if (message.body == body)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(hasSent(), 10000);
    QVERIFY(column->messages().size() > shown);
}

// The agent drops the send: the text stays in the editor, and the pop-up says the message was not
// sent until the user clicks it away.
void SmsWindowRoadTest::failedSendKeepsTheTextAndSaysSo()
{
    MessageMain *window = m_window->messageManager()->window(1);
    QVERIFY(window);
    // Takes the place of the storing script until the last line of this test puts that back.
    m_agent.closeAtOnce(QStringLiteral("sms_send"));
    const QString body = QStringLiteral("这条发不出去");
    window->editorPane()->editor()->setPlainText(body);
    QTest::mouseClick(window->editorPane()->sendLabel(), Qt::LeftButton);
    MessageSendProcess *popup = window->sendProgress();
    QTRY_VERIFY_WITH_TIMEOUT(popup->showsFailure(), 15000);
    QVERIFY(popup->isVisible());
    // A successful send empties the editor, so unchanged text shows that this path was not taken.
    QCOMPARE(window->editorPane()->editor()->toPlainText(), body);
    QTest::mouseClick(popup, Qt::LeftButton);
    QVERIFY(!popup->isVisible());
    // The user must be able to edit and try again once the pop-up is gone.
    QVERIFY(window->editorPane()->isEnabled());
    m_agent.setScript(QStringLiteral("sms_send"), FakePhoneAgent::smsSendStoring("7"));
}

void SmsWindowRoadTest::unplugClosesEveryWindow()
{
    MessageManager *manager = m_window->messageManager();
    DataInterface pool;
    pool.slotResponseNotifyUI(false, TRADE_MESSAGE_WINDOWS_NEW, {"2"});
    QCOMPARE(manager->windows().size(), 2);
    // A QPointer turns null when its object is deleted. The last check can thus tell a destroyed
    // window from one merely taken off the manager's list.
    QPointer<MessageMain> first = manager->windows().first().window.data();
    // Emptied before the unplug, so that adb no longer lists the phone while its removal is
    // handled.
    m_env->adb().setRules({});
    m_env->usb().unplug(serial);
    QTRY_VERIFY_WITH_TIMEOUT(manager->windows().isEmpty(), 10000);
    QTRY_VERIFY(!first);
}

QTEST_MAIN(SmsWindowRoadTest)
#include "tst_smswindowroad.moc"
