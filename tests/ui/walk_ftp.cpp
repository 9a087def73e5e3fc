// Walk-through of the FTP manager window against the FTP server of a phone (Debian's pyftpdlib),
// with the mouse only once the window is up: the phone's folders listed and opened, a file
// downloaded to the PC and one uploaded into a folder, a new folder made, a file and a folder
// deleted, the listing refreshed, the window maximised and restored; then the server goes and the
// window says so, and its minimise and close buttons. The file dialogs are answered by the test.
#include "app/ftpwidget.h"
#include "core/syscfg.h"
#include "widgets/ftpoparatemsg.h"
#include "widgets/mbutton.h"

#include "ftpserverprocess.h"
#include "testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using testsupport::FtpServerProcess;

class WalkFtpTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void phoneFoldersListed();
    void downloadToThePc();
    void uploadIntoAFolder();
    void newFolderAndDeletions();
    void refreshShowsWhatChanged();
    void maximiseAndRestore();
    void serverGoneIsSaid();
    void minimiseAndClose();

private:
    CMyTreeWidget *phone() const { return m_window->phoneTree(); }
    QTreeWidgetItem *item(const QString &path) const { return phone()->itemForPath(path); }
    QString errorShown() const { return m_window->findChild<QLabel *>(QStringLiteral("ftpError"))->text(); }
    // Waits until the entry is listed, then presses it (twice: opens it) in its first column.
    void clickEntry(const QString &path, bool twice = false);
    void clickButton(const char *name);
    // Waits until no operation runs (the pop-up gone, the controls back).
    void waitForIdle();
    void shoot(const QString &name);

    std::unique_ptr<testsupport::AppFolder> m_folder;
    std::unique_ptr<FtpServerProcess> m_server;
    std::unique_ptr<FtpWidget> m_window;
    QTemporaryDir m_pc;
    QString m_chosenFile;
    QString m_chosenFolder;
};

void WalkFtpTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_folder = std::make_unique<testsupport::AppFolder>(
        QByteArrayLiteral("[SYSTEM]\n<SETTING>\nFTPUSER = vellumar\nFTPPASSWORD = s3cretPw\nFTPCONNECTSECS = 5\n"
                          "FTPSTALLSECS = 5\n"));
    QCOMPARE(ReadSysCfg(), int(SysCfgOk));
    m_server = std::make_unique<FtpServerProcess>();
    QVERIFY(m_server->isRunning());
    for (const char *dir : {"DCIM", "Download"})
        QVERIFY(QDir(m_server->sdcard()).mkdir(QLatin1String(dir)));
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/notes.txt", QByteArray(1500, 'n')));
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/DCIM/photo 1.jpg", QByteArray(300000, 'p')));

    m_window = std::make_unique<FtpWidget>(nullptr, QStringLiteral("127.0.0.1"), m_server->port());
    m_window->setFileChooser([this](const QString &) { return m_chosenFile; });
    m_window->setFolderChooser([this](const QString &) { return m_chosenFolder; });
    m_window->move(40, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void WalkFtpTest::cleanupTestCase()
{
    m_window.reset();
    m_server.reset();
}

void WalkFtpTest::clickEntry(const QString &path, bool twice)
{
    QTRY_VERIFY2_WITH_TIMEOUT(item(path) && phone()->isEnabled(), qPrintable(path + QStringLiteral(" is not listed")),
                              15000);
    QTreeWidgetItem *entry = item(path);
    phone()->scrollToItem(entry);
    int depth = 0;
    for (QTreeWidgetItem *up = entry->parent(); up; up = up->parent())
        ++depth;
    // Inside the name column, right of the branch marks and the icon.
    const QRect row = phone()->visualItemRect(entry);
    const int x = qMin(phone()->header()->sectionSize(0) - 4, (depth + 1) * phone()->indentation() + 30);
    const QPoint at(x, row.center().y());
    twice ? QTest::mouseDClick(phone()->viewport(), Qt::LeftButton, Qt::NoModifier, at)
          : QTest::mouseClick(phone()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(phone()->currentItem(), item(path));
}

void WalkFtpTest::clickButton(const char *name)
{
    auto *button = m_window->findChild<Mbutton *>(QLatin1String(name));
    QVERIFY2(button && button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void WalkFtpTest::waitForIdle()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->operationPopup()->isVisible() && phone()->isEnabled(), 30000);
}

void WalkFtpTest::shoot(const QString &name)
{
    const QRect area = m_window->frameGeometry();
    const QImage shot = testsupport::settledScreenArea(area);
    QDir().mkpath(QStringLiteral(MARLO_SCREENSHOT_DIR));
    shot.save(QStringLiteral(MARLO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

void WalkFtpTest::phoneFoldersListed()
{
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("/sdcard")) && item(QStringLiteral("/sdcard/notes.txt")), 15000);
    QVERIFY(item(QStringLiteral("/sdcard/DCIM")));
    QVERIFY(item(QStringLiteral("/sdcard/Download")));
    // A double click on a folder lists it and opens it.
    clickEntry(QStringLiteral("/sdcard/DCIM"), true);
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("/sdcard/DCIM/photo 1.jpg")), 15000);
    QTRY_VERIFY(item(QStringLiteral("/sdcard/DCIM"))->isExpanded());
    QVERIFY(phone()->visualItemRect(item(QStringLiteral("/sdcard/DCIM/photo 1.jpg"))).isValid());
    QVERIFY(errorShown().isEmpty());
    shoot(QStringLiteral("walk-ftp-1-listed"));
}

void WalkFtpTest::downloadToThePc()
{
    m_chosenFolder = m_pc.path();
    clickEntry(QStringLiteral("/sdcard/DCIM/photo 1.jpg"));
    clickButton("ftpDownload");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_pc.filePath("photo 1.jpg")).size() == 300000, 30000);
    waitForIdle();
    QFile copy(m_pc.filePath("photo 1.jpg"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray(300000, 'p'));
    QVERIFY(errorShown().isEmpty());
}

void WalkFtpTest::uploadIntoAFolder()
{
    m_chosenFile = m_pc.filePath("from the pc.txt");
    QVERIFY(FtpServerProcess::writeFile(m_chosenFile, "written on the pc"));
    clickEntry(QStringLiteral("/sdcard/Download"));
    clickButton("ftpUpload");
    // The folder is listed again with the new file in it.
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("/sdcard/Download/from the pc.txt")), 30000);
    waitForIdle();
    QFile uploaded(m_server->sdcard() + "/Download/from the pc.txt");
    QVERIFY(uploaded.open(QIODevice::ReadOnly));
    QCOMPARE(uploaded.readAll(), QByteArray("written on the pc"));
    shoot(QStringLiteral("walk-ftp-2-uploaded"));
}

void WalkFtpTest::newFolderAndDeletions()
{
    clickEntry(QStringLiteral("/sdcard"));
    clickButton("ftpNewFolder");
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("/sdcard/newdir")), 30000);
    waitForIdle();
    QVERIFY(QFileInfo(m_server->sdcard() + "/newdir").isDir());

    clickEntry(QStringLiteral("/sdcard/notes.txt"));
    clickButton("ftpDelete");
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_server->sdcard() + "/notes.txt"), 30000);
    waitForIdle();
    QTRY_VERIFY(!item(QStringLiteral("/sdcard/notes.txt")));

    clickEntry(QStringLiteral("/sdcard/newdir"));
    clickButton("ftpDelete");
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(m_server->sdcard() + "/newdir"), 30000);
    waitForIdle();
    QTRY_VERIFY(!item(QStringLiteral("/sdcard/newdir")));
    QVERIFY(errorShown().isEmpty());
}

void WalkFtpTest::refreshShowsWhatChanged()
{
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/appeared.txt", "y"));
    clickButton("ftpRefresh");
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("/sdcard/appeared.txt")), 30000);
    QVERIFY(item(QStringLiteral("/sdcard/Download")));
}

void WalkFtpTest::maximiseAndRestore()
{
    const QRect normal = m_window->geometry();
    clickButton("ftpMaximise");
    QTRY_COMPARE(m_window->geometry(), m_window->screen()->availableGeometry());
    clickButton("ftpMaximise");
    QTRY_COMPARE(m_window->geometry(), normal);
}

void WalkFtpTest::serverGoneIsSaid()
{
    m_server->stop();
    // A download from a server that is gone: the window says the transfer failed.
    m_chosenFolder = m_pc.path();
    clickEntry(QStringLiteral("/sdcard/appeared.txt"));
    clickButton("ftpDownload");
    QTRY_VERIFY_WITH_TIMEOUT(!errorShown().isEmpty(), 30000);
    waitForIdle();
    // In words the user reads, not the FTP library's English.
    QCOMPARE(errorShown(), QStringLiteral("传输失败：无法连接手机的文件服务，请检查手机连接"));
    QVERIFY(!QFile::exists(m_pc.filePath("appeared.txt")));
    shoot(QStringLiteral("walk-ftp-3-server-gone"));
    // A refresh cannot log in again: said too, and the stale listing is gone.
    clickButton("ftpRefresh");
    QTRY_COMPARE_WITH_TIMEOUT(errorShown(), QStringLiteral("登录失败：无法连接手机的文件服务，请检查手机连接"), 30000);
    QCOMPARE(phone()->topLevelItemCount(), 0);
}

void WalkFtpTest::minimiseAndClose()
{
    clickButton("ftpMinimise");
    QTRY_VERIFY(m_window->isMinimized());
    // Back from the task bar (Xvfb has none), then closed with its cross.
    m_window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    clickButton("ftpClose");
    QTRY_VERIFY(!m_window->isVisible());
}

QTEST_MAIN(WalkFtpTest)
#include "walk_ftp.moc"
