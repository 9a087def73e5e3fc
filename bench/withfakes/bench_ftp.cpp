// The FTP client and window against pyftpdlib on loopback:
//   - a folder of 5,000 entries: its listing parsed, made nodes and filled into the phone tree
//     (goal: at most 200 ms once the listing has arrived);
//   - a 256 MB download and upload through Mftp against a bare libcurl transfer of the same file
//     (goal: at least 80 % of its speed).
// Prints the figures; exits 1 when a goal is missed.
#include "app/ftpwidget.h"
#include "media/mftp.h"

#include "ftpserverprocess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <curl/curl.h>

#include <cstdio>

using testsupport::FtpServerProcess;

namespace {

// 268,435,456 bytes. The size of the test file, the upload size given to libcurl and the speeds
// printed at the end rest on this one value.
constexpr qint64 transferBytes = 256LL * 1024 * 1024;

// The listing a server sends for a folder of n files.
QByteArray listing(int n)
{
    // The first line has size 1000 and name IMG_100000.jpg, the last of 5,000 has 5999 and
    // IMG_104999.jpg, so the names keep one width.
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray("-rw-r--r--   1 owner    group      ") + QByteArray::number(1000 + i)
                + " Mar 03 14:07 IMG_" + QByteArray::number(100000 + i) + ".jpg\r\n";
    return text;
}

// Shows a tree with one empty folder, then times the parsing, the node building and the fill of
// that folder, in milliseconds.
double treeFillMs()
{
    CMyTreeWidget tree;
    tree.resize(400, 600);
    tree.show();
    DIRNODE root;
    root.name = QStringLiteral("/sdcard");
    root.displayName = QStringLiteral("sdcard");
    root.isFolder = true;
    auto *camera = new DIRNODE;
    camera->displayName = camera->name = QStringLiteral("Camera");
    camera->isFolder = true;
    camera->kindText = QStringLiteral("Folder");
    camera->parent = &root;
    root.children << camera;
    // The top level is filled before the clock starts, so only the Camera folder's entries count.
    tree.slotGetDirs(&root);
    const QByteArray text = listing(5000);

    QElapsedTimer clock;
    clock.start();
    // The lines carry a month, day and time but no year, so the parser gets a reference time,
    // taken once for the whole listing.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The text ends in a line break, so split() yields one empty piece after the last entry. Lines
    // that don't parse are skipped.
    for (const QByteArray &line : text.split('\n')) {
        FtpListEntry entry;
        if (!parseFtpListLine(line, &entry, now))
            continue;
        auto *node = new DIRNODE;
        node->name = node->displayName = entry.name;
        node->sizeText = ftpSizeText(entry.size);
        node->kindText = QStringLiteral("File");
        node->modified = ftpTimeText(entry.modified);
        node->listed = true;
        node->parent = camera;
        camera->children << node;
    }
    camera->listed = true;
    tree.slotGetDirs(camera);
    // Events posted by the fill are handled before the clock is read, so their cost is part of the
    // figure.
    QCoreApplication::processEvents();
    return clock.nsecsElapsed() / 1e6;
}

// libcurl expects the number of bytes taken, while fwrite returns items, hence the multiplication.
// A short write returns less than was offered, and libcurl then ends the transfer with an error.
size_t toFile(char *data, size_t size, size_t count, void *file)
{
    return fwrite(data, size, count, static_cast<FILE *>(file)) * size;
}

// At the end of the file fread gives 0, which tells libcurl that the upload is complete.
size_t fromFile(char *data, size_t size, size_t count, void *file)
{
    return fread(data, size, count, static_cast<FILE *>(file)) * size;
}

// A bare libcurl transfer of the same file, for comparison. Seconds, or -1.
double bareCurl(quint16 port, bool upload, const QString &localPath)
{
    CURL *curl = curl_easy_init();
    // The upload has its own remote name, so big.bin stays as it is for the downloads of later
    // rounds.
    const QByteArray url = "ftp://127.0.0.1:" + QByteArray::number(port) + (upload ? "/sdcard/bare_up.bin" : "/sdcard/big.bin");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, FtpServerProcess::user);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, FtpServerProcess::password);
    FILE *file = fopen(localPath.toLocal8Bit().constData(), upload ? "rb" : "wb");
    if (upload) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &fromFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, file);
        // The _LARGE option reads a curl_off_t from the variable arguments, so the cast fixes the
        // type that is passed.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(transferBytes));
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &toFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    }
    QElapsedTimer clock;
    clock.start();
    const CURLcode code = curl_easy_perform(curl);
    // Closing flushes what stdio still buffers, so it belongs inside the timed part.
    fclose(file);
    const double seconds = clock.nsecsElapsed() / 1e9;
    curl_easy_cleanup(curl);
    return code == CURLE_OK ? seconds : -1;
}

// One transfer through the client. Seconds, or -1.
double clientTransfer(Mftp &ftp, bool upload, const QString &localPath, const QString &folder)
{
    // Both spies exist before the transfer starts, so a quick result isn't lost. An upload uses
    // localPath and a download uses folder; the caller leaves the other one empty.
    QSignalSpy done(&ftp, upload ? &Mftp::signalPutFileSuccess : &Mftp::signalGetFileSuccess);
    QSignalSpy failed(&ftp, &Mftp::signalFtpError);
    QElapsedTimer clock;
    clock.start();
    if (upload)
        ftp.upload(QStringLiteral("/sdcard/"), localPath);
    else
        ftp.download(QStringLiteral("/sdcard/big.bin"), folder);
    // wait() runs the event loop and returns early on success. An error is noticed when the
    // current 100 ms slice ends.
    while (done.isEmpty() && failed.isEmpty())
        done.wait(100);
    return done.isEmpty() ? -1 : clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ok = true;

    const double fill = treeFillMs();
    std::printf("5,000-entry folder into the phone tree: %.1f ms (goal <= 200 ms)\n", fill);
    // A missed goal is remembered in ok and the transfers are still measured; the exit code comes
    // at the end.
    ok = ok && fill <= 200;

    FtpServerProcess server;
    if (!server.isRunning()) {
        std::printf("pyftpdlib did not start\n");
        return 1;
    }
    {
        // resize() gives the file its full length without writing the data out. The inner block
        // closes it before a transfer reads it.
        QFile big(server.sdcard() + QStringLiteral("/big.bin"));
        if (!big.open(QIODevice::WriteOnly) || !big.resize(transferBytes)) {
            std::printf("cannot write the test file\n");
            return 1;
        }
    }
    QTemporaryDir local;
    Mftp ftp;
    ftp.setServer(QStringLiteral("127.0.0.1"), server.port());
    ftp.setLogin(QLatin1String(FtpServerProcess::user), QLatin1String(FtpServerProcess::password));

    // The best of three rounds of each, alternating, so a busy moment of the machine counts less.
    double bareDown = 1e9, clientDown = 1e9, bareUp = 1e9, clientUp = 1e9;
    for (int round = 0; round < 3; ++round) {
        // A braced list is evaluated from left to right, and the order matters: the bare download
        // writes the bare.bin that the bare upload sends, and the client's download must leave
        // big.bin for its own upload.
        const double times[4] = {bareCurl(server.port(), false, local.filePath("bare.bin")),
                                 clientTransfer(ftp, false, QString(), local.path()),
                                 bareCurl(server.port(), true, local.filePath("bare.bin")),
                                 clientTransfer(ftp, true, local.filePath("big.bin"), QString())};
        double *best[4] = {&bareDown, &clientDown, &bareUp, &clientUp};
        // A failure sticks: rounds of 0.50, -1 and 0.45 s leave -1, not 0.45. Otherwise the
        // shortest time wins, starting from 1e9.
        for (int i = 0; i < 4; ++i)
            *best[i] = times[i] < 0 ? -1 : (*best[i] < 0 ? -1 : qMin(*best[i], times[i]));
    }
    // Failed transfers leave here, before their times are used as divisors.
    if (bareDown <= 0 || clientDown <= 0 || bareUp <= 0 || clientUp <= 0) {
        std::printf("a transfer failed\n");
        return 1;
    }
    const double mb = transferBytes / 1048576.0;
    // Speed is size over time, so the client's share is the bare time over the client's: 0.40 s
    // against 0.50 s is 640 against 512 MB/s, or 80 %.
    std::printf("256 MB download: bare libcurl %.0f MB/s, client %.0f MB/s, %.0f %% (goal >= 80 %%)\n", mb / bareDown,
                mb / clientDown, 100.0 * bareDown / clientDown);
    std::printf("256 MB upload:   bare libcurl %.0f MB/s, client %.0f MB/s, %.0f %% (goal >= 80 %%)\n", mb / bareUp,
                mb / clientUp, 100.0 * bareUp / clientUp);
    // The unrounded ratios are compared, so 79.6 % is printed as 80 % and still misses the goal.
    ok = ok && bareDown / clientDown >= 0.8 && bareUp / clientUp >= 0.8;
    return ok ? 0 : 1;
}
