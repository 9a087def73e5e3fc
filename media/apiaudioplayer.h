// The music player: plays the phone's songs on the PC, one play list in the order of the song list,
// and reports the song playing and its progress. What actually makes the sound is an AudioBackend:
// Phonon in the program, a scripted one in the tests.
#pragma once

#include "media/audiodatamodel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTimer;

// Where a song lies: the agent's FTP server and the song's path on the phone. The login stays in
// here and in the FTP client; no address carrying it is handed to the back end.
struct SongSource
{
    QString host;
    quint16 port = 2121;
    QString path;
    QString user;
    QString password;
};

// What the player needs of a media back end.
class AudioBackend : public QObject
{
    Q_OBJECT
public:
    enum State { Loading, Stopped, Playing, Paused, Buffering, Error };
    Q_ENUM(State)
    using QObject::QObject;

    // Drops what is loaded and queues the song (the next play() starts it).
    virtual void load(const SongSource &song) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Forgets the queued song.
    virtual void clearQueue() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual void setTickInterval(int ms) = 0;
    virtual State state() const = 0;
    virtual qint64 totalTime() const = 0;
    // One more path from the media to the output (a second handle on the player asks for it).
    virtual void addOutputPath() {}
    // Why the back end last went to Error: the song's file could not be fetched from the phone,
    // or the file could not be played.
    enum Fault { Unplayable, Unreachable };
    virtual Fault lastFault() const { return Unplayable; }

signals:
    void tick(qint64 ms);
    void stateChanged(AudioBackend::State newState, AudioBackend::State oldState);
    // The song has played to its end.
    void finished();
};

class ApiAudioPlayer : public QObject
{
    Q_OBJECT
public:
    // The one player, made with `parent` on the first call (over the Phonon back end).
    static ApiAudioPlayer *instance(QObject *parent = nullptr);
    // The one player when it has been made, else null.
    static ApiAudioPlayer *existing();
    // A player over the given back end (the player takes it as its child); tests make their own.
    explicit ApiAudioPlayer(AudioBackend *backend, QObject *parent = nullptr);
    ~ApiAudioPlayer() override;

    void setPlayList(const QList<playableSong> &songs);
    QList<playableSong> playList() const { return m_playList; }
    QString currentId() const { return m_currentId; }
    int playState() const { return m_playState; }
    AudioBackend *backend() const { return m_backend; }
    // The port of the agent's FTP server (2121; tests serve elsewhere).
    void setFtpPort(quint16 port) { m_ftpPort = port; }
    // How long a started song may take to sound before it counts as unplayable (the setting
    // MUSICOPENSECS, 15 seconds unless configured).
    void setOpenTimeLimit(int ms);
    int openTimeLimit() const;

public slots:
    void Play(const QStringList &args);
    void PlayNext();
    void PlayPrevew();
    void setVolume(const QStringList &args);
    void setSeek(const QStringList &args);
    void PlayClear();
    void searchPlayingMusic(const QStringList &paths);
    void tick(qint64 ms);
    void stateChanged(AudioBackend::State newState, AudioBackend::State oldState);

signals:
    void signalUpdateTime(QString id, QString time, double percent);
    // 0: the song plays; 1: paused or stopped.
    void signalPlayType(QString id, int type);
    // The song could not be played, or (unreachable) its file could not be fetched from the
    // phone; it has been stopped.
    void signalPlayFailed(QString id, bool unreachable);

private:
    void stopSequence();
    void startSequence(int entry);
    int entryOf(const QString &id) const;
    void step(int direction);
    void songEnded();
    void songFailed(bool unreachable);
    SongSource sourceOf(const playableSong &song) const;

    AudioBackend *m_backend = nullptr;   // child
    QTimer *m_openTimer = nullptr;       // child: a started song must sound within the limit
    QList<playableSong> m_playList;
    QList<SongSource> m_sources;
    QString m_currentId;
    int m_playState = 1;
    bool m_volumeSet = false;
    qint64 m_totalTime = 0;
    quint16 m_ftpPort = 2121;
    quint64 m_starts = 0;                // start sequences run so far
    bool m_sounded = false;              // the song started last has played with a known length
    bool m_failed = false;               // the song started last failed: a play starts it afresh
};

// A second handle on the one player, with a path of its own to the player's output. Nothing in the
// program makes one; it is kept for the screens that want a player of their own.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    explicit AudioPlayer(QObject *parent = nullptr);
    static AudioPlayer *instance();
    ApiAudioPlayer *player() const { return m_player; }
    void attach();

private:
    ApiAudioPlayer *m_player = nullptr;
};

Q_DECLARE_METATYPE(AudioBackend::State)
