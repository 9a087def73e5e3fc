// Walk-through of the home page, the connection and the screenshot, with mouse and keys only:
// the connection choice without a phone (the USB guide, a wrong WLAN code, the WLAN help window),
// the connect click, the connected page, every button and menu entry under the phone's screen, the
// SD card button and the change of connection.
#include "app/datainterface.h"
#include "app/mentions.h"
#include "widgets/ibutton.h"
#include "device/adbclient.h"
#include "fakes/fakeadbserver.h"

#include "walktestsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

using namespace CommandCode;
using testsupport::clickAt;
using testsupport::isShown;

class WalkHomeTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectionChoiceWithoutPhone();
    void connectWithAClick();
    void screenshotButtons();
    void sdCardButton();
    void changeConnection();

private:
    QQuickItem *shown(const char *name) { return m_program.one(QLatin1String(name)); }
    QString homeState() { return m_program.root()->findChild<QQuickItem *>("homeUi")->property("state").toString(); }
    void openShotMenuAndClick(const QString &entry);

    testsupport::WalkProgram m_program;
    testsupport::FakeAdbServer m_adbServer;
    QStringList m_saveNames;  // what the save dialog was asked to propose
    QString m_saveAnswer;     // what the "user" types into it
};

void WalkHomeTest::initTestCase()
{
    // The phone's screen: red above, blue below, from the fake adb server's framebuffer service.
    QVERIFY(m_adbServer.listen() != 0);
    AdbClient::setDefaultServer(QHostAddress::LocalHost, m_adbServer.port());
    m_adbServer.setScript(testsupport::FakeAdbServer::redOverBlueScreen(180, 320));
    // The save dialog is Qt's own: the user goes to a folder and keeps the proposed name.
    DataInterface::setSaveNameChooser([this](const QString &, const QString &proposed, const QString &) {
        m_saveNames << proposed;
        return m_saveAnswer.isEmpty() ? QString() : m_saveAnswer + QLatin1Char('/') + QFileInfo(proposed).fileName();
    });
    m_program.start();
}

void WalkHomeTest::cleanupTestCase()
{
    DataInterface::setSaveNameChooser({});
    m_program.stop();
}

void WalkHomeTest::connectionChoiceWithoutPhone()
{
    QCOMPARE(homeState(), QStringLiteral("noDevices"));
    m_program.shoot(m_program.root(), QStringLiteral("walk-home-1-choice"));

    // "如何打开USB调试模式?" shows the guide (without "已打开，开始连接": no phone waits for it);
    // "返回主页" goes back.
    WALK_CLICK(m_program.text(QStringLiteral("如何打开USB调试模式?")));
    QTRY_COMPARE(homeState(), QStringLiteral("openDebug"));
    m_program.shoot(m_program.root(), QStringLiteral("walk-home-1b-usb-guide"));
    WALK_CLICK(shown("guideReturnButton"));
    QTRY_COMPARE(homeState(), QStringLiteral("noDevices"));

    // A code that is no pairing code: the field says so, nothing is paired.
    WALK_CLICK(shown("wifiIcon"));
    // (The card's click puts the cursor into the code field.)
    QTRY_VERIFY(!m_program.text(QStringLiteral("请输入验证码")));
    testsupport::typeInto(shown("wifiIcon"), QStringLiteral("zz9z"));
    QTRY_VERIFY(m_program.text(QStringLiteral("zz9z")));
    QQuickItem *connectWifi = shown("wifiConnectButton");
    QVERIFY(connectWifi);
    clickAt(connectWifi);
    QTRY_VERIFY(m_program.text(QStringLiteral("验证码错误或已过期")));
    QCOMPARE(homeState(), QStringLiteral("noDevices"));

    // The WLAN help window opens from its link and closes with its cross.
    WALK_CLICK(shown("wifiHowToLink"));
    QQuickItem *help = nullptr;
    QTRY_VERIFY((help = m_program.popup(MARLO::WlanHelpView)) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(help->window()));
    QVERIFY(isShown(m_program.one(QStringLiteral("agentQr"), help)));
    m_program.shoot(help, QStringLiteral("walk-home-2-wlan-help"));
    WALK_CLICK(m_program.one(QStringLiteral("popupCloseButton"), help));
    QTRY_VERIFY(!m_program.popup(MARLO::WlanHelpView));
}

void WalkHomeTest::connectWithAClick()
{
    m_program.connectByClick();
    QTRY_COMPARE(homeState(), QStringLiteral("connected"));
    QQuickItem *bottom = shown("homeBottom");
    QVERIFY(bottom);
    QVERIFY(!bottom->property("phoneGauge").toMap().value("text").toString().isEmpty());
    QVERIFY(isShown(shown("currentDeviceName")));
    QVERIFY(!shown("currentDeviceName")->property("text").toString().isEmpty());
    m_program.shoot(m_program.root(), QStringLiteral("walk-home-3-connected"));
}

void WalkHomeTest::openShotMenuAndClick(const QString &entry)
{
    WALK_CLICK(shown("shotMenuArrow"));
    QQuickItem *menu = nullptr;
    QTRY_VERIFY((menu = shown("shotMenu")) != nullptr);
    QQuickItem *item = m_program.text(entry, menu);
    QVERIFY2(item, qPrintable(entry + QStringLiteral(" not in ") + testsupport::shownTexts(menu).join('|')));
    clickAt(item);
    QTRY_VERIFY(!shown("shotMenu"));
}

void WalkHomeTest::screenshotButtons()
{
    // The first screenshot came with the connection; "刷新" asks for another one.
    QQuickItem *image = shown("screenShotImage");
    QVERIFY(image);
    const int before = m_adbServer.requests().size();
    WALK_CLICK(shown("shotRefresh"));
    QTRY_VERIFY_WITH_TIMEOUT(m_adbServer.requests().size() > before, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(image->property("source").toUrl().isLocalFile(), 10000);
    QTRY_COMPARE(image->property("status").toInt(), 1);  // Image.Ready
    QTRY_COMPARE(image->opacity(), 1.0);                   // the new picture is on show

    // "截屏" to a file: the proposed name in the screenshot folder, a PNG the size of the screen
    // with the phone's frame around it (the default choice).
    const QString folder = m_program.env().home() + QStringLiteral("/saved");
    QVERIFY(QDir().mkpath(folder));
    m_saveAnswer = folder;
    // The button takes a click once no screenshot is on its way (another may still be coming).
    QTRY_VERIFY_WITH_TIMEOUT(shown("shotTake")->property("enabledLook").toBool(), 60000);
    WALK_CLICK(shown("shotTake"));
    QTRY_COMPARE_WITH_TIMEOUT(m_saveNames.size(), 1, 60000);
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    const QString withFrame = QDir(folder).entryInfoList(QDir::Files).first().filePath();
    QVERIFY2(withFrame.endsWith(QStringLiteral(".png")), qPrintable(withFrame));
    const QImage framed(withFrame);
    QVERIFY(!framed.isNull());
    QVERIFY2(framed.width() > 180, qPrintable(QString::number(framed.width())));

    // "包含手机外壳" off: the next file is the screen alone, red above and blue below.
    openShotMenuAndClick(QStringLiteral("包含手机外壳"));
    QTRY_VERIFY(!shown("shotButtons")->property("isHaveHousing").toBool());
    QVERIFY(QFile::remove(withFrame));
    WALK_CLICK(shown("shotTake"));
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    const QImage bare(QDir(folder).entryInfoList(QDir::Files).first().filePath());
    QCOMPARE(bare.size(), QSize(180, 320));
    QVERIFY(bare.pixelColor(90, 40).red() > 200 && bare.pixelColor(90, 280).blue() > 200);

    // The sizes: "小" makes the next file smaller.
    openShotMenuAndClick(QStringLiteral("小"));
    QVERIFY(shown("shotButtons")->property("isSaveToMinSize").toBool());
    QVERIFY(QFile::remove(QDir(folder).entryInfoList(QDir::Files).first().filePath()));
    WALK_CLICK(shown("shotTake"));
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    QVERIFY(QImage(QDir(folder).entryInfoList(QDir::Files).first().filePath()).width() < 180);
    openShotMenuAndClick(QStringLiteral("中"));
    QVERIFY(shown("shotButtons")->property("isSaveToMiddleSize").toBool());
    openShotMenuAndClick(QStringLiteral("大"));
    QVERIFY(shown("shotButtons")->property("isSaveToBigSize").toBool());

    // "复制到剪贴板": the next "截屏" fills the clipboard.
    QApplication::clipboard()->clear();
    openShotMenuAndClick(QStringLiteral("复制到剪贴板"));
    WALK_CLICK(shown("shotTake"));
    QTRY_VERIFY(!QApplication::clipboard()->image().isNull());
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(180, 320));
    openShotMenuAndClick(QStringLiteral("保存截屏文件"));
    QVERIFY(shown("shotButtons")->property("isSaveToLocal").toBool());
    openShotMenuAndClick(QStringLiteral("包含手机外壳"));

    // The two folders open in the file manager; the default one is chosen in the settings.
    m_program.opened().clear();
    openShotMenuAndClick(QStringLiteral("打开当前文件夹"));
    QTRY_COMPARE(m_program.opened(), QStringList{folder});
    openShotMenuAndClick(QStringLiteral("打开默认文件夹"));
    QTRY_COMPARE(m_program.opened().size(), 2);
    QVERIFY(!m_program.opened().last().isEmpty());
    openShotMenuAndClick(QStringLiteral("设置默认保存位置"));
    QQuickItem *settings = nullptr;
    QTRY_VERIFY((settings = m_program.popup(MARLO::SettingsView)) != nullptr);
    m_program.shoot(settings, QStringLiteral("walk-home-4-default-folder-setting"));
    WALK_CLICK(m_program.one(QStringLiteral("popupCloseButton"), settings));
    QTRY_VERIFY(!m_program.popup(MARLO::SettingsView));
}

void WalkHomeTest::sdCardButton()
{
    // The phone's files open in the file manager through the agent's FTP server; where the desktop
    // cannot mount it (here: no gvfs daemon, no server behind the forward), a tip says what to do.
    m_program.opened().clear();
    WALK_CLICK(shown("sdCardButton"));
    MentionDialog *tip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(!m_program.opened().isEmpty()
                                 || ((tip = m_program.window()->mentionsManager()->dialog()) && tip->isVisible()),
                             30000);
    if (!m_program.opened().isEmpty()) {
        QVERIFY2(m_program.opened().first().contains(QStringLiteral("127.0.0.1:2121/sdcard")),
                 qPrintable(m_program.opened().first()));
    } else {
        QVERIFY2(tip->bodyText().contains(QStringLiteral("安装")), qPrintable(tip->bodyText()));
        QTest::mouseClick(tip->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!tip->isVisible());
    }
}

void WalkHomeTest::changeConnection()
{
    // The phone strip opens the change dialog; "切换连接方式" goes back to the connection choice.
    WALK_CLICK(shown("currentDeviceName"));
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = m_program.text(QStringLiteral("切换连接方式"))) != nullptr);
    m_program.shoot(m_program.root(), QStringLiteral("walk-home-5-change-connection"));
    clickAt(entry);
    QTRY_COMPARE_WITH_TIMEOUT(homeState(), QStringLiteral("noDevices"), 10000);
    QVERIFY(shown("usbConnectButton"));
}

QTEST_MAIN(WalkHomeTest)
#include "walk_home.moc"
