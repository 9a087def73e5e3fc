// The app downloader's throughput against a bare QNetworkAccessManager GET into a file, both
// fetching the same file from the fake web service (in a thread of its own) on loopback.
//   build/bench/bench_appdownload [MiB]      (256 by default; target: ratio >= 0.8)
#include "fakes/fakewebservice.h"
#include "market/taskworkers.h"
#include "tasktestsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <cstdio>

namespace {

double mibPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / 1024.0 / 1024.0 / (double(ms) / 1000.0) : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int mib = argc > 1 ? QByteArray(argv[1]).toInt() : 256;
    const qint64 size = qint64(mib) * 1024 * 1024;
    testsupport::TaskTestEnv env;
    taskTimeouts().downloadStallMs = 30000;

    QByteArray body(int(size), Qt::Uninitialized);
    for (qint64 i = 0; i < size; i += 4096)
        body[int(i)] = char(i >> 12);

    // The service answers from its own thread, so it does not share the downloader's event loop.
    QThread serverThread;
    serverThread.start();
    FakeWebService *web = nullptr;
    quint16 port = 0;
    QObject context;
    context.moveToThread(&serverThread);
    QMetaObject::invokeMethod(
        &context,
        [&] {
            web = new FakeWebService;
            FakeWebRoute route;
            route.method = "GET";
            route.path = "/big.apk";
            route.body = body;
            web->addRoute(route);
            port = web->listen();
        },
        Qt::BlockingQueuedConnection);
    if (!port) {
        std::fprintf(stderr, "the fake web service does not listen\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/big.apk").arg(port);

    // Each way runs three times, the two alternating, and the fastest run of each counts: the
    // first runs warm the page cache, and the machine may be busy with other work.
    qint64 workerMs = -1;
    qint64 bareMs = -1;
    qint64 workerBytes = 0;
    qint64 bareBytes = 0;
    QEventLoop loop;
    QElapsedTimer timer;
    for (int round = 0; round < 3; ++round) {
        // 1. The app downloader.
        STUDOWNLOAD task = testsupport::marketTask(QStringLiteral("1"), QStringLiteral("com.bench"), url);
        AppDownload worker;
        QString status;
        QObject::connect(&worker, &DownloadWorker::signalDowningStatus, [&](STUDOWNLOAD t) { status = t.status; });
        QObject::connect(&worker, &DownloadWorker::signalDeleteDownThread, &loop, &QEventLoop::quit);
        timer.start();
        worker.setDownloadTask(task);
        worker.start();
        loop.exec();
        const qint64 ms = timer.elapsed();
        workerMs = workerMs < 0 ? ms : qMin(workerMs, ms);
        workerBytes = QFileInfo(worker.filePath()).size();
        if (status != QLatin1String("24") || workerBytes != size) {
            std::fprintf(stderr, "the download did not finish: status %s, %lld bytes\n", qPrintable(status),
                         static_cast<long long>(workerBytes));
            return 1;
        }
        QFile::remove(worker.filePath());

        // 2. A bare GET into a file.
        QNetworkAccessManager manager;
        QFile file(env.appDir() + QStringLiteral("/bare.apk"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        timer.restart();
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        file.write(reply->readAll());
        file.close();
        const qint64 bare = timer.elapsed();
        bareMs = bareMs < 0 ? bare : qMin(bareMs, bare);
        bareBytes = file.size();
        delete reply;
        file.remove();
    }

    const double workerRate = mibPerSecond(workerBytes, workerMs);
    const double bareRate = mibPerSecond(bareBytes, bareMs);
    std::printf("download of %d MiB from the fake web service on loopback\n", mib);
    std::printf("  AppDownload:          %8.1f MiB/s (%lld ms)\n", workerRate, static_cast<long long>(workerMs));
    std::printf("  bare QNAM into a file: %7.1f MiB/s (%lld ms)\n", bareRate, static_cast<long long>(bareMs));
    std::printf("  ratio:                %8.2f (target >= 0.8)\n", bareRate > 0 ? workerRate / bareRate : 0.0);

    QMetaObject::invokeMethod(web, [web] { delete web; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
