// The FTP manager window in a real window: the phone tree filled from the server, the PC tree from
// the disk, the tool buttons' pictures drawn; a screenshot is kept.
#include "app/ftpwidget.h"
#include "core/syscfg.h"
#include "widgets/ftpoparatemsg.h"
#include "ftpserverprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QtTest>

using testsupport::FtpServerProcess;

// A single test runs the whole path: settings, a local FTP server with known files, the window,
// then a grab of the screen. Both trees fill in the background, so the checks on them wait with
// time limits.
class XvfbFtpWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void bothTreesFilled();
};

void XvfbFtpWindowTest::bothTreesFilled()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The settings text must be in place before ReadSysCfg reads it.
    testsupport::AppFolder folder("[SYSTEM]\n<SETTING>\nFTPUSER = vellumar\nFTPPASSWORD = s3cretPw\n");
    QCOMPARE(ReadSysCfg(), int(SysCfgOk));
    FtpServerProcess server;
    QVERIFY(server.isRunning());
    // Three folders and notes.txt make the four children expected under the top item; the photo
    // counts only inside DCIM.
    for (const char *dir : {"DCIM", "Music", "Download"})
        QVERIFY(QDir(server.sdcard()).mkdir(dir));
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/notes.txt", QByteArray(1500, 'n')));
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/DCIM/photo 1.jpg", QByteArray(300000, 'p')));

    FtpWidget window(nullptr, QStringLiteral("127.0.0.1"), server.port());
    window.move(40, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(window.phoneTree()->topLevelItemCount(), 1, 15000);
    QTreeWidgetItem *top = window.phoneTree()->topLevelItem(0);
    // Compared without a retry, so the children must be there as soon as the top item is.
    QCOMPARE(top->childCount(), 4);
    QTreeWidgetItem *dcim = nullptr;
    for (int i = 0; i < top->childCount(); ++i) {
        if (top->child(i)->text(0) == QLatin1String("DCIM"))
            dcim = top->child(i);
    }
    QVERIFY(dcim);
    window.phoneTree()->setCurrentItem(dcim);
    // The slot gets the text the item keeps as its whatsThis; the one child awaited is the photo.
    window.slotOpenDir(dcim->whatsThis(0));
    QTRY_COMPARE_WITH_TIMEOUT(dcim->childCount(), 1, 15000);
    // QFileSystemModel reads folders in a thread of its own, so the rows arrive later.
    QTRY_VERIFY_WITH_TIMEOUT(window.pcTree()->fileModel()->rowCount(window.pcTree()->rootIndex()) > 0, 10000);
    QTest::qWait(200);

    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = window.frameGeometry();
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    QVERIFY(shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/ftp_window.png")));
    // The grab covers the frame, so this size holds only while no window manager adds a border.
    QCOMPARE(shot.size(), QSize(800, 575));
    // The title band is drawn across the top, and the tool buttons carry their pictures.
    QVERIFY(shot.pixelColor(400, 10).blue() > shot.pixelColor(400, 10).red());
    // Counts the colours in a strip of 350 by 26 pixels over the buttons; a plain background would
    // give very few.
    QSet<QRgb> colours;
    for (int y = 43; y < 69; ++y) {
        for (int x = 10; x < 360; ++x)
            colours.insert(shot.pixel(x, y));
    }
    QVERIFY2(colours.size() > 4, "the tool buttons show no pictures");
}

QTEST_MAIN(XvfbFtpWindowTest)
#include "xvfb_ftpwindow.moc"
