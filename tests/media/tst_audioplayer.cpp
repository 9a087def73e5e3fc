// The music player's decisions over a scripted back end: play, pause and resume, next and previous
// by play mode, the end of a song, unplayable songs, the stop before a delete, and the play list.
#include "agent/reply/resultstores.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "media/apiaudioplayer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A back end that does what it is told at once and records it.
class ScriptedBackend : public AudioBackend
{
public:
    // Commands in the order they came; load and seek carry their argument. Volume and tick
    // interval are kept in their own fields and not logged here, so a test can see the volume
    // change while this list stays empty.
    QStringList calls;
    // Moved by reach() alone: play(), pause() and stop() record the call and leave the state as it
    // was. A test therefore has to report Playing itself before the player can count a song as
    // sounding.
    State current = Stopped;
    // Length of the media in milliseconds. Tests that leave it at 0 play a song whose length is
    // not known, which matters when the song ends.
    qint64 total = 0;
    double vol = 1.0;
    // Starts at -1, a value no timer would use, so a test can tell that the player really set an
    // interval.
    int interval = -1;
    QString loadedPath;
    // What lastFault() answers. It has to be set before reach(Error), because the signal is
    // delivered while reach() is still running.
    Fault fault = Unplayable;

    Fault lastFault() const override { return fault; }
    void load(const SongSource &song) override { loadedPath = song.path; calls << "load " + song.path; }
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void clearQueue() override { calls << QStringLiteral("clear"); }
    void seek(qint64 ms) override { calls << QStringLiteral("seek ") + QString::number(ms); }
    void setVolume(double v) override { vol = v; }
    double volume() const override { return vol; }
    void setTickInterval(int ms) override { interval = ms; }
    State state() const override { return current; }
    qint64 totalTime() const override { return total; }

    // The media reaches a state, as Phonon would report it.
    void reach(State state)
    {
        // The old state is kept because the signal carries both, the new one first. The field is
        // changed before the emit, so a slot that asks state() gets the same answer as its
        // argument.
        const State old = current;
        current = state;
        emit stateChanged(state, old);
    }
    // Leaves the state at what it was, so the player hears of the end while state() may still say
    // Playing.
    void end() { emit finished(); }
    void at(qint64 ms) { emit tick(ms); }
};

// The list most tests start from, in the order a, b, c. The false in the last entry does not keep
// "c" from being played: tests start it directly and also step to it.
QList<playableSong> threeSongs()
{
    return {{QStringLiteral("a"), QStringLiteral("/m/a.mp3"), true},
            {QStringLiteral("b"), QStringLiteral("/m/b.wav"), true},
            {QStringLiteral("c"), QStringLiteral("/m/c.ogg"), false}};
}

using Event = QPair<QString, int>;
// Reduces the recorded play type signals to pairs of song id and type, so that a whole sequence
// can be compared at once. Type 0 is told when a song starts or resumes, type 1 when it pauses or
// stops.
QList<Event> playTypes(const QSignalSpy &spy)
{
    QList<Event> out;
    for (const QList<QVariant> &args : spy)
        out << Event(args.at(0).toString(), args.at(1).toInt());
    return out;
}

} // namespace

class AudioPlayerTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test row, so every row gets a new back end and a new player.
    void init();
    void playPausesAndResumes();
    void anotherSongStopsTheFirst();
    void stepsByMode_data();
    void stepsByMode();
    void withoutFtpOnlyTheVolumeIsSet();
    void tickReportsProgress_data();
    void tickReportsProgress();
    void lastSongEndingStopsTheRow();
    void endingSongStartsTheNextInOrder();
    void unplayableSongsStopWithAFailure_data();
    void unplayableSongsStopWithAFailure();
    void deletingThePlayingSongStopsIt();
    void newPlayListReReportsThePlayingSong();
    void seekPausesSeeksAndPlays();
    void clearForgetsEverything();

private:
    // The same back end the player was given, kept to script it and to read its log. This class
    // does not delete it.
    ScriptedBackend *m_backend = nullptr;
    std::unique_ptr<ApiAudioPlayer> m_player;
};

void AudioPlayerTest::init()
{
    // These settings are globals that outlive a test. One test clears ftpReady and another changes
    // the play mode, so both are put back here and the order of the tests does not matter.
    ftpReady = true;
    audioPlayMode = 9003;
    setAgentHost(QStringLiteral("127.0.0.1"));
    m_backend = new ScriptedBackend;
    m_player = std::make_unique<ApiAudioPlayer>(m_backend);
    // A song that does not sound within 50 ms counts as failed. The short limit keeps the tests of
    // a silent back end quick; tests that never report Playing make their checks without returning
    // to the event loop.
    m_player->setOpenTimeLimit(50);
    m_player->setPlayList(threeSongs());
}

void AudioPlayerTest::playPausesAndResumes()
{
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    m_player->Play({QStringLiteral("a")});
    QCOMPARE(m_backend->loadedPath, QStringLiteral("/m/a.mp3"));
    // The back end began at 1.0, so this shows that Play sets the volume itself.
    QCOMPARE(m_backend->vol, 0.3);
    m_backend->reach(AudioBackend::Playing);
    // The scripted state stays Playing through both presses, as nothing calls reach() in between.
    // The player has to remember the pause itself to turn the third press into a resume.
    m_player->Play({QStringLiteral("a")});
    m_player->Play({QStringLiteral("a")});
    // One load only: the third press resumes the same song.
    QCOMPARE(m_backend->calls.filter(QStringLiteral("load")).size(), 1);
    QCOMPARE(m_backend->calls.mid(m_backend->calls.size() - 2), (QStringList{"pause", "play"}));
    // The first Play reports a stop for the current song before it starts the new one. With no
    // song yet, that stop carries an empty id; after it come start, pause and resume of "a".
    QCOMPARE(playTypes(types), (QList<Event>{{"", 1}, {"a", 0}, {"a", 1}, {"a", 0}}));
}

void AudioPlayerTest::anotherSongStopsTheFirst()
{
    m_player->Play({QStringLiteral("a")});
    m_backend->reach(AudioBackend::Playing);
    // Created after "a" has started, so the first signal seen is the stop of "a" and not its
    // start.
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    m_player->Play({QStringLiteral("b")});
    QCOMPARE(types.first().at(0).toString(), QStringLiteral("a"));
    QCOMPARE(types.first().at(1).toInt(), 1);
    QCOMPARE(types.last().at(0).toString(), QStringLiteral("b"));
    QCOMPARE(types.last().at(1).toInt(), 0);
    QCOMPARE(m_player->currentId(), QStringLiteral("b"));
    // A song the list does not have changes nothing.
    m_player->Play({QStringLiteral("zz")});
    QCOMPARE(m_player->currentId(), QStringLiteral("b"));
}

void AudioPlayerTest::stepsByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected");   // empty: nothing starts
    QTest::newRow("order, next") << 9003 << "a" << true << "b";
    QTest::newRow("order, next after the last") << 9003 << "c" << true << "";
    QTest::newRow("order, previous before the first") << 9003 << "a" << false << "";
    // Only loop mode wraps around the ends of the list: after "c" comes "a", and before "a" comes
    // "c".
    QTest::newRow("loop, next after the last") << 9005 << "c" << true << "a";
    QTest::newRow("loop, previous before the first") << 9005 << "a" << false << "c";
    // In this mode next starts nothing, even though "a" has a follower in the list.
    QTest::newRow("single, next") << 9006 << "a" << true << "";
}

void AudioPlayerTest::stepsByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, expected);
    m_player->Play({from});
    // Changed after Play and read when the step is made, so the mode in force at the press
    // decides.
    audioPlayMode = mode;
    // Play has already loaded the first song, so a step that works raises the count from 1 to 2.
    const int loads = m_backend->calls.filter(QStringLiteral("load")).size();
    forward ? m_player->PlayNext() : m_player->PlayPrevew();
    if (expected.isEmpty()) {
        // The id alone would not be enough: it would also stay the same if the player loaded the
        // same song again.
        QCOMPARE(m_backend->calls.filter(QStringLiteral("load")).size(), loads);
        QCOMPARE(m_player->currentId(), from);
    } else {
        QCOMPARE(m_player->currentId(), expected);
        QCOMPARE(m_backend->calls.filter(QStringLiteral("load")).size(), loads + 1);
    }
}

void AudioPlayerTest::withoutFtpOnlyTheVolumeIsSet()
{
    ftpReady = false;
    m_player->setVolume({QStringLiteral("0.8")});
    QCOMPARE(m_backend->vol, 0.8);
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    m_player->Play({QStringLiteral("a")});
    // Play lowers the volume from 0.8 to 0.3 even though it then gives up: no command reaches the
    // back end and no play type is told.
    QCOMPARE(m_backend->vol, 0.3);
    QVERIFY(m_backend->calls.isEmpty());
    QCOMPARE(types.count(), 0);
    m_player->PlayNext();
    QVERIFY(m_backend->calls.isEmpty());
}

void AudioPlayerTest::tickReportsProgress_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("percent");
    QTest::newRow("a quarter") << qint64(200000) << qint64(50000) << "00:50" << 0.25;
    // 3725000 ms are 3725 s, or 62 minutes and 5 seconds. The hour is dropped, 62 modulo 60 being
    // 2, which gives "02:05"; the fraction still uses the full position.
    QTest::newRow("past an hour, minutes modulo 60") << qint64(4000000) << qint64(3725000) << "02:05" << 3725000.0 / 4000000.0;
    // A tick equal to the total counts as the end: the time and the fraction go back to zero, and
    // a stop is told.
    QTest::newRow("exactly at the end") << qint64(60000) << qint64(60000) << "00:00" << 0.0;
}

void AudioPlayerTest::tickReportsProgress()
{
    QFETCH(qint64, total);
    QFETCH(qint64, at);
    QFETCH(QString, time);
    QFETCH(double, percent);
    m_player->Play({QStringLiteral("a")});
    m_backend->total = total;
    m_backend->reach(AudioBackend::Playing);
    QCOMPARE(m_backend->interval, 1000);
    QSignalSpy times(m_player.get(), &ApiAudioPlayer::signalUpdateTime);
    // Both spies are made after the start, so a stop told by the tick is the only play type they
    // can count.
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    m_backend->at(at);
    QCOMPARE(times.count(), 1);
    QCOMPARE(times.at(0).at(0).toString(), QStringLiteral("a"));
    QCOMPARE(times.at(0).at(1).toString(), time);
    QCOMPARE(times.at(0).at(2).toDouble(), percent);
    QCOMPARE(types.count(), at == total ? 1 : 0);
}

void AudioPlayerTest::lastSongEndingStopsTheRow()
{
    m_player->Play({QStringLiteral("c")});
    m_backend->total = 180000;
    m_backend->reach(AudioBackend::Playing);
    QSignalSpy times(m_player.get(), &ApiAudioPlayer::signalUpdateTime);
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    // The media ends without a tick exactly at its total time.
    m_backend->at(179400);
    m_backend->end();
    QCOMPARE(playTypes(types), (QList<Event>{{"c", 1}}));
    QCOMPARE(times.last().at(1).toString(), QStringLiteral("00:00"));
    QCOMPARE(m_player->playState(), 1);
}

void AudioPlayerTest::endingSongStartsTheNextInOrder()
{
    m_player->Play({QStringLiteral("a")});
    // The length matters here. With a total of 0 the same ending counts as a song that never
    // sounded, and the next one does not start.
    m_backend->total = 1000;
    m_backend->reach(AudioBackend::Playing);
    m_backend->end();
    QCOMPARE(m_player->currentId(), QStringLiteral("b"));
    // "b" counts as playing from the moment it is asked for, before the back end reports anything
    // about it.
    QCOMPARE(m_player->playState(), 0);
    QCOMPARE(m_backend->loadedPath, QStringLiteral("/m/b.wav"));
}

void AudioPlayerTest::unplayableSongsStopWithAFailure_data()
{
    // Selects the branch in the test: 0 and 1 report an error, 2 and 3 let the time limit run out,
    // 4 ends the media with no length known.
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("unreachable");
    QTest::newRow("the back end reports an error") << 0 << false;
    QTest::newRow("the copy from the phone failed") << 1 << true;
    QTest::newRow("the back end stays silent") << 2 << false;
    QTest::newRow("the copy from the phone never ends") << 3 << true;
    QTest::newRow("the media ends without ever sounding") << 4 << false;
}

// The song stops with a failure that tells a file not reached from a file not played, and a
// second press on ▶ tries the song afresh under the same time limit instead of "resuming" it.
void AudioPlayerTest::unplayableSongsStopWithAFailure()
{
    QFETCH(int, how);
    QFETCH(bool, unreachable);
    QSignalSpy failed(m_player.get(), &ApiAudioPlayer::signalPlayFailed);
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    m_player->Play({QStringLiteral("b")});
    if (how == 0 || how == 1) {
        // Set before the error is reported, since the player can ask for the fault only while or
        // after the signal arrives.
        m_backend->fault = how == 1 ? AudioBackend::Unreachable : AudioBackend::Unplayable;
        m_backend->reach(AudioBackend::Error);
    } else if (how == 2 || how == 3) {
        // The state at the limit decides the kind of failure: still Loading means the file was not
        // reached, while a back end that reported nothing means it could not be played.
        if (how == 3)
            m_backend->reach(AudioBackend::Loading);
        QVERIFY(failed.wait(2000));   // the 50 ms limit
    } else {
        m_backend->reach(AudioBackend::Playing);   // no length known
        m_backend->end();
        QCOMPARE(m_player->currentId(), QStringLiteral("b"));   // the next song does not start
    }
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("b"));
    QCOMPARE(failed.at(0).at(1).toBool(), unreachable);
    QCOMPARE(playTypes(types).last(), Event("b", 1));
    QCOMPARE(m_player->playState(), 1);
    QCOMPARE(m_backend->calls.last(), QStringLiteral("clear"));

    // ▶ again: the song is fetched again and has to sound within the limit once more.
    m_backend->reach(AudioBackend::Stopped);
    m_player->Play({QStringLiteral("b")});
    // One load from the first press and one from this press. A resume would have left the count at
    // 1.
    QCOMPARE(m_backend->calls.filter(QStringLiteral("load /m/b.wav")).size(), 2);
    QCOMPARE(playTypes(types).last(), Event("b", 0));
    // Nothing reports Playing after the retry, so in every row the second failure comes from the
    // time limit, whatever caused the first.
    QVERIFY(failed.wait(2000));
    QCOMPARE(failed.count(), 2);
    QCOMPARE(m_player->playState(), 1);
}

void AudioPlayerTest::deletingThePlayingSongStopsIt()
{
    m_player->Play({QStringLiteral("b")});
    m_backend->reach(AudioBackend::Playing);
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    m_player->searchPlayingMusic({QStringLiteral("/m/a.mp3")});
    QCOMPARE(types.count(), 0);
    // One matching path anywhere in the list is enough, and the unknown path before it does not
    // end the search.
    m_player->searchPlayingMusic({QStringLiteral("/m/x.mp3"), QStringLiteral("/m/b.wav")});
    QCOMPARE(playTypes(types), (QList<Event>{{"b", 1}}));
    QVERIFY(m_player->currentId().isEmpty());
    // Only the playing stops; the entry stays in the play list, which is still three songs long.
    QCOMPARE(m_player->playList().size(), 3);
}

void AudioPlayerTest::newPlayListReReportsThePlayingSong()
{
    m_player->Play({QStringLiteral("a")});
    m_backend->reach(AudioBackend::Playing);
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    QList<playableSong> reordered = threeSongs();
    // The order becomes c, b, a, which moves the playing song from first to last.
    std::reverse(reordered.begin(), reordered.end());
    m_player->setPlayList(reordered);
    // Exactly one start is told and no stop, so the song goes on across the change of list.
    QCOMPARE(playTypes(types), (QList<Event>{{"a", 0}}));
    // Next follows the new order: after "a", which is last now, order mode stops.
    m_player->PlayNext();
    QCOMPARE(m_player->currentId(), QStringLiteral("a"));
}

void AudioPlayerTest::seekPausesSeeksAndPlays()
{
    m_player->Play({QStringLiteral("a")});
    // Drops what Play logged, so that the comparison below sees the seek's own commands only.
    m_backend->calls.clear();
    m_player->setSeek({QStringLiteral("93000")});
    QCOMPARE(m_backend->calls, (QStringList{"pause", "seek 93000", "play"}));
}

void AudioPlayerTest::clearForgetsEverything()
{
    m_player->Play({QStringLiteral("a")});
    QSignalSpy types(m_player.get(), &ApiAudioPlayer::signalPlayType);
    m_player->PlayClear();
    QCOMPARE(playTypes(types), (QList<Event>{{"a", 1}}));
    QVERIFY(m_player->currentId().isEmpty());
    QVERIFY(m_player->playList().isEmpty());
    // The list is empty now, so the id that worked before is unknown and no song becomes current.
    m_player->Play({QStringLiteral("a")});
    QCOMPARE(m_player->currentId(), QString());
}

QTEST_GUILESS_MAIN(AudioPlayerTest)
#include "tst_audioplayer.moc"
