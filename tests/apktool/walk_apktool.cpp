// Walk-through of vlApkTool with the mouse and keys only, once it is started as its main() starts
// it with a package on its command line: the package shown, the permission list opened and folded,
// "安装" with the phone's success, the install location chosen with the keyboard and a failure that
// adb reports on its standard error, the question about an app signed by someone else answered,
// and the close button. adb is the fake one, Debian's aapt and unzip read the package.
#include "apktool/elidedlabel.h"
#include "apktool/widget.h"
#include "widgets/ibutton.h"

#include "apktooltestsupport.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include <memory>

using testsupport::FakeAdb;

class WalkApkToolTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void packageShown();
    void permissionListOpensAndFolds();
    void installSucceeds();
    void locationChosenAndFailureSaid();
    void otherSignatureAnswered();
    void closeButton();

private:
    QString shownText(const char *name) const
    {
        auto *label = m_window->findChild<QLabel *>(QLatin1String(name));
        return label && label->isVisible() ? label->text() : QString();
    }
    void click(const char *name);
    // The install calls adb was asked for since the last clear.
    QList<QStringList> installCalls() const;
    // Clicks "安装" and waits until the window shows the result.
    QString install();
    // A screenshot of the window once it holds still (moving: at once, the loading ring turns).
    void shoot(const QString &name, bool still = true);

    testsupport::ApkToolLayout m_layout;
    QString m_package;
    std::unique_ptr<Widget> m_window;
};

void WalkApkToolTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_package = m_layout.buildTestPackage();
    QVERIFY2(!m_package.isEmpty(), "aapt builds the test package");
    m_window = std::make_unique<Widget>(m_layout.path());
    m_window->showForArguments({QStringLiteral("vlApkTool"), QStringLiteral("-path=") + m_package});
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Xvfb has no window manager to give the tool the keyboard.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void WalkApkToolTest::cleanupTestCase()
{
    m_window.reset();
}

void WalkApkToolTest::click(const char *name)
{
    auto *target = m_window->findChild<QWidget *>(QLatin1String(name));
    QVERIFY2(target && target->isVisible(), name);
    QTest::mouseClick(target, Qt::LeftButton);
}

QList<QStringList> WalkApkToolTest::installCalls() const
{
    QList<QStringList> calls;
    for (const QStringList &call : m_layout.adb->calls()) {
        if (call.contains(QStringLiteral("install")))
            calls << call;
    }
    return calls;
}

QString WalkApkToolTest::install()
{
    click("installButton");
    [&] { QTRY_VERIFY_WITH_TIMEOUT(!m_window->isInstalling(), 60000); }();
    return shownText("statusText");
}

void WalkApkToolTest::shoot(const QString &name, bool still)
{
    const QRect area = m_window->frameGeometry();
    const QImage shot = still ? testsupport::settledScreenArea(area)
                              : QGuiApplication::primaryScreen()
                                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                    .toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

void WalkApkToolTest::packageShown()
{
    auto *name = m_window->findChild<ElidedLabel *>(QStringLiteral("nameLabel"));
    QVERIFY(name);
    QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("测试应用 Ünïcode"), 30000);
    QCOMPARE(shownText("versionLabel"), QStringLiteral("版本：2.0"));
    QCOMPARE(shownText("systemLabel"), QStringLiteral("系统：2.2及以上版本"));
    QVERIFY(shownText("sizeLabel").startsWith(QStringLiteral("大小：")));
    // The package's own icon (red in its middle) replaces the default one once it is unpacked.
    auto *icon = m_window->findChild<QLabel *>(QStringLiteral("packageIcon"));
    QTRY_COMPARE_WITH_TIMEOUT(icon->pixmap(Qt::ReturnByValue).toImage().pixelColor(27, 27), QColor(220, 40, 40), 60000);
    shoot(QStringLiteral("walk-apktool-1-package"));
}

void WalkApkToolTest::permissionListOpensAndFolds()
{
    const int folded = m_window->height();
    click("permissionToggle");
    QTRY_VERIFY(m_window->height() > folded);
    auto *list = m_window->findChild<QWidget *>(QStringLiteral("permissionArea"));
    QTRY_VERIFY(list && list->isVisible());
    shoot(QStringLiteral("walk-apktool-2-permissions"));
    click("permissionToggle");
    QTRY_COMPARE(m_window->height(), folded);
    QVERIFY(!list->isVisible());
}

void WalkApkToolTest::installSucceeds()
{
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}})),
                            FakeAdb::installSucceeds()});
    m_layout.adb->clearCalls();
    QCOMPARE(install(), QStringLiteral("安装成功！"));
    const QList<QStringList> calls = installCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).mid(0, 4), QStringList({"-s", "SER1", "install", "-r"}));
    shoot(QStringLiteral("walk-apktool-3-installed"));
}

void WalkApkToolTest::locationChosenAndFailureSaid()
{
    // The location box: opened with a click, its last entry (the phone's memory) taken with the keys.
    auto *box = m_window->findChild<QComboBox *>(QStringLiteral("locationBox"));
    QVERIFY(box && box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton);
    QTRY_VERIFY(QApplication::activePopupWidget() && box->view()->isVisible());
    // The keys go to the open list.
    for (int i = box->currentIndex(); i < box->count() - 1; ++i)
        QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_COMPARE(box->currentIndex(), box->count() - 1);
    QCOMPARE(shownText("statusText"), QStringLiteral("2.2固件以下将会被安装到手机内存!"));

    // The phone has no room: adb says so on its standard error and exits with 1.
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}})),
                            FakeAdb::installFails(QStringLiteral("INSTALL_FAILED_INSUFFICIENT_STORAGE"))});
    m_layout.adb->clearCalls();
    QCOMPARE(install(), QStringLiteral("系统空间不足！"));
    const QList<QStringList> calls = installCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).mid(0, 5), QStringList({"-s", "SER1", "install", "-r", "-s"}));
    shoot(QStringLiteral("walk-apktool-4-failed"));
}

void WalkApkToolTest::otherSignatureAnswered()
{
    // The phone's copy is signed by someone else: the question, "Yes", uninstalled and installed.
    m_layout.adb->setRules({FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{"SER1", "device"}})),
                            FakeAdb::rule({"-s", "SER1", "install", "**"}, QStringLiteral("Performing Streamed Install\n"), 1,
                                          QStringLiteral("adb: failed to install x.apk: Failure "
                                                         "[INSTALL_PARSE_FAILED_INCONSISTENT_CERTIFICATES]\n"),
                                          1),
                            FakeAdb::uninstallSucceeds(), FakeAdb::installSucceeds()});
    m_layout.adb->clearCalls();
    click("installButton");
    QMessageBox *question = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((question = m_window->findChild<QMessageBox *>(QStringLiteral("reinstallQuestion")))
                                 && question->isVisible(),
                             60000);
    QVERIFY(QTest::qWaitForWindowExposed(question));
    shoot(QStringLiteral("walk-apktool-5-question"), false);
    QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isInstalling(), 60000);
    QCOMPARE(shownText("statusText"), QStringLiteral("安装成功！"));
    bool uninstalled = false;
    for (const QStringList &call : m_layout.adb->calls())
        uninstalled = uninstalled || call == QStringList({"-s", "SER1", "uninstall", "com.example.marlotest"});
    QVERIFY(uninstalled);
    QCOMPARE(installCalls().size(), 2);
}

void WalkApkToolTest::closeButton()
{
    click("closeButton");
    QTRY_VERIFY(!m_window->isVisible());
}

QTEST_MAIN(WalkApkToolTest)
#include "walk_apktool.moc"
