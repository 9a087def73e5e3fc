// Walk-through of the contact page with mouse and keys only, on a two-card phone: the contact list
// (check, sort, star, right-click menu), a contact's detail pane (tabs, star, its numbers' call and
// message buttons, the bottom bar, edit), the editor (new and existing contacts), the group list
// with a new group, the call log page with its row buttons, and the call board that picks the card.
#include "app/mentions.h"
#include "app/operationtipbox.h"
#include "widgets/ibutton.h"

#include "walktestsupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QSignalSpy>

using namespace CommandCode;
using testsupport::clickAt;
using testsupport::isShown;

class WalkContactsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void contactList();
    void detailPane();
    void editors();
    void groups();
    void callLogPage();
    void topButtonsAndMenu();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    QQuickItem *contactRow(const QString &name);
    // A right click on the contact's row, made again on the row shown anew when a refill took it.
    void rightClick(const QString &name)
    {
        QVERIFY(QTest::qWaitFor([&] { return clickAt(contactRow(name), QPointF(-1, -1), Qt::RightButton); }, 5000));
    }
    // The detail pane once it shows Lee with his details read (null when it does not within a
    // while: a refill of the lists must never take him away).
    QQuickItem *leePane();
    // The call board's card C, then the agent's call with that card.
    void callThroughBoard(const QString &number);
    QAbstractItemModel *contactModel() const
    {
        return qobject_cast<QAbstractItemModel *>(
            m_program.window()->mainView()->rootContext()->contextProperty(QStringLiteral("MyContactModel")).value<QObject *>());
    }
    // Answers the program's question box with its "确定" button.
    void confirmQuestion();
    // Closes the program's tip with its button.
    void dismissTip();

    testsupport::WalkProgram m_program;
};

void WalkContactsTest::initTestCase()
{
    // Two SIM cards: calls go through the call board.
    m_program.agent().answer(
        QStringLiteral("sim_gemini"),
        FakeAgentReply::message("{\"sim_gemini\":true,\"simOne\":\"1\",\"simTypeOne\":\"1\",\"simTwo\":\"2\",\"simTypeTwo\":\"2\"}"));
    m_program.start();
    m_program.connectByClick();
    WALK_CLICK(m_program.text(QStringLiteral("通讯")));
    QTRY_VERIFY(shown("contactPage"));
}

void WalkContactsTest::cleanupTestCase()
{
    testsupport::closeSmsWindows();
    m_program.stop();
}

void WalkContactsTest::dismissTip()
{
    MentionDialog *tip = m_program.window()->mentionsManager()->dialog();
    QTRY_VERIFY(tip && tip->isVisible());
    QTest::mouseClick(tip->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!tip->isVisible());
}

void WalkContactsTest::confirmQuestion()
{
    OperationTipBox *box = m_program.window()->operationTipBox();
    QTRY_VERIFY(box && box->isVisible());
    QTest::mouseClick(box->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!box->isVisible());
}

QQuickItem *WalkContactsTest::contactRow(const QString &name)
{
    QQuickItem *list = shown("contactListView");
    return list ? m_program.textStarting(name, list) : nullptr;
}

QQuickItem *WalkContactsTest::leePane()
{
    QQuickItem *pane = shown("contactRightUi");
    if (!pane)
        return nullptr;
    const bool lee = QTest::qWaitFor([this, pane] {
        return pane->property("contactId").toString() == QLatin1String("5")
               && pane->property("contactName").toString().startsWith(QLatin1String("Lee")) && shown("detailEdit", pane)
               && !pane->property("editorJson").toString().isEmpty();
    }, 10000);
    return lee ? pane : nullptr;
}

void WalkContactsTest::callThroughBoard(const QString &number)
{
    QQuickItem *board = nullptr;
    QTRY_VERIFY((board = shown("callBoard")) != nullptr);
    m_program.agent().clearRecord();
    WALK_CLICK(shown("callBoardC", board));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("call"), 1, 10000));
    const QJsonObject call = m_program.agent().messagesFor(QStringLiteral("call")).first().fields;
    QCOMPARE(call.value("number").toString().remove(' ').remove('-'), QString(number).remove(' ').remove('-'));
    QCOMPARE(call.value("sim").toVariant().toString(), QStringLiteral("0"));
    QTRY_VERIFY(!shown("callBoard"));
}

void WalkContactsTest::contactList()
{
    QTRY_VERIFY_WITH_TIMEOUT(contactRow(QStringLiteral("Ann")) && contactRow(QStringLiteral("Lee")), 10000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-contacts-1-list"));
    // The header's sort turns the list around.
    QQuickItem *list = shown("contactListView");
    const qreal annBefore = contactRow(QStringLiteral("Ann"))->mapToScene(QPointF()).y();
    WALK_CLICK(shown("nameSort", shown("contactPage")));
    QTRY_VERIFY(contactRow(QStringLiteral("Ann")) && contactRow(QStringLiteral("Ann"))->mapToScene(QPointF()).y() != annBefore);
    WALK_CLICK(shown("nameSort", shown("contactPage")));
    QTRY_COMPARE(contactRow(QStringLiteral("Ann"))->mapToScene(QPointF()).y(), annBefore);

    // The header's box checks every row, and unchecks them.
    QAbstractItemModel *model = contactModel();
    QVERIFY(model);
    auto checkedIds = [model] {
        QStringList ids;
        QMetaObject::invokeMethod(model, "getAllCheckedContactId", Q_RETURN_ARG(QStringList, ids));
        return ids;
    };
    WALK_CLICK(shown("headerCheck", shown("contactPage")));
    QTRY_COMPARE(checkedIds().size(), model->rowCount());
    WALK_CLICK(shown("headerCheck", shown("contactPage")));
    QTRY_VERIFY(checkedIds().isEmpty());

    // A row's star asks the phone; the star turns once the phone took it.
    m_program.agent().clearRecord();
    QList<QQuickItem *> stars = testsupport::shownNamed(list, QStringLiteral("rowStar"));
    QVERIFY(!stars.isEmpty());
    const QString starBefore = stars.first()->property("source").toString();
    WALK_CLICK(testsupport::shownNamed(list, QStringLiteral("rowStar")).value(0));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("contact_starred"), 1, 10000));
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        QQuickItem *star = testsupport::shownNamed(list, QStringLiteral("rowStar")).value(0);
        return star && star->property("source").toString() != starBefore;
    }(), 10000);
}

void WalkContactsTest::detailPane()
{
    WALK_CLICK(contactRow(QStringLiteral("Lee")));
    QQuickItem *pane = shown("contactRightUi");
    QVERIFY(pane);
    QTRY_COMPARE(pane->property("contactId").toString(), QStringLiteral("5"));
    QTRY_VERIFY(shown("detailName", pane) && shown("detailName", pane)->property("text").toString().startsWith("Lee"));
    m_program.shoot(m_program.root(), QStringLiteral("walk-contacts-2-detail"));

    // Both tabs.
    WALK_CLICK(shown("detailTab1", pane));
    auto currentTab = [this, pane] {
        for (QQuickItem *up = shown("detailTab1", pane); up; up = up->parentItem()) {
            if (up->property("currentTab").isValid())
                return up->property("currentTab").toInt();
        }
        return -1;
    };
    QTRY_COMPARE(currentTab(), 1);
    WALK_CLICK(shown("detailTab0", pane));
    QTRY_COMPARE(currentTab(), 0);

    // The star of the pane.
    m_program.agent().clearRecord();
    WALK_CLICK(shown("detailStar", pane));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("contact_starred"), 1, 10000));

    // The star the phone took refills the lists; Lee stays in the pane, his row still chosen.
    QQuickItem *lee = contactRow(QStringLiteral("Lee"));
    QVERIFY(lee);
    QTRY_VERIFY_WITH_TIMEOUT(leePane() && (lee = contactRow(QStringLiteral("Lee")))
                                 && lee->parentItem()->property("color").value<QColor>() == QColor("#d6ecf5"),
                             10000);

    // A number's "拨打" goes through the call board; its "短信" opens an SMS window.
    WALK_CLICK(testsupport::shownWithText(leePane(), QStringLiteral("拨打")).value(0));
    callThroughBoard(QStringLiteral("+8613800138000"));
    WALK_CLICK(testsupport::shownWithText(leePane(), QStringLiteral("短信")).value(0));
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::shownSmsWindows() > 0, 10000);
    testsupport::closeSmsWindows();

    // The bottom bar: its buttons say what they do, and act on the number of the contact's last
    // call (its call history is read first), on the card the button names.
    QTRY_VERIFY_WITH_TIMEOUT((pane = leePane()) && !pane->property("currentNumber").toString().isEmpty(), 10000);
    QQuickItem *bottomCall = shown("bottomCall", pane);
    QQuickItem *bottomSms = shown("bottomSms", pane);
    QVERIFY(bottomCall && bottomSms);
    QVERIFY2(bottomCall->property("text").toString().contains(QStringLiteral("拨")),
             qPrintable(bottomCall->property("text").toString()));
    QVERIFY2(!bottomSms->property("text").toString().isEmpty(), "the message button has a text");
    m_program.agent().clearRecord();
    WALK_CLICK(shown("bottomCall", leePane()));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("call"), 1, 10000));
    QCOMPARE(m_program.agent().messagesFor(QStringLiteral("call")).first().fields.value("sim").toVariant().toString(),
             QStringLiteral("0"));
    WALK_CLICK(shown("bottomSms", leePane()));
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::shownSmsWindows() > 0, 10000);
    testsupport::closeSmsWindows();
}

void WalkContactsTest::editors()
{
    // "编辑": the editor with the contact, a changed note saved through the agent.
    QQuickItem *pane = leePane();
    WALK_CLICK(shown("detailEdit", pane));
    QQuickItem *editor = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((editor = m_program.popup(MARLO::ContactEditorView)) != nullptr, 10000);
    QVERIFY(QTest::qWaitForWindowExposed(editor->window()));
    m_program.shoot(editor, QStringLiteral("walk-contacts-3-editor"));
    QQuickItem *name = shown("editName", editor);
    QVERIFY(name);
    clickAt(name);
    testsupport::keyInto(editor, Qt::Key_End);
    testsupport::typeInto(editor, QStringLiteral(" Jr"));
    // The phone answers with the id of the contact it changed.
    m_program.agent().answerSteps(QStringLiteral("contact_update"),
                                  {FakeAgentReply::ready(), FakeAgentReply::message(R"({"id":"5"})")});
    m_program.agent().clearRecord();
    WALK_CLICK(shown("editSave", editor));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("contact_update"), 1, 10000));
    QTRY_VERIFY(!m_program.agent().fieldsAfter(QStringLiteral("contact_update")).isEmpty());
    const QJsonObject updated = m_program.agent().fieldsAfter(QStringLiteral("contact_update"));
    QVERIFY2(QJsonDocument(updated).toJson().contains("Jr"), QJsonDocument(updated).toJson().constData());
    QTRY_VERIFY(!m_program.popup(MARLO::ContactEditorView));
    // The pane shows the saved name once the lists are filled again.
    QTRY_VERIFY_WITH_TIMEOUT(shown("detailName", pane)
                                 && shown("detailName", pane)->property("text").toString().contains(QLatin1String(" Jr")),
                             10000);
    QCOMPARE(pane->property("contactId").toString(), QStringLiteral("5"));

    // "新建": an empty editor; a name and a star, saved as a new contact.
    WALK_CLICK(shown("btnNew"));
    QTRY_VERIFY((editor = m_program.popup(MARLO::ContactEditorView)) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(editor->window()));
    m_program.shoot(editor, QStringLiteral("walk-contacts-4-new"));
    WALK_CLICK(shown("editName", editor));
    testsupport::typeInto(editor, QStringLiteral("Walker"));
    WALK_CLICK(shown("editStar", editor));
    m_program.agent().clearRecord();
    WALK_CLICK(shown("editSave", editor));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("contact_insert"), 1, 10000));
    QTRY_VERIFY(!m_program.agent().fieldsAfter(QStringLiteral("contact_insert")).isEmpty());
    QVERIFY(QJsonDocument(m_program.agent().fieldsAfter(QStringLiteral("contact_insert"))).toJson().contains("Walker"));
    QTRY_VERIFY(!m_program.popup(MARLO::ContactEditorView));

    // "取消" closes an editor without a request.
    WALK_CLICK(shown("btnNew"));
    QTRY_VERIFY((editor = m_program.popup(MARLO::ContactEditorView)) != nullptr);
    m_program.agent().clearRecord();
    WALK_CLICK(shown("editCancel", editor));
    QTRY_VERIFY(!m_program.popup(MARLO::ContactEditorView));
    QVERIFY(m_program.agent().messagesFor(QStringLiteral("contact_insert")).isEmpty());
}

void WalkContactsTest::groups()
{
    QQuickItem *page = shown("contactPage");
    if (!shown("groupList", page))
        WALK_CLICK(shown("navGroup", page));
    QTRY_VERIFY(shown("groupList", page));
    // A group's row shows its members.
    WALK_CLICK(m_program.textStarting(QStringLiteral("Friends \"best\"("), page));
    QTRY_VERIFY(contactRow(QStringLiteral("Ann")) || contactRow(QStringLiteral("Lee")) || contactRow(QStringLiteral("李雷")));

    // "添加分组": the name dialog, a name typed, "确定" asks the phone.
    WALK_CLICK(shown("addGroup", page));
    QQuickItem *dialog = nullptr;
    QTRY_VERIFY((dialog = m_program.popup(MARLO::EditDialogView)) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog->window()));
    WALK_CLICK(shown("dialogInput", dialog));
    testsupport::typeInto(dialog, QStringLiteral("Walkers"));
    m_program.agent().clearRecord();
    WALK_CLICK(shown("dialogOk", dialog));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("groups_insert"), 1, 10000));
    const QList<FakeAgentMessage> inserts = m_program.agent().messagesFor(QStringLiteral("groups_insert"));
    QVERIFY2(inserts.first().unescaped.contains("Walkers")
                 || QJsonDocument(m_program.agent().fieldsAfter(QStringLiteral("groups_insert"))).toJson().contains("Walkers"),
             inserts.first().unescaped.constData());
    QTRY_VERIFY(!m_program.popup(MARLO::EditDialogView));

    // Favourites.
    WALK_CLICK(shown("navStar", page));
    QTRY_VERIFY(shown("contactListView"));
}

void WalkContactsTest::callLogPage()
{
    QQuickItem *page = shown("contactPage");
    WALK_CLICK(shown("navRecord", page));
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = shown("callLogListView", page)) != nullptr);
    QTRY_VERIFY(!testsupport::shownNamed(list, QStringLiteral("callBtn")).isEmpty());
    m_program.shoot(m_program.root(), QStringLiteral("walk-contacts-5-calls"));
    QQuickItem *callPage = list->parentItem();
    WALK_CLICK(shown("timeSort", callPage));
    WALK_CLICK(shown("nameSort", callPage));
    WALK_CLICK(shown("headerCheck", callPage));
    WALK_CLICK(shown("headerCheck", callPage));

    WALK_CLICK(testsupport::shownNamed(list, QStringLiteral("callBtn")).value(0));
    QTRY_VERIFY(shown("callBoard"));
    m_program.agent().clearRecord();
    WALK_CLICK(shown("callBoardG", shown("callBoard")));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("call"), 1, 10000));
    QCOMPARE(m_program.agent().messagesFor(QStringLiteral("call")).first().fields.value("sim").toVariant().toString(),
             QStringLiteral("1"));
    QTRY_VERIFY(!shown("callBoard"));

    WALK_CLICK(testsupport::shownNamed(list, QStringLiteral("smsBtn")).value(0));
    QTRY_COMPARE(testsupport::shownSmsWindows(), 1);
    testsupport::closeSmsWindows();

    // The edit button of a row opens the editor (its number's contact, or a new one with it).
    WALK_CLICK(testsupport::shownNamed(list, QStringLiteral("editBtn")).value(0));
    QQuickItem *editor = nullptr;
    QTRY_VERIFY2((editor = m_program.popup(MARLO::ContactEditorView)) != nullptr,
                 qPrintable(testsupport::shownTexts(m_program.root()).join('|')));
    WALK_CLICK(shown("editCancel", editor));
    QTRY_VERIFY(!m_program.popup(MARLO::ContactEditorView));

    // All calls checked and deleted on the phone.
    WALK_CLICK(shown("headerCheck", callPage));
    m_program.agent().clearRecord();
    WALK_CLICK(shown("btnDelete", page));
    if (m_program.window()->operationTipBox()->isVisible())
        confirmQuestion();
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("calllogs_delete"), 1, 10000));

    // The type entries under the call log.
    for (const char *type : {"navType1", "navType2", "navType3"}) {
        if (QQuickItem *entry = shown(type, page))
            clickAt(entry);
    }
}

void WalkContactsTest::topButtonsAndMenu()
{
    QQuickItem *page = shown("contactPage");
    WALK_CLICK(shown("navGroup", page));
    QTRY_VERIFY(shown("contactListView"));
    QTRY_VERIFY(contactRow(QStringLiteral("Ann")));

    // Nothing checked: "删除" says so.
    WALK_CLICK(shown("btnDelete", page));
    dismissTip();

    // "刷新" reads the lists again from the phone's mirror.
    QAbstractItemModel *model = contactModel();
    // Rows that came back as they are shown are not laid out again.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy kept(model, SIGNAL(rowsUnchanged()));
    WALK_CLICK(shown("btnRefresh", page));
    QTRY_VERIFY(!reset.isEmpty() || !kept.isEmpty());
    QTRY_VERIFY(contactRow(QStringLiteral("Ann")));

    // The right-click menu: each entry does what the button of its name does.
    QTRY_VERIFY(contactRow(QStringLiteral("Ann")));
    rightClick(QStringLiteral("Ann"));
    QQuickItem *menu = nullptr;
    QTRY_VERIFY((menu = shown("contextMenu", page)) != nullptr);
    m_program.shoot(m_program.root(), QStringLiteral("walk-contacts-6-menu"));
    WALK_CLICK(m_program.text(QStringLiteral("新建"), menu));
    QQuickItem *editor = nullptr;
    QTRY_VERIFY((editor = m_program.popup(MARLO::ContactEditorView)) != nullptr);
    WALK_CLICK(shown("editCancel", editor));
    QTRY_VERIFY(!m_program.popup(MARLO::ContactEditorView));
    rightClick(QStringLiteral("Ann"));
    QTRY_VERIFY((menu = shown("contextMenu", page)) != nullptr);
    reset.clear();
    kept.clear();
    WALK_CLICK(m_program.text(QStringLiteral("刷新"), menu));
    QTRY_VERIFY(!reset.isEmpty() || !kept.isEmpty());
    QTRY_VERIFY(contactRow(QStringLiteral("Ann")));

    // All checked: "短信群发" (the button and the menu's) opens an SMS window; the menu's "删除"
    // asks, then the phone deletes them.
    QAbstractItemModel *contacts = contactModel();
    auto checkedIds = [contacts] {
        QStringList ids;
        QMetaObject::invokeMethod(contacts, "getAllCheckedContactId", Q_RETURN_ARG(QStringList, ids));
        return ids;
    };
    WALK_CLICK(shown("headerCheck", page));
    if (checkedIds().size() != contacts->rowCount())
        WALK_CLICK(shown("headerCheck", page));
    QTRY_COMPARE(checkedIds().size(), contacts->rowCount());
    WALK_CLICK(shown("btnSms", page));
    QTRY_COMPARE(testsupport::shownSmsWindows(), 1);
    testsupport::closeSmsWindows();
    rightClick(QStringLiteral("Ann"));
    QTRY_VERIFY((menu = shown("contextMenu", page)) != nullptr);
    WALK_CLICK(m_program.text(QStringLiteral("短信群发"), menu));
    QTRY_COMPARE(testsupport::shownSmsWindows(), 1);
    testsupport::closeSmsWindows();
    rightClick(QStringLiteral("Ann"));
    QTRY_VERIFY((menu = shown("contextMenu", page)) != nullptr);
    m_program.agent().clearRecord();
    WALK_CLICK(m_program.text(QStringLiteral("删除"), menu));
    confirmQuestion();
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("contact_delete"), 1, 10000));
    // The phone deleted them: they leave the list, and the pane that showed one of them empties.
    QTRY_VERIFY_WITH_TIMEOUT(!contactRow(QStringLiteral("Ann")) && !contactRow(QStringLiteral("Lee")), 10000);
    QTRY_COMPARE(shown("contactRightUi")->property("contactId").toString(), QString());
}

QTEST_MAIN(WalkContactsTest)
#include "walk_contacts.moc"
