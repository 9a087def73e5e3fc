// The FTP manager window and its progress pop-up, offscreen, against a real FTP server: the trees
// fill and refill, buttons and drops copy both ways, failures show, cancel stops a transfer.
#include "app/ftpwidget.h"
#include "core/syscfg.h"
#include "media/mftp.h"
#include "widgets/ftpoparatemsg.h"
#include "widgets/ibutton.h"

#include "ftpserverprocess.h"
#include "testsupport.h"

#include <QFileSystemModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using testsupport::FtpServerProcess;

// Drives a real FtpWidget through its button slots and through synthetic drop events, and checks
// the result in the phone tree, the pop-up, the error text and the files on disk. Each window test
// starts its own server, puts files into its sdcard folder and then calls openWindow(), which
// returns once the root is listed. Transfers run while the event loop turns, so the tests poll
// with time limits. A running operation shows the pop-up and disables the phone tree, and its end
// undoes both, which several tests use as the sign that the window is ready again.
class FtpWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void progressText_data();
    void progressText();
    void uploadRefillsTheTargetFolder();
    void buttonsOnTheWrongKindDoNothing();
    void dropsCopyBothWays();
    void newFolderDeleteAndRefresh();
    void failureIsShown();
    void cancelStopsTheTransfer();

private:
    // The window logged in and its root listed.
    std::unique_ptr<FtpWidget> openWindow(const FtpServerProcess &server);
    static QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &name);
    static void sendDrop(QWidget *viewport, const QPoint &pos, QMimeData *mime);

    std::unique_ptr<testsupport::AppFolder> m_folder;
    // A member and not a local, so that cleanup() stops the server even when a failed check leaves
    // the test early. The window is local to the test and is therefore gone before its server.
    std::unique_ptr<FtpServerProcess> m_server;
};

void FtpWidgetTest::init()
{
    // Both limits are 5 seconds, well under the 15 seconds the tests wait, so a hanging connection
    // can turn into an error before the test gives up.
    m_folder = std::make_unique<testsupport::AppFolder>(
        QByteArrayLiteral("[SYSTEM]\n<SETTING>\nFTPUSER = vellumar\nFTPPASSWORD = s3cretPw\nFTPCONNECTSECS = 5\n"
                          "FTPSTALLSECS = 5\n"));
    QCOMPARE(ReadSysCfg(), int(SysCfgOk));
}

void FtpWidgetTest::cleanup()
{
    m_server.reset();
}

void FtpWidgetTest::progressText_data()
{
    // Each row holds the amount done and the total, as strings, and the label the pop-up should
    // then show.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("label");
    // 512 of 2048 is 25 percent. The next row has 2 of 3, which is 66.67 and must be rounded up to
    // 67, not cut to 66.
    QTest::newRow("a quarter") << QStringList{"512", "2048"} << QString::fromUtf8("正在上传:25%");
    QTest::newRow("rounded") << QStringList{"2", "3"} << QString::fromUtf8("正在上传:67%");
    QTest::newRow("whole") << QStringList{"2048", "2048"} << QString::fromUtf8("正在上传:100%");
    // A total of 0 allows no percentage, so the amount itself is shown: 2048 / 1024 gives 2.00KB.
    QTest::newRow("no total, KB") << QStringList{"2048", "0"} << QString::fromUtf8("正在上传:2.00KB");
    // Exactly 1024 is still shown in bytes; the border belongs to the smaller unit.
    QTest::newRow("no total, B") << QStringList{"1024", "0"} << QString::fromUtf8("正在上传:1024B");
    QTest::newRow("no total, M") << QStringList{"3145728", "0"} << QString::fromUtf8("正在上传:3.00M");
    // 2147483648 is one more than a signed 32-bit integer can hold, so the values need a wider
    // type.
    QTest::newRow("no total, G") << QStringList{"2147483648", "0"} << QString::fromUtf8("正在上传:2.00G");
    // Anything but two values leaves the plain operation text without a colon, as this row and the
    // next one check.
    QTest::newRow("one value") << QStringList{"512"} << QString::fromUtf8("正在上传");
    QTest::newRow("three values") << QStringList{"1", "2", "3"} << QString::fromUtf8("正在上传");
}

void FtpWidgetTest::progressText()
{
    QFETCH(QStringList, values);
    QFETCH(QString, label);
    FtpOparateMsg popup;
    // The text given here becomes the front part of the label, so it has to be set before
    // setProgress().
    popup.showOperation(QString::fromUtf8("正在上传"));
    QVERIFY(popup.isVisible());
    popup.setProgress(values);
    QCOMPARE(popup.labelText(), label);
    popup.hideOperation();
    QVERIFY(!popup.isVisible());
    // Hiding also clears the label, so the next operation does not start with old progress.
    QCOMPARE(popup.labelText(), QString());
}

std::unique_ptr<FtpWidget> FtpWidgetTest::openWindow(const FtpServerProcess &server)
{
    auto window = std::make_unique<FtpWidget>(nullptr, QStringLiteral("127.0.0.1"), server.port());
    // A real file dialog would block the test for ever, so the default chooser marks the test as
    // failed and returns no path. Tests that expect a dialog set their own chooser afterwards.
    window->setFileChooser([](const QString &) {
        QTest::qFail("unexpected file dialog", __FILE__, __LINE__);
        return QString();
    });
    window->show();
    QElapsedTimer clock;
    clock.start();
    // qWait() runs the event loop, which the login and listing need. The QTRY macros cannot be
    // used here, since they return without a value. After 15 seconds the window is handed back
    // even with an empty tree, which is why the callers check for one top item first.
    while (window->phoneTree()->topLevelItemCount() == 0 && clock.elapsed() < 15000)
        QTest::qWait(10);
    return window;
}

// Looks only at direct children and compares the first column. A null parent gives nullptr, so
// calls can be nested and polled while a folder is not there yet.
QTreeWidgetItem *FtpWidgetTest::child(QTreeWidgetItem *parent, const QString &name)
{
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == name)
            return parent->child(i);
    }
    return nullptr;
}

// Sends the events in the order of a real drag: enter, move, drop. They go to the viewport, where
// item views receive them, so pos is in viewport coordinates as visualItemRect() gives it.
// sendEvent() does not return until the event is handled, and the mime data stays with the caller,
// who must delete it.
void FtpWidgetTest::sendDrop(QWidget *viewport, const QPoint &pos, QMimeData *mime)
{
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
}

void FtpWidgetTest::uploadRefillsTheTargetFolder()
{
    m_server = std::make_unique<FtpServerProcess>();
    QVERIFY(m_server->isRunning());
    QVERIFY(QDir(m_server->sdcard()).mkdir("DCIM"));
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/DCIM/old.jpg", "old"));
    auto window = openWindow(*m_server);
    QCOMPARE(window->phoneTree()->topLevelItemCount(), 1);
    QTreeWidgetItem *top = window->phoneTree()->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("/sdcard"));
    QTreeWidgetItem *dcim = child(top, "DCIM");
    QVERIFY(dcim);
    // The visible text is only the name; the full path on the phone is kept in whatsThis.
    QCOMPARE(dcim->whatsThis(0), QStringLiteral("/sdcard/DCIM"));
    // ShowIndicator makes the folder expandable even while it has no child items.
    QCOMPARE(dcim->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    QTemporaryDir local;
    QVERIFY(FtpServerProcess::writeFile(local.filePath("new photo.jpg"), "fresh"));
    QStringList starts;
    window->setFileChooser([&](const QString &start) {
        starts << start;
        return local.filePath("new photo.jpg");
    });
    window->phoneTree()->setCurrentItem(dcim);
    window->slotbtnUploardCliced();
    // The slot calls the chooser before it returns, exactly once, and starts it in the home
    // folder.
    QCOMPARE(starts, QStringList{QDir::homePath()});
    QVERIFY(window->operationPopup()->isVisible());
    QVERIFY(!window->phoneTree()->isEnabled());

    // DCIM is looked up from the root in every poll and once more afterwards, so the test does not
    // rely on the old item surviving the refill.
    QTRY_VERIFY_WITH_TIMEOUT(child(window->phoneTree()->topLevelItem(0), "DCIM")
                                 && child(child(window->phoneTree()->topLevelItem(0), "DCIM"), "new photo.jpg"),
                             15000);
    dcim = child(window->phoneTree()->topLevelItem(0), "DCIM");
    // The second entry is old.jpg, which was on the server from the start, so the folder was
    // really listed and not just given one new item.
    QCOMPARE(dcim->childCount(), 2);
    QCOMPARE(dcim->child(0)->text(0), QStringLiteral("new photo.jpg"));  // sorted
    QCOMPARE(dcim->child(0)->whatsThis(0), QStringLiteral("/sdcard/DCIM/new photo.jpg"));
    QVERIFY(dcim->isExpanded());
    QVERIFY(!window->operationPopup()->isVisible());
    QVERIFY(window->phoneTree()->isEnabled());
    QVERIFY(window->errorText().isEmpty());
}

void FtpWidgetTest::buttonsOnTheWrongKindDoNothing()
{
    m_server = std::make_unique<FtpServerProcess>();
    QVERIFY(m_server->isRunning());
    QVERIFY(QDir(m_server->sdcard()).mkdir("Music"));
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/a.txt", "a"));
    auto window = openWindow(*m_server);
    QCOMPARE(window->phoneTree()->topLevelItemCount(), 1);
    QTreeWidgetItem *top = window->phoneTree()->topLevelItem(0);
    int asked = 0;
    // Counts the call and then returns a usable path, so a slot that wrongly asked would go on to
    // a transfer and also fail the pop-up check.
    window->setFileChooser([&](const QString &) { return ++asked, QString("/etc/hostname"); });
    window->setFolderChooser([&](const QString &) { return ++asked, QDir::tempPath(); });

    // Download takes a file and upload a folder, so each slot is called here with the other kind
    // selected.
    window->phoneTree()->setCurrentItem(child(top, "Music"));
    window->slotbtnDownloardCliced();
    window->phoneTree()->setCurrentItem(child(top, "a.txt"));
    window->slotbtnUploardCliced();
    // Zero calls show that the kind is checked before the user is asked for a path.
    QCOMPARE(asked, 0);
    QVERIFY(!window->operationPopup()->isVisible());
    QVERIFY(window->phoneTree()->isEnabled());
}

void FtpWidgetTest::dropsCopyBothWays()
{
    m_server = std::make_unique<FtpServerProcess>();
    QVERIFY(m_server->isRunning());
    QVERIFY(QDir(m_server->sdcard()).mkdir("DCIM"));
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/song.mp3", "music"));
    auto window = openWindow(*m_server);
    QCOMPARE(window->phoneTree()->topLevelItemCount(), 1);
    CMyTreeWidget *phone = window->phoneTree();

    // PC file onto the phone's DCIM.
    QTemporaryDir local;
    QVERIFY(QDir(local.path()).mkdir("dest"));
    QVERIFY(FtpServerProcess::writeFile(local.filePath("pc file.txt"), "from the pc"));
    QTreeWidgetItem *dcim = child(phone->topLevelItem(0), "DCIM");
    // The item must be in view, or its rectangle would give no usable drop position.
    phone->scrollToItem(dcim);
    auto *up = new QMimeData;
    up->setUrls({QUrl::fromLocalFile(local.filePath("pc file.txt"))});
    sendDrop(phone->viewport(), phone->visualItemRect(dcim).center(), up);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_server->sdcard() + "/DCIM/pc file.txt"), 15000);
    // The file can appear on the server before the window has finished. The next transfer must
    // wait until the tree is enabled again.
    QTRY_VERIFY_WITH_TIMEOUT(window->phoneTree()->isEnabled(), 15000);
    delete up;

    // Phone file onto a PC folder.
    FtpFileList *pc = window->pcTree();
    QSignalSpy loaded(pc->fileModel(), &QFileSystemModel::directoryLoaded);
    // QFileSystemModel reads folders in the background, so the row for dest gets a valid rectangle
    // only some time later.
    pc->setRootIndex(pc->fileModel()->index(local.path()));
    QModelIndex dest = pc->fileModel()->index(local.filePath("dest"));
    QTRY_VERIFY_WITH_TIMEOUT(pc->visualRect(dest).isValid(), 10000);
    auto *down = new QMimeData;
    down->setText("song.mp3");
    // The phone path travels in a mime type of its own, while the text holds just the name. The
    // file has to land in dest, the folder under the pointer, and not in the folder the view
    // shows.
    down->setData(CMyTreeWidget::phonePathMimeType(), "/sdcard/song.mp3");
    sendDrop(pc->viewport(), pc->visualRect(dest).center(), down);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(local.filePath("dest/song.mp3")), 15000);
    QFile copy(local.filePath("dest/song.mp3"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("music"));

    // Phone data dropped back on the phone tree does nothing.
    QTRY_VERIFY_WITH_TIMEOUT(window->phoneTree()->isEnabled(), 15000);
    // The download's pop-up must be gone before this drop, or the check below could see that one.
    // The same mime data is used again, so it is deleted only after this.
    sendDrop(phone->viewport(), phone->visualItemRect(dcim).center(), down);
    QVERIFY(!window->operationPopup()->isVisible());
    delete down;
}

void FtpWidgetTest::newFolderDeleteAndRefresh()
{
    m_server = std::make_unique<FtpServerProcess>();
    QVERIFY(m_server->isRunning());
    QVERIFY(QDir(m_server->sdcard()).mkdir("DCIM"));
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/gone.txt", "x"));
    auto window = openWindow(*m_server);
    QCOMPARE(window->phoneTree()->topLevelItemCount(), 1);
    CMyTreeWidget *phone = window->phoneTree();

    phone->setCurrentItem(child(phone->topLevelItem(0), "DCIM"));
    window->slotbtnNewdirCliced();
    // While DCIM has no newdir entry the inner lookups give nullptr, and the poll simply goes on.
    QTRY_VERIFY_WITH_TIMEOUT(child(child(phone->topLevelItem(0), "DCIM"), "newdir"), 15000);
    QVERIFY(QFileInfo(m_server->sdcard() + "/DCIM/newdir").isDir());

    phone->setCurrentItem(child(child(phone->topLevelItem(0), "DCIM"), "newdir"));
    window->slotbtnDeleteCliced();
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(m_server->sdcard() + "/DCIM/newdir"), 15000);
    // The server's folder goes first and the tree follows, so the empty DCIM item needs a wait of
    // its own.
    QTRY_COMPARE_WITH_TIMEOUT(child(phone->topLevelItem(0), "DCIM")->childCount(), 0, 15000);

    phone->setCurrentItem(child(phone->topLevelItem(0), "gone.txt"));
    window->slotbtnDeleteCliced();
    QTRY_VERIFY_WITH_TIMEOUT(!child(phone->topLevelItem(0), "gone.txt"), 15000);
    // No wait is needed here: the entry left the tree only after the server had deleted the file.
    QVERIFY(!QFile::exists(m_server->sdcard() + "/gone.txt"));

    // Refresh: a fresh login and listing shows what changed meanwhile.
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/appeared.txt", "y"));
    window->slotbtnRefreshCliced();
    // The old tree has one top item as well, so only the new name proves a new listing.
    QTRY_VERIFY_WITH_TIMEOUT(phone->topLevelItemCount() == 1 && child(phone->topLevelItem(0), "appeared.txt"), 15000);
    QVERIFY(window->phoneTree()->isEnabled());
}

void FtpWidgetTest::failureIsShown()
{
    m_server = std::make_unique<FtpServerProcess>();
    QVERIFY(m_server->isRunning());
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/vanishing.txt", "x"));
    auto window = openWindow(*m_server);
    QCOMPARE(window->phoneTree()->topLevelItemCount(), 1);
    CMyTreeWidget *phone = window->phoneTree();
    // Removed after the listing, so the tree still offers a file that the server no longer has.
    QVERIFY(QFile::remove(m_server->sdcard() + "/vanishing.txt"));

    QTemporaryDir target;
    window->setFolderChooser([&](const QString &) { return target.path(); });
    phone->setCurrentItem(child(phone->topLevelItem(0), "vanishing.txt"));
    window->slotbtnDownloardCliced();
    QTRY_VERIFY_WITH_TIMEOUT(!window->errorText().isEmpty(), 15000);
    QCOMPARE(window->errorText(), QStringLiteral("传输失败：手机上没有这个文件"));
    QVERIFY(!window->operationPopup()->isVisible());
    QVERIFY(phone->isEnabled());
    // QDir::Hidden makes the check count dot files too, so a leftover partial download under a
    // hidden name would also fail it.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void FtpWidgetTest::cancelStopsTheTransfer()
{
    m_server = std::make_unique<FtpServerProcess>(64 * 1024);
    QVERIFY(m_server->isRunning());
    // 4 MiB is 64 times the 64 * 1024 given to the server. The file has to be large, because the
    // transfer must still be running when cancel is pressed.
    QVERIFY(FtpServerProcess::writeFile(m_server->sdcard() + "/movie.mp4", QByteArray(4 * 1024 * 1024, 'm')));
    auto window = openWindow(*m_server);
    QCOMPARE(window->phoneTree()->topLevelItemCount(), 1);
    CMyTreeWidget *phone = window->phoneTree();
    QTemporaryDir target;
    window->setFolderChooser([&](const QString &) { return target.path(); });
    phone->setCurrentItem(child(phone->topLevelItem(0), "movie.mp4"));
    window->slotbtnDownloardCliced();
    FtpOparateMsg *popup = window->operationPopup();
    // A percent sign shows that at least one progress report has arrived, so the cancel hits a
    // running transfer and not the login.
    QTRY_VERIFY_WITH_TIMEOUT(popup->labelText().contains('%'), 15000);
    QVERIFY(popup->labelText().startsWith(QString::fromUtf8("正在下载:")));

    auto *cancel = popup->findChild<Ibutton *>();
    QVERIFY(cancel);
    QTest::mousePress(cancel, Qt::LeftButton);
    QTest::mouseRelease(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 15000);
    QVERIFY(phone->isEnabled());
    // A cancel by the user does not count as a failure, so no error text may appear, and the check
    // after this one wants no partial file left behind.
    QVERIFY(window->errorText().isEmpty());
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

QTEST_MAIN(FtpWidgetTest)
#include "tst_ftpwidget.moc"
