/*
 * Plays one song at a time by first copying it from an FTP server into a local folder and then
 * handing the local file to Phonon. load() records the wanted song and enters Loading, fetchNext()
 * starts the transfer, and fetched() receives its end, successful or not, and sets the Phonon
 * source. While m_state is Loading, play(), pause() and stop() mostly change flags that fetched()
 * reads later, and Phonon's own state changes are dropped. A newer song replaces a waiting one,
 * and the transfer under way must end before the next begins.
 */
#include "media/phononbackend.h"

#include "core/appenv.h"
#include "media/mftp.h"

#include <phonon/AudioOutput>
#include <phonon/MediaObject>
#include <phonon/MediaSource>
#include <phonon/Path>

#include <QDir>
#include <QFile>

PhononAudioBackend::PhononAudioBackend(const QString &folder, QObject *parent)
    : AudioBackend(parent)
    , m_folder(folder)
{
    // GStreamer is the back end the program is built and tested with; a user may still choose.
    if (qEnvironmentVariableIsEmpty("PHONON_BACKEND"))
        qputenv("PHONON_BACKEND", "phonon_gstreamer");
    // With no folder given and no tmpDir, a temp path of "/tmp" gives a folder below "/tmp" whose
    // name ends in the user name, so users sharing one machine stay apart.
    if (m_folder.isEmpty()) {
        const QString tmp = sysInfoPaths().tmpDir;
        m_folder = (tmp.isEmpty() ? QDir::tempPath() + QStringLiteral("/marlo-") + qEnvironmentVariable("USER")
                                  : tmp)
                   + QStringLiteral("/music");
    }
    m_ftp = new Mftp(this);
    connect(m_ftp, &Mftp::signalGetFileSuccess, this, [this] { fetched(true); });
    // The reason is dropped because fetched() tells a cancel from a failure by m_haveWanted and
    // m_state.
    connect(m_ftp, &Mftp::signalFtpError, this, [this](const QString &) { fetched(false); });
}

PhononAudioBackend::~PhononAudioBackend()
{
    if (m_media)
        m_media->stop();
}

void PhononAudioBackend::ensureMedia()
{
    if (m_media)
        return;
    m_output = new Phonon::AudioOutput(Phonon::MusicCategory, this);
    m_output->setVolume(m_volume);
    m_media = new Phonon::MediaObject(this);
    m_media->setTickInterval(qint32(m_tickInterval));
    Phonon::createPath(m_media, m_output);
    connect(m_media, &Phonon::MediaObject::tick, this, &AudioBackend::tick);
    connect(m_media, &Phonon::MediaObject::stateChanged, this, &PhononAudioBackend::onPhononState);
    connect(m_media, &Phonon::MediaObject::finished, this, &AudioBackend::finished);
}

Phonon::MediaObject *PhononAudioBackend::mediaObject()
{
    ensureMedia();
    return m_media;
}

// Loading A, then B, then C while A is still coming fetches only A and C: B is overwritten in
// m_wanted before A's end is reported.
void PhononAudioBackend::load(const SongSource &song)
{
    ensureMedia();
    m_media->stop();
    m_media->clearQueue();
    m_wantPlay = false;
    m_wanted = song;
    m_haveWanted = true;
    setState(Loading);
    if (m_fetching)
        m_ftp->cancel();   // its end starts the wanted song
    else
        fetchNext();
}

void PhononAudioBackend::fetchNext()
{
    if (!m_haveWanted)
        return;
    // Cleared before the transfer starts; left set, the end of this very song would look like
    // another request and fetch it again.
    m_haveWanted = false;
    QDir().mkpath(m_folder);
    QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Only the song being played is kept in the folder.
    const QDir folder(m_folder);
    // Every plain file listed here is deleted, so m_folder must not be one that holds anything
    // else.
    for (const QString &name : folder.entryList(QDir::Files))
        QFile::remove(folder.filePath(name));
    // "/sdcard/Music/a.mp3" gives "a.mp3"; without a slash lastIndexOf() is -1 and the whole path
    // is the name. It has to match the name download() uses.
    m_fetchedFile = folder.filePath(m_wanted.path.mid(m_wanted.path.lastIndexOf(QLatin1Char('/')) + 1));
    m_ftp->setServer(m_wanted.host, m_wanted.port);
    m_ftp->setLogin(m_wanted.user, m_wanted.password);
    m_fetching = true;
    m_ftp->download(m_wanted.path, m_folder);
}

void PhononAudioBackend::fetched(bool ok)
{
    m_fetching = false;
    if (m_haveWanted) {   // another song was asked for meanwhile
        fetchNext();
        return;
    }
    if (m_state != Loading)
        return;           // stopped while it came
    // A reported success without a file on disk counts as a failure too.
    if (!ok || !QFile::exists(m_fetchedFile)) {
        m_fault = Unreachable;
        setState(Error);
        return;
    }
    QFile::setPermissions(m_fetchedFile, QFile::ReadOwner | QFile::WriteOwner);
    ensureMedia();
    m_media->setCurrentSource(Phonon::MediaSource(QUrl::fromLocalFile(m_fetchedFile)));
    // Loading has to end before play(), since onPhononState() ignores Phonon for as long as it
    // lasts.
    setState(Stopped);
    if (m_wantPlay)
        m_media->play();
}

void PhononAudioBackend::play()
{
    if (m_state == Loading) {
        m_wantPlay = true;
        return;
    }
    ensureMedia();
    m_media->play();
}

void PhononAudioBackend::pause()
{
    // The transfer goes on; the song then ends up Stopped, ready for play().
    if (m_state == Loading)
        m_wantPlay = false;
    else if (m_media)
        m_media->pause();
}

void PhononAudioBackend::stop()
{
    if (m_state == Loading) {
        m_wantPlay = false;
        // With no song waiting and the state no longer Loading, the cancelled transfer's end makes
        // fetched() return without doing more.
        m_haveWanted = false;
        if (m_fetching)
            m_ftp->cancel();
        setState(Stopped);
    }
    if (m_media)
        m_media->stop();
}

void PhononAudioBackend::clearQueue()
{
    if (m_media)
        m_media->clearQueue();
}

void PhononAudioBackend::seek(qint64 ms)
{
    if (m_media)
        m_media->seek(ms);
}

void PhononAudioBackend::setVolume(double volume)
{
    // Kept even without an output, so that ensureMedia() can apply it later.
    m_volume = volume;
    if (m_output)
        m_output->setVolume(volume);
}

double PhononAudioBackend::volume() const
{
    return m_output ? m_output->volume() : m_volume;
}

void PhononAudioBackend::setTickInterval(int ms)
{
    m_tickInterval = ms;
    if (m_media)
        m_media->setTickInterval(qint32(ms));
}

AudioBackend::State PhononAudioBackend::state() const
{
    return m_state;
}

qint64 PhononAudioBackend::totalTime() const
{
    return m_media ? m_media->totalTime() : 0;
}

void PhononAudioBackend::addOutputPath()
{
    ensureMedia();
    Phonon::createPath(m_media, m_output);
}

void PhononAudioBackend::setState(State state)
{
    if (state == m_state)
        return;
    const State old = m_state;
    // Stored before the signal, so a slot that calls state() already sees the new value.
    m_state = state;
    emit stateChanged(state, old);
}

void PhononAudioBackend::onPhononState(Phonon::State newState, Phonon::State)
{
    if (m_state == Loading)
        return;   // the old song's media letting go
    switch (newState) {
    case Phonon::PlayingState: setState(Playing); break;
    case Phonon::PausedState: setState(Paused); break;
    case Phonon::StoppedState: setState(Stopped); break;
    case Phonon::BufferingState: setState(Buffering); break;
    case Phonon::ErrorState:
        // Set ahead of setState(), whose listeners may ask lastFault() at once.
        m_fault = Unplayable;
        setState(Error);
        break;
    case Phonon::LoadingState: break;
    }
}
