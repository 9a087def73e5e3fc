// The player's sound: Phonon (GStreamer back end) playing a song that the FTP client has first
// brought from the phone into the program's temporary folder. GStreamer has no FTP source that
// works headless, and a local file lets Phonon seek freely; the FTP login never leaves the client.
#pragma once

#include "media/apiaudioplayer.h"

#include <phonon/Global>

#include <memory>

namespace Phonon {
class AudioOutput;
class MediaObject;
} // namespace Phonon
class Mftp;

class PhononAudioBackend : public AudioBackend
{
    Q_OBJECT
public:
    // Songs are fetched into `folder` (the temporary folder's "music" unless given).
    explicit PhononAudioBackend(const QString &folder = QString(), QObject *parent = nullptr);
    ~PhononAudioBackend() override;

    void load(const SongSource &song) override;
    void play() override;
    void pause() override;
    void stop() override;
    void clearQueue() override;
    void seek(qint64 ms) override;
    void setVolume(double volume) override;
    double volume() const override;
    void setTickInterval(int ms) override;
    State state() const override;
    qint64 totalTime() const override;
    void addOutputPath() override;
    Fault lastFault() const override { return m_fault; }

    // Phonon's objects, made on first use: making them loads the sound system (GStreamer scans its
    // plug-ins on a first run), which the program's start does not wait for.
    Phonon::MediaObject *mediaObject();

private:
    void ensureMedia();
    void fetchNext();
    void fetched(bool ok);
    void setState(State state);
    void onPhononState(Phonon::State newState, Phonon::State oldState);

    Phonon::MediaObject *m_media = nullptr;   // child, made by ensureMedia()
    Phonon::AudioOutput *m_output = nullptr;  // child, made by ensureMedia()
    double m_volume = 1.0;                    // what the output gets when it is made
    int m_tickInterval = 0;
    Mftp *m_ftp = nullptr;                    // child: one connection, one transfer at a time
    QString m_folder;
    bool m_fetching = false;                  // a transfer is under way
    bool m_haveWanted = false;                // a song waits for the transfer under way to end
    SongSource m_wanted;
    QString m_fetchedFile;                    // where the running transfer puts its song
    bool m_wantPlay = false;                  // play() came while the song was still on its way
    State m_state = Stopped;
    Fault m_fault = Unplayable;
};
