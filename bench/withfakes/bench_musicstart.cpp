// From the play command (8001) to a 5 MB mp3 playing, fetched from the loopback FTP server and
// played by Phonon (goal: at most 500 ms). Prints the best of five rounds.
//   bench_musicstart
#include "agent/reply/resultstores.h"
#include "core/appenv.h"
#include "core/phonestate.h"
#include "core/syscfg.h"
#include "ftpserverprocess.h"
#include "testsupport.h"
#include "media/apiaudioplayer.h"
#include "media/phononbackend.h"

#include "benchtiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    drawOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    testsupport::FtpServerProcess server;
    if (!server.port()) {
        std::printf("no FTP server\n");
        return 1;
    }
    // The test server's login, as the settings give it.
    testsupport::AppFolder folder(QByteArrayLiteral("[SYSTEM]\n<SETTING>\nFTPUSER = vellumar\nFTPPASSWORD = s3cretPw\n"));
    ReadSysCfg();
    loadSysCfgValues();
    QTemporaryDir work;
    // About 5 MB of mp3: five and a half minutes of a tone at 128 kbit/s.
    {
        const QString source = work.filePath(QStringLiteral("tone.raw"));
        QFile raw(source);
        raw.open(QIODevice::WriteOnly);
        QByteArray block(44100 * 2 * 2, '\0');
        for (int i = 0; i < block.size(); i += 2)
            block[i] = char((i / 2) % 100);
        for (int s = 0; s < 330; ++s)
            raw.write(block);
        raw.close();
        const QString mp3 = server.sdcard() + QStringLiteral("/big.mp3");
        if (QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-r"), QStringLiteral("-b"),
                                                        QStringLiteral("128"), source, mp3}) != 0) {
            std::printf("lame failed\n");
            return 1;
        }
        std::printf("song: %.1f MB\n", QFileInfo(mp3).size() / 1e6);
    }
    setAgentHost(QStringLiteral("127.0.0.1"));
    ftpReady = true;
    auto *backend = new PhononAudioBackend(work.filePath(QStringLiteral("music")));
    ApiAudioPlayer player(backend);
    player.setFtpPort(server.port());
    qint64 best = -1;
    for (int round = 0; round < 5; ++round) {
        player.setPlayList({{QStringLiteral("1"), QStringLiteral("/sdcard/big.mp3"), true}});
        QElapsedTimer clock;
        clock.start();
        player.Play({QStringLiteral("1")});
        while (backend->state() != AudioBackend::Playing && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 ms = clock.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
        player.PlayClear();
        QCoreApplication::processEvents();
    }
    std::printf("8001 to playing a 5 MB mp3 over loopback FTP: %lld ms (goal <= 500 ms)\n", static_cast<long long>(best));
    return 0;
}
