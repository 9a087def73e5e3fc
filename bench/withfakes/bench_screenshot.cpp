// One screenshot from the fake adb server to the written BMP: a 1080 x 2400 frame of 32-bit RGBA
// (header version 1). The figure that matters is the time from the frame's last pixel byte leaving
// the server to the client's result; the goal is 100 ms at most. The conversion alone is timed too.
#include "device/adbclient.h"
#include "fakes/fakeadbserver.h"

#include "benchtiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using testsupport::FakeAdbServer;
using testsupport::FakeAdbServerScript;

namespace {

constexpr int width = 1080;
constexpr int height = 2400;
constexpr int runs = 7;
// Offset and length pairs in the order red, blue, green, alpha. The first three must agree with
// the offsets and lengths set on the FrameFormat in main, so that both measurements work on the
// same pixel layout.
const QList<quint32> rgba{0, 8, 16, 8, 8, 8, 24, 8};

// Each pixel holds the low three bytes of its index, lowest first, then 0xff: pixel 70000
// (0x011170) becomes 70 11 01 ff. The frame has 2,592,000 pixels, fewer than 2^24, so no two are
// alike. The buffer can start uninitialized because the loop writes all four bytes of every pixel.
QByteArray pattern()
{
    QByteArray pixels(width * height * 4, Qt::Uninitialized);
    char *p = pixels.data();
    for (int i = 0; i < width * height; ++i) {
        *p++ = char(i);
        *p++ = char(i >> 8);
        *p++ = char(i >> 16);
        *p++ = char(0xff);
    }
    return pixels;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray pixels = pattern();

    FrameFormat format;
    format.version = 1;
    format.bpp = 32;
    format.size = quint32(pixels.size());
    format.width = width;
    format.height = height;
    format.redOffset = 0;
    format.redLength = 8;
    format.blueOffset = 16;
    format.blueLength = 8;
    format.greenOffset = 8;
    format.greenLength = 8;
    QList<double> convert;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray bmp = adbwire::frameToBmp(format, pixels);
        convert << timer.nsecsElapsed() / 1e6;
        // 1080 * 2400 pixels at 3 bytes make 7,776,000, plus 54 bytes of BMP headers. A row of
        // 3,240 bytes is already a multiple of 4, so it needs no padding; another width or height
        // needs a new number here.
        if (bmp.size() != 7776054) {
            std::fprintf(stderr, "unexpected BMP size %d\n", int(bmp.size()));
            return 1;
        }
    }

    FakeAdbServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "the fake adb server cannot listen\n");
        return 1;
    }
    FakeAdbServerScript script;
    script.header = FakeAdbServer::header1(32, width, height, rgba);
    script.pixels = pixels;
    server.setScript(script);
    QTemporaryDir dir;
    QList<double> tail;
    QList<double> whole;
    for (int i = 0; i < runs; ++i) {
        AdbClient client;
        client.setServer(QHostAddress::LocalHost, server.port());
        QElapsedTimer clock;
        qint64 lastByte = -1;
        qint64 done = -1;
        QString path;
        QEventLoop loop;
        // The handle is kept because the server outlives this turn of the loop, while the lambda
        // refers to lastByte and clock, which do not. Should the signal come more than once, the
        // latest time counts.
        auto written = QObject::connect(&server, &FakeAdbServer::answersWritten, [&] { lastByte = clock.nsecsElapsed(); });
        QObject::connect(&client, &AdbClient::SignalSendImage, [&](const QString &result) {
            done = clock.nsecsElapsed();
            path = result;
            loop.quit();
        });
        // On a timeout path stays empty, which the check below reports as a failed capture. With
        // the loop as context, the timer's call dies with it and cannot end a later run.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        clock.start();
        client.requestFramebuffer(FrameFormat(), "framebuffer:", QByteArray(), dir.filePath(QStringLiteral("shot.bmp")));
        loop.exec();
        // Without this, the next run's signal would also call this run's lambda and write to
        // variables that are gone.
        QObject::disconnect(written);
        if (path.isEmpty() || lastByte < 0) {
            std::fprintf(stderr, "the capture failed\n");
            return 1;
        }
        // Both times come from the same clock: a last byte at 150 ms and a result at 180 ms give
        // 30 ms.
        tail << (done - lastByte) / 1e6;
        whole << done / 1e6;
    }
    std::printf("frame 1080 x 2400 RGBA (v1), %d runs\n", runs);
    std::printf("%-44s %8.1f ms (median), %8.1f ms (max)\n", "conversion to BMP", median(convert),
                *std::max_element(convert.begin(), convert.end()));
    std::printf("%-44s %8.1f ms (median), %8.1f ms (max)  goal <= 100 ms\n", "last pixel byte sent -> result signal",
                median(tail), *std::max_element(tail.begin(), tail.end()));
    std::printf("%-44s %8.1f ms (median)\n", "whole exchange", median(whole));
    return 0;
}
