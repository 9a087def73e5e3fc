// The widget SMS window: its manager's commands, the contact pane's search and select-all, the
// dragging of the frameless window, the SIM choice, and sending with the answers' progress (the
// answers are driven directly, as the main window relays them).
#include "mirrortestdb.h"

#include "agent/reply/resultstores.h"
#include "contacts/messagemanager.h"
#include "contacts/smsballoons.h"
#include "contacts/smscontactlist.h"
#include "contacts/smsrecipients.h"
#include "contacts/smswindow.h"
#include "contacts/smswindowcontrols.h"
#include "contacts/smswindowhost.h"
#include "core/commandcode.h"
#include "widgets/mbutton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace CommandCode;
using testsupport::MirrorTestDb;

namespace {

// Builds a record as the contact store holds it, with the numbers in addresses and the name
// doubling as firstLetter. Name and letters being equal, a key such as "zh" finds zhu whichever of
// the two the search compares, and the two name lists of a send request come out the same.
STUTACONTACTDATA contact(const QString &id, const QString &name, const QStringList &numbers)
{
    STUTACONTACTDATA c;
    c.id = id;
    c.name = name;
    c.addresses = numbers;
    c.firstLetter = name;
    return c;
}

// One call that reached the host. For an entry in requests, error is a fixed false, because
// requestData has no such argument; in uiRequests it is the flag the window passed.
struct Call
{
    bool error;
    int code;
    QStringList args;
};

// Records what the windows ask of the main window.
struct HostRecorder
{
    // Data requests and notices to the user interface are kept apart, so a test can tell that a
    // window asked a question without sending anything.
    QList<Call> requests;
    QList<Call> uiRequests;
    // The handlers go into the one shared SmsWindowHost and capture this, so the recorder must
    // stay at its address for as long as they are installed. A second recorder would take over the
    // calls of the first.
    HostRecorder()
    {
        SmsWindowHost::instance()->requestData = [this](int code, const QStringList &args) {
            requests << Call{false, code, args};
        };
        SmsWindowHost::instance()->responseNotifyUI = [this](bool error, int code, const QStringList &args) {
            uiRequests << Call{error, code, args};
        };
    }
    // Takes the handlers out before the lists they write to are gone. It clears them whoever
    // installed them, so destroying an older recorder would also cut off a newer one.
    ~HostRecorder()
    {
        SmsWindowHost::instance()->requestData = nullptr;
        SmsWindowHost::instance()->responseNotifyUI = nullptr;
    }
};

// Gives the rows in list order as plain text, with "*" after a number whose selected field is "1".
// A contact with two numbers, the second ticked, reads "13800000002", "13900000002*", so one
// comparison covers order, filtering and selection.
QStringList entryNumbers(const ContentsWidget *list)
{
    QStringList out;
    for (const STUTACONTACTLIST &e : list->entries())
        out << e.number + (e.selected == "1" ? "*" : "");
    return out;
}

// True when the four panes are enabled together. Its negation therefore means that at least one
// pane is disabled, not that the four of them are.
bool panesEnabled(MessageMain &w)
{
    return w.contactPane()->isEnabled() && w.header()->isEnabled() && w.conversationPane()->isEnabled()
           && w.editorPane()->isEnabled();
}

// Sends press, move and release straight to w, past any child widget lying under the point. The
// global position is taken once, before the press: the window may move during the drag, and
// mapping again afterwards would add that movement a second time.
void pressAndDrag(QWidget *w, QPoint press, QPoint by)
{
    const QPoint global = w->mapToGlobal(press);
    QMouseEvent down(QEvent::MouseButtonPress, press, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &down);
    // A move has no button of its own, so button is NoButton while buttons still holds the left
    // one; on the release below it is the other way round. Drag code that looks at either value
    // sees what a real mouse would give.
    QMouseEvent move(QEvent::MouseMove, press + by, global + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, press + by, global + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &up);
}

} // namespace

// Drives real windows and their manager through commands, widgets and emitted answers, with a
// recorder in place of the main window. Qt Test calls init and cleanup around each test function
// and each data row, so windows, stores and recorded calls don't carry over from one to the next.
class SmsWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void managerNumbersWindows();
    void managerMoves_data();
    void managerMoves();
    void managerCloses();
    void managerReportsLatestWindow();

    void geometry();
    void openingModes_data();
    void openingModes();
    void lateSearchResultDropped();
    void selectAllOnShownRowsOnly();
    void dragArea_data();
    void dragArea();

    void simChoice_data();
    void simChoice();
    void simPopup();
    void characterCount();

    void sendTwoRecipients();
    void sendToOneReloadsConversation();
    void noRecipientKeepsText();
    void errorAnswerKeepsText();
    void emptyTextAsksFirst();

private:
    std::unique_ptr<HostRecorder> m_host;
};

// Runs once, before the first test. Qt must know these types by name before a queued signal can
// carry them as arguments.
void SmsWindowTest::initTestCase()
{
    registerReplyMetaTypes();
    qRegisterMetaType<STUTACONTACTLIST>();
    qRegisterMetaType<QList<STUTACONTACTLIST>>();
}

void SmsWindowTest::init()
{
    // Three contacts with four numbers, which the expected counts and rows below rest on: "z" fits
    // two names, "zh" one, and zhu's numbers differ in their fourth digit, so that "1390" picks
    // out one of them.
    allContacts.replace({contact("1", "zoe", {"13800000001"}), contact("2", "zhu", {"13800000002", "13900000002"}),
                         contact("3", "amy", {"13800000003"})});
    simGeminiText.clear();
    m_host = std::make_unique<HostRecorder>();
}

void SmsWindowTest::cleanup()
{
    // The recorder has to go here and not in the next init: assigning a new one over it would
    // build the new recorder first and then destroy the old, whose destructor would remove the
    // handlers just installed.
    m_host.reset();
    allContacts.clear();
    allThreads.clear();
    simGeminiText.clear();
    // Work a test left in the thread pool ends before the next test fills the stores again.
    // Objects given to deleteLater are then destroyed at once, since no event loop is sure to run
    // between two tests.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Ids count up from 1 and are not reused: after 1, 2 and 3 are opened and 2 is closed, the next
// window gets 4, although only two are open. Code that keeps an id can therefore not reach a later
// window by mistake.
void SmsWindowTest::managerNumbersWindows()
{
    MessageManager manager;
    for (int i = 0; i < 3; ++i)
        manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_NEW, {"2"});
    QCOMPARE(manager.windows().size(), 3);
    QCOMPARE(manager.windows().at(2).id, 3);
    MessageMain *second = manager.window(2);
    QVERIFY(second && second->isVisible());
    QCOMPARE(second->windowId(), 2);
    QVERIFY(second->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(second->testAttribute(Qt::WA_TranslucentBackground));
    // Closed by its own button: the record goes and the number is not given again.
    second->slotBtnColse();
    // Carries out a deletion the click may have posted, so the manager is looked at after the
    // window is gone. The close command for id 2 that follows finds no such window and leaves the
    // other two alone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(manager.windows().size(), 2);
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_CLOSE, {"0", "2"});
    QCOMPARE(manager.windows().size(), 2);
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_NEW, {"2"});
    QCOMPARE(manager.windows().last().id, 4);
    // Every answer reaches every window.
    QSignalSpy first(manager.window(1), &MessageMain::signalResponseDataReady);
    QSignalSpy fourth(manager.window(4), &MessageMain::signalResponseDataReady);
    // The answer names window 4, yet window 1 gets it as well: the manager relays without
    // filtering, and each window has to compare the id itself, as sendTwoRecipients checks with
    // answers for window 8.
    emit manager.signalResponseDataReady(false, 30029, {"4"});
    QCOMPARE(first.count(), 1);
    QCOMPARE(fourth.count(), 1);
}

// The two points are expected displacements, not positions. A move command needs exactly "0", the
// window's id and two offsets: "0", "2", "15", "-7" shifts window 2 by 15 right and 7 up, and the
// other rows each break one of these conditions and move nothing.
void SmsWindowTest::managerMoves_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QPoint>("windowOne");
    QTest::addColumn<QPoint>("windowTwo");
    QTest::newRow("moves window 2 by offsets") << QStringList{"0", "2", "15", "-7"} << QPoint() << QPoint(15, -7);
    QTest::newRow("three arguments") << QStringList{"0", "2", "15"} << QPoint() << QPoint();
    QTest::newRow("first argument not 0") << QStringList{"1", "2", "15", "-7"} << QPoint() << QPoint();
    QTest::newRow("no such window") << QStringList{"0", "9", "15", "-7"} << QPoint() << QPoint();
}

void SmsWindowTest::managerMoves()
{
    QFETCH(QStringList, args);
    QFETCH(QPoint, windowOne);
    QFETCH(QPoint, windowTwo);
    MessageManager manager;
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_NEW, {"2"});
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_NEW, {"2"});
    // The starting positions are read, not assumed, because the platform decides where a new
    // window appears.
    const QPoint one = manager.window(1)->pos();
    const QPoint two = manager.window(2)->pos();
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_MOVE, args);
    QCOMPARE(manager.window(1)->pos(), one + windowOne);
    QCOMPARE(manager.window(2)->pos(), two + windowTwo);
}

void SmsWindowTest::managerCloses()
{
    MessageManager manager;
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_NEW, {"2"});
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_NEW, {"2"});
    // A QPointer turns null when its window is destroyed, so the last check can tell a deleted
    // window from one that is merely closed; a plain pointer would be left dangling.
    QPointer<MessageMain> one = manager.window(1);
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_MIN, {"0", "1"});
    QVERIFY(one->isMinimized());
    QVERIFY(!manager.window(2)->isMinimized());
    // Three commands that must leave both windows open: an id nobody has, "all" with an extra
    // argument, and the contact selection's own command. Closing everything takes exactly "-1" and
    // "all".
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_CLOSE, {"0", "5"});
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_CLOSE, {"-1", "all", "x"});
    manager.handleCommand(false, TRADE_MESSAGE_SELECTCONTACT_WINDOWS_NEW, {"0"});
    QCOMPARE(manager.windows().size(), 2);
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_CLOSE, {"-1", "all"});
    QVERIFY(manager.windows().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!one);
}

// The reply to the selection's INIT command ends with "1", "text", the arguments the second window
// was opened with; those of the first don't appear. A first argument other than "0" gets no reply,
// and what follows the "0" is not passed on.
void SmsWindowTest::managerReportsLatestWindow()
{
    MessageManager manager;
    QSignalSpy spy(&manager, &MessageManager::signalNotifyMessageUI);
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_NEW, {"0", "13800000001"});
    manager.handleCommand(false, TRADE_MESSAGE_WINDOWS_NEW, {"1", "text"});
    manager.handleCommand(false, TRADE_MESSAGE_SELECTCONTACT_INIT, {"1"});
    QCOMPARE(spy.count(), 0);
    manager.handleCommand(false, TRADE_MESSAGE_SELECTCONTACT_INIT, {"0", "ignored"});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), int(TRADE_MESSAGE_SELECTCONTACT_INIT));
    QCOMPARE(spy.at(0).at(2).toStringList(), (QStringList{"0", "2", "2", "1", "text"}));
}

// The panes fit together by their numbers: the contact pane ends at x 193 and the header starts at
// 194; the header ends at y 132, where the conversation starts, and that ends at 368, where the
// editor starts. Changing one height means moving whatever lies below it.
void SmsWindowTest::geometry()
{
    MessageMain w;
    QCOMPARE(w.size(), QSize(620, 505));
    w.show();
    QCOMPARE(w.contactPane()->geometry(), QRect(8, 55, 185, 435));
    QCOMPARE(w.header()->geometry(), QRect(194, 57, 411, 75));
    QCOMPARE(w.conversationPane()->geometry(), QRect(194, 132, 411, 236));
    QCOMPARE(w.editorPane()->geometry(), QRect(194, 368, 410, 120));
    QCOMPARE(w.closeButton()->pos(), QPoint(620 - 28 - 3, 13));
    QCOMPARE(w.minimizeButton()->pos(), QPoint(620 - 56 - 3, 13));
    // The count is of numbers, not of contacts: three contacts, one of them with two numbers, give
    // 4.
    QCOMPARE(w.contactPane()->countText(), QString("全部联系人 (4)"));
    allContacts.clear();
    MessageMain empty;
    QCOMPARE(empty.contactPane()->countText(), QString("全部联系人 (0)"));
}

// The first argument chooses the mode: "0" is followed by numbers, "1" by one text. A starred row
// is a ticked number, and chips is the number of recipients in the header.
void SmsWindowTest::openingModes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("chips");
    QTest::addColumn<QString>("text");
    // The number is matched without its country code and hyphens, so "+86 138-0000-0002" ticks
    // 13800000002. The same contact's other number stays unticked.
    QTest::newRow("a contact's number") << QStringList{"0", "+86 138-0000-0002"}
                                        << QStringList{"13800000001", "13800000002*", "13900000002", "13800000003"} << 1
                                        << QString();
    // A number no contact has still becomes a recipient: one chip, but no ticked row.
    QTest::newRow("a number of nobody") << QStringList{"0", "10086"}
                                        << QStringList{"13800000001", "13800000002", "13900000002", "13800000003"} << 1
                                        << QString();
    QTest::newRow("mode 0 alone") << QStringList{"0"}
                                  << QStringList{"13800000001", "13800000002", "13900000002", "13800000003"} << 0
                                  << QString();
    QTest::newRow("forwarded text") << QStringList{"1", "hello"}
                                    << QStringList{"13800000001", "13800000002", "13900000002", "13800000003"} << 0
                                    << QString("hello");
    // Text mode accepts exactly two arguments; with a third the text is not taken and the editor
    // stays empty.
    QTest::newRow("text with extra argument") << QStringList{"1", "hello", "x"}
                                              << QStringList{"13800000001", "13800000002", "13900000002", "13800000003"}
                                              << 0 << QString();
}

void SmsWindowTest::openingModes()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, rows);
    QFETCH(int, chips);
    QFETCH(QString, text);
    MessageMain w;
    w.openWith(args);
    QCOMPARE(entryNumbers(w.contactPane()->contactList()), rows);
    QCOMPARE(w.header()->recipients()->chips().size(), chips);
    QCOMPARE(w.header()->countLabel()->text(), QStringLiteral("(%1)").arg(chips));
    QCOMPARE(w.editorPane()->editor()->toPlainText(), text);
}

// The search answers later, hence the waiting comparisons, and each result comes with the key it
// was made for. The test hands over the outdated result itself, so the late arrival doesn't depend
// on thread timing.
void SmsWindowTest::lateSearchResultDropped()
{
    MessageMain w;
    MessageLeft *pane = w.contactPane();
    pane->searchEdit()->setText("z");
    pane->searchEdit()->setText("zh");
    QTRY_COMPARE(entryNumbers(pane->contactList()), (QStringList{"13800000002", "13900000002"}));
    // The result of "z" comes after that of "zh": it is dropped.
    pane->slotSetSearchContacts(SmsSearchContact::search(allContacts.snapshot(), "z"), "z");
    // The key "z" no longer equals the box's "zh", so the rows stay as they were. Had the result
    // been accepted, zoe's 13800000001 would be listed too.
    QCOMPARE(entryNumbers(pane->contactList()), (QStringList{"13800000002", "13900000002"}));
    QCOMPARE(pane->countText(), QString("全部联系人 (2)"));
    // A key matching only one number of a contact lists just that number.
    pane->searchEdit()->setText("1390");
    QTRY_COMPARE(entryNumbers(pane->contactList()), QStringList{"13900000002"});
    pane->searchEdit()->clear();
    QTRY_COMPARE(pane->contactList()->entries().size(), 4);
}

// Ticks belong to the numbers, not to the rows on view: two numbers ticked under the filter "zh"
// are still ticked, and still recipients, once the filter is gone and four rows show.
void SmsWindowTest::selectAllOnShownRowsOnly()
{
    MessageMain w;
    w.show();
    MessageLeft *pane = w.contactPane();
    pane->searchEdit()->setText("zh");
    QTRY_COMPARE(pane->contactList()->entries().size(), 2);
    QTest::mouseClick(pane->selectAllBox(), Qt::LeftButton);
    QVERIFY(pane->selectAllBox()->isChecked());
    QCOMPARE(w.header()->recipients()->chips().size(), 2);
    // Typing unchecks the box without unchecking a row.
    pane->searchEdit()->clear();
    // The box is unchecked at once, while the full list arrives later. If this unchecking acted
    // like a deselect, the two stars and two chips checked below would be lost.
    QVERIFY(!pane->selectAllBox()->isChecked());
    QTRY_COMPARE(pane->contactList()->entries().size(), 4);
    QCOMPARE(entryNumbers(pane->contactList()),
             (QStringList{"13800000001", "13800000002*", "13900000002*", "13800000003"}));
    QCOMPARE(w.header()->recipients()->chips().size(), 2);
    QCOMPARE(w.header()->countLabel()->text(), QString("(2)"));
    // Removing a chip unchecks its row.
    w.header()->recipients()->chips().first()->slotBtnClicked();
    QCOMPARE(entryNumbers(pane->contactList()),
             (QStringList{"13800000001", "13800000002", "13900000002*", "13800000003"}));
}

// The points lie close to the edges of the draggable strip: y 54 moves the window and y 55, where
// the contact pane begins, does not. At the sides, x 17 is still inside and x 603 is outside.
void SmsWindowTest::dragArea_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("moves");
    QTest::newRow("title area") << QPoint(100, 30) << true;
    QTest::newRow("title area's corner") << QPoint(17, 54) << true;
    QTest::newRow("in the shadow") << QPoint(100, 10) << false;
    QTest::newRow("below the title") << QPoint(100, 55) << false;
    QTest::newRow("right shadow") << QPoint(603, 30) << false;
}

void SmsWindowTest::dragArea()
{
    QFETCH(QPoint, press);
    QFETCH(bool, moves);
    MessageMain w;
    // The flags are set before show because changing them hides a visible window. Without a frame,
    // pos is also the corner from which press points are measured.
    w.setWindowFlags(Qt::FramelessWindowHint);  // as the manager shows it
    w.move(200, 100);
    w.show();
    const QPoint before = w.pos();
    pressAndDrag(&w, press, QPoint(30, 20));
    QCOMPARE(w.pos(), moves ? before + QPoint(30, 20) : before);
}

// A choice between cards needs both types present and not null; otherwise the window behaves as
// for a single card, even where sim_gemini is true.
void SmsWindowTest::simChoice_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("label");
    QTest::newRow("no reply yet") << QString() << true << "发送短信 : ";
    QTest::newRow("one card") << R"({"sim_gemini":false})" << true << "发送短信 : ";
    QTest::newRow("two cards") << R"({"sim_gemini":true,"simTypeOne":"1","simTypeTwo":"2"})" << false
                               << "      C卡发送";
    QTest::newRow("second type null") << R"({"sim_gemini":true,"simTypeOne":"1","simTypeTwo":null})" << true
                                      << "发送短信 : ";
    // Read as data, never run: a script is no reply.
    QTest::newRow("script") << R"(1; simTypeOne = "1"; simTypeTwo = "2")" << true << "发送短信 : ";
}

void SmsWindowTest::simChoice()
{
    QFETCH(QString, reply);
    QFETCH(bool, single);
    QFETCH(QString, label);
    // The reply is stored before the window is built, so the editor can start out with it.
    simGeminiText.replace(reply);
    MessageMain w;
    MessageRightBottom *editor = w.editorPane();
    QCOMPARE(editor->singleSim(), single);
    // "-1" goes out when there is nothing to choose; with two cards the first, "0", is chosen from
    // the start.
    QCOMPARE(editor->simChoice(), QString(single ? "-1" : "0"));
    QCOMPARE(editor->sendLabel()->text(), label);
    // isHidden is asked because this window is not shown: isVisible would be false for both
    // outcomes and prove nothing.
    QCOMPARE(editor->simButton()->isHidden(), single);
    QCOMPARE(editor->sendButton()->shownPath().contains("signal"), single);
}

void SmsWindowTest::simPopup()
{
    // This reply has no sim_gemini, yet the pop-up opens and sets a choice: the two types are
    // enough.
    simGeminiText.replace(R"({"simTypeOne":"1","simTypeTwo":"2"})");
    MessageMain w;
    w.show();
    MessageRightBottom *editor = w.editorPane();
    QTest::mouseClick(editor->simButton(), Qt::LeftButton);
    SimCardSelectLabel *popup = editor->simPopup();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->pos(), QPoint(editor->simButton()->x() - 100 + 17, editor->simButton()->y() - 85 + 9));
    // The lower row is the G card; a click keeps the pop-up open.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(50, 60));
    QVERIFY(popup->isVisible());
    QCOMPARE(editor->simChoice(), QString("1"));
    QCOMPARE(editor->sendLabel()->text(), QString("      G卡发送"));
    // The test has no real pointer to move away, so it sends the leave event that closes the
    // pop-up itself.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(popup, &leave);
    QVERIFY(!popup->isVisible());
}

void SmsWindowTest::characterCount()
{
    MessageMain w;
    QTest::keyClicks(w.editorPane()->editor(), "ab");
    QTest::keyClick(w.editorPane()->editor(), Qt::Key_Return);
    // The line break counts as a character: "a", "b" and Return make 3.
    QCOMPARE(w.editorPane()->countText(), QString("已输入3字符"));
}

// Follows a send from request to completion. An answer with an object reports progress, current -1
// closes the progress and frees the panes, and an answer with just the window's id says the send
// is done.
void SmsWindowTest::sendTwoRecipients()
{
    MessageMain w;
    w.setWindowId(7);
    w.show();
    w.openWith({"0", "13800000001", "13800000003"});
    w.editorPane()->editor()->setPlainText("hi");
    w.editorPane()->slotSendBtnClicked();

    QCOMPARE(m_host->requests.size(), 1);
    QCOMPARE(m_host->requests.first().code, int(TRADE_PHONE_ANDROID_SMS_SEND));
    const QString photo = ":/Image/contact/contact_head_def_s.png";
    // Numbers, contact ids, names and photos are parallel lists joined with ";", so the same
    // position in each belongs to the same recipient: 13800000003, 3, amy. The window's id comes
    // last and is what the answers are matched by.
    QCOMPARE(m_host->requests.first().args,
             (QStringList{"hi", "13800000001;13800000003", "-1", "1;3", "zoe;amy", "zoe;amy", photo + ";" + photo, "7"}));
    MessageSendProcess *progress = w.sendProgress();
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->progressText(), QString("      发送0/2"));
    QVERIFY(!panesEnabled(w));

    // The "$" after the object doesn't stop it from being read; the next answer comes without one.
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"7", R"({"current":1}$)"});
    QCOMPARE(progress->progressText(), QString("      发送1/2"));
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"7", R"({"current":2})"});
    QCOMPARE(progress->progressText(), QString("      发送2/2"));
    // Another window's answers and texts that are no progress change nothing.
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"8", R"({"current":-1})"});
    emit w.signalResponseDataReady(true, TRADE_PHONE_ANDROID_SMS_SEND, {"8"});
    // An object with a key besides current is not taken as progress, otherwise the text would fall
    // back from 2/2 to 1/2. The answer after it is not valid JSON and is passed over too.
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"7", R"({"current":1,"date":"1"})"});
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"7", R"({"current": oops)"});
    QCOMPARE(progress->progressText(), QString("      发送2/2"));
    QVERIFY(progress->isVisible());
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"7", R"({"current":-1})"});
    QVERIFY(!progress->isVisible());
    QVERIFY(panesEnabled(w));

    // Done: the editor is cleared and the conversation shows just the message sent.
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"7"});
    QVERIFY(w.editorPane()->editor()->toPlainText().isEmpty());
    ContactNumberMessageWidget *column = w.conversationPane()->messages();
    // With two recipients there is no single conversation to load, so the message is shown
    // straight from the editor's text, with "-1" as its id.
    QCOMPARE(column->messages().size(), 1);
    QCOMPARE(column->messages().first().body, QString("hi"));
    QCOMPARE(column->messages().first().id, QString("-1"));
    QCOMPARE(column->messages().first().sim, QString("-1"));
}

void SmsWindowTest::sendToOneReloadsConversation()
{
    MirrorTestDb db;
    QVERIFY(db.exec("insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values"
                    "(1,7,'13800000001','100',1,-1,1,'earlier','1')"));
    // The thread links the number to thread_id 7 of the stored message. It must be in the store
    // before openWith, which looks for the conversation.
    STUTATHREAD thread;
    thread.threadId = "7";
    STUTARECIPIENT r;
    r.number = "13800000001";
    thread.recipients << r;
    allThreads.replace({thread});
    MessageMain w;
    w.setWindowId(3);
    w.show();
    ContactNumberMessageWidget *column = w.conversationPane()->messages();
    // The spy is in place before openWith, so the signal of the first load can't be missed.
    QSignalSpy shown(column, &ContactNumberMessageWidget::signalMessagesShown);
    w.openWith({"0", "13800000001"});
    QVERIFY(shown.wait(5000));
    QCOMPARE(column->messages().size(), 1);
    QVERIFY(column->balloonAt(0));

    w.editorPane()->editor()->setPlainText("again");
    w.editorPane()->slotSendBtnClicked();
    // The earlier message has sim 1, but the request still says "-1": the card comes from the
    // editor's choice, not from the conversation.
    QCOMPARE(m_host->requests.last().args.at(2), QString("-1"));
    // The reply processing stores the message sent; the completion reloads the conversation.
    QVERIFY(db.exec("insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values"
                    "(2,7,'13800000001','200',1,-1,2,'again','1')"));
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"3", R"({"current":-1})"});
    emit w.signalResponseDataReady(false, TRADE_PHONE_ANDROID_SMS_SEND, {"3"});
    QVERIFY(shown.wait(5000));
    QCOMPARE(column->messages().size(), 2);
    // The newest message comes first: "again" has date 200, "earlier" has 100.
    QCOMPARE(column->messages().first().body, QString("again"));
    QVERIFY(w.editorPane()->editor()->toPlainText().isEmpty());
}

// With no recipient the window asks the main window for a notice, makes no send request and shows
// no progress, so the user can add a contact and send the same text.
void SmsWindowTest::noRecipientKeepsText()
{
    MessageMain w;
    w.setWindowId(1);
    w.editorPane()->editor()->setPlainText("kept");
    w.editorPane()->slotSendBtnClicked();
    QVERIFY(m_host->requests.isEmpty());
    QCOMPARE(m_host->uiRequests.size(), 1);
    QCOMPARE(m_host->uiRequests.first().code, int(MENTIONS_NOCONTACT_FOR_SENDMESSAGE_SELECT));
    QCOMPARE(m_host->uiRequests.first().args, QStringList{QString()});
    QCOMPARE(w.editorPane()->editor()->toPlainText(), QString("kept"));
    QVERIFY(!w.sendProgress()->isVisible());
}

void SmsWindowTest::errorAnswerKeepsText()
{
    MessageMain w;
    w.setWindowId(2);
    w.show();
    w.openWith({"0", "13800000001", "13800000002"});
    w.editorPane()->editor()->setPlainText("not sent");
    w.editorPane()->slotSendBtnClicked();
    QVERIFY(!panesEnabled(w));
    ContactNumberMessageWidget *column = w.conversationPane()->messages();
    // Created after the window was opened and the send begun, so it counts just what the error
    // answer sets off: the conversation must not reload.
    QSignalSpy shown(column, &ContactNumberMessageWidget::signalMessagesShown);
    emit w.signalResponseDataReady(true, TRADE_PHONE_ANDROID_SMS_SEND, {"2"});
    // The progress gives way to the notice that the message was not sent.
    QVERIFY(w.sendProgress()->isVisible());
    QVERIFY(w.sendProgress()->showsFailure());
    QVERIFY(panesEnabled(w));
    QCOMPARE(w.editorPane()->editor()->toPlainText(), QString("not sent"));
    QCOMPARE(shown.count(), 0);
    QVERIFY(column->messages().isEmpty());
}

// Sending without text first puts a question through the host, under the send command's own code
// and with the eight arguments of a complete request. The reply brings these arguments back, so
// the window can recognise its own question.
void SmsWindowTest::emptyTextAsksFirst()
{
    MessageMain w;
    w.setWindowId(5);
    w.show();
    w.openWith({"0", "13800000001"});
    w.editorPane()->slotSendBtnClicked();
    QVERIFY(m_host->requests.isEmpty());
    QCOMPARE(m_host->uiRequests.size(), 1);
    const Call asked = m_host->uiRequests.first();
    QCOMPARE(asked.code, int(TRADE_PHONE_ANDROID_SMS_SEND));
    QCOMPARE(asked.args.size(), 8);
    QVERIFY(!w.sendProgress()->isVisible());
    // Declined, or agreed in another window: nothing; agreed here: the progress shows.
    emit SmsWindowHost::instance()->signalNotifyUI(true, TraDE_VL_SMSSEND_CANCEL, asked.args);
    // The host is shared, so every open window hears the reply. Index 7 holds the id of the window
    // that asked: changed from "5" to "6", the agreement is meant for another window.
    QStringList other = asked.args;
    other[7] = "6";
    emit SmsWindowHost::instance()->signalNotifyUI(false, TraDE_VL_SMSSEND_CANCEL, other);
    QVERIFY(!w.sendProgress()->isVisible());
    // The flag false means agreed; with the window's own id in place the progress starts at 0/1
    // for the one recipient.
    emit SmsWindowHost::instance()->signalNotifyUI(false, TraDE_VL_SMSSEND_CANCEL, asked.args);
    QVERIFY(w.sendProgress()->isVisible());
    QCOMPARE(w.sendProgress()->progressText(), QString("      发送0/1"));
}

// Unlike a test of a model alone, this one creates widgets and needs the full application object
// that QTEST_MAIN sets up.
QTEST_MAIN(SmsWindowTest)
#include "tst_smswindow.moc"
