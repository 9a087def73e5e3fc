// Faults on the road as the user meets them in the window: the real window and dispatcher, the
// device manager fed by the fake USB source, the fake adb and the fake phone agent. A phone that
// waits for the PC to be accepted is connected once it is; a phone whose data cannot be kept says so
// on the connection panel; an agent that dies during the start-up loads leaves pages that say they
// could not be read and a line that says the connection is lost; a phone unplugged during its loads
// takes the window back to the connection panel at once.
#include "roadtestsupport.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/operationtipbox.h"
#include "app/qmltypes.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "mirrorphone.h"
#include "qmlerrors.h"

#include "bulktestsupport.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;

class RoadFaultsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void acceptedPhoneConnects_data();
    void acceptedPhoneConnects();
    void databaseFailureStaysOnThePanel();
    void agentDeathShowsOnThePages_data();
    void agentDeathShowsOnThePages();
    void unplugDuringTheLoadsGoesBackAtOnce();

private:
    QQuickItem *root() const { return m_window->mainView()->rootObject(); }
    QQuickItem *item(const char *name) const { return root()->findChild<QQuickItem *>(QLatin1String(name)); }
    QString homeState() const { return item("homeUi")->property("state").toString(); }
    // The drawn texts of the items under item, as a user reads them.
    static QStringList textsUnder(QQuickItem *item);
    void click(QQuickItem *target);
    // Clicks the top bar's button (0 home, 1 contacts, 2 messages, 3 apps, 4 music, 5 pictures) and
    // waits for its page (the music button's page is the tab group's 6th, the others' their own index).
    void openPage(int button, int page = -1);
    // Plugs the phone in (adb lists it ready) and clicks "connect" on the connection panel.
    void plugAndConnect(const QString &serial);
    bool finishedLoading() const;
    // In a real X server (the xvfb run), a picture of the window for the build folder.
    void shoot(const QString &name);

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    QList<testsupport::Note> m_notes;
    QString m_plugged;
};

QStringList RoadFaultsTest::textsUnder(QQuickItem *item)
{
    QStringList texts;
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible())
            continue;
        if (QByteArray(child->metaObject()->className()).startsWith("QQuickText"))
            texts << child->property("text").toString();
        texts += textsUnder(child);
    }
    return texts;
}

void RoadFaultsTest::click(QQuickItem *target)
{
    QVERIFY(target);
    QTRY_VERIFY(target->isVisible());
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void RoadFaultsTest::openPage(int button, int page)
{
    QVariant found;
    QVERIFY(QMetaObject::invokeMethod(root()->property("topMenu").value<QQuickItem *>(), "navButton",
                                      Q_RETURN_ARG(QVariant, found), Q_ARG(QVariant, button)));
    click(found.value<QQuickItem *>());
    QTRY_COMPARE(item("centerContent")->property("currentIndex").toInt(), page < 0 ? button : page);
}

void RoadFaultsTest::shoot(const QString &name)
{
#ifdef MARLO_SCREENSHOT_DIR
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QTest::qWait(400);   // the status line's slide and the pages' short animations
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, m_window->x(), m_window->y(), m_window->width(), m_window->height())
                            .toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    QVERIFY(shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
#else
    Q_UNUSED(name);
#endif
}

bool RoadFaultsTest::finishedLoading() const
{
    return !testsupport::notesOf(m_notes, TRADE_VL_RESPONSE_ALL_FINISH, true).isEmpty();
}

void RoadFaultsTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    testsupport::serveMirrorPhone(m_agent);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    registerMarloQmlTypes();
    m_window = testsupport::startRoadSession(*m_env, m_proc);
    testsupport::recordNotes(m_window, this, &m_notes);
    m_window->slotUiShow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());
    // The first start's question (open .apk files with the installer?) is not part of these roads.
    if (OperationTipBox *box = m_window->operationTipBox())
        box->hide();
}

void RoadFaultsTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

void RoadFaultsTest::cleanup()
{
    // The phone leaves; the window is back on the connection panel, ready for the next road.
    setBulkPacing(testsupport::fastBulkPacing());
    DeviceManager::instance()->setAdbPollInterval(2000);
    m_agent.revive();
    m_agent.releaseHeld();
    testsupport::serveMirrorPhone(m_agent);
    if (!m_plugged.isEmpty()) {
        m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({}))});
        m_env->usb().unplug(m_plugged);
        m_plugged.clear();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!hasCurrentDevice(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(homeState(), QStringLiteral("noDevices"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!BusinessMonitor::instance()->loading(), 10000);
    if (item("centerContent")->property("currentIndex").toInt() != 0)
        openPage(0);
    m_notes.clear();
}

void RoadFaultsTest::plugAndConnect(const QString &serial)
{
    testsupport::serveClientPhone(m_env->adb(), serial);
    m_env->adb().addRule(FakeAdb::rule({"**"}, QString(), 0));
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_plugged = serial;
    QQuickItem *select = item("connectSelect");
    QTRY_COMPARE(select->property("currentId").toString(), serial);
    click(item("usbConnectButton"));
}

void RoadFaultsTest::acceptedPhoneConnects_data()
{
    QTest::addColumn<bool>("clickGuide");
    // adb, asked every 50 ms, lists it ready: it is connected without another click.
    QTest::newRow("accepted on the phone") << false;
    // adb is not asked again on its own for a long while: "已打开，开始连接" connects it.
    QTest::newRow("the guide's button") << true;
}

// A phone adb lists as unauthorized: the USB-debugging guide comes up with the list; once the PC is
// accepted on the phone the phone is connected and its pages load.
void RoadFaultsTest::acceptedPhoneConnects()
{
    QFETCH(bool, clickGuide);
    const QString serial = clickGuide ? QStringLiteral("R58M0000GUIDE") : QStringLiteral("R58M0000POLL");
    DeviceManager::instance()->setAdbPollInterval(clickGuide ? 600000 : 50);
    m_env->adb().setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "unauthorized"}}))});
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_plugged = serial;
    QTRY_COMPARE(homeState(), QStringLiteral("openDebug"));
    QVERIFY(!hasCurrentDevice());

    // Accepted on the phone: adb lists it ready.
    testsupport::serveClientPhone(m_env->adb(), serial);
    m_env->adb().addRule(FakeAdb::rule({"**"}, QString(), 0));
    if (clickGuide)
        click(item("guideOpenedButton"));
    QTRY_COMPARE_WITH_TIMEOUT(homeState(), QStringLiteral("connected"), 20000);
    QCOMPARE(currentDeviceInfo().info.device, serial);
    QTRY_VERIFY_WITH_TIMEOUT(finishedLoading(), 30000);
}

// The phone's database cannot be made (a folder is in its place): the connection fails back to the
// panel, which keeps saying why until the next attempt.
void RoadFaultsTest::databaseFailureStaysOnThePanel()
{
    const QString serial = QStringLiteral("NOROOM0001");
    QVERIFY(QDir().mkpath(sysInfoPaths().dbDir + QLatin1Char('/') + serial + QStringLiteral("/taken")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^marlo: the phone's database cannot be made")));
    plugAndConnect(serial);
    QTRY_VERIFY(!testsupport::notesOf(m_notes, TRADE_VL_REQUEST_MAINUI, true).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(homeState(), QStringLiteral("noDevices"), 5000);
    QQuickItem *why = item("connectFailureText");
    QVERIFY(why);
    QTRY_VERIFY(why->isVisible());
    QCOMPARE(why->property("text").toString(), QStringLiteral("无法创建本机数据,请检查磁盘空间和权限"));
    QVERIFY(!item("connectSelect")->property("connectingShown").toBool());
    shoot(QStringLiteral("road-database-failure"));
    // It is still there a good while later (the status line has long left by then).
    QTest::qWait(2000);
    QVERIFY(why->isVisible());
    QVERIFY(QDir(sysInfoPaths().dbDir + QLatin1Char('/') + serial).removeRecursively());
}

void RoadFaultsTest::agentDeathShowsOnThePages_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("contactsFail");
    QTest::addColumn<QString>("serial");
    // The contacts may have been read by then, or not: their page follows what the loads said.
    QTest::newRow("while the messages are pulled") << "new_getSms" << false << "KILLED0001";
    // The messages' pull is kept waiting half-way: both pages are lost with the agent.
    QTest::newRow("while the contacts are pulled") << "new_getData" << true << "KILLED0002";
}

// The agent is killed during the loads: the loads that cannot come fail at once, the status line
// says the connection is lost and stays, the month's message count, the contact, message, app, music
// and picture pages say "not read" instead of zero, an empty list or "all up to date"; a page read
// before the agent died shows what it read.
void RoadFaultsTest::agentDeathShowsOnThePages()
{
    QFETCH(QString, command);
    QFETCH(bool, contactsFail);
    QFETCH(QString, serial);
    setBulkPacing(testsupport::patientBulkPacing());   // only the fault may end the loads
    if (contactsFail)
        testsupport::answerHalfMessagesThenSilence(m_agent);
    // The song list is kept waiting, so at least one of the pages beside the contacts and messages
    // is still loading when the agent dies, however fast the others were.
    m_agent.holdAnswers(QStringLiteral("audio_data"));
    m_agent.dieAt(command, true);
    plugAndConnect(serial);
    QTRY_VERIFY_WITH_TIMEOUT(finishedLoading(), 60000);
    QVERIFY(m_agent.isDead());
    const QList<testsupport::Note> finished = testsupport::notesOf(m_notes, TRADE_VL_RESPONSE_ALL_FINISH, true);
    const QStringList failedPages = finished.last().data.value(0).split(QLatin1Char(','));
    QVERIFY2(failedPages.contains(QString::number(TRADE_VL_REQUEST_MESSAGE)), qPrintable(failedPages.join(',')));
    const bool contactsRead = !failedPages.contains(QString::number(TRADE_VL_REQUEST_CONTACT));
    QVERIFY(!contactsFail || !contactsRead);

    QQuickItem *strip = item("statusTip");
    QTRY_COMPARE(strip->property("tipshowtext").toString(), QStringLiteral("与手机的连接已断开,部分数据读取失败,请重新连接手机"));
    QVERIFY(strip->property("isError").toBool());
    QTest::qWait(2500);   // longer than a passing outcome stays
    QVERIFY(strip->isVisible());
    QCOMPARE(homeState(), QStringLiteral("connected"));
    QCOMPARE(item("homeRight")->property("smsCount").toString(), QStringLiteral("读取失败"));
    shoot(QStringLiteral("road-agent-lost-home"));

    // The contact page: its counts and its empty list say the contacts were not read; read ones are
    // listed.
    const QString contactsFailed = QStringLiteral("联系人和通话记录读取失败");
    openPage(1);
    QQuickItem *contacts = item("contactPage");
    QTRY_VERIFY(contacts->isVisible());
    if (contactsRead) {
        QTRY_VERIFY2(item("contactListView")->property("count").toInt() > 0, qPrintable(textsUnder(contacts).join('|')));
        QVERIFY2(!textsUnder(contacts).contains(contactsFailed), qPrintable(textsUnder(contacts).join('|')));
        QVERIFY(!textsUnder(contacts).contains(QStringLiteral("手机联系人(读取失败)")));
    } else {
        // No contact's data came: the list is empty and says why.
        if (contactsFail)
            QCOMPARE(item("contactListView")->property("count").toInt(), 0);
        if (item("contactListView")->property("count").toInt() == 0)
            QTRY_VERIFY2(textsUnder(contacts).contains(contactsFailed), qPrintable(textsUnder(contacts).join('|')));
        const QStringList texts = textsUnder(contacts);
        for (const char *entry : {"收藏夹(读取失败)", "通话记录(读取失败)", "手机联系人(读取失败)"})
            QVERIFY2(texts.contains(QString::fromUtf8(entry)), qPrintable(texts.join('|')));
        QVERIFY(!texts.contains(QStringLiteral("手机联系人(0)")));
        shoot(QStringLiteral("road-agent-lost-contacts"));
    }

    // The message page: its counts and its empty list say the messages were not read.
    openPage(2);
    QQuickItem *messages = item("messageUI");
    QTRY_VERIFY(messages->isVisible());
    QTRY_VERIFY2(textsUnder(messages).contains(QStringLiteral("短信读取失败")), qPrintable(textsUnder(messages).join('|')));
    QCOMPARE(textsUnder(messages).count(QStringLiteral("(读取失败)")), 3);
    QVERIFY(!textsUnder(messages).contains(QStringLiteral("(0)")));
    shoot(QStringLiteral("road-agent-lost-messages"));

    // The apps, music and picture pages: each one whose load failed says so in its counts and its
    // empty list; one read before the agent died (the loads run side by side) shows what it read.
    const auto failed = [&](int page) { return failedPages.contains(QString::number(page)); };
    QVERIFY2(failed(TRADE_VL_REQUEST_MUSIC), qPrintable(failedPages.join(QLatin1Char(','))));

    openPage(3);
    QQuickItem *market = item("marketUI");
    QVERIFY(market);
    QTRY_VERIFY(market->isVisible());
    if (failed(TRADE_VL_REQUEST_SOFT)) {
        QTRY_VERIFY2(textsUnder(market).contains(QStringLiteral("已安装应用(读取失败)")), qPrintable(textsUnder(market).join('|')));
        QVERIFY(!textsUnder(market).contains(QStringLiteral("已安装应用(0)")));
        QQuickItem *noUpdate = item("noUpdateAppUi");
        QTRY_VERIFY(noUpdate->isVisible());
        QVERIFY2(textsUnder(noUpdate).contains(QStringLiteral("应用读取失败")), qPrintable(textsUnder(noUpdate).join('|')));
        QVERIFY(!textsUnder(noUpdate).contains(QStringLiteral("您的应用都是最新版，暂无可更新应用!")));
        shoot(QStringLiteral("road-agent-lost-apps"));
    } else {
        QVERIFY2(!textsUnder(market).contains(QStringLiteral("已安装应用(读取失败)")), qPrintable(textsUnder(market).join('|')));
    }

    openPage(4, 6);
    QQuickItem *music = item("audioPage");
    QTRY_VERIFY(music->isVisible());
    if (failed(TRADE_VL_REQUEST_MUSIC)) {
        // Songs read before the agent died are listed with their count; an empty list says it was
        // not read.
        const QStringList badge = textsUnder(item("allMusicBadge"));
        if (!badge.contains(QStringLiteral("读取失败"))) {
            QVERIFY2(!badge.contains(QStringLiteral("0")), qPrintable(badge.join('|')));
        } else {
            QTRY_VERIFY2(textsUnder(music).contains(QStringLiteral("音乐读取失败")), qPrintable(textsUnder(music).join('|')));
            shoot(QStringLiteral("road-agent-lost-music"));
        }
    } else {
        QVERIFY2(!textsUnder(music).contains(QStringLiteral("音乐读取失败")), qPrintable(textsUnder(music).join('|')));
    }

    openPage(5);
    QQuickItem *album = item("wallPaperPhonePhoto");
    QTRY_VERIFY(album->isVisible());
    const QString albumCount = QStringLiteral("wallpaperCount");
    const auto shownCount = [&] { return album->findChild<QQuickItem *>(albumCount)->property("text").toString(); };
    if (failed(TRADE_VL_REQUEST_PICTURE)) {
        // The list may have come before the agent died, its thumbnails not: the pictures read are
        // shown with their count; an empty album says it was not read, never "0张".
        QTRY_VERIFY2(shownCount() == QStringLiteral("读取失败") || QRegularExpression(QStringLiteral("^[1-9][0-9]*张$")).match(shownCount()).hasMatch(),
                     qPrintable(shownCount()));
        if (shownCount() == QStringLiteral("读取失败")) {
            QTRY_VERIFY2(textsUnder(album).contains(QStringLiteral("图片读取失败")), qPrintable(textsUnder(album).join('|')));
            shoot(QStringLiteral("road-agent-lost-pictures"));
        }
        QVERIFY(!textsUnder(album).contains(QStringLiteral("0张")));
    } else {
        QVERIFY(album->findChild<QQuickItem *>(albumCount)->property("text").toString() != QStringLiteral("读取失败"));
    }
    openPage(0);
}

// Unplugged while the loads are under way and the agent's connections stay open and silent: the
// window is back on the connection panel at once, the loading line gone, the connections closed.
void RoadFaultsTest::unplugDuringTheLoadsGoesBackAtOnce()
{
    setBulkPacing(testsupport::patientBulkPacing());   // only the fault may end the loads
    testsupport::answerHalfMessagesThenSilence(m_agent);
    m_agent.clearRecord();
    const QString serial = QStringLiteral("UNPLUG0001");
    plugAndConnect(serial);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("new_getSms"), 1, 30000));
    QTRY_COMPARE(homeState(), QStringLiteral("connected"));
    QQuickItem *strip = item("statusTip");
    QTRY_VERIFY(strip->property("tipshowtext").toString().startsWith(QStringLiteral("正在获取数据")));

    // adb still lists the phone and is slow to answer while it goes.
    m_env->adb().setRules({FakeAdb::devicesAfter({qMakePair(serial, QStringLiteral("device"))}, 15000)});
    QElapsedTimer sinceUnplug;
    sinceUnplug.start();
    m_env->usb().unplug(serial);
    m_plugged.clear();
    QTRY_COMPARE_WITH_TIMEOUT(homeState(), QStringLiteral("noDevices"), 20000);
    QVERIFY2(sinceUnplug.elapsed() < 10000, qPrintable(QString::number(sinceUnplug.elapsed())));
    QTRY_VERIFY(!strip->isVisible() || !strip->property("tipshowtext").toString().startsWith(QStringLiteral("正在获取数据")));
    QVERIFY(!hasCurrentDevice());
    QTRY_VERIFY_WITH_TIMEOUT(!BusinessMonitor::instance()->loading(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_agent.openConnectionCount(), 0, 20000);
    QVERIFY(!finishedLoading());
}

QTEST_MAIN(RoadFaultsTest)
#include "tst_roadfaults.moc"
