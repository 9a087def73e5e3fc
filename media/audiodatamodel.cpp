/*
 * Keeps the song list for the screens as a flat Qt list model, with songs looked up by row or id.
 * setAudioDataModel replaces and sorts the rows; other methods then find a row and edit it in
 * place. m_current is one row number shared by the whole model, which choosing, playing and
 * reporting progress all move. Row changes are wrapped in begin/end calls or followed by
 * changed(), since that is how views learn of them. Most lookups turn an unknown id into row -1,
 * which is ignored, but getNextMusic and setPlayProgress by id throw.
 */
#include "media/audiodatamodel.h"

#include "agent/request/ftpcredentials.h"
#include "core/phonestate.h"

#include <QTime>
#include <QVector>
#include <QRandomGenerator>

#include <algorithm>

// The check mark, play mark and played time are not taken from the item: they are state the model
// keeps per row.
AudioData::AudioData(const STUTASONGITEM &song)
    : audioId(song.id)
    , displayName(song.displayName)
    , title(song.title)
    , duration(song.duration)
    , artist(song.artist)
    , album(song.album)
    , size(song.size)
    , dateModified(song.dateModified)
    , path(song.path)
    , isRingtone(song.isRingtone)
    , isNotification(song.isNotification)
    , isAlarm(song.isAlarm)
    , bitrate(song.bitrate)
    , displayNameToPinyin(song.displayNameToPinyin)
    , artistToPinyin(song.artistToPinyin)
    , canPlay(song.canPlay)
{
}

bool isWavOrMp3Path(const QString &path)
{
    // Case does not matter: "/a/b.Mp3" gives "MP3". A path without a dot is compared whole.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = (dot < 0 ? path : path.mid(dot + 1)).toUpper();
    return extension == QLatin1String("WAV") || extension == QLatin1String("MP3");
}

// User and password are encoded so that an "@" or ":" in them cannot end their part early: "a@b"
// becomes "a%40b". The path must bring its own leading "/", as none is added after the port: "/my
// songs/a#1.mp3" becomes "/my%20songs/a%231.mp3".
QString songAddress(const QString &scheme, const QString &user, const QString &password, const QString &host,
                    const QString &path)
{
    // The path keeps its "/" separators; everything else that has a meaning in an address is encoded.
    const QByteArray keep("/");
    return scheme + QStringLiteral("://") + QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char(':')
           + QString::fromLatin1(QUrl::toPercentEncoding(password)) + QLatin1Char('@') + host
           + QStringLiteral(":2121") + QString::fromLatin1(QUrl::toPercentEncoding(path, keep));
}

AudioDataModel::AudioDataModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int AudioDataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant AudioDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return QVariant();
    const AudioData &d = m_rows.at(index.row());
    switch (role) {
    case AudioIdRole: return d.audioId;
    case DisplayNameRole: return d.displayName;
    case TitleRole: return d.title;
    case DurationRole: return d.duration;
    case ArtistRole: return d.artist;
    case AlbumRole: return d.album;
    case SizeRole: return d.size;
    case DateModifiedRole: return d.dateModified;
    case PathRole: return d.path;
    case IsRingtoneRole: return d.isRingtone;
    case IsNotificationRole: return d.isNotification;
    case IsAlarmRole: return d.isAlarm;
    case IsCheckedRole: return d.isChecked;
    case BitrateRole: return d.bitrate;
    case DisplayNameToPinyinRole: return d.displayNameToPinyin;
    case ArtistToPinyinRole: return d.artistToPinyin;
    // The same number for every row, not a flag: a row is the current one when its own index
    // equals it.
    case CurrentPlayingRole: return m_current;
    case MusicHavePlayedTimeRole: return d.musicHavePlayedTime;
    case MusicHavePlayedPercentRole: return d.musicHavePlayedPercent;
    case IsPlayingRole: return d.isPlaying;
    case CanPlayRole: return d.canPlay;
    default: return QVariant();
    }
}

QHash<int, QByteArray> AudioDataModel::roleNames() const
{
    // "sisplayName" is the name the screens bind to.
    return {{AudioIdRole, "audioId"},
            {DisplayNameRole, "sisplayName"},
            {TitleRole, "title"},
            {DurationRole, "duration"},
            {ArtistRole, "artist"},
            {AlbumRole, "album"},
            {SizeRole, "size"},
            {DateModifiedRole, "dateModified"},
            {PathRole, "path"},
            {IsRingtoneRole, "isRingtone"},
            {IsNotificationRole, "isNotification"},
            {IsAlarmRole, "isAlarm"},
            {IsCheckedRole, "isChecked"},
            {BitrateRole, "bitrate"},
            {DisplayNameToPinyinRole, "displayNameToPinyin"},
            {ArtistToPinyinRole, "artistToPinyin"},
            {CurrentPlayingRole, "currentPlaying"},
            {MusicHavePlayedTimeRole, "musicHavePlayedTime"},
            {MusicHavePlayedPercentRole, "musicHavePlayedPercent"},
            {IsPlayingRole, "isPlaying"},
            {CanPlayRole, "canPlay"}};
}

// Without a list of roles, dataChanged stands for every role of the row.
void AudioDataModel::changed(int row)
{
    if (validRow(row))
        emit dataChanged(index(row), index(row));
}

// NoSuchSong is not caught in getNextMusic or setPlayProgress, so their callers must be ready for
// it.
int AudioDataModel::rowOfOrThrow(const QString &id) const
{
    const int row = searchAudioDataById(id);
    if (row < 0)
        throw NoSuchSong;
    return row;
}

// --- rows in and out ---------------------------------------------------------------------------

void AudioDataModel::addAudioData(int row, const AudioData &data)
{
    if (row < 0 || row > m_rows.size())
        return;
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, data);
    endInsertRows();
}

void AudioDataModel::appendContactData(const AudioData &data)
{
    addAudioData(m_rows.size(), data);
}

void AudioDataModel::deleteAudioData(const AudioData &data)
{
    deleteAudioDataByIndex(searchAudioData(data));
}

void AudioDataModel::deleteAudioDataByIndex(int row)
{
    if (!validRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void AudioDataModel::deleteAudioDataById(const QString &id)
{
    deleteAudioDataByIndex(searchAudioDataById(id));
}

void AudioDataModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int AudioDataModel::searchAudioData(const AudioData &data) const
{
    return m_rows.indexOf(data);
}

// With a repeated id the first row wins; the lookups, edits and removals by id all inherit this.
int AudioDataModel::searchAudioDataById(const QString &id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).audioId == id)
            return row;
    }
    return -1;
}

bool AudioDataModel::haveThisAudioData(const AudioData &data) const
{
    return searchAudioData(data) >= 0;
}

bool AudioDataModel::haveThisAudioDataById(const QString &id) const
{
    return searchAudioDataById(id) >= 0;
}

// --- reading -------------------------------------------------------------------------------------

QString AudioDataModel::getMusicId(int row) const
{
    return validRow(row) ? m_rows.at(row).audioId : QString();
}

QString AudioDataModel::getMusicPath(int row) const
{
    return validRow(row) ? m_rows.at(row).path : QString();
}

// Makes the chosen song current and the only checked row, and returns its id and FTP address. With
// 3 rows and the id in row 2, mode 9003 returns two empty strings, 9005 goes to row 0 and 9006
// stays at 2. A mode not listed keeps m_current as it was.
QStringList AudioDataModel::getNextMusic(const QString &id, int mode)
{
    // A row found here also proves that the list is not empty, so the random bound below is above
    // 0.
    const int from = rowOfOrThrow(id);
    const int last = m_rows.size() - 1;
    switch (mode) {
    case 9003:
        if (from == last) {
            changed(from);
            return {QString(), QString()};
        }
        m_current = from + 1;
        break;
    case 9004: {
        const QTime now = QTime::currentTime();
        // The seed is the time within the minute: 12 s and 345 ms give 12345. The draw runs from 0
        // to size - 1 and may hit the same song again.
        QRandomGenerator random(quint32(now.second() * 1000 + now.msec()));
        m_current = int(random.bounded(quint32(m_rows.size())));
        break;
    }
    case 9005:
        m_current = from == last ? 0 : from + 1;
        break;
    case 9006:
        m_current = from;
        break;
    default:
        break;
    }
    if (!validRow(m_current)) {
        changed(from);
        return {QString(), QString()};
    }
    setAudioDataSignalCheckedByIndex(m_current, true);
    const AudioData &next = m_rows.at(m_current);
    // Built before the signals below go out, because next is a reference into m_rows and a slot
    // may change the rows.
    const QStringList result{next.audioId, songAddress(QStringLiteral("FTP"), ftpUser(), ftpPassword(),
                                                       agentHost(), next.path)};
    changed(from);
    changed(m_current);
    return result;
}

// Answers the word "error", not an empty string, when there is no current row; callers must test
// for it.
QString AudioDataModel::getCurrentId() const
{
    return validRow(m_current) ? m_rows.at(m_current).audioId : QStringLiteral("error");
}

bool AudioDataModel::getMusicCurrentPlayState() const
{
    return validRow(m_current) && m_rows.at(m_current).isPlaying;
}

bool AudioDataModel::isChecked(int row) const
{
    return validRow(row) && m_rows.at(row).isChecked;
}

QStringList AudioDataModel::getAllCheckedId() const
{
    QStringList ids;
    for (const AudioData &d : m_rows) {
        if (d.isChecked)
            ids << d.audioId;
    }
    return ids;
}

QStringList AudioDataModel::getAllCheckedPath() const
{
    QStringList paths;
    for (const AudioData &d : m_rows) {
        if (d.isChecked)
            paths << d.path;
    }
    return paths;
}

// A flat list of pairs from the checked rows: path, name, path, name. Two checked songs give four
// entries.
QStringList AudioDataModel::getAllPathAndFile() const
{
    QStringList pairs;
    for (const AudioData &d : m_rows) {
        if (d.isChecked)
            pairs << d.path << d.displayName;
    }
    return pairs;
}

// Songs that cannot play are left out, so entries here can differ from model rows: with row 0
// unplayable, row 1 becomes entry 0.
QList<playableSong> AudioDataModel::playableSongs() const
{
    QList<playableSong> songs;
    for (const AudioData &d : m_rows) {
        if (d.canPlay)
            songs << playableSong{d.audioId, d.path, isWavOrMp3Path(d.path)};
    }
    return songs;
}

bool AudioDataModel::isLastSong(const QString &id) const
{
    return !m_rows.isEmpty() && m_rows.last().audioId == id;
}

// --- changing ------------------------------------------------------------------------------------

namespace {
// Songs compare on lower-cased keys, in code-unit order; each key is lowered once per sort.
template<typename Key>
void sortByKey(QList<AudioData> &rows, Key key, bool ascending)
{
    // Keys paired with their old rows are sorted, not whole songs. "b" and "A" become ("b", 0) and
    // ("a", 1), so ascending order takes row 1 first.
    QVector<QPair<QString, int>> keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        keys.append({key(rows.at(i)).toLower(), i});
    std::sort(keys.begin(), keys.end(), [ascending](const QPair<QString, int> &a, const QPair<QString, int> &b) {
        // Descending swaps the operands instead of negating "<", since std::sort needs equal keys
        // to compare false both ways. Songs with equal keys come out in no set order.
        return ascending ? a.first < b.first : b.first < a.first;
    });
    QList<AudioData> sorted;
    sorted.reserve(rows.size());
    for (const auto &k : keys)
        sorted.append(rows.at(k.second));
    rows.swap(sorted);
}
} // namespace

// Sorting inside the reset means views see only the sorted rows. m_current returns to 0, which is
// no valid row when the list is empty.
void AudioDataModel::setAudioDataModel(const QList<AudioData> &rows)
{
    beginResetModel();
    m_rows = rows;
    m_current = 0;
    sortByKey(m_rows, [](const AudioData &d) { return d.displayNameToPinyin; }, true);
    endResetModel();
}

void AudioDataModel::sortByArtist(bool ascending)
{
    beginResetModel();
    sortByKey(m_rows, [](const AudioData &d) { return d.artist; }, ascending);
    endResetModel();
}

void AudioDataModel::sortByName(bool ascending)
{
    beginResetModel();
    sortByKey(m_rows, [](const AudioData &d) { return d.displayNameToPinyin; }, ascending);
    endResetModel();
}

// A reset with no change in it makes the views read every row again.
void AudioDataModel::refreashModel()
{
    beginResetModel();
    endResetModel();
}

void AudioDataModel::setAudioData(int row, const AudioData &data)
{
    if (!validRow(row))
        return;
    m_rows[row] = data;
    changed(row);
}

// A state that is already set sends no signal, unlike in setAudioDataCheckedByIndex.
void AudioDataModel::setAudioDataCheckState(int row, bool checked)
{
    if (!validRow(row) || m_rows.at(row).isChecked == checked)
        return;
    m_rows[row].isChecked = checked;
    changed(row);
}

void AudioDataModel::setAudioDataCheckStateById(const QString &id, bool checked)
{
    setAudioDataCheckState(searchAudioDataById(id), checked);
}

// Moves only the current row; the isPlaying marks are left to setMusicPlayingByIndex.
void AudioDataModel::setCurrentMusicPlay(const QString &id, bool)
{
    const int row = searchAudioDataById(id);
    if (row < 0)
        return;
    m_current = row;
    changed(row);
}

// A row out of range returns before anything is cleared, so the song marked until then stays
// marked. Otherwise old marks go first, which leaves at most one row playing. The row becomes
// current and the only checked one even when playing is false.
void AudioDataModel::setMusicPlayingByIndex(int row, bool playing)
{
    if (!validRow(row))
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).isPlaying) {
            m_rows[i].isPlaying = false;
            changed(i);
        }
    }
    m_rows[row].isPlaying = playing;
    m_current = row;
    setAudioDataSignalCheckedByIndex(row, true);
    changed(row);
}

void AudioDataModel::setMusicPlayingByCurrentId(const QString &id, bool playing)
{
    setMusicPlayingByIndex(searchAudioDataById(id), playing);
}

// One reset takes the place of a signal per row.
void AudioDataModel::setAudioDataTotalChecked(bool checked)
{
    beginResetModel();
    for (AudioData &d : m_rows)
        d.isChecked = checked;
    endResetModel();
}

void AudioDataModel::setAudioDataCheckedByIndex(int row, bool checked)
{
    if (!validRow(row))
        return;
    m_rows[row].isChecked = checked;
    changed(row);
}

// Clears the old check marks first, so this row ends as the only checked one, or none is checked
// when the flag is false.
void AudioDataModel::setAudioDataSignalCheckedByIndex(int row, bool checked)
{
    if (!validRow(row))
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).isChecked) {
            m_rows[i].isChecked = false;
            changed(i);
        }
    }
    m_rows[row].isChecked = checked;
    changed(row);
}

// Also makes the found row current, so the overload without an id then writes to the same song.
void AudioDataModel::setPlayProgress(const QString &id, const QString &time, double percent)
{
    const int row = rowOfOrThrow(id);
    m_current = row;
    m_rows[row].musicHavePlayedPercent = percent;
    m_rows[row].musicHavePlayedTime = time;
    changed(row);
}

// Unlike the overload with an id, this one quietly does nothing when there is no current row.
void AudioDataModel::setPlayProgress(const QString &time, double percent)
{
    if (!validRow(m_current))
        return;
    m_rows[m_current].musicHavePlayedPercent = percent;
    m_rows[m_current].musicHavePlayedTime = time;
    changed(m_current);
}
