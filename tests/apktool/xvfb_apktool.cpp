// The built vlApkTool in a layout of its own, in a real X server: it shows the package given with
// -path=, opens and folds its permission list, installs through the fake adb and closes.
#include "apktooltestsupport.h"
#include "testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QtTest>

class XvfbApkToolTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shownWithThePackage();
    void permissionListOpenAndFolded();
    void installs();
    void closeButtonEndsTheProgram();
    void cleanupTestCase();

private:
    QString xdotool(const QStringList &arguments);
    QRect windowRect();
    void click(const QPoint &at);
    // The window as it is on the screen now.
    QImage grab();
    // The window once it holds still (the tool draws in its own process), kept under name.
    QImage shot(const QString &name);

    testsupport::ApkToolLayout m_layout;
    QString m_package;
    QProcess m_tool;
    QString m_windowId;
};

QString XvfbApkToolTest::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(MARLO_XDOTOOL_PROGRAM), arguments);
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QRect XvfbApkToolTest::windowRect()
{
    QRect rect;
    for (const QString &line : xdotool({"getwindowgeometry", "--shell", m_windowId}).split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("X=")))
            rect.moveLeft(value.toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            rect.moveTop(value.toInt());
        else if (line.startsWith(QLatin1String("WIDTH=")))
            rect.setWidth(value.toInt());
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            rect.setHeight(value.toInt());
    }
    return rect;
}

void XvfbApkToolTest::click(const QPoint &at)
{
    xdotool({"mousemove", "--window", m_windowId, QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

QImage XvfbApkToolTest::grab()
{
    const QRect area = windowRect();
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

QImage XvfbApkToolTest::shot(const QString &name)
{
    const QImage image = testsupport::settledScreenArea(windowRect());
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    image.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
    return image;
}

void XvfbApkToolTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_package = m_layout.buildTestPackage();
    QVERIFY(!m_package.isEmpty());
    // The program finds its tools beside itself: a copy lies in the layout.
    const QString program = m_layout.path() + QStringLiteral("/vlApkTool");
    QVERIFY(QFile::copy(QStringLiteral(MARLO_VLAPKTOOL_PROGRAM), program));
    m_layout.adb->setRules({testsupport::FakeAdb::rule({"devices"}, testsupport::FakeAdb::devicesOutput({{"SER1", "device"}})),
                            testsupport::FakeAdb::rule({"-s", "SER1", "install", "**"},
                                                       QStringLiteral("Performing Streamed Install\nSuccess\n"))});
    m_tool.setProcessChannelMode(QProcess::ForwardedChannels);
    m_tool.start(program, {QStringLiteral("-path=") + m_package});
    QVERIFY(m_tool.waitForStarted());
    m_windowId = xdotool({"search", "--sync", "--onlyvisible", "--pid", QString::number(m_tool.processId())})
                     .section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(!m_windowId.isEmpty(), "the window is shown");
}

void XvfbApkToolTest::shownWithThePackage()
{
    QCOMPARE(windowRect().size(), QSize(489, 259));
    // The icon is unpacked from the package after the window is up: wait until it is on the screen.
    QTRY_COMPARE_WITH_TIMEOUT(grab().pixelColor(54 + 27, 70 + 27), QColor(220, 40, 40), 60000);
    const QImage image = shot(QStringLiteral("apktool_package"));
    QVERIFY2(testsupport::distinctColours(image) > 40, "frame, icon and texts are drawn");
    // The package's icon (red in its middle) is shown at 54, 70.
    QCOMPARE(image.pixelColor(54 + 27, 70 + 27), QColor(220, 40, 40));
}

void XvfbApkToolTest::permissionListOpenAndFolded()
{
    click({400, 170});
    QTRY_COMPARE(windowRect().size(), QSize(489, 359));
    QVERIFY(testsupport::distinctColours(shot(QStringLiteral("apktool_permissions_open"))) > 40);
    click({400, 170});
    QTRY_COMPARE(windowRect().size(), QSize(489, 259));
    shot(QStringLiteral("apktool_permissions_folded"));
}

void XvfbApkToolTest::installs()
{
    click({400, 212});
    QTRY_VERIFY_WITH_TIMEOUT(!m_layout.adb->calls().isEmpty(), 10000);
    // "安装成功！" comes with the green tick in the status icon.
    auto tickShown = [](const QImage &image) {
        for (int y = 204; y < 219; ++y) {
            for (int x = 27; x < 42; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.green() > 120 && c.red() < 110 && c.blue() < 110)
                    return true;
            }
        }
        return false;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(tickShown(grab()), "the success tick is shown", 60000);
    shot(QStringLiteral("apktool_installed"));
    const QList<QStringList> calls = m_layout.adb->calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).mid(0, 4), QStringList({"-s", "SER1", "install", "-r"}));
}

void XvfbApkToolTest::closeButtonEndsTheProgram()
{
    click({456, 30});
    QVERIFY(m_tool.waitForFinished(20000));
    QCOMPARE(m_tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_tool.exitCode(), 0);
}

void XvfbApkToolTest::cleanupTestCase()
{
    if (m_tool.state() != QProcess::NotRunning) {
        m_tool.kill();
        m_tool.waitForFinished(5000);
    }
}

QTEST_MAIN(XvfbApkToolTest)
#include "xvfb_apktool.moc"
