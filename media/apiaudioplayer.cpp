/*
 * Plays the phone's songs one at a time through an AudioBackend and turns its ticks and state
 * changes into signals for the screens. setPlayList builds two lists with matching indexes, the
 * songs and where to fetch them; Play or step picks an entry and startSequence loads it. The
 * signals carry m_currentId, so a song is stopped before its id is changed or cleared. A started
 * song is on trial under m_openTimer until stateChanged sees it play with a length; if that fails,
 * songFailed ends it.
 */
#include "media/apiaudioplayer.h"

#include "agent/reply/resultstores.h"
#include "agent/request/ftpcredentials.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "media/phononbackend.h"

#include <QRandomGenerator>
#include <QTime>
#include <QTimer>

namespace {

ApiAudioPlayer *thePlayer = nullptr;

// A missing, non-numeric, zero or negative setting falls back to 15: " 20 " gives 20, while "0"
// and "abc" give 15.
int configuredOpenSeconds()
{
    QString value;
    if (GetSysCfgString("SYSTEM", "SETTING", "MUSICOPENSECS", value) == SysCfgOk) {
        bool ok = false;
        const int seconds = value.trimmed().toInt(&ok);
        if (ok && seconds > 0)
            return seconds;
    }
    return 15;
}

// "mm:ss" of a position; the hours are dropped.
QString clockText(qint64 ms)
{
    // 3,725,000 ms is 1:02:05: 62 minutes modulo 60 leave 2 and 3725 seconds modulo 60 leave 5, so
    // the text is "02:05".
    const int minutes = int((ms / 60000) % 60);
    const int seconds = int((ms / 1000) % 60);
    return QTime(0, minutes, seconds).toString(QStringLiteral("mm:ss"));
}

} // namespace

// The parent counts only on the call that makes the player. The destructor resets thePlayer, so a
// later call would make a new one.
ApiAudioPlayer *ApiAudioPlayer::instance(QObject *parent)
{
    if (!thePlayer)
        thePlayer = new ApiAudioPlayer(new PhononAudioBackend, parent);
    return thePlayer;
}

ApiAudioPlayer *ApiAudioPlayer::existing()
{
    return thePlayer;
}

ApiAudioPlayer::ApiAudioPlayer(AudioBackend *backend, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
{
    qRegisterMetaType<AudioBackend::State>();
    m_backend->setParent(this);
    m_backend->setTickInterval(0);
    connect(m_backend, &AudioBackend::tick, this, &ApiAudioPlayer::tick);
    connect(m_backend, &AudioBackend::stateChanged, this, &ApiAudioPlayer::stateChanged);
    connect(m_backend, &AudioBackend::finished, this, &ApiAudioPlayer::songEnded);
    m_openTimer = new QTimer(this);
    m_openTimer->setSingleShot(true);
    m_openTimer->setInterval(configuredOpenSeconds() * 1000);
    // A song still on its way from the phone when the time is up was not reached at all.
    connect(m_openTimer, &QTimer::timeout, this,
            [this] { songFailed(m_backend->state() == AudioBackend::Loading); });
}

ApiAudioPlayer::~ApiAudioPlayer()
{
    if (thePlayer == this)
        thePlayer = nullptr;
}

void ApiAudioPlayer::setOpenTimeLimit(int ms)
{
    m_openTimer->setInterval(ms);
}

int ApiAudioPlayer::openTimeLimit() const
{
    return m_openTimer->interval();
}

// Host, port and login are read while the play list is being set; a later change of them reaches
// the songs only with the next setPlayList.
SongSource ApiAudioPlayer::sourceOf(const playableSong &song) const
{
    return SongSource{agentHost(), m_ftpPort, song.path, ftpUser(), ftpPassword()};
}

void ApiAudioPlayer::setPlayList(const QList<playableSong> &songs)
{
    m_sources.clear();
    m_playList = songs;
    for (const playableSong &song : songs)
        m_sources << sourceOf(song);
    // The song that plays goes on from what the back end holds; the screens see it again.
    if (!m_currentId.isEmpty() && m_backend->state() == AudioBackend::Playing) {
        m_playState = 0;
        emit signalPlayType(m_currentId, 0);
    }
}

int ApiAudioPlayer::entryOf(const QString &id) const
{
    for (int i = 0; i < m_playList.size(); ++i) {
        if (m_playList.at(i).id == id)
            return i;
    }
    return -1;
}

// The tick(0) puts the old song's clock back to "00:00" when its length is known. m_currentId must
// still name that song here, since the signals carry it.
void ApiAudioPlayer::stopSequence()
{
    m_openTimer->stop();
    m_backend->stop();
    tick(0);
    m_backend->clearQueue();
    m_playState = 1;
    emit signalPlayType(m_currentId, 1);
}

// The entry must be a valid index of both lists. Counting m_starts lets songEnded see that a song
// was started, and clearing m_sounded puts the new one on trial.
void ApiAudioPlayer::startSequence(int entry)
{
    stopSequence();
    m_backend->load(m_sources.at(entry));
    m_backend->play();
    ++m_starts;
    m_sounded = false;
    m_failed = false;
    m_currentId = m_playList.at(entry).id;
    m_playState = 0;
    m_openTimer->start();
    emit signalPlayType(m_currentId, 0);
}

// One call serves as play and pause: the current song resumes when paused and pauses when playing.
// Another id from the list, or a song that failed, goes through startSequence and is loaded
// afresh.
void ApiAudioPlayer::Play(const QStringList &args)
{
    if (!m_volumeSet) {
        m_backend->setVolume(0.3);
        m_volumeSet = true;
    }
    if (!ftpReady || args.isEmpty())
        return;
    const QString id = args.first();
    if (m_playState == 1 && id == m_currentId && !m_failed) {
        if (entryOf(id) < 0)
            return;
        m_backend->play();
        m_playState = 0;
        // A song paused before it ever sounded is on trial again.
        if (!m_sounded)
            m_openTimer->start();
        emit signalPlayType(id, 0);
        return;
    }
    if (m_playState == 0 && id == m_currentId) {
        // The open limit must not run out while the user holds the song paused.
        if (!m_sounded)
            m_openTimer->stop();
        m_backend->pause();
        m_playState = 1;
        emit signalPlayType(id, 1);
        return;
    }
    if (m_playState == 0) {
        m_playState = 1;
        emit signalPlayType(m_currentId, 1);
    }
    const int entry = entryOf(id);
    if (entry >= 0)
        startSequence(entry);
}

// Mode 9004 draws any entry, even the current one; 9003 halts at the ends and 9005 wraps round.
// With 3 songs and entry 2 current, +1 gives 3: 9003 starts nothing and 9005 starts entry 0. From
// entry 0, -1 wraps to 2.
void ApiAudioPlayer::step(int direction)
{
    if (!ftpReady || m_playList.isEmpty())
        return;
    const int mode = audioPlayMode;
    const int count = m_playList.size();
    if (mode == 9004) {
        startSequence(int(QRandomGenerator::global()->bounded(count)));
        return;
    }
    if (mode != 9003 && mode != 9005)
        return;
    const int at = entryOf(m_currentId);
    if (at < 0)
        return;
    int next = at + direction;
    if (next < 0 || next >= m_sources.size()) {
        if (mode == 9003)
            return;
        next = next < 0 ? count - 1 : 0;
    }
    startSequence(next);
}

void ApiAudioPlayer::PlayNext()
{
    step(+1);
}

void ApiAudioPlayer::PlayPrevew()
{
    step(-1);
}

void ApiAudioPlayer::setVolume(const QStringList &args)
{
    if (!args.isEmpty())
        m_backend->setVolume(args.first().toDouble());
}

void ApiAudioPlayer::setSeek(const QStringList &args)
{
    if (args.isEmpty())
        return;
    m_backend->pause();
    m_backend->seek(args.first().toLongLong(nullptr, 10));
    m_backend->play();
}

// The id is cleared only after the signals that carry it. Once it is empty, a late error or end of
// song from the back end is ignored.
void ApiAudioPlayer::PlayClear()
{
    m_openTimer->stop();
    m_backend->stop();
    tick(0);
    m_playState = 1;
    emit signalPlayType(m_currentId, 1);
    m_sources.clear();
    m_playList.clear();
    m_currentId.clear();
    m_failed = false;
}

// Stops playback only when one of the paths belongs to the current song; the entry itself stays in
// the play list.
void ApiAudioPlayer::searchPlayingMusic(const QStringList &paths)
{
    for (const QString &path : paths) {
        for (const playableSong &song : qAsConst(m_playList)) {
            if (song.path == path && song.id == m_currentId && !m_currentId.isEmpty()) {
                stopSequence();
                m_currentId.clear();
                return;
            }
        }
    }
}

// Without a known length there is no share to report. With a length of 120,000 ms, a tick at
// 30,000 reports "00:30" and 0.25, and one at exactly 120,000 closes the song.
void ApiAudioPlayer::tick(qint64 ms)
{
    const QString text = clockText(ms);
    if (m_totalTime == 0)
        return;
    if (ms == m_totalTime) {
        m_backend->stop();
        emit signalUpdateTime(m_currentId, QStringLiteral("00:00"), 0.0);
        m_playState = 1;
        emit signalPlayType(m_currentId, 1);
        return;
    }
    emit signalUpdateTime(m_currentId, text, double(ms) / double(m_totalTime));
}

void ApiAudioPlayer::stateChanged(AudioBackend::State newState, AudioBackend::State)
{
    switch (newState) {
    case AudioBackend::Playing:
        m_totalTime = qint64(qint32(m_backend->totalTime()));
        m_backend->setTickInterval(1000);
        // A song sounds once it plays with a length; a fragment the back end opens but cannot
        // measure is still on trial.
        if (m_totalTime > 0) {
            m_openTimer->stop();
            m_sounded = true;
        }
        break;
    case AudioBackend::Stopped:
    case AudioBackend::Paused:
        m_backend->setTickInterval(0);
        break;
    case AudioBackend::Error:
        // Only a song the user started counts; an error after a stop is the back end letting go.
        if (!m_currentId.isEmpty() && m_playState == 0)
            songFailed(m_backend->lastFault() == AudioBackend::Unreachable);
        break;
    default:
        break;
    }
}

void ApiAudioPlayer::songEnded()
{
    // A song that ends before it ever sounded could not be played.
    if (!m_sounded && !m_currentId.isEmpty()) {
        songFailed(false);
        return;
    }
    // The next song of the mode starts; when there is none the song ends as a tick at its end would.
    const quint64 before = m_starts;
    PlayNext();
    // The counter is compared, not the id: in mode 9005 a list of one song starts the same id
    // again.
    if (m_starts != before || m_currentId.isEmpty())
        return;
    m_backend->stop();
    emit signalUpdateTime(m_currentId, QStringLiteral("00:00"), 0.0);
    m_playState = 1;
    emit signalPlayType(m_currentId, 1);
}

// m_failed makes the next Play load the song afresh instead of resuming it. The screens see the
// song stopped first and then get the reason.
void ApiAudioPlayer::songFailed(bool unreachable)
{
    const QString id = m_currentId;
    if (id.isEmpty())
        return;
    m_openTimer->stop();
    m_backend->stop();
    m_backend->clearQueue();
    m_playState = 1;
    m_failed = true;
    emit signalPlayType(id, 1);
    emit signalPlayFailed(id, unreachable);
}

// --- the second handle ---------------------------------------------------------------------------

AudioPlayer::AudioPlayer(QObject *parent)
    : QObject(parent)
{
    attach();
}

AudioPlayer *AudioPlayer::instance()
{
    static AudioPlayer *handle = new AudioPlayer;
    return handle;
}

// Each call adds one more output path, and the constructor already makes one call. If no player
// exists yet, this handle becomes its parent and takes it along when destroyed.
void AudioPlayer::attach()
{
    m_player = ApiAudioPlayer::instance(this);
    m_player->backend()->addOutputPath();
}
