// The song list of a phone with 5,000 songs: times setAudioDataModel, which takes the rows and sorts
// them by the pinyin of their titles (goal: at most 30 ms). Prints the best of five rounds.
//   bench_songlist
#include "media/audiodatamodel.h"

#include "benchtiming.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int songs = 5000;
    QList<AudioData> rows;
    for (int i = 0; i < songs; ++i) {
        AudioData d;
        d.audioId = QString::number(i);
        d.title = QStringLiteral("Song %1").arg(i);
        // Spellings spread over the alphabet, in no order, some upper-case.
        d.displayNameToPinyin = QString(QChar((i % 3 ? 'a' : 'A') + (i * 7919) % 26)) + QStringLiteral("ge%1").arg((i * 104729) % 99991);
        d.artist = QStringLiteral("Artist %1").arg(i % 311);
        d.path = QStringLiteral("/sdcard/music/song%1.mp3").arg(i);
        rows << d;
    }
    AudioDataModel model;
    const qint64 best = bestMicroseconds(5, [&] { model.setAudioDataModel(rows); });
    std::printf("setAudioDataModel, %d songs, with its sort: %.2f ms (goal <= 30 ms)\n", songs, best / 1000.0);
    return 0;
}
