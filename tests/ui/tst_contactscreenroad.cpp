// The contact screen on the whole road: the window shown, the fake adb and the fake phone agent
// serving the mirror phone. After the start-up the contact page lists the phone's contacts, a
// click fills the detail pane from the mirror, the call-log page lists the calls, the editor opened
// from the pane sends "contact_update" with JSON the agent reads, a star click sends
// "contact_starred" and a deletion asks first. In a real X server (the xvfb run of this program)
// each screen is also photographed.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/operationtipbox.h"
#include "app/qmltypes.h"
#include "app/shellseams.h"
#include "contacts/messagemanager.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/syscfg.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "processors/storedatabasehooks.h"
#include "store/cdbquerythread.h"

#include "bulktestsupport.h"
#include "mirrorlistsphone.h"
#include "testsupport.h"
#include "xvfbtestsupport.h"
#include "qmlerrors.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

namespace {

// The same serial is used in the adb device list, for the plugged USB phone and in the connection
// request, so all three speak of one phone.
const QString serial = QStringLiteral("0123456789ABCDEF");

} // namespace

// One window, one agent and one connected phone serve all the tests. Qt Test runs the slots in the
// order they are declared, and later ones build on earlier ones: contactPageListsThePhone() makes
// the connection, clickFillsTheDetailPane() chooses the contact that the next tests work on, and
// the deletion on the phone comes last.
class ContactScreenRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void contactPageListsThePhone();
    void clickFillsTheDetailPane();
    void detailBarCallsAndTexts();
    void starClickAsksThePhone();
    void callLogPage();
    void newContactEditorShowsNoGroups();
    void editorSavesThroughTheAgent();
    void deletingAsksFirst();
    void chosenContactStaysThroughPushedChanges_data();
    void chosenContactStaysThroughPushedChanges();

private:
    QQuickItem *root() const { return m_window->mainView()->rootObject(); }
    // Finds an item by its objectName among the children of the main view's root, and gives null
    // if there is none. Items made by a repeater are looked up with itemsNamed() instead.
    QQuickItem *item(const char *name) const { return root()->findChild<QQuickItem *>(QLatin1String(name)); }
    // The lists are context properties of the main view. The cast gives null when the name is
    // unknown or is not an item model, so callers check the result before its first use.
    QAbstractItemModel *model(const char *name) const
    {
        return qobject_cast<QAbstractItemModel *>(
            m_window->mainView()->rootContext()->contextProperty(QLatin1String(name)).value<QObject *>());
    }
    void clickContactRow(int row);
    void click(QQuickItem *target);
    void shoot(QWindow *window, const QRect &area, const QString &name);

    // Created in initTestCase() and kept until the test object goes, since the session and its
    // fake adb and USB source live on it.
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    // Set by startRoadSession() and handed back to endRoadSession(); it is null before the
    // start-up.
    MARLO *m_window = nullptr;
};

// Photographs the given part of the screen under the given name. On any platform other than xcb it
// does nothing, so the tests can call it without asking.
void ContactScreenRoadTest::shoot(QWindow *window, const QRect &area, const QString &name)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // The first start's question (open .apk files with the installer?) stays out of the pictures.
    if (OperationTipBox *box = m_window->operationTipBox())
        box->hide();
#ifdef MARLO_SCREENSHOT_DIR
    QTest::qWait(450);   // the pull-downs' and lists' short animations
    Q_UNUSED(window);
    // Window id 0 means the whole screen, so the area is in screen coordinates; the callers pass a
    // window's frameGeometry().
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    QVERIFY(shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
    // An empty or evenly filled picture has only a few colours, so this fails when the window was
    // not painted.
    QVERIFY2(testsupport::distinctColours(shot) > 20, qPrintable(name));
#else
    Q_UNUSED(window);
    Q_UNUSED(area);
    Q_UNUSED(name);
#endif
}

// The order matters: QML errors are caught before any QML loads, the agent listens before its port
// is written for the program to find, and the QML types are registered before the window that uses
// them is made.
void ContactScreenRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    // The result is also the proof that a port was obtained; pointRoadAtAgent() below needs it.
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorListsPhone(m_agent);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    registerMarloQmlTypes();
    m_window = testsupport::startRoadSession(*m_env, m_proc, testsupport::PushMessages::Received);
    m_window->slotUiShow();
    m_window->show();
    // Clicks and pictures need a window that is really on the screen, which show() alone does not
    // promise.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void ContactScreenRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

// Connects the phone through the fake adb and USB source, waits for the whole start-up to finish
// and then checks the list. The tests after it need this connection.
void ContactScreenRoadTest::contactPageListsThePhone()
{
    FakeAdb &adb = m_env->adb();
    // Starts from an empty rule set, so only the answers added below are given.
    adb.setRules({});
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({qMakePair(serial, QStringLiteral("device"))})));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.vellumar.client\npackage:com.tarna.tmarket\n"
                              "@@marlo-dump@@\nPackages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    // One text answers the call with three results, each closed by its own return code line: no
    // service running (0), activity not started (1), broadcast completed (0).
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Error: Not found; no service started.\n@@marlo-rc=0\n"
                              "Error: Activity not started\n@@marlo-rc=1\n"
                              "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
    // Set up before the phone is plugged in, so no early signal is missed.
    QSignalSpy finished(m_window, &MARLO::signalResponseDataReady);
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
    // Many responses come through this one signal. The second argument is the response code, and
    // all signals recorded so far are searched again on each try until the closing one is found.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (const QList<QVariant> &args : finished) {
            if (args.at(1).toInt() == TRADE_VL_RESPONSE_ALL_FINISH)
                return true;
        }
        return false;
    }(), 30000);

    // A QML function with untyped parameters takes QVariants, and invokeMethod() finds it only if
    // the argument types match.
    QMetaObject::invokeMethod(item("centerContent"), "showPage", Q_ARG(QVariant, 1));
    QQuickItem *page = item("contactPage");
    QVERIFY(page);
    QAbstractItemModel *contacts = model("MyContactModel");
    QVERIFY(contacts);
    // The rows may still be on their way when the page opens. Waiting for three or more is enough,
    // as the exact comparison below would show a row too many.
    QTRY_VERIFY_WITH_TIMEOUT(contacts->rowCount() >= 3, 15000);
    QStringList ids;
    for (int row = 0; row < contacts->rowCount(); ++row) {
        QString id;
        QMetaObject::invokeMethod(contacts, "getContactId", Q_RETURN_ARG(QString, id), Q_ARG(int, row));
        ids << id;
    }
    // Ann, Lee, 李雷 (by their spelling); the data row without a contact id is nobody.
    QVERIFY2(ids == (QStringList{"8", "5", "6"}), qPrintable(ids.join(",")));
}

// Clicks the middle of a list row with a real mouse event, so the row's own handling is tested and
// not just a function call.
void ContactScreenRoadTest::clickContactRow(int row)
{
    QQuickItem *view = item("contactListView");
    QVERIFY(view);
    QQuickItem *rowItem = nullptr;
    // A list view makes items only for rows it is showing, and gives null for the others. The call
    // is therefore repeated until the row has its item.
    QTRY_VERIFY(QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, row))
                && rowItem != nullptr);
    // The item's own coordinates are turned into those of the scene, which are the view's
    // coordinates that mouseClick() expects.
    const QPointF centre = rowItem->mapToScene(QPointF(rowItem->width() / 2, rowItem->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void ContactScreenRoadTest::click(QQuickItem *target)
{
    // A click on a hidden item would land on whatever lies at that place, so visibility is checked
    // first.
    QVERIFY(target && target->isVisible());
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void ContactScreenRoadTest::clickFillsTheDetailPane()
{
    clickContactRow(1);
    QQuickItem *pane = item("contactRightUi");
    // The id changes first; the name and the lines follow when the query has answered, which is
    // why the next check has its own, longer wait.
    QTRY_COMPARE(pane->property("contactId").toString(), QString("5"));
    // Lee's full record, from the mirror through the local contact query.
    QTRY_VERIFY_WITH_TIMEOUT(pane->property("contactName").toString().startsWith(QStringLiteral("Lee \"Q\" O'Neil")), 10000);
    const QVariantList lines = pane->property("items").toList();
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first().toMap().value("value").toString(), QString("+86 138-0013-8000"));
    // Lee's name holds a line break: the row and the pane show it on one line, inside the row.
    QQuickItem *view = item("contactListView");
    QQuickItem *rowItem = nullptr;
    QVERIFY(QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, 1)));
    QQuickItem *rowName = rowItem->findChild<QQuickItem *>(QStringLiteral("contactRowName"));
    QVERIFY(rowName);
    QCOMPARE(rowName->property("lineCount").toInt(), 1);
    // The text after the line break must still be there: the break is replaced, the name is not
    // cut off at it.
    QVERIFY2(rowName->property("text").toString().contains(QStringLiteral("😀 line two")),
             qPrintable(rowName->property("text").toString()));
    // One line could still be taller than the row, so the painted height is compared as well.
    QVERIFY(rowName->property("contentHeight").toReal() < rowItem->height());
    QQuickItem *detailName = pane->findChild<QQuickItem *>(QStringLiteral("detailName"));
    QVERIFY(detailName);
    QCOMPARE(detailName->property("lineCount").toInt(), 1);
    shoot(m_window->windowHandle(), m_window->frameGeometry(), QStringLiteral("contact_page"));
}

void ContactScreenRoadTest::detailBarCallsAndTexts()
{
    // The bar under Lee's details: its two buttons say what they do and do it.
    // The two buttons are a repeater's items: found in the visual tree.
    QQuickItem *call = testsupport::itemsNamed(root(), QStringLiteral("bottomCall")).value(0);
    QQuickItem *sms = testsupport::itemsNamed(root(), QStringLiteral("bottomSms")).value(0);
    QVERIFY(call && sms);
    QCOMPARE(call->property("text").toString().trimmed(), QStringLiteral("拨打"));
    QCOMPARE(sms->property("text").toString().trimmed(), QStringLiteral("发送"));
    // The number of Lee's latest call is the current one once the call history is in.
    QQuickItem *pane = item("contactRightUi");
    QTRY_VERIFY_WITH_TIMEOUT(!pane->property("currentNumber").toString().isEmpty(), 10000);
    const QString number = pane->property("currentNumber").toString();
    // Forgets the commands sent so far, so the "call" found next can only come from this click.
    m_agent.clearRecord();
    click(call);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("call"), 1, 10000));
    QCOMPARE(m_agent.messagesFor(QStringLiteral("call")).first().fields.value("number").toString(), number);

    MessageManager *windows = m_window->messageManager();
    QVERIFY(windows);
    // Counted before the click, since only the difference matters: the button must open exactly
    // one more window.
    const int before = windows->windows().size();
    click(sms);
    QTRY_COMPARE(windows->windows().size(), before + 1);
}

// Works on the contact chosen by the earlier tests, so the id sent must be 5. The agent has to be
// asked and the pane has to follow.
void ContactScreenRoadTest::starClickAsksThePhone()
{
    m_agent.clearRecord();
    QQuickItem *pane = item("contactRightUi");
    const QString before = pane->property("star").toString();
    QMetaObject::invokeMethod(pane, "toggleStar");
    QVERIFY(m_agent.waitForCommand(QStringLiteral("contact_starred"), 1, 10000));
    const QJsonObject fields = m_agent.messagesFor(QStringLiteral("contact_starred")).first().fields;
    QCOMPARE(fields.value("id").toString(), QString("5"));
    // The command carries the wanted state and not the old one: "1" before sends "0", anything
    // else sends "1".
    QCOMPARE(fields.value("star").toString(), before == "1" ? QString("0") : QString("1"));
    QTRY_VERIFY(pane->property("star").toString() != before);
}

void ContactScreenRoadTest::callLogPage()
{
    QQuickItem *page = item("contactPage");
    QMetaObject::invokeMethod(page, "changePage", Q_ARG(QVariant, QStringLiteral("recordPage")),
                              Q_ARG(QVariant, QStringLiteral("record")));
    QAbstractItemModel *calls = model("MyCalllogsModel");
    QVERIFY(calls);
    // The model is filled from the mirror's calls, so the count is waited for and must be exactly
    // 4.
    QTRY_COMPARE_WITH_TIMEOUT(calls->rowCount(), 4, 10000);
    QQuickItem *view = item("callLogListView");
    QVERIFY(view);
    // The model having rows does not prove that the page shows them, so the view's own count and
    // visibility are checked too.
    QTRY_VERIFY(view->isVisible() && view->property("count").toInt() == 4);
    shoot(m_window->windowHandle(), m_window->frameGeometry(), QStringLiteral("calllog_page"));
    // Goes back to the contact list, because the following tests click its rows.
    QMetaObject::invokeMethod(page, "changePage", Q_ARG(QVariant, QStringLiteral("groupPage")),
                              Q_ARG(QVariant, QStringLiteral("group")));
}

void ContactScreenRoadTest::editorSavesThroughTheAgent()
{
    clickContactRow(1);
    QQuickItem *pane = item("contactRightUi");
    QTRY_COMPARE(pane->property("contactId").toString(), QString("5"));
    // The editor opens with the pane's record, which arrives later than the id; edit() is called
    // only once it is there.
    QTRY_VERIFY_WITH_TIMEOUT(!pane->property("editorJson").toString().isEmpty(), 10000);
    QMetaObject::invokeMethod(pane, "edit");
    QQuickView *editor = m_window->popupView(MARLO::ContactEditorView);
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QObject *centre = editor->rootObject()->findChild<QObject *>(QStringLiteral("editContactCenter"));
    QVERIFY(centre);
    QCOMPARE(centre->property("contactId").toString(), QString("5"));
    // A quote, a backslash, a line break, a tab and a control character all have to be escaped in
    // JSON. The name must come back from the agent's parser unchanged.
    const QString name = QStringLiteral("Lee \"Q\" \\ new\n\t\x01");
    centre->setProperty("name", name);
    shoot(editor, editor->frameGeometry(), QStringLiteral("contact_editor"));

    m_agent.clearRecord();
    QMetaObject::invokeMethod(centre, "save");
    // Saving closes the window without waiting for the test; the commands to the agent are then
    // looked for in its record.
    QTRY_VERIFY(!editor->isVisible());
    QVERIFY(m_agent.waitForCommand(QStringLiteral("contact_update"), 1, 10000));
    // The contact follows the opening command on its connection, as its own JSON text.
    QJsonObject sent;
    // Index 0 is the opening command, so the contact itself is index 1 of the same connection. The
    // search keeps its fields in "sent" for the checks below.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (const FakeAgentMessage &message : m_agent.messages()) {
            if (message.connectionCommand == QLatin1String("contact_update") && message.index == 1) {
                sent = message.fields;
                return true;
            }
        }
        return false;
    }(), 10000);
    QCOMPARE(sent.value("id").toString(), QString("5"));
    QCOMPARE(sent.value("name").toString(), name);
    // Only the name was edited, so the number must be sent along as it was.
    QCOMPARE(sent.value("addresses").toArray().first().toObject().value("value").toString(),
             QString("+86 138-0013-8000"));
    // No photo was picked: none is sent.
    QVERIFY(m_agent.messagesFor(QStringLiteral("contact_new_photo")).isEmpty());
}

// The editor opened on Lee shows Lee's group; "新建" afterwards opens it with no group ticked
// and none named in the field.
void ContactScreenRoadTest::newContactEditorShowsNoGroups()
{
    // The editor is a QWindow and the main view a widget. mouseClick() has a separate overload for
    // each, hence the two helpers.
    const auto clickIn = [](QWindow *window, QQuickItem *target) {
        QVERIFY(target && target->isVisible());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    };
    const auto clickInMain = [this](QQuickItem *target) {
        QVERIFY(target && target->isVisible());
        QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier,
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    };
    QQuickItem *pane = item("contactRightUi");
    // Lee may already be chosen from an earlier test. With contact 8 shown in between, an id of 5
    // can only come from the second click.
    clickContactRow(0);
    QTRY_COMPARE(pane->property("contactId").toString(), QString("8"));
    clickContactRow(1);
    QTRY_COMPARE(pane->property("contactId").toString(), QString("5"));
    QTRY_VERIFY_WITH_TIMEOUT(!pane->property("editorJson").toString().isEmpty(), 10000);
    clickInMain(pane->findChild<QQuickItem *>(QStringLiteral("detailEdit")));
    QQuickView *editor = m_window->popupView(MARLO::ContactEditorView);
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QQuickItem *groups = editor->rootObject()->findChild<QQuickItem *>(QStringLiteral("editGroups"));
    QVERIFY(groups);
    // Each group name in the field is followed by a comma, also the last one. This proves that
    // there was something to clear.
    QTRY_COMPARE(groups->property("text").toString(), QStringLiteral("Friends \"best\","));
    // Cancelling hides the editor but keeps it. The same window and the same field are used again
    // below, which is how groups of the last contact could remain.
    clickIn(editor, editor->rootObject()->findChild<QQuickItem *>(QStringLiteral("editCancel")));
    QTRY_VERIFY(!editor->isVisible());

    clickInMain(item("btnNew"));
    QTRY_VERIFY(editor->isVisible());
    QObject *centre = editor->rootObject()->findChild<QObject *>(QStringLiteral("editContactCenter"));
    // The title is waited for first, as it shows that the editor has switched to a new contact;
    // before that the fields could still be Lee's.
    QTRY_COMPARE(centre->property("title").toString(), QStringLiteral("新建联系人"));
    QCOMPARE(groups->property("text").toString(), QString());
    // The field's text and the list of ticked groups are two separate values, so both must be
    // empty.
    QCOMPARE(centre->property("checkedGroups").toList().size(), 0);
    shoot(editor, editor->frameGeometry(), QStringLiteral("contact_editor_new"));
    clickIn(editor, editor->rootObject()->findChild<QQuickItem *>(QStringLiteral("editCancel")));
    QTRY_VERIFY(!editor->isVisible());
}

// Ticks a contact, asks for its deletion and checks that the question appears while the agent has
// received nothing.
void ContactScreenRoadTest::deletingAsksFirst()
{
    m_agent.clearRecord();
    QAbstractItemModel *contacts = model("MyContactModel");
    // The edit before refills the list; on a busy machine its rows may not be back yet, and a
    // check on an empty list checks nothing (the page then only says no contact is chosen).
    QTRY_VERIFY_WITH_TIMEOUT(contacts->rowCount() > 0, 120000);
    QMetaObject::invokeMethod(contacts, "setContactCheckedByIndex", Q_ARG(int, 0), Q_ARG(bool, true));
    QStringList checked;
    QMetaObject::invokeMethod(contacts, "getAllCheckedContactId", Q_RETURN_ARG(QStringList, checked));
    // Without a ticked contact the page shows a box as well, and the test would pass for the wrong
    // reason.
    QVERIFY2(!checked.isEmpty(), "a contact is checked");
    QMetaObject::invokeMethod(item("contactPage"), "deleteChecked");
    OperationTipBox *box = m_window->operationTipBox();
    QVERIFY(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 60000);
    // Gives a deletion sent too early the time to reach the agent; otherwise its absence would
    // prove little.
    QTest::qWait(50);
    QVERIFY(m_agent.messagesFor(QStringLiteral("contact_delete")).isEmpty());
    // The question is put away unanswered, so the contacts are still there for the tests that
    // follow.
    box->hide();
}

namespace {

// The agent's rows of Lee (5) after an edit on the phone: his name and his number.
QByteArray leeRows(const QString &name)
{
    QJsonArray rows;
    rows.append(QJsonObject{{"_id", 10}, {"mimetype", "vnd.android.cursor.item/name"}, {"raw_contact_id", 5},
                            {"data1", name}});
    rows.append(QJsonObject{{"_id", 11}, {"mimetype", "vnd.android.cursor.item/phone_v2"}, {"raw_contact_id", 5},
                            {"data1", "+86 138-0013-8000"}, {"data2", "2"}});
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

} // namespace

// The cases run in this order on the same phone. The deletion must stay last, because the others
// need Lee in the list.
void ContactScreenRoadTest::chosenContactStaysThroughPushedChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("starred on the phone") << "star";
    QTest::newRow("a call with him") << "call";
    QTest::newRow("renamed on the phone") << "rename";
    QTest::newRow("deleted on the phone") << "delete";
}

// Lee is chosen with a click; the phone then reports a change, the lists are filled again, and the
// detail pane still shows Lee, updated, with his row still chosen. Only when the phone deleted him
// does the pane empty.
void ContactScreenRoadTest::chosenContactStaysThroughPushedChanges()
{
    QFETCH(QString, change);
    // The agent can push only over a connection the program has opened, so that is waited for
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(m_agent.pushConnectionCount() >= 1, 10000);
    QQuickItem *page = item("contactPage");
    if (page->property("currentPageMainType").toString() != QLatin1String("groupPage"))
        click(item("navGroup"));
    QTRY_COMPARE(page->property("currentPageMainType").toString(), QStringLiteral("groupPage"));
    QAbstractItemModel *contacts = model("MyContactModel");
    // Looked up by id and not taken as row 1, as an earlier change may have moved him. The -1
    // keeps the wait going until the row is found.
    int lee = -1;
    QTRY_VERIFY_WITH_TIMEOUT(QMetaObject::invokeMethod(contacts, "getContactIndexById", Q_RETURN_ARG(int, lee),
                                                       Q_ARG(QString, QStringLiteral("5")))
                                 && lee >= 0,
                             10000);
    clickContactRow(lee);
    QQuickItem *pane = item("contactRightUi");
    QTRY_COMPARE(pane->property("contactId").toString(), QStringLiteral("5"));
    QTRY_VERIFY_WITH_TIMEOUT(pane->property("contactName").toString().startsWith(QStringLiteral("Lee")), 10000);
    QObject *history = pane->property("callHistory").value<QObject *>();
    QVERIFY(history);
    // The history is loaded after the name. It must be in before it is counted, or late rows would
    // look like the pushed call.
    QTRY_VERIFY_WITH_TIMEOUT(history->property("count").toInt() > 0, 10000);
    const int callsBefore = history->property("count").toInt();
    const QString starBefore = pane->property("star").toString();
    auto checkedIds = [contacts] {
        QStringList ids;
        QMetaObject::invokeMethod(contacts, "getAllCheckedContactId", Q_RETURN_ARG(QStringList, ids));
        return ids;
    };
    // The click leaves Lee as the only checked contact; the same comparison at the end shows that
    // the refill kept it so.
    QCOMPARE(checkedIds(), QStringList{"5"});
    // A refill whose rows came back as they are shown is not laid out again.
    QSignalSpy refills(contacts, &QAbstractItemModel::modelReset);
    // The signal belongs to the model's own class, which is seen here only as QAbstractItemModel,
    // so it is named by text. Both spies must exist before the push.
    QSignalSpy kept(contacts, SIGNAL(rowsUnchanged()));

    const QString newName = QStringLiteral("Lee Renamed");
    // Set before the push, because the program fetches the contact's rows in response to it and
    // must then find the wanted name.
    m_agent.answer(QStringLiteral("contacts_data"), FakeAgentReply::message(leeRows(change == "rename" ? newName : QStringLiteral("Lee \"Q\" O'Neil"))));
    if (change == QLatin1String("star")) {
        // The opposite of the star shown now, so the wait cannot succeed before the change has
        // arrived.
        const QString starred = starBefore == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
        m_agent.push(FakeAgentReply::message(
            QStringLiteral(R"({"flag":7,"k":{"state":"2","id":"5","starred":"%1"}})").arg(starred).toUtf8()));
        QTRY_COMPARE_WITH_TIMEOUT(pane->property("star").toString(), starred, 20000);
    } else if (change == QLatin1String("call")) {
        // The call carries Lee's number, which is how it finds its way into his history and raises
        // the count by one.
        m_agent.push(FakeAgentReply::message(
            R"({"flag":8,"c":{"state":"1","_id":"901","number":"+86 138-0013-8000","type":"2","date":"1800000000000","duration":"12"}})"));
        QTRY_COMPARE_WITH_TIMEOUT(history->property("count").toInt(), callsBefore + 1, 20000);
    } else if (change == QLatin1String("rename")) {
        // The pushed message holds no name. The new one can only come from the "contacts_data"
        // answer prepared above.
        m_agent.push(FakeAgentReply::message(R"({"flag":7,"k":{"state":"2","id":"5","starred":"0"}})"));
        QTRY_COMPARE_WITH_TIMEOUT(pane->property("contactName").toString(), newName, 20000);
    } else {
        // State 3 reports the deletion, where the other contact messages here use 2. The pane must
        // lose its id and the list its row.
        m_agent.push(FakeAgentReply::message(R"({"flag":7,"k":{"state":"3","id":"5"}})"));
        QTRY_COMPARE_WITH_TIMEOUT(pane->property("contactId").toString(), QString(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            // Starts at 0, so a call that fails does not look like a contact that is gone.
            int row = 0;
            QMetaObject::invokeMethod(contacts, "getContactIndexById", Q_RETURN_ARG(int, row),
                                      Q_ARG(QString, QStringLiteral("5")));
            return row < 0;
        }(), 20000);
        QQuickItem *detailName = testsupport::itemsNamed(pane, QStringLiteral("detailName")).value(0);
        QVERIFY(detailName);
        QCOMPARE(detailName->property("text").toString(), QString());
        // The checks below expect Lee to be present and so do not fit this case.
        return;
    }
    // The refill reached the list, and Lee is still the one shown and chosen.
    QTRY_VERIFY_WITH_TIMEOUT(!refills.isEmpty() || !kept.isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(contacts->rowCount() >= 3, 20000);
    QCOMPARE(pane->property("contactId").toString(), QStringLiteral("5"));
    // The start of the name fits both the old one and "Lee Renamed", so all three remaining cases
    // share this check.
    QVERIFY(pane->property("contactName").toString().startsWith(QStringLiteral("Lee")));
    QQuickItem *detailName = testsupport::itemsNamed(pane, QStringLiteral("detailName")).value(0);
    QVERIFY(detailName && detailName->isVisible());
    // The pane's property could be right while the label is not, so the text on the screen is read
    // as well.
    QVERIFY2(detailName->property("text").toString().startsWith(QStringLiteral("Lee")),
             qPrintable(detailName->property("text").toString()));
    QCOMPARE(checkedIds(), QStringList{"5"});
}

// The main window is a widget, so this test needs the full application object and not the one
// without a GUI.
QTEST_MAIN(ContactScreenRoadTest)
#include "tst_contactscreenroad.moc"
