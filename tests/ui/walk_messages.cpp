// Walk-through of the message page and the SMS window with mouse and keys only: the three kinds of
// the left column, a conversation with its call button, a message's copy, forward and delete
// buttons and a reply typed and sent, a conversation of several recipients with their list, the
// toolbar and the right-click menu, and the SMS window opened from "新建", written to and sent.
#include "app/operationtipbox.h"
#include "contacts/smsrecipients.h"
#include "contacts/smswindow.h"
#include "widgets/ibutton.h"
#include "widgets/mbutton.h"

#include "walktestsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QQmlContext>
#include <QSignalSpy>

using namespace CommandCode;
using testsupport::clickAt;

// Sends mouse and key events to the running program and checks the result on the page, in the
// clipboard and in the commands the fake phone agent records. Qt Test runs the slots in the order
// they are declared, and they share one program and one set of conversations, so the order counts.
// initTestCase connects the phone and leaves the message page open with its list filled. The slots
// that need Lee's and 10086's rows come before toolbarAndMenu has the conversations deleted, and
// smsWindow then needs only the toolbar.
class WalkMessagesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void kinds();
    void singleConversation();
    void multiConversation();
    void toolbarAndMenu();
    void smsWindow();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    // Looked up anew on each call, because switching the kind can replace the list and leave a
    // stored pointer stale. It can be null meanwhile, so callers wait for it before reading its
    // count.
    QQuickItem *list() { return shown("msgList"); }
    // The shown conversation row whose name starts with name.
    QQuickItem *conversation(const QString &name)
    {
        // Gives the name item of the first row that matches, so a click lands on the name. A
        // prefix is enough: "10086" finds the row of thread 8, whose name goes on with further
        // recipients. Null means no list or no such row.
        QQuickItem *rows = list();
        if (!rows)
            return nullptr;
        for (QQuickItem *row : testsupport::shownNamed(rows, QStringLiteral("msgRowName"))) {
            if (row->property("text").toString().startsWith(name))
                return row;
        }
        return nullptr;
    }
    // Waits for the question, accepts it and waits until it has gone. A failed check returns from
    // this helper only, so the caller still runs on to its next line.
    void confirmQuestion()
    {
        OperationTipBox *box = m_program.window()->operationTipBox();
        QTRY_VERIFY(box && box->isVisible());
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!box->isVisible());
    }

    testsupport::WalkProgram m_program;
};

void WalkMessagesTest::initTestCase()
{
    // Set before the program starts, so the script is in place for the first send. The "7" is
    // Lee's thread, where singleConversation later expects its sent reply to appear.
    m_program.agent().setScript(QStringLiteral("sms_send"), FakePhoneAgent::smsSendStoring("7"));
    m_program.start();
    m_program.connectByClick();
    WALK_CLICK(m_program.text(QStringLiteral("短信")));
    QTRY_VERIFY(shown("messageUI"));
    // kinds() takes the count as its baseline without waiting, so the list has to be filled here.
    QTRY_VERIFY_WITH_TIMEOUT(list() && list()->property("count").toInt() > 0, 10000);
}

void WalkMessagesTest::cleanupTestCase()
{
    // A check that fails midway leaves its slot at once and can leave an SMS window open, so they
    // are closed here before the program stops.
    testsupport::closeSmsWindows();
    m_program.stop();
}

void WalkMessagesTest::kinds()
{
    // The full count, compared again at the end to show that going back to the first kind drops
    // the filter.
    const int all = list()->property("count").toInt();
    m_program.shoot(m_program.root(), QStringLiteral("walk-messages-1-all"));
    // The unread messages (a received one and the unread draft), then the drafts, with their texts.
    WALK_CLICK(shown("msgEntry1"));
    QTRY_VERIFY(list());
    QTRY_COMPARE(list()->property("count").toInt(), 2);
    QTRY_VERIFY(m_program.textStarting(QStringLiteral("cost"), list()));
    QTRY_VERIFY(m_program.text(QStringLiteral("draft"), list()));
    WALK_CLICK(shown("msgEntry2"));
    QTRY_VERIFY(list());
    QTRY_COMPARE(list()->property("count").toInt(), 1);
    QTRY_VERIFY(m_program.text(QStringLiteral("draft"), list()));
    // No retry is needed: the count has already settled at 1 and the draft is that one row.
    QVERIFY(!m_program.textStarting(QStringLiteral("cost"), list()));
    m_program.shoot(m_program.root(), QStringLiteral("walk-messages-1-drafts"));
    WALK_CLICK(shown("msgEntry0"));
    QTRY_VERIFY(list());
    QTRY_COMPARE(list()->property("count").toInt(), all);
}

void WalkMessagesTest::singleConversation()
{
    // Lee's conversation (thread 7).
    WALK_CLICK(conversation(QStringLiteral("Lee")));
    QQuickItem *detail = nullptr;
    // The assignment sits inside the retried condition, so the lookup is repeated until the item
    // exists and the pointer found last is kept.
    QTRY_VERIFY((detail = shown("messageDetail")) != nullptr);
    QQuickItem *messages = nullptr;
    QTRY_VERIFY((messages = shown("messageListView", detail)) != nullptr);
    QTRY_VERIFY(messages->property("count").toInt() > 0);
    m_program.shoot(m_program.root(), QStringLiteral("walk-messages-2-conversation"));

    // The header's call button calls the number (a one-card phone: no board).
    m_program.agent().clearRecord();
    WALK_CLICK(shown("callButton", detail));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("call"), 1, 10000));

    // A balloon's tools show while it is hovered: copy, forward, delete.
    QQuickItem *balloon = testsupport::shownNamed(messages, QStringLiteral("balloonBody")).value(0);
    // value(0) gives null for an empty list, which this check catches before the balloon's size is
    // read.
    QVERIFY(balloon);
    // Hovers the balloon's centre. For a balloon of 200 by 40 that is (100, 20) in its own
    // coordinates, which mapToScene turns into the view's coordinates.
    QTest::mouseMove(m_program.window()->mainView(), balloon->mapToScene(QPointF(balloon->width() / 2, balloon->height() / 2)).toPoint());
    QApplication::clipboard()->clear();
    WALK_CLICK(shown("copyButton", messages));
    QTRY_VERIFY(!QApplication::clipboard()->text().isEmpty());
    // The click on the copy button took the pointer there, so it goes back to the balloon's centre
    // before the next tool is used.
    QTest::mouseMove(m_program.window()->mainView(), balloon->mapToScene(QPointF(balloon->width() / 2, balloon->height() / 2)).toPoint());
    WALK_CLICK(shown("forwardButton", messages));
    MessageMain *forward = nullptr;
    QTRY_VERIFY((forward = testsupport::shownSmsWindow()) != nullptr);
    // The clipboard still holds the text copied above and serves as the expected text, so nothing
    // may clear it in between.
    QTRY_COMPARE(forward->editorPane()->editor()->toPlainText(), QApplication::clipboard()->text());
    testsupport::closeSmsWindows();
    const int before = messages->property("count").toInt();
    QTest::mouseMove(m_program.window()->mainView(), balloon->mapToScene(QPointF(balloon->width() / 2, balloon->height() / 2)).toPoint());
    m_program.agent().clearRecord();
    WALK_CLICK(shown("deleteButton", messages));
    // The question is optional here: it is answered only if it is up right after the click. In
    // both cases the agent must receive the delete command.
    if (m_program.window()->operationTipBox()->isVisible())
        confirmQuestion();
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("sms_delete"), 1, 10000));
    QTRY_COMPARE(messages->property("count").toInt(), before - 1);

    // A reply typed into the editor and sent.
    WALK_CLICK(shown("sendEditor", detail));
    testsupport::typeInto(detail, QStringLiteral("see you"));
    m_program.agent().clearRecord();
    WALK_CLICK(shown("sendButton", detail));
    // Waits for the command's fields and not just for its name, since the next line reads the body
    // from them.
    QTRY_VERIFY_WITH_TIMEOUT(!m_program.agent().fieldsAfter(QStringLiteral("sms_send")).isEmpty(), 10000);
    QCOMPARE(m_program.agent().fieldsAfter(QStringLiteral("sms_send")).value("body").toString(), QStringLiteral("see you"));
    QTRY_VERIFY_WITH_TIMEOUT(m_program.text(QStringLiteral("see you"), messages), 10000);
}

void WalkMessagesTest::multiConversation()
{
    // Thread 8: "10086" and "+44 20 7946 0000".
    WALK_CLICK(conversation(QStringLiteral("10086")));
    QQuickItem *detail = nullptr;
    QTRY_VERIFY((detail = shown("messageMultiDetail")) != nullptr);
    WALK_CLICK(shown("recipientsButton", detail));
    QQuickItem *popup = nullptr;
    QTRY_VERIFY((popup = shown("recipientPopup", detail)) != nullptr);
    m_program.shoot(m_program.root(), QStringLiteral("walk-messages-3-recipients"));
    // singleConversation has already made a call. Without clearing the record, that one could
    // satisfy the wait below.
    m_program.agent().clearRecord();
    WALK_CLICK(shown("recipientCall", popup));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("call"), 1, 10000));
    // The popup may have closed with the call. The button is clicked only if it has, and the popup
    // is then looked up again instead of using the old pointer.
    if (!shown("recipientPopup", detail))
        WALK_CLICK(shown("recipientsButton", detail));
    QTRY_VERIFY((popup = shown("recipientPopup", detail)) != nullptr);
    WALK_CLICK(shown("recipientMessage", popup));
    QTRY_VERIFY(testsupport::shownSmsWindow());
    testsupport::closeSmsWindows();
}

void WalkMessagesTest::toolbarAndMenu()
{
    // "新建": an empty SMS window.
    WALK_CLICK(shown("msgMidTopNewBtn"));
    QTRY_VERIFY(testsupport::shownSmsWindow());
    // Closed before going on, or the next wait for a shown SMS window could be met by this one.
    testsupport::closeSmsWindows();

    // "刷新" reads the conversations again from the mirror.
    QAbstractItemModel *sessions = qobject_cast<QAbstractItemModel *>(
        m_program.window()->mainView()->rootContext()->contextProperty(QStringLiteral("MySessionModel")).value<QObject *>());
    QVERIFY(sessions);
    // The spy has to exist before the click to catch the reset. The row count could not prove a
    // refresh, as it can be the same before and after.
    QSignalSpy reset(sessions, &QAbstractItemModel::modelReset);
    WALK_CLICK(shown("msgMidTopRefreshBtn"));
    QTRY_VERIFY(!reset.isEmpty());
    QTRY_VERIFY(list() && list()->property("count").toInt() > 0);

    // The right-click menu's "刷新" and "新建".
    clickAt(conversation(QStringLiteral("Lee")), QPointF(-1, -1), Qt::RightButton);
    QQuickItem *menu = nullptr;
    QTRY_VERIFY((menu = shown("msgContextMenu")) != nullptr);
    // Drops the toolbar's reset, so the wait below needs a new one from the menu entry.
    reset.clear();
    WALK_CLICK(m_program.text(QStringLiteral("刷新"), menu));
    QTRY_VERIFY(!reset.isEmpty());
    // After the reset the rows may not be back yet and conversation() gives null, so this waits
    // before the row is clicked again.
    QTRY_VERIFY(conversation(QStringLiteral("Lee")));
    clickAt(conversation(QStringLiteral("Lee")), QPointF(-1, -1), Qt::RightButton);
    QTRY_VERIFY((menu = shown("msgContextMenu")) != nullptr);
    WALK_CLICK(m_program.text(QStringLiteral("新建"), menu));
    QTRY_VERIFY(testsupport::shownSmsWindow());
    testsupport::closeSmsWindows();

    // Every conversation checked, "删除" asks, then the phone deletes them.
    WALK_CLICK(shown("msgAllCheck"));
    m_program.agent().clearRecord();
    WALK_CLICK(shown("msgMidTopDeleteBtn"));
    // Unlike the delete of a single message, this one must ask: the step fails if no question
    // appears.
    confirmQuestion();
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("sms_del_conversation"), 1, 10000));
}

void WalkMessagesTest::smsWindow()
{
    WALK_CLICK(shown("msgMidTopNewBtn"));
    MessageMain *window = nullptr;
    QTRY_VERIFY((window = testsupport::shownSmsWindow()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    // The window has to be active for its fields to take the keyboard focus when clicked.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // "+" adds a recipient whose number is typed, a text goes into the editor, then "发送".
    ContactFollowWidget *recipients = window->header()->recipients();
    QTest::mouseClick(recipients->addButton(), Qt::LeftButton);
    // first() must not be called on an empty list, so the new chip is awaited before its number
    // field is fetched.
    QTRY_COMPARE(recipients->chips().size(), 1);
    QLineEdit *number = recipients->chips().first()->numberField();
    QVERIFY(number);
    QTest::mouseClick(number, Qt::LeftButton);
    QTest::keyClicks(number, QStringLiteral("10086"));
    QTest::keyClick(number, Qt::Key_Return);
    QPlainTextEdit *editor = window->editorPane()->editor();
    // In a QPlainTextEdit the viewport receives the mouse events, while the keys go to the editor
    // itself.
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor, QStringLiteral("hello"));
    // Removes the "see you" sent earlier, whose fields could otherwise be read as those of this
    // message.
    m_program.agent().clearRecord();
    QTest::mouseClick(window->editorPane()->sendButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_program.agent().fieldsAfter(QStringLiteral("sms_send")).isEmpty(), 10000);
    const QJsonObject sent = m_program.agent().fieldsAfter(QStringLiteral("sms_send"));
    QCOMPARE(sent.value("body").toString(), QStringLiteral("hello"));
    QVERIFY(sent.value("addresses").toString().contains(QStringLiteral("10086")));
    QTRY_VERIFY(editor->toPlainText().isEmpty());
    testsupport::closeSmsWindows();
}

QTEST_MAIN(WalkMessagesTest)
#include "walk_messages.moc"
