// The SMS window in a real window: two recipient chips, the balloons of a conversation read from a
// mirror database, and the progress pop-up of a send under way; the pictures it names all load.
// A screenshot is kept.
#include "mirrortestdb.h"
#include "smswindowpictures.h"

#include "agent/reply/resultstores.h"
#include "contacts/messagemanager.h"
#include "contacts/smsballoons.h"
#include "contacts/smsrecipients.h"
#include "contacts/smswindow.h"
#include "contacts/smswindowhost.h"
#include "core/commandcode.h"
#include "testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QtTest>

using testsupport::MirrorTestDb;

class XvfbSmsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void picturesLoad();
    void windowWithChipsBalloonsAndProgress();
};

void XvfbSmsWindowTest::picturesLoad()
{
    for (const QString &path : testsupport::smsWindowPictures())
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));
}

void XvfbSmsWindowTest::windowWithChipsBalloonsAndProgress()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    registerReplyMetaTypes();
    MirrorTestDb db;
    QVERIFY(db.exec("insert into sms(_id,thread_id,address,date,read,status,type,body,sim) values"
                    "(1,7,'13800000001','100',1,-1,1,'你好，明天下午三点在老地方见面吧？','1'),"
                    "(2,7,'13800000001','200',1,-1,2,'好的，不见不散。<b>记得带伞</b>','1'),"
                    "(3,7,'13800000001','300',1,-1,1,'到了吗','1')"));
    STUTACONTACTDATA zhang;
    zhang.id = "1";
    zhang.name = QStringLiteral("张三");
    zhang.addresses = QStringList{"13800000001"};
    STUTACONTACTDATA li;
    li.id = "2";
    li.name = QStringLiteral("李四");
    li.addresses = QStringList{"13900000002", "13700000002"};
    allContacts.replace({zhang, li});
    STUTATHREAD thread;
    thread.threadId = "7";
    STUTARECIPIENT r;
    r.number = "13800000001";
    thread.recipients << r;
    allThreads.replace({thread});
    SmsWindowHost::instance()->requestData = [](int, const QStringList &) {};

    MessageManager manager;
    manager.handleCommand(false, CommandCode::TRADE_MESSAGE_WINDOWS_NEW, {"0", "13800000001"});
    MessageMain *window = manager.window(1);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ContactNumberMessageWidget *column = window->conversationPane()->messages();
    QTRY_COMPARE(column->messages().size(), 3);
    window->contactPane()->selectNumbers({"13900000002"});
    QCOMPARE(window->header()->recipients()->chips().size(), 2);
    // A send to both: once done, the column shows the message sent; a second send is under way.
    window->editorPane()->editor()->setPlainText(QStringLiteral("周末一起吃饭"));
    window->editorPane()->slotSendBtnClicked();
    for (const QStringList &answer : {QStringList{"1", R"({"current":2})"}, QStringList{"1", R"({"current":-1})"},
                                      QStringList{"1"}})
        emit window->signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_SMS_SEND, answer);
    QCOMPARE(column->messages().size(), 1);
    window->editorPane()->editor()->setPlainText(QStringLiteral("<b>带伞</b>，记得"));
    window->editorPane()->slotSendBtnClicked();
    emit window->signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_SMS_SEND, {"1", R"({"current":1})"});
    QVERIFY(window->sendProgress()->isVisible());
    QTest::qWait(300);

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = window->frameGeometry();
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    QVERIFY(shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/sms_window.png")));
    QCOMPARE(shot.size(), QSize(620, 505));
    // The panes are drawn: the contact pane's rows, the header's chips, the balloons and the pop-up
    // each show several colours (the shadow outside them may be black without a compositor).
    for (const QRect &pane : {QRect(8, 105, 185, 200), QRect(264, 62, 330, 55), QRect(194, 132, 411, 80),
                              window->sendProgress()->geometry()})
        QVERIFY2(testsupport::distinctColours(shot, pane) > 4, qPrintable(QStringLiteral("%1,%2").arg(pane.x()).arg(pane.y())));
}

QTEST_MAIN(XvfbSmsWindowTest)
#include "xvfb_smswindow.moc"
