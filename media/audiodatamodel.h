// The song list of the selected phone as the music screens show it (MyAudioDataModel): one row per
// song, the current row the player panel shows, and the play list the music player queues.
#pragma once

#include "store/replyrecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// One song row.
struct AudioData
{
    AudioData() = default;
    explicit AudioData(const STUTASONGITEM &song);

    QString audioId;
    QString displayName;
    QString title;
    QString duration;
    QString artist;
    QString album;
    QString size;
    QString dateModified;
    QString path;
    bool isRingtone = false;
    bool isNotification = false;
    bool isAlarm = false;
    bool isChecked = false;
    QString bitrate;
    QString displayNameToPinyin;
    QString artistToPinyin;
    double musicHavePlayedPercent = 0.0;
    QString musicHavePlayedTime = QStringLiteral("00:00");
    bool isPlaying = false;
    bool canPlay = true;

    // Rows are the same song when their ids are.
    bool operator==(const AudioData &other) const { return audioId == other.audioId; }
};

// One entry of the play list.
struct playableSong
{
    QString id;
    QString path;
    bool isWavOrMp3 = false;
};

// True when the text after the path's last "." (the whole path without one) is WAV or MP3.
bool isWavOrMp3Path(const QString &path);

// The address of a song on the agent's FTP server: scheme, login, host, port 2121 and the path,
// each part percent-encoded so that "#", "?", "%", blanks or an "@" in the password stay what they
// are. scheme is "ftp" for the player and "FTP" where the song list hands an address to the screen.
QString songAddress(const QString &scheme, const QString &user, const QString &password,
                    const QString &host, const QString &path);

class AudioDataModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // What a failed lookup throws from the operations that C++ callers use: a row outside the list
    // (0) or a song no row has (1). The slots the screens call fail quietly instead.
    enum ExcptionCallog { BadIndex = 0, NoSuchSong = 1 };
    Q_ENUM(ExcptionCallog)

    enum Roles {
        AudioIdRole = 232,
        DisplayNameRole,
        TitleRole,
        DurationRole,
        ArtistRole,
        AlbumRole,
        SizeRole,
        DateModifiedRole,
        PathRole,
        IsRingtoneRole,
        IsNotificationRole,
        IsAlarmRole,
        IsCheckedRole,
        BitrateRole,
        DisplayNameToPinyinRole,
        ArtistToPinyinRole,
        CurrentPlayingRole,
        MusicHavePlayedTimeRole,
        MusicHavePlayedPercentRole,
        IsPlayingRole,
        CanPlayRole,
    };

    explicit AudioDataModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Not slots: the main window's relays and the player's play list.
    // Throws NoSuchSong for an id no row has.
    void setPlayProgress(const QString &id, const QString &time, double percent);
    void setPlayProgress(const QString &time, double percent);
    QList<playableSong> playableSongs() const;
    bool isLastSong(const QString &id) const;
    QList<AudioData> rows() const { return m_rows; }
    // The song after `id` by play mode, as [id, address]; two empty texts when there is none.
    // Throws NoSuchSong for an unknown id. Not a slot: the address carries the FTP password,
    // which the screens never see.
    QStringList getNextMusic(const QString &id, int mode = 9003);

public slots:
    // Rows in and out. A bad row or an unknown song changes nothing.
    void addAudioData(int row, const AudioData &data);
    void appendContactData(const AudioData &data);
    void deleteAudioData(const AudioData &data);
    void deleteAudioDataByIndex(int row);
    void deleteAudioDataById(const QString &id);
    void clear();

    int searchAudioData(const AudioData &data) const;
    int searchAudioDataById(const QString &id) const;
    bool haveThisAudioData(const AudioData &data) const;
    bool haveThisAudioDataById(const QString &id) const;

    int getCurrentMusicIndex() const { return m_current; }
    void setCurrentMusicIndex(int row) { m_current = row; }
    QString getMusicId(int row) const;
    QString getMusicPath(int row) const;
    QString getCurrentId() const;
    bool getMusicCurrentPlayState() const;
    bool isChecked(int row) const;

    // Replaces every row and sorts them by the pinyin of their titles.
    void setAudioDataModel(const QList<AudioData> &rows);
    void setAudioData(int row, const AudioData &data);
    void setAudioDataCheckState(int row, bool checked);
    void setAudioDataCheckStateById(const QString &id, bool checked);
    void setCurrentMusicPlay(const QString &id, bool playing);
    void setMusicPlayingByIndex(int row, bool playing = true);
    void setMusicPlayingByIndex() { setMusicPlayingByIndex(0, true); }
    void setMusicPlayingByCurrentId(const QString &id, bool playing);
    void refreashModel();
    void sortByArtist(bool ascending);
    void sortByName(bool ascending);
    void setAudioDataTotalChecked(bool checked);
    void setAudioDataCheckedByIndex(int row, bool checked);
    void setAudioDataSignalCheckedByIndex(int row, bool checked);
    QStringList getAllCheckedId() const;
    QStringList getAllCheckedPath() const;
    QStringList getAllPathAndFile() const;
    int getModelCount() const { return m_rows.size(); }

private:
    bool validRow(int row) const { return row >= 0 && row < m_rows.size(); }
    void changed(int row);
    // Throwing forms of the lookups, for the C++ callers.
    int rowOfOrThrow(const QString &id) const;

    QList<AudioData> m_rows;
    int m_current = 0;
};

Q_DECLARE_METATYPE(AudioData)
Q_DECLARE_METATYPE(playableSong)
