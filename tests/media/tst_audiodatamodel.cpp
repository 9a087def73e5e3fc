// The song list model: rows, sorting, the current row, the play list and the next song's address.
#include "agent/reply/resultstores.h"
#include "agent/request/ftpcredentials.h"
#include "core/phonestate.h"
#include "media/audiodatamodel.h"

#include <QSignalSpy>
#include <QtTest>

// Each test builds its own model, so the order of the tests does not matter. Rows are addressed in
// sorted order, not in the order in which the songs were handed in.
class AudioDataModelTest : public QObject
{
    Q_OBJECT
private slots:
    void emptyModelAnswersQuietly();
    void sortsByPinyinOnReplace();
    void sortDirections_data();
    void sortDirections();
    void nextSongByMode_data();
    void nextSongByMode();
    void nextSongAddressEncodesEachPart_data();
    void nextSongAddressEncodesEachPart();
    void playListTakesPlayableRows_data();
    void playListTakesPlayableRows();
    void checkStateSameValueEmitsNothing();
    void playingMarkFollowsTheCurrentSong();
    void progressOfAnUnknownSongThrows();
    void slotsNeverThrow();
};

namespace {

// The pinyin text serves as title and as sort key. Without a path the song gets one made from its
// id, for example "/sdcard/music/1.mp3" for "1", and the address and path checks rely on this
// form.
AudioData song(const QString &id, const QString &pinyin, const QString &artist = QString(),
               const QString &path = QString(), bool canPlay = true)
{
    AudioData d;
    d.audioId = id;
    d.title = pinyin;
    d.displayNameToPinyin = pinyin;
    d.artist = artist;
    d.path = path.isEmpty() ? QStringLiteral("/sdcard/music/") + id + QStringLiteral(".mp3") : path;
    d.canPlay = canPlay;
    return d;
}

// Reads the ids row by row through the model's public calls, so the result shows the order that a
// view would see.
QStringList ids(const AudioDataModel &model)
{
    QStringList out;
    for (int row = 0; row < model.getModelCount(); ++row)
        out << model.getMusicId(row);
    return out;
}

} // namespace

void AudioDataModelTest::emptyModelAnswersQuietly()
{
    AudioDataModel model;
    QCOMPARE(model.getModelCount(), 0);
    // With no current song the id is the word "error", not an empty string, so callers have to
    // compare with it.
    QCOMPARE(model.getCurrentId(), QStringLiteral("error"));
    QVERIFY(!model.getMusicCurrentPlayState());
    QVERIFY(model.playableSongs().isEmpty());
    // An empty model gives an invalid index for row 0, and data() answers it with an invalid
    // QVariant.
    QVERIFY(!model.data(model.index(0), AudioDataModel::AudioIdRole).isValid());
    QVERIFY(AudioData().canPlay);
    QCOMPARE(AudioData().musicHavePlayedTime, QStringLiteral("00:00"));

    model.setAudioDataModel({song("1", "b")});
    // The row just past the end, and a role no row has.
    QVERIFY(!model.data(model.index(1), AudioDataModel::AudioIdRole).isValid());
    QVERIFY(!model.data(model.index(0), 999).isValid());
    // QML delegates reach a value through its role name, so the name behind number 233 is pinned
    // letter by letter.
    QCOMPARE(model.roleNames().value(233), QByteArray("sisplayName"));
}

void AudioDataModelTest::sortsByPinyinOnReplace()
{
    AudioDataModel model;
    // Set to a row other than 0 beforehand, so that the last check shows the current row being
    // reset when the list is replaced.
    model.setCurrentMusicIndex(2);
    model.setAudioDataModel({song("1", "Zhong"), song("2", "ai"), song("3", "Ma"), song("4", "bei")});
    // The order ai, bei, Ma, Zhong ignores case; a comparison by character code would put the
    // capitals first and give 3, 1, 2, 4.
    QCOMPARE(ids(model), (QStringList{"2", "4", "3", "1"}));
    QCOMPARE(model.getCurrentMusicIndex(), 0);
}

// Ascending by name is missing here because setAudioDataModel() already sorts that way. The
// artists mix upper and lower case, so alpha, Beta, Gamma, zed also shows that case is ignored.
void AudioDataModelTest::sortDirections_data()
{
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("name descending") << true << false << QStringList{"1", "3", "4", "2"};
    QTest::newRow("artist ascending") << false << true << QStringList{"3", "1", "4", "2"};
    QTest::newRow("artist descending") << false << false << QStringList{"2", "4", "1", "3"};
}

void AudioDataModelTest::sortDirections()
{
    QFETCH(bool, byName);
    QFETCH(bool, ascending);
    QFETCH(QStringList, expected);
    AudioDataModel model;
    model.setAudioDataModel({song("1", "zhong", "Beta"), song("2", "ai", "zed"), song("3", "ma", "alpha"),
                             song("4", "bei", "Gamma")});
    if (byName)
        model.sortByName(ascending);
    else
        model.sortByArtist(ascending);
    QCOMPARE(ids(model), expected);
}

// The songs a, b and c are rows 0 to 2, and the current row is set to 1 before each call. The step
// starts from the id passed in, not from the current row: from "c" in mode 9003 there is no next
// song, although row 1 has one after it.
void AudioDataModelTest::nextSongByMode_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("next");
    QTest::addColumn<int>("current");
    QTest::newRow("order middle") << "b" << 9003 << "c" << 2;
    QTest::newRow("order last") << "c" << 9003 << "" << 1;   // current row untouched
    QTest::newRow("loop last wraps") << "c" << 9005 << "a" << 0;
    QTest::newRow("single repeats") << "b" << 9006 << "b" << 1;
    QTest::newRow("other mode keeps the current row") << "a" << 42 << "b" << 1;
}

void AudioDataModelTest::nextSongByMode()
{
    QFETCH(QString, from);
    QFETCH(int, mode);
    QFETCH(QString, next);
    QFETCH(int, current);
    setAgentHost(QStringLiteral("127.0.0.1"));
    AudioDataModel model;
    model.setAudioDataModel({song("a", "a"), song("b", "b"), song("c", "c")});
    model.setCurrentMusicIndex(1);
    // The answer holds two strings, the id and the address of the next song. At the end of the
    // list both are empty, so the size is 2 either way.
    const QStringList answer = model.getNextMusic(from, mode);
    QCOMPARE(answer.size(), 2);
    QCOMPARE(answer.at(0), next);
    QCOMPARE(model.getCurrentMusicIndex(), current);
    if (!next.isEmpty()) {
        QVERIFY(answer.at(1).startsWith(QStringLiteral("FTP://")));
        // The host comes from setAgentHost(). The user name and password before the @ are left out
        // of the comparison.
        QVERIFY(answer.at(1).endsWith(QStringLiteral("@127.0.0.1:2121/sdcard/music/") + next + QStringLiteral(".mp3")));
        // Moving on also moves the check mark: the next song is the only one checked.
        QCOMPARE(model.getAllCheckedId(), QStringList{next});
    } else {
        QVERIFY(answer.at(1).isEmpty());
    }
    // An id that is not in the list throws, so callers have to catch it or check with
    // haveThisAudioDataById() first.
    QVERIFY_EXCEPTION_THROWN(model.getNextMusic(QStringLiteral("nope")), AudioDataModel::ExcptionCallog);
}

// Without encoding, an @ or colon in the password would shift where the host begins, a # would
// start a fragment and a ? a query, and the path would be cut there. The slashes between folders
// stay as they are.
void AudioDataModelTest::nextSongAddressEncodesEachPart_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << "pw" << "/sdcard/a.mp3" << "ftp://u:pw@h:2121/sdcard/a.mp3";
    QTest::newRow("at sign and colon in the password") << "p@s:s" << "/a.mp3" << "ftp://u:p%40s%3As@h:2121/a.mp3";
    QTest::newRow("hash, question mark, percent and blank") << "pw" << "/m/a #1?%.mp3"
                                                             << "ftp://u:pw@h:2121/m/a%20%231%3F%25.mp3";
    // Each Chinese character becomes the three bytes of its UTF-8 form, so two characters give six
    // percent groups.
    QTest::newRow("chinese") << "pw" << "/音乐.mp3" << "ftp://u:pw@h:2121/%E9%9F%B3%E4%B9%90.mp3";
}

void AudioDataModelTest::nextSongAddressEncodesEachPart()
{
    QFETCH(QString, password);
    QFETCH(QString, path);
    QFETCH(QString, address);
    const QString built = songAddress(QStringLiteral("ftp"), QStringLiteral("u"), password, QStringLiteral("h"), path);
    QCOMPARE(built, address);
    // What it names survives a reading back.
    const QUrl url(built);
    QCOMPARE(url.password(), password);
    QCOMPARE(url.path(), path);
}

// Whether a row enters the list depends on canPlay alone; the file ending only sets the flag
// isWavOrMp3. An ogg file is therefore listed, with the flag false.
void AudioDataModelTest::playListTakesPlayableRows_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("canPlay");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("wavOrMp3");
    QTest::newRow("mp3") << "/m/a.mp3" << true << 1 << true;
    QTest::newRow("upper-case wav") << "/m/a.WAV" << true << 1 << true;
    QTest::newRow("ogg") << "/m/a.ogg" << true << 1 << false;
    // Without a dot the whole path is taken as the ending: "/m/mp3" is not "mp3", while the bare
    // path "wav" in the next row matches.
    QTest::newRow("no dot") << "/m/mp3" << true << 1 << false;
    QTest::newRow("no dot, the whole path") << "wav" << true << 1 << true;
    QTest::newRow("not playable") << "/m/a.wma" << false << 0 << false;
}

void AudioDataModelTest::playListTakesPlayableRows()
{
    QFETCH(QString, path);
    QFETCH(bool, canPlay);
    QFETCH(int, entries);
    QFETCH(bool, wavOrMp3);
    AudioDataModel model;
    model.setAudioDataModel({song("1", "a", QString(), path, canPlay)});
    const QList<playableSong> list = model.playableSongs();
    QCOMPARE(list.size(), entries);
    if (entries) {
        QCOMPARE(list.at(0).path, path);
        QCOMPARE(list.at(0).isWavOrMp3, wavOrMp3);
    }
}

void AudioDataModelTest::checkStateSameValueEmitsNothing()
{
    AudioDataModel model;
    model.setAudioDataModel({song("1", "a"), song("2", "b")});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The song is unchecked from the start, so this sets the value it already has and views are
    // not told to redraw.
    model.setAudioDataCheckState(0, false);
    QCOMPARE(changed.count(), 0);
    model.setAudioDataCheckState(0, true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model.getAllCheckedPath(), QStringList{"/sdcard/music/1.mp3"});
}

void AudioDataModelTest::playingMarkFollowsTheCurrentSong()
{
    AudioDataModel model;
    model.setAudioDataModel({song("1", "a"), song("2", "b"), song("3", "c")});
    // Sets up two things that the call for song 2 has to clear: the playing mark on row 0 and the
    // check mark on row 2.
    model.setMusicPlayingByCurrentId(QStringLiteral("1"), true);
    model.setAudioDataCheckedByIndex(2, true);
    // Even with false the song becomes the current one and the only one checked; false just means
    // that no row is shown as playing.
    model.setMusicPlayingByCurrentId(QStringLiteral("2"), false);
    for (int row = 0; row < 3; ++row)
        QVERIFY(!model.data(model.index(row), AudioDataModel::IsPlayingRole).toBool());
    QCOMPARE(model.getCurrentId(), QStringLiteral("2"));
    QCOMPARE(model.getAllCheckedId(), QStringList{"2"});
    model.setMusicPlayingByCurrentId(QStringLiteral("3"), true);
    QVERIFY(model.getMusicCurrentPlayState());
    // Asked at row 0, the role answers 2, the row of the current song, so a delegate can compare
    // it with its own row.
    QCOMPARE(model.data(model.index(0), AudioDataModel::CurrentPlayingRole).toInt(), 2);
}

void AudioDataModelTest::progressOfAnUnknownSongThrows()
{
    AudioDataModel model;
    model.setAudioDataModel({song("1", "a"), song("2", "b")});
    // Reporting progress also makes that song the current one, which is why the index is 1
    // afterwards.
    model.setPlayProgress(QStringLiteral("2"), QStringLiteral("01:02"), 0.5);
    QCOMPARE(model.getCurrentMusicIndex(), 1);
    QCOMPARE(model.data(model.index(1), AudioDataModel::MusicHavePlayedTimeRole).toString(), QStringLiteral("01:02"));
    QCOMPARE(model.data(model.index(1), AudioDataModel::MusicHavePlayedPercentRole).toDouble(), 0.5);
    QVERIFY_EXCEPTION_THROWN(model.setPlayProgress(QStringLiteral("9"), QStringLiteral("00:01"), 0.1),
                             AudioDataModel::ExcptionCallog);
    // The failed call must not have moved the current row.
    QCOMPARE(model.getCurrentMusicIndex(), 1);
}

void AudioDataModelTest::slotsNeverThrow()
{
    // The screens call these by name; a throw through the QML engine would end the program.
    AudioDataModel model;
    model.setAudioDataModel({song("1", "a")});
    // With one song in the list the valid positions for an insertion are 0 and 1, so 5 and -1 are
    // ignored.
    model.addAudioData(5, song("x", "x"));
    model.addAudioData(-1, song("x", "x"));
    model.deleteAudioDataByIndex(3);
    model.deleteAudioDataById(QStringLiteral("nope"));
    model.setAudioDataCheckStateById(QStringLiteral("nope"), true);
    model.setMusicPlayingByIndex(7, true);
    model.setAudioDataSignalCheckedByIndex(-1, true);
    model.setCurrentMusicPlay(QStringLiteral("nope"), true);
    QCOMPARE(ids(model), QStringList{"1"});
    QVERIFY(model.haveThisAudioDataById(QStringLiteral("1")));
    QVERIFY(!model.haveThisAudioDataById(QStringLiteral("nope")));
    // A position equal to the row count is valid and appends.
    model.addAudioData(1, song("2", "b"));
    QCOMPARE(ids(model), (QStringList{"1", "2"}));
    QVERIFY(model.isLastSong(QStringLiteral("2")));
}

// The model and its signals need no window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(AudioDataModelTest)
#include "tst_audiodatamodel.moc"
