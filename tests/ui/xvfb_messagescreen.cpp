// The message page and the search pop-up in a real window, with the fake adb and the fake phone
// agent serving the mirror phone and the contact 张三 with his messages through the real start-up
// loads: the conversations newest first with their counts, a conversation of one recipient with its
// messages by day, one of two with its recipient list, and "zs" typed into the search box.
// Leaves a screenshot of each in the build folder.
#include "agent/reply/resultstores.h"
#include "agent/request/bulkchannel.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/syscfg.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "processors/contactprocessors.h"
#include "processors/startuphandlers.h"
#include "processors/storedatabasehooks.h"

#include "bulktestsupport.h"
#include "mirrorlistsphone.h"
#include "testsupport.h"
#include "xvfbtestsupport.h"
#include "qmlerrors.h"

#include <QAbstractItemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QtTest>

#include <memory>

#include <sqlite3.h>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;
using testsupport::itemsNamed;

namespace {

const QString serial = QStringLiteral("0123456789ABCDEF");

QQuickItem *findItem(QQuickItem *root, const char *name)
{
    return root ? root->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
}

QString scalar(const QString &path, const char *sql)
{
    QString out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 60000);   // the program may be committing: wait, as its readers do
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// The mirror phone's pull rows with 张三 (contact 30, 139 1234 5678), his conversation (11: bodies with
// markup, quotes, an emoji and a line break, one unread) and one of three recipients (12) added.
QByteArray withZhangSan(const QString &command)
{
    QJsonArray rows = QJsonDocument::fromJson(testsupport::mirrorListsText(command)).array();
    const auto add = [&rows](const char *json) { rows.append(QJsonDocument::fromJson(json).object()); };
    if (command == QLatin1String("new_getRaw_contacts")) {
        add("{\"contact_id\":30,\"starred\":0,\"account_name\":\"\",\"account_type\":\"\",\"sourceid\":\"\"}");
    } else if (command == QLatin1String("new_getData")) {
        add("{\"_id\":300,\"mimetype\":\"vnd.android.cursor.item/name\",\"raw_contact_id\":30,\"data1\":\"张三\"}");
        add("{\"_id\":301,\"mimetype\":\"vnd.android.cursor.item/phone_v2\",\"raw_contact_id\":30,\"data1\":\"13912345678\",\"data2\":\"2\"}");
    } else if (command == QLatin1String("new_getCanonical_addresses")) {
        add("{\"_id\":6,\"address\":\"13912345678\"}");
    } else if (command == QLatin1String("new_getThreads")) {
        add("{\"_id\":11,\"message_count\":3,\"date\":\"1701000002000\",\"recipient_ids\":\"6\",\"snippet\":\"明天见\",\"read\":0}");
        add("{\"_id\":12,\"message_count\":1,\"date\":\"1697000000000\",\"recipient_ids\":\"3 4 6\",\"snippet\":\"到了吗\",\"read\":1}");
    } else if (command == QLatin1String("new_getSms")) {
        add("{\"_id\":60,\"thread_id\":11,\"address\":\"13912345678\",\"date\":\"1701000000000\",\"read\":1,\"status\":-1,\"type\":1,\"body\":\"<b>晚饭</b> 吃什么？\",\"sim\":0}");
        add("{\"_id\":61,\"thread_id\":11,\"address\":\"13912345678\",\"date\":\"1701000001000\",\"read\":1,\"status\":0,\"type\":2,\"body\":\"去\\\"老地方\\\" 😀\\n七点\",\"sim\":0}");
        add("{\"_id\":62,\"thread_id\":11,\"address\":\"13912345678\",\"date\":\"1701000002000\",\"read\":0,\"status\":-1,\"type\":1,\"body\":\"明天见\",\"sim\":1}");
        add("{\"_id\":70,\"thread_id\":12,\"address\":\"13912345678\",\"date\":\"1697000000000\",\"read\":1,\"status\":0,\"type\":2,\"body\":\"到了吗\",\"sim\":0}");
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

} // namespace

class XvfbMessageScreenTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void conversationsNewestFirst();
    void singleConversation();
    void sendGoesThroughTheAgent();
    void multiConversationWithRecipients();
    void searchAsYouType();

private:
    QImage shoot(const QString &name);
    QQuickItem *root() const { return m_window->mainView()->rootObject(); }
    QAbstractItemModel *sessions() const
    {
        return qobject_cast<QAbstractItemModel *>(
            m_window->mainView()->rootContext()->contextProperty(QStringLiteral("MySessionModel")).value<QObject *>());
    }
    int rowOfThread(const QString &threadId) const;
    bool showThread(const QString &threadId);

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
};

QImage XvfbMessageScreenTest::shoot(const QString &name)
{
    // The column's width animation and the list's layout settle first.
    return testsupport::shootScreenArea(QRect(m_window->x(), m_window->y(), m_window->width(), m_window->height()),
                                        name, 400);
}

void XvfbMessageScreenTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorListsPhone(m_agent);
    for (const QString &command : testsupport::mirrorPullCommands()) {
        const QByteArray text = withZhangSan(command);
        if (command == "new_getConstant" || command == "new_getGroups" || command == "new_getCalls"
            || command == "new_getThreads")
            m_agent.answer(command, FakeAgentReply::message(text));
        else
            m_agent.answer(command, FakeAgentReply::messages({text, QByteArray("{\"state\":\"done\"}")}));
    }
    MARLO::setApplicationFolder(m_env->home());
    // A phone with two SIM cards.
    m_agent.answer(QStringLiteral("sim_gemini"),
                   FakeAgentReply::message("{\"sim_gemini\":true,\"simOne\":\"1\",\"simTypeOne\":\"1\",\"simTwo\":\"2\",\"simTypeTwo\":\"2\"}"));
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "PORTCLIENT", QString::number(m_agent.port())), 0);
    QCOMPARE(WriteSysCfg(), 0);
    QCOMPARE(loadSysCfgValues(), 0);
    setBulkPacing(testsupport::fastBulkPacing());
    const QString scripts = m_env->home() + QStringLiteral("/Resources/sqlfile");
    QVERIFY(QDir().mkpath(scripts));
    for (const char *name : {"createdb", "cleardb"}) {
        QFile::remove(scripts + QLatin1Char('/') + QLatin1String(name));
        QVERIFY(QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/") + QLatin1String(name),
                            scripts + QLatin1Char('/') + QLatin1String(name)));
    }

    installShellSeams();
    installLongLivedWorkers();
    installStartupPageHandlers();
    installContactPhotoReset();
    installStoreDatabaseHooks();
    // No start-up question about .apk files over the screens being shot.
    shellSeams().apkAssociationInPlace = [] { return true; };
    m_proc.attach(&m_env->usb());
    connect(&m_proc, &WinMessageProc::signalDevicInterfaceChanged, DeviceManager::instance(),
            &DeviceManager::slotDeviceChanged);
    m_window = startMarlo();
    // Single messages go without a question.
    SettingValues settings = settingValues();
    settings.delSmsRecord = QStringLiteral("1");
    setSettingValues(settings);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());

    FakeAdb &adb = m_env->adb();
    adb.setRules({});
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({qMakePair(serial, QStringLiteral("device"))})));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.vellumar.client\npackage:com.tarna.tmarket\n"
                              "@@marlo-dump@@\nPackages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
    QTRY_VERIFY_WITH_TIMEOUT(allThreads.snapshot().size() == 6 && allSms.snapshot().size() == 13, 30000);
}

void XvfbMessageScreenTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

int XvfbMessageScreenTest::rowOfThread(const QString &threadId) const
{
    QAbstractItemModel *model = sessions();
    const int role = model->roleNames().key("threadId");
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(role).toString() == threadId)
            return row;
    }
    return -1;
}

bool XvfbMessageScreenTest::showThread(const QString &threadId)
{
    const int row = rowOfThread(threadId);
    QQuickItem *mid = findItem(root(), "messageMidUI");
    if (row < 0 || !mid)
        return false;
    return QMetaObject::invokeMethod(mid, "showRow", Q_ARG(QVariant, row), Q_ARG(QVariant, QString()));
}

void XvfbMessageScreenTest::conversationsNewestFirst()
{
    QVERIFY(QMetaObject::invokeMethod(findItem(root(), "centerContent"), "showPage", Q_ARG(QVariant, 2)));
    QQuickItem *list = findItem(root(), "msgList");
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 6, 10000);
    QAbstractItemModel *model = sessions();
    const int dateRole = model->roleNames().key("date");
    const int countRole = model->roleNames().key("count");
    for (int row = 1; row < model->rowCount(); ++row)
        QVERIFY(model->index(row - 1, 0).data(dateRole).toLongLong() >= model->index(row, 0).data(dateRole).toLongLong());
    QCOMPARE(model->index(rowOfThread("10"), 0).data(countRole).toString(), QStringLiteral("5"));
    const QImage shot = shoot(QStringLiteral("message-1-conversations.png"));
    QVERIFY(testsupport::distinctColours(shot, shot.rect()) > 40);
}

void XvfbMessageScreenTest::singleConversation()
{
    QVERIFY(showThread("10"));
    QQuickItem *detail = findItem(root(), "messageDetail");
    QVERIFY(detail);
    QTRY_VERIFY(detail->isVisible());
    QQuickItem *view = findItem(detail, "messageListView");
    QVERIFY(view);
    QTRY_COMPARE_WITH_TIMEOUT(view->property("count").toInt(), 5, 10000);
    // The phone's two cards reached the editor: it sends on the first.
    QCOMPARE(findItem(detail, "sendEdit")->property("issignalCard").toBool(), false);
    QCOMPARE(findItem(detail, "sendButton")->property("btntext").toString(), QStringLiteral("C卡发送"));
    const QImage shot = shoot(QStringLiteral("message-2-single-detail.png"));
    const QPointF at = detail->mapToScene(QPointF(0, 0));
    QVERIFY(testsupport::distinctColours(shot, QRect(at.toPoint(), QSize(int(detail->width()), int(detail->height()))))
            > 20);

    // A message deleted with its row's button goes on the phone and from the list.
    const QList<QQuickItem *> buttons = itemsNamed(view, QStringLiteral("deleteButton"));
    QVERIFY(!buttons.isEmpty());
    QQuickItem *del = buttons.first();
    QVERIFY(QMetaObject::invokeMethod(del, "signalonclicked"));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("sms_delete"), 1, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(view->property("count").toInt(), 4, 10000);
}

void XvfbMessageScreenTest::sendGoesThroughTheAgent()
{
    // The agent sends, reports its progress, and at the end names the message it stored.
    m_agent.setScript(QStringLiteral("sms_send"), FakePhoneAgent::smsSendStoring("10"));

    QVERIFY(showThread("10"));
    QQuickItem *detail = findItem(root(), "messageDetail");
    QVERIFY(detail);
    QQuickItem *view = findItem(detail, "messageListView");
    QTRY_VERIFY_WITH_TIMEOUT(view->property("count").toInt() > 0, 10000);
    const int shown = view->property("count").toInt();
    QQuickItem *editor = findItem(detail, "sendEditor");
    QVERIFY(editor);
    const QString body = QStringLiteral("hi \"there\"");
    editor->setProperty("text", body);
    QVERIFY(QMetaObject::invokeMethod(findItem(detail, "sendButton"), "signalonclicked"));

    // The command opens the exchange; the message itself follows on the same connection.
    QTRY_VERIFY_WITH_TIMEOUT(!m_agent.fieldsAfter(QStringLiteral("sms_send")).isEmpty(), 10000);
    QCOMPARE(m_agent.fieldsAfter(QStringLiteral("sms_send")).value(QStringLiteral("body")).toString(), body);

    // Done: the editor empties and the conversation is read again with the message sent.
    QTRY_COMPARE_WITH_TIMEOUT(editor->property("text").toString(), QString(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(view->property("count").toInt(), shown + 1, 10000);
}

void XvfbMessageScreenTest::multiConversationWithRecipients()
{
    QVERIFY(showThread("8"));
    QQuickItem *multi = findItem(root(), "messageMultiDetail");
    QVERIFY(multi);
    QTRY_VERIFY(multi->isVisible());
    QVERIFY(!findItem(root(), "messageDetail")->isVisible());
    QQuickItem *view = findItem(multi, "messageListView");
    QTRY_VERIFY_WITH_TIMEOUT(view->property("count").toInt() > 0, 10000);
    QQuickItem *button = findItem(multi, "recipientsButton");
    QVERIFY(button);
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QQuickItem *popup = findItem(multi, "recipientPopup");
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(findItem(popup, "recipientList")->property("count").toInt(), 2);
    shoot(QStringLiteral("message-3-multi-detail.png"));

    // Three recipients: the header names two and counts them all.
    QVERIFY(showThread("12"));
    QTRY_COMPARE(findItem(multi, "recipientList")->property("count").toInt(), 3);
    const QString names = findItem(multi, "detailName")->property("text").toString();
    QVERIFY2(names.endsWith(QStringLiteral("...共3人")), qPrintable(names));
    shoot(QStringLiteral("message-4-three-recipients.png"));
}

void XvfbMessageScreenTest::searchAsYouType()
{
    QTRY_COMPARE_WITH_TIMEOUT(scalar(sysInfoPaths().dbDir + QLatin1Char('/') + serial,
                                     "select fullspelling from contact_fullspelling where _id = 30"),
                              QStringLiteral("zhangsan"), 10000);
    // The search box is the top bar's only text input.
    QQuickItem *input = nullptr;
    for (QQuickItem *item : root()->findChildren<QQuickItem *>()) {
        if (qstrcmp(item->metaObject()->className(), "QQuickTextInput") == 0 && item->isVisible()
            && item->mapToScene(QPointF(0, 0)).y() < 126)
            input = item;
    }
    QVERIFY(input);
    // From the home page, where the search looks at contacts and messages both.
    QVERIFY(QMetaObject::invokeMethod(findItem(root(), "centerContent"), "showPage", Q_ARG(QVariant, 0)));
    m_window->requestData(CURRENT_FOCUS_CHANGE, {QStringLiteral("0")});
    // Typed one key at a time (no window manager hands the window the keyboard under Xvfb, so the
    // box's text is set as each key would set it).
    input->setProperty("text", QStringLiteral("z"));
    input->setProperty("text", QStringLiteral("zs"));
    QQuickItem *tip = findItem(root(), "searchTip");
    QVERIFY(tip);
    QTRY_VERIFY(tip->parentItem()->isVisible());
    QQuickItem *list = findItem(tip, "searchList");
    QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() >= 4, 10000);
    // 张三's row, his name marked, and his messages below it.
    // The view lays its sections out once the rows are in.
    const auto shownSection = [list]() -> QQuickItem * {
        for (QQuickItem *item : itemsNamed(list, QStringLiteral("section_msg"))) {
            if (item->isVisible())
                return item;
        }
        return nullptr;
    };
    QTRY_VERIFY(shownSection());
    QQuickItem *messageSection = shownSection();
    QQuickItem *contactRow = nullptr;
    int messageRows = 0;
    for (QQuickItem *row : itemsNamed(list, QStringLiteral("searchRow"))) {
        if (!row->isVisible())
            continue;
        if (row->y() > messageSection->y()) {
            ++messageRows;
        } else if (!contactRow && itemsNamed(row, QStringLiteral("rowHead")).value(0)
                   && itemsNamed(row, QStringLiteral("rowHead")).first()->property("text").toString().contains(QStringLiteral("三"))) {
            contactRow = row;
        }
    }
    QVERIFY(contactRow);
    QVERIFY(itemsNamed(contactRow, QStringLiteral("rowHead")).first()->property("text").toString().contains(QStringLiteral("<font")));
    QVERIFY(messageRows >= 3);
    const QImage shot = shoot(QStringLiteral("search-zs.png"));
    QVERIFY(testsupport::distinctColours(shot, shot.rect()) > 40);

    const QPointF rowCentre = contactRow->mapToScene(QPointF(40, contactRow->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, rowCentre.toPoint());
    QTRY_COMPARE(findItem(root(), "centerContent")->property("currentIndex").toInt(), 1);
    shoot(QStringLiteral("search-opened-contact.png"));
}

QTEST_MAIN(XvfbMessageScreenTest)
#include "xvfb_messagescreen.moc"
