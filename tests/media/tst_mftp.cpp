// The FTP client against a real FTP server (pyftpdlib on loopback): login and listing, odd names
// through every operation, progress, cancel, a server that dies mid-transfer, a wrong password;
// and the pure pieces (sizes, listing lines) as tables.
#include "media/mftp.h"

#include "ftpserverprocess.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FtpServerProcess;

// Most tests start their own server process, put files straight into its folder on disk, and drive
// an Mftp client that answers only through signals. The usual path is client() for a configured
// client, loggedIn() for the root listing, then one operation followed by a wait for either its
// success signal or an error. Results are then checked on disk as well as in the signal. The two
// table tests for sizes and listing lines call plain functions and need no server. The node
// pointer is declared as a metatype so that it can be read back out of a recorded signal.
Q_DECLARE_METATYPE(DIRNODE *)

class MftpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeText_data();
    void sizeText();
    void listLine_data();
    void listLine();
    void loginListsTheRoot();
    void oddNamesSurviveEveryOperation_data();
    void oddNamesSurviveEveryOperation();
    void progressReachesTheTotal();
    void cancelStopsADownloadWithoutAFile();
    void cancelledUploadLeavesNoRemoteFile();
    void serverDyingMidDownloadKeepsTheOlderFile();
    void wrongPasswordIsAnError();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();

private:
    static std::unique_ptr<Mftp> client(const FtpServerProcess &server);
    // Logs in and waits for the root listing.
    static DIRNODE *loggedIn(Mftp &ftp);
    static bool waitFor(QSignalSpy &spy, QSignalSpy &errors, int timeout = 15000);
};

void MftpTest::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariants, so the pointer type has to be registered
    // before the first spy on signalDirCompleted is built.
    qRegisterMetaType<DIRNODE *>();
}

// The returned client is configured but not connected, so a caller can still change the login
// before connectToServer(), as wrongPasswordIsAnError does.
std::unique_ptr<Mftp> MftpTest::client(const FtpServerProcess &server)
{
    auto ftp = std::make_unique<Mftp>();
    ftp->setServer(QStringLiteral("127.0.0.1"), server.port());
    ftp->setLogin(QLatin1String(FtpServerProcess::user), QLatin1String(FtpServerProcess::password));
    ftp->setTimeouts(5, 5);
    return ftp;
}

// Gives true only when the awaited signal came; an error or the timeout both give false. Entries
// already in either spy end the wait at once, so a spy that is used twice must be cleared in
// between. If both spies fill in the same pass, the success counts.
bool MftpTest::waitFor(QSignalSpy &spy, QSignalSpy &errors, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    // qWait runs the event loop, which lets the client work and its signals arrive; a plain sleep
    // here would block both.
    while (spy.isEmpty() && errors.isEmpty() && clock.elapsed() < timeout)
        QTest::qWait(10);
    return !spy.isEmpty();
}

// Gives the node carried by the first listing signal, or null after an error or a timeout, so
// callers check it before going on. Its spies end with the call, and tests make their own for
// later operations.
DIRNODE *MftpTest::loggedIn(Mftp &ftp)
{
    // Both spies exist before connectToServer() so that no early signal can be missed.
    QSignalSpy listed(&ftp, &Mftp::signalDirCompleted);
    QSignalSpy errors(&ftp, &Mftp::signalFtpError);
    ftp.connectToServer();
    if (!waitFor(listed, errors))
        return nullptr;
    return listed.first().first().value<DIRNODE *>();
}

// The rows sit on both sides of each change of unit, where an off-by-one in the comparison would
// show.
void MftpTest::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0B";
    QTest::newRow("1023") << qint64(1023) << "1023B";
    QTest::newRow("1024") << qint64(1024) << "1.00KB";
    // The unit is chosen from the byte count before rounding: 1048575 is below 1048576, so it
    // stays in KB, and 1048575 / 1024 = 1023.999 is then rounded to 1024.00.
    QTest::newRow("1048575") << qint64(1048575) << "1024.00KB";
    QTest::newRow("1048576") << qint64(1048576) << "1.00MB";
    QTest::newRow("1073741823") << qint64(1073741823) << "1024.00MB";
    QTest::newRow("1073741824") << qint64(1073741824) << "1.00GB";
    // The multiplication is done in qint64 because 3221225472 does not fit a 32-bit int.
    QTest::newRow("3 GB") << qint64(3) * 1073741824 << "3.00GB";
}

void MftpTest::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(ftpSizeText(bytes), text);
}

// Dates are worked out against the fixed clock in listLine(), 15 June 2026. For rejected lines the
// last columns are only fillers, since listLine() returns before it compares them.
void MftpTest::listLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("modified");

    // March lies before the fixed June date, so a line without a year gets 2026. The line ending
    // must not become part of the name.
    QTest::newRow("folder, time") << QByteArray("drwxr-xr-x   2 root     root         4096 Mar 03 14:07 DCIM\r\n")
                                  << true << "DCIM" << qint64(4096) << true << "2026-03-03 14:07";
    // A year in place of the time leaves the time unknown, and midnight is used.
    QTest::newRow("file, year") << QByteArray("-rw-r--r--   1 u        g          123456 Nov 30  2019 a.mp3")
                                << true << "a.mp3" << qint64(123456) << false << "2019-11-30 00:00";
    // Just one blank separates the time from the name. The line has two there, so the second
    // belongs to the name, as do the double blank inside it and the one before the dot.
    QTest::newRow("blanks kept") << QByteArray("-rw-r--r--   1 u g 5 Jan 02 10:00  two  blanks .txt")
                                 << true << " two  blanks .txt" << qint64(5) << false << "2026-01-02 10:00";
    // The name ends before the arrow, and the target is dropped. A link is not reported as a
    // folder, whatever it points to.
    QTest::newRow("link") << QByteArray("lrwxrwxrwx   1 u g 11 Jan 01 00:00 my link -> /target dir")
                          << true << "my link" << qint64(11) << false << "2026-01-01 00:00";
    QTest::newRow("utf-8") << QByteArray("-rw-r--r-- 1 u g 7 Feb 10 2021 照片 #1 100%.jpg") << true
                           << QString::fromUtf8("照片 #1 100%.jpg") << qint64(7) << false << "2021-02-10 00:00";
    // Later in the year than today: last year's date.
    QTest::newRow("time in the future") << QByteArray("-rw-r--r-- 1 u g 1 Dec 30 09:05 late") << true << "late"
                                        << qint64(1) << false << "2025-12-30 09:05";
    // Some servers put this summary line above the entries; it describes no file.
    QTest::newRow("total") << QByteArray("total 12") << false << "" << qint64(0) << false << "";
    // The folder itself and its parent are refused, so they never show up as children in the tree.
    QTest::newRow("dot") << QByteArray("drwxr-xr-x 2 u g 4096 Jan 01 00:00 .") << false << "" << qint64(0) << false << "";
    QTest::newRow("dot dot") << QByteArray("drwxr-xr-x 2 u g 4096 Jan 01 00:00 ..") << false << "" << qint64(0)
                             << false << "";
    QTest::newRow("bad month") << QByteArray("-rw-r--r-- 1 u g 1 Foo 01 00:00 x") << false << "" << qint64(0)
                               << false << "";
    // The date is complete but nothing follows it, and an entry without a name could not be
    // addressed later.
    QTest::newRow("no name") << QByteArray("-rw-r--r-- 1 u g 1 Jan 01 00:00") << false << "" << qint64(0) << false << "";
    QTest::newRow("empty") << QByteArray() << false << "" << qint64(0) << false << "";
}

void MftpTest::listLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    FtpListEntry entry;
    // Listing lines with a time carry no year, so the parser derives it from this moment. With the
    // real clock the expected years would go wrong as the calendar moves on.
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
    QCOMPARE(parseFtpListLine(line, &entry, now), ok);
    if (!ok)
        return;
    QTEST(entry.name, "name");
    QTEST(entry.size, "size");
    QTEST(entry.isFolder, "folder");
    QTEST(entry.modified.toString(QStringLiteral("yyyy-MM-dd hh:mm")), "modified");
}

// The files are written before the login because the root listing is taken then; anything added
// later shows only after another listNode().
void MftpTest::loginListsTheRoot()
{
    FtpServerProcess server;
    QVERIFY(server.isRunning());
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/a.txt", "hello"));
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/b.bin", QByteArray(2048, 'b')));
    QVERIFY(QDir(server.sdcard()).mkdir("DCIM"));

    auto ftp = client(server);
    DIRNODE *root = loggedIn(*ftp);
    QVERIFY(root);
    // The signal hands out the same node that rootNode() returns, not a copy of it.
    QCOMPARE(root, ftp->rootNode());
    QCOMPARE(root->name, QStringLiteral("/sdcard"));
    QVERIFY(root->listed);
    QCOMPARE(root->children.size(), 3);
    int unlisted = 0;
    for (const DIRNODE *child : root->children) {
        QCOMPARE(child->parent, root);
        // A plain file counts as listed from the start because it has no content to fetch. Only a
        // folder waits for its own listing, so DCIM must be the single unlisted child.
        if (!child->listed) {
            ++unlisted;
            QCOMPARE(child->displayName, QStringLiteral("DCIM"));
            QCOMPARE(child->kindText, QStringLiteral("Folder"));
        }
        if (child->displayName == QLatin1String("b.bin")) {
            QCOMPARE(child->sizeText, QStringLiteral("2.00KB"));
            QCOMPARE(child->kindText, QStringLiteral("File"));
            QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$").match(child->modified).hasMatch());
            // The expected month is taken from the file on disk in UTC, since a local time could
            // fall into a neighbouring month. The pattern above covers the shape of the rest.
            QCOMPARE(child->modified.left(7),
                     QFileInfo(server.sdcard() + "/b.bin").lastModified().toUTC().toString("yyyy-MM"));
        }
    }
    QCOMPARE(unlisted, 1);
}

void MftpTest::oddNamesSurviveEveryOperation_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("blanks") << QStringLiteral("my  file name.txt");
    // In a URL an unescaped # would cut the path short and %20 would turn into a blank, so both
    // must reach the server literally.
    QTest::newRow("hash and percent") << QStringLiteral("a#b%20c%.txt");
    QTest::newRow("non-ASCII") << QString::fromUtf8("照片 München ü.jpg");
}

// One file goes through its whole life, and each step builds on the one before, so the order
// cannot be changed freely. The file is deleted before the folder because the folder has to be
// empty when it is removed.
void MftpTest::oddNamesSurviveEveryOperation()
{
    QFETCH(QString, name);
    FtpServerProcess server;
    QVERIFY(server.isRunning());
    auto ftp = client(server);
    QVERIFY(loggedIn(*ftp));
    // This spy covers every step after the login and is never cleared. One error therefore makes
    // the next wait fail too, and the last check shows that the whole sequence ran without any.
    QSignalSpy errors(ftp.get(), &Mftp::signalFtpError);
    QTemporaryDir local;
    const QByteArray data = "data of " + name.toUtf8();
    QVERIFY(FtpServerProcess::writeFile(local.filePath(name), data));

    // mkdir, upload into it, listing.
    const QString folder = QStringLiteral("/sdcard/") + name + QStringLiteral(" dir");
    QSignalSpy made(ftp.get(), &Mftp::signalMkDirSuccess);
    ftp->makeFolder(folder + "/");
    // value(0) gives an empty entry when there is no error, so the message can also be built after
    // a mere timeout.
    QVERIFY2(waitFor(made, errors), qPrintable(errors.value(0).value(0).toString()));
    QVERIFY(QFileInfo(server.sdcard() + "/" + name + " dir").isDir());

    QSignalSpy put(ftp.get(), &Mftp::signalPutFileSuccess);
    // The call names a remote folder and a local file; the remote file takes its name from the
    // local one.
    ftp->upload(folder + "/", local.filePath(name));
    QVERIFY2(waitFor(put, errors), qPrintable(errors.value(0).value(0).toString()));
    QFile remote(server.sdcard() + "/" + name + " dir/" + name);
    QVERIFY(remote.open(QIODevice::ReadOnly));
    QCOMPARE(remote.readAll(), data);

    DIRNODE *folderNode = nullptr;
    for (DIRNODE *child : ftp->rootNode()->children) {
        if (child->displayName == name + " dir")
            folderNode = child;
    }
    QVERIFY(!folderNode);  // the root was listed before the folder existed
    QSignalSpy listed(ftp.get(), &Mftp::signalDirCompleted);
    ftp->rootNode()->name = QStringLiteral("/sdcard");
    ftp->listNode(ftp->rootNode());
    QVERIFY(waitFor(listed, errors));
    for (DIRNODE *child : ftp->rootNode()->children) {
        if (child->displayName == name + " dir")
            folderNode = child;
    }
    QVERIFY(folderNode);
    // listNode() is given a node whose name holds the full remote path, while displayName holds
    // the bare name that the search above compares. The path is therefore set before the folder is
    // listed.
    folderNode->name = folder;
    // The root's listing is still recorded here. Without the clear, waitFor() would return at once
    // and the folder's children would be checked before they arrived.
    listed.clear();
    ftp->listNode(folderNode);
    QVERIFY(waitFor(listed, errors));
    QCOMPARE(folderNode->children.size(), 1);
    QCOMPARE(folderNode->children.first()->displayName, name);

    // download, rename, delete, rmdir.
    QTemporaryDir target;
    QSignalSpy got(ftp.get(), &Mftp::signalGetFileSuccess);
    ftp->download(folder + "/" + name, target.path() + "/");
    QVERIFY2(waitFor(got, errors), qPrintable(errors.value(0).value(0).toString()));
    QFile copy(target.filePath(name));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), data);
    // Hidden files are counted too, so a temporary file left beside the finished download would
    // fail the test.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    QSignalSpy renamed(ftp.get(), &Mftp::signalReNameSuccess);
    ftp->renameEntry(folder + "/" + name, folder + "/new " + name);
    QVERIFY(waitFor(renamed, errors));
    QVERIFY(QFile::exists(server.sdcard() + "/" + name + " dir/new " + name));

    QSignalSpy removed(ftp.get(), &Mftp::signalRmFileSuccess);
    ftp->removeFile(folder + "/new " + name);
    QVERIFY(waitFor(removed, errors));
    QVERIFY(!QFile::exists(server.sdcard() + "/" + name + " dir/new " + name));

    QSignalSpy rmdir(ftp.get(), &Mftp::signalRmDirSuccess);
    ftp->removeFolder(folder + "/");
    QVERIFY(waitFor(rmdir, errors));
    QVERIFY(!QFileInfo::exists(server.sdcard() + "/" + name + " dir"));
    QVERIFY(errors.isEmpty());
}

void MftpTest::progressReachesTheTotal()
{
    FtpServerProcess server;
    QVERIFY(server.isRunning());
    // The odd 17 bytes give 3145745 in all, which is no multiple of a usual buffer size, so the
    // last, partly filled block must be counted as well.
    const QByteArray data(3 * 1024 * 1024 + 17, 'x');
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/big.bin", data));
    auto ftp = client(server);
    QVERIFY(loggedIn(*ftp));
    QSignalSpy errors(ftp.get(), &Mftp::signalFtpError);
    QSignalSpy progress(ftp.get(), &Mftp::signalFTPprogress);
    QSignalSpy got(ftp.get(), &Mftp::signalGetFileSuccess);
    QTemporaryDir target;
    ftp->download("/sdcard/big.bin", target.path());
    QVERIFY(waitFor(got, errors));
    QVERIFY(!progress.isEmpty());
    const QString size = QString::number(data.size());
    // Each report is a pair of decimal strings, and the final one must show both as 3145745.
    QCOMPARE(progress.last().first().toStringList(), QStringList({size, size}));
    QCOMPARE(QFileInfo(target.filePath("big.bin")).size(), qint64(data.size()));

    QSignalSpy put(ftp.get(), &Mftp::signalPutFileSuccess);
    // Without the clear, the download's final report could pass for the upload's, as both files
    // have the same size.
    progress.clear();
    ftp->upload("/sdcard/", target.filePath("big.bin"));
    QVERIFY(waitFor(put, errors));
    QCOMPARE(progress.last().first().toStringList(), QStringList({size, size}));
}

void MftpTest::cancelStopsADownloadWithoutAFile()
{
    FtpServerProcess server(64 * 1024);
    QVERIFY(server.isRunning());
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/slow.bin", QByteArray(2 * 1024 * 1024, 's')));
    auto ftp = client(server);
    QVERIFY(loggedIn(*ftp));
    QSignalSpy errors(ftp.get(), &Mftp::signalFtpError);
    QSignalSpy got(ftp.get(), &Mftp::signalGetFileSuccess);
    connect(ftp.get(), &Mftp::signalFTPprogress, ftp.get(), [&](const QStringList &values) {
        // A value above zero shows that data is already flowing, so the cancel hits a running
        // transfer and not its start. Later reports may call cancel() again.
        if (values.first().toLongLong() > 0)
            ftp->cancel();
    });
    QTemporaryDir target;
    ftp->download("/sdcard/slow.bin", target.path());
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 15000);
    QCOMPARE(errors.first().first().toString(), QString());  // a cancel says nothing
    QVERIFY(got.isEmpty());
    // Hidden and system files are included so that a partial file under any name would be found.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 0);

    // The client goes on working after a cancel.
    disconnect(ftp.get(), &Mftp::signalFTPprogress, ftp.get(), nullptr);
    QSignalSpy made(ftp.get(), &Mftp::signalMkDirSuccess);
    // The cancel's own entry has to go, or waitFor() would take it for a failure of makeFolder().
    errors.clear();
    ftp->makeFolder("/sdcard/after/");
    QVERIFY2(waitFor(made, errors), qPrintable(errors.value(0).value(0).toString()));
}

void MftpTest::cancelledUploadLeavesNoRemoteFile()
{
    FtpServerProcess server(64 * 1024);
    QVERIFY(server.isRunning());
    QTemporaryDir local;
    QVERIFY(FtpServerProcess::writeFile(local.filePath("up.bin"), QByteArray(4 * 1024 * 1024, 'u')));
    auto ftp = client(server);
    QVERIFY(loggedIn(*ftp));
    QSignalSpy errors(ftp.get(), &Mftp::signalFtpError);
    connect(ftp.get(), &Mftp::signalFTPprogress, ftp.get(), [&](const QStringList &values) {
        if (values.first().toLongLong() > 0)
            ftp->cancel();
    });
    ftp->upload("/sdcard/", local.filePath("up.bin"));
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 15000);
    QCOMPARE(errors.first().first().toString(), QString());
    // The error may arrive while the partial file is still on the server, so its removal is waited
    // for and not expected at once.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(server.sdcard() + "/up.bin"), 5000);
}

void MftpTest::serverDyingMidDownloadKeepsTheOlderFile()
{
    FtpServerProcess server(64 * 1024);
    QVERIFY(server.isRunning());
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/photo.jpg", QByteArray(2 * 1024 * 1024, 'n')));
    QTemporaryDir target;
    // The older copy has the same name as the download, so writing straight into the final file
    // would destroy it.
    QVERIFY(FtpServerProcess::writeFile(target.filePath("photo.jpg"), "older copy"));
    auto ftp = client(server);
    QVERIFY(loggedIn(*ftp));
    QSignalSpy errors(ftp.get(), &Mftp::signalFtpError);
    connect(ftp.get(), &Mftp::signalFTPprogress, ftp.get(), [&](const QStringList &values) {
        // The server is stopped only once data has arrived, so the loss falls inside the transfer
        // and not into the connection setup.
        if (values.first().toLongLong() > 0)
            server.stop();
    });
    ftp->download("/sdcard/photo.jpg", target.path());
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 20000);
    const QString reason = errors.first().first().toString();
    // The prefix is five characters long, so a size above five means that an actual reason follows
    // it.
    QVERIFY2(reason.startsWith(QStringLiteral("传输失败：")) && reason.size() > 5, qPrintable(reason));
    QFile older(target.filePath("photo.jpg"));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older copy"));
    // Nothing but the older file may remain, so the partial data must not survive under another
    // name either.
    QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"photo.jpg"});
}

void MftpTest::wrongPasswordIsAnError()
{
    FtpServerProcess server;
    QVERIFY(server.isRunning());
    auto ftp = client(server);
    // This replaces the login that client() set and has to come before connectToServer().
    ftp->setLogin(QLatin1String(FtpServerProcess::user), QStringLiteral("wrong"));
    QSignalSpy errors(ftp.get(), &Mftp::signalFtpError);
    QSignalSpy listed(ftp.get(), &Mftp::signalDirCompleted);
    ftp->connectToServer();
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 15000);
    const QString reason = errors.first().first().toString();
    QCOMPARE(reason, QStringLiteral("登录失败：用户名或密码错误"));
    QVERIFY(listed.isEmpty());
    // A failed login must leave no half-built tree behind.
    QVERIFY(!ftp->rootNode());
}

// The first column holds this test's own short words, which unsafeNamesAreRefused() maps to client
// calls. The download rows have no usable last path part for a local file name, or carry a control
// character.
void MftpTest::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::newRow("download ..") << "get" << "/sdcard/..";
    QTest::newRow("download .") << "get" << "/sdcard/.";
    QTest::newRow("download folder path") << "get" << "/sdcard/";
    // FTP commands end at a line break, so if this path were sent as it is, the server would read
    // its second line as another command and delete the file.
    QTest::newRow("delete with CR LF") << "dele" << "/sdcard/keep.txt\r\nDELE /sdcard/keep.txt";
    QTest::newRow("delete with LF") << "dele" << "/sdcard/x\nRMD /sdcard";
    // The NUL is added as a QChar because a conversion from a C string would stop at it.
    QTest::newRow("mkdir with NUL") << "mkd" << QStringLiteral("/sdcard/a") + QChar(0) + "b";
    QTest::newRow("download with CR") << "get" << "/sdcard/keep.txt\r";
}

void MftpTest::unsafeNamesAreRefused()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    FtpServerProcess server;
    QVERIFY(server.isRunning());
    QVERIFY(FtpServerProcess::writeFile(server.sdcard() + "/keep.txt", "keep"));
    auto ftp = client(server);
    QVERIFY(loggedIn(*ftp));
    QSignalSpy errors(ftp.get(), &Mftp::signalFtpError);
    QTemporaryDir target;
    if (operation == QLatin1String("get"))
        ftp->download(path, target.path());
    else if (operation == QLatin1String("dele"))
        ftp->removeFile(path);
    else
        ftp->makeFolder(path);
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 15000);
    // A refusal must say why, unlike a cancel, whose error text is empty.
    QVERIFY(!errors.first().first().toString().isEmpty());
    QVERIFY(QFile::exists(server.sdcard() + "/keep.txt"));
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    // The exact list shows that nothing was deleted and also that no folder with a shortened name
    // was made.
    QCOMPARE(QDir(server.sdcard()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep.txt"});
}

// The macro supplies the application object whose event loop the waits above run. The moc output
// is included below because the class is declared in a source file and not in a header.
QTEST_MAIN(MftpTest)
#include "tst_mftp.moc"
