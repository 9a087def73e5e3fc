// Music end to end through the main window: the song list from the phone's reply, real playback
// with Phonon of songs served by a real FTP server, next/previous by mode, damaged files, and the
// delete of the song playing through the fake agent.
#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "app/appstartup.h"
#include "app/marlo.h"
#include "app/mentions.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "ftpserverprocess.h"
#include "media/apiaudioplayer.h"
#include "media/audiodatamodel.h"
#include "media/phononbackend.h"
#include "qmlerrors.h"
#include "tonewav.h"

#include <QDataStream>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtTest>

#include <cmath>

using namespace CommandCode;

using testsupport::toneWav;

namespace {

// One signal from the window. Both signals carry the same three values, so response tells
// signalResponseDataReady (true) from signalNotifyUI (false), and a single list can keep the order
// in which they came.
struct Note
{
    bool response;
    bool error;
    int code;
    QStringList data;
};

} // namespace

// Runs the real window and player against a local FTP server and a fake agent. The test functions
// share these and depend on their declared order: the list test loads the four songs that the
// playback and delete tests use, and the successful delete removes song "2" for good. Moving or
// running one alone can therefore break it.
class MusicRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listFillsInPinyinOrder();
    void wavPlaysPausesAndResumes();
    void nextOnTheLastSongByMode();
    void damagedFilesEndStoppedWithTheTip_data();
    void damagedFilesEndStoppedWithTheTip();
    void unreachableSongSaysSoAndPlaysOnTheNextTry();
    void deletingThePlayingSongStopsItFirst();
    void failedDeleteGivesOnlyTheErrorResponse();
    void exportThroughTheWindow();
    void cancelledExportSendsNoFinalNotice();

private:
    // Rows follow the sorted list, not the ids, so each lookup goes through the model.
    int rowOf(const QString &id) const { return m_songs->searchAudioDataById(id); }
    // Reads the flag the list shows, not the player's state; tests check the two separately
    // because the row can change before the backend does.
    bool isPlaying(const QString &id) const
    {
        return m_songs->data(m_songs->index(rowOf(id)), AudioDataModel::IsPlayingRole).toBool();
    }
    QList<Note> notesOf(int code, bool response) const;

    // Members are destroyed in reverse order, so the test environment outlives the FTP server and
    // the agent declared after it.
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    std::unique_ptr<testsupport::FtpServerProcess> m_ftp;
    FakePhoneAgent m_agent;
    // Deleted in cleanupTestCase. The model is found among its children and the player is
    // borrowed; neither is deleted separately here.
    MARLO *m_window = nullptr;
    AudioDataModel *m_songs = nullptr;
    ApiAudioPlayer *m_player = nullptr;
    QList<Note> m_notes;
};

// Filters by code and by signal, keeping arrival order. The signal matters because a notice and a
// response may share one code, as TRADE_AUDIO_EXPORT does.
QList<Note> MusicRoadTest::notesOf(int code, bool response) const
{
    QList<Note> out;
    for (const Note &note : m_notes) {
        if (note.code == code && note.response == response)
            out << note;
    }
    return out;
}

void MusicRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>();
    m_ftp = std::make_unique<testsupport::FtpServerProcess>();
    QVERIFY(m_ftp->port() != 0);
    const QString music = m_ftp->sdcard() + QStringLiteral("/music");
    QVERIFY(QDir().mkpath(music));
    // The names are chosen for their awkward characters: a space here, and a '#' and a Chinese
    // character in the mp3 below. In a URL an unescaped '#' would start the fragment and cut the
    // path short.
    QVERIFY(testsupport::FtpServerProcess::writeFile(music + QStringLiteral("/zebra tone.wav"), toneWav(3)));
    // An mp3 made by Debian's encoder, one cut short to its first bytes, and noise named .mp3.
    const QString wav = m_env->home() + QStringLiteral("/tone.wav");
    // The source wav lies in the home folder, outside the served music folder.
    QVERIFY(testsupport::FtpServerProcess::writeFile(wav, toneWav(2, 22050)));
    const QString mp3 = music + QStringLiteral("/阿 song #1.mp3");
    // QProcess::execute returns a negative value if lame cannot be started, so a machine without
    // it fails here and not in a later playback test.
    QCOMPARE(QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3}), 0);
    QFile whole(mp3);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QVERIFY(testsupport::FtpServerProcess::writeFile(music + QStringLiteral("/moon.mp3"), whole.read(100)));
    // The noise is the same on every run. The remainder keeps each byte within 0 to 250 (the first
    // two are 13 and 151), so 0xFF, with which an MPEG audio frame header starts, never occurs.
    QByteArray noise;
    for (int i = 0; i < 40000; ++i)
        noise.append(char((i * 7919 + 13) % 251));
    QVERIFY(testsupport::FtpServerProcess::writeFile(music + QStringLiteral("/noise.mp3"), noise));

    QVERIFY(m_agent.listen() != 0);
    // The agent picks its port in listen(), so the setting can only be written after that.
    QCOMPARE(SetSysCfgString("SYSTEM", "SYSINFO", "PORTCLIENT", QString::number(m_agent.port())), 0);
    QCOMPARE(WriteSysCfg(), 0);
    // The FTP login of the test server joins the settings.
    QFile config(QString::fromLocal8Bit(qgetenv("APP_MARLO_CFG_FILE")));
    // Appended after WriteSysCfg has written the file, and closed before ReadSysCfg so that the
    // buffered lines are on disk when it is read again.
    QVERIFY(config.open(QIODevice::Append));
    config.write(QByteArray("FTPUSER = ") + testsupport::FtpServerProcess::user + "\nFTPPASSWORD = "
                 + testsupport::FtpServerProcess::password + "\n");
    config.close();
    QCOMPARE(ReadSysCfg(), int(SysCfgOk));
    QCOMPARE(loadSysCfgValues(), 0);

    installShellSeams();
    // Set before the first call of instance(), so the window starts out with the test's folder.
    MARLO::setApplicationFolder(m_env->home());
    m_window = MARLO::instance();
    m_songs = m_window->findChild<AudioDataModel *>();
    m_player = ApiAudioPlayer::existing();
    QVERIFY(m_songs && m_player);
    m_player->setFtpPort(m_ftp->port());
    // Bounds how long a song may take to open. The failure tests wait for this limit plus 3000 ms,
    // here 7000 ms in all.
    m_player->setOpenTimeLimit(4000);
    // Both signals go into m_notes, which lets a test compare the position of a notice with that
    // of a response.
    connect(m_window, &MARLO::signalNotifyUI, this,
            [this](bool error, int code, const QStringList &data) { m_notes << Note{false, error, code, data}; });
    connect(m_window, &MARLO::signalResponseDataReady, this,
            [this](bool error, int code, const QStringList &data) { m_notes << Note{true, error, code, data}; });

    // The phone: selected, its agent on the fake, its FTP server confirmed.
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = QStringLiteral("SERIAL-1");
    setCurrentDevice(phone);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = m_agent.port();
    ftpReady = true;
}

void MusicRoadTest::cleanupTestCase()
{
    // The player may still hold a song from the last playback test, so it is cleared while the
    // window exists. The pointer is null if the setup stopped early.
    if (m_player)
        m_player->PlayClear();
    delete m_window;
}

// Also loads the songs for the tests that follow: the reply fills songsById, and the query then
// brings them into the model and the play list.
void MusicRoadTest::listFillsInPinyinOrder()
{
    // The agent's song list as it answers "audio_data" (escaped as the agent sends it).
    parseAudioDataReply(QString::fromUtf8(fakeagent::escape(QStringLiteral(
        R"([{"id":"1","displayName":"zebra tone.wav","title":"Zebra","duration":"3000","artist":"x","album":"a","size":"48044","dateModified":"1","path":"/sdcard/music/zebra tone.wav"},)"
        R"({"id":"2","displayName":"阿 song #1.mp3","title":"阿","duration":"2000","artist":"y","album":"a","size":"9000","dateModified":"1","path":"/sdcard/music/阿 song #1.mp3"},)"
        R"({"id":"3","displayName":"moon.mp3","title":"Moon","duration":"1000","artist":"z","album":"a","size":"300","dateModified":"1","path":"/sdcard/music/moon.mp3"},)"
        R"({"id":"4","displayName":"noise.mp3","title":"Noise","duration":"1000","artist":"z","album":"a","size":"40000","dateModified":"1","path":"/sdcard/music/noise.mp3"}])").toUtf8()) + '$'));
    QCOMPARE(songsById.snapshot().size(), 4);
    m_window->requestData(QUERY_LOACAL_ADUIO_TOTAL, {QString()});
    QCOMPARE(m_songs->getModelCount(), 4);
    QStringList order;
    for (int row = 0; row < 4; ++row)
        order << m_songs->getMusicId(row);
    // 阿 is read "a", so song "2" comes before Moon, Noise and Zebra. Sorted by code point it would
    // come last, after the Latin titles.
    QCOMPARE(order, (QStringList{"2", "3", "4", "1"}));
    QCOMPARE(m_player->playList().size(), 4);
}

void MusicRoadTest::wavPlaysPausesAndResumes()
{
    // The cast proves that the real Phonon backend is in use, so the states awaited below come
    // from actual playback.
    auto *backend = qobject_cast<PhononAudioBackend *>(m_player->backend());
    QVERIFY(backend);
    // The same request serves three ends: it starts the song, pauses it when it is playing and
    // resumes it when it is paused. The row changes at once, while the backend follows later and
    // has to be awaited.
    m_window->requestData(MEDIA_AUDIO_PLAY, {QStringLiteral("1")});
    QVERIFY(isPlaying(QStringLiteral("1")));
    QTRY_COMPARE_WITH_TIMEOUT(int(backend->state()), int(AudioBackend::Playing), 5000);
    // Progress ticks reach the row.
    QTRY_VERIFY_WITH_TIMEOUT(m_songs->data(m_songs->index(rowOf("1")), AudioDataModel::MusicHavePlayedPercentRole).toDouble() > 0.0, 4000);
    m_window->requestData(MEDIA_AUDIO_PLAY, {QStringLiteral("1")});
    QVERIFY(!isPlaying(QStringLiteral("1")));
    QTRY_COMPARE_WITH_TIMEOUT(int(backend->state()), int(AudioBackend::Paused), 3000);
    m_window->requestData(MEDIA_AUDIO_PLAY, {QStringLiteral("1")});
    QVERIFY(isPlaying(QStringLiteral("1")));
    QTRY_COMPARE_WITH_TIMEOUT(int(backend->state()), int(AudioBackend::Playing), 3000);
    // The song plays to its end: the row no longer shows it playing.
    QTRY_VERIFY_WITH_TIMEOUT(!isPlaying(QStringLiteral("1")), 8000);
    // playState is 1 once a song has stopped, both here at its end and after a failed open.
    QCOMPARE(m_player->playState(), 1);
}

void MusicRoadTest::nextOnTheLastSongByMode()
{
    // "1" is the last row; order mode leaves it, loop mode wraps to the first.
    m_window->requestData(MEDIA_PLAY_TYPE_CHANGE, {QStringLiteral("9003")});
    m_window->requestData(MEDIA_AUDIO_PLAY, {QStringLiteral("1")});
    QVERIFY(isPlaying(QStringLiteral("1")));
    // In mode 9003 there is no row after the last, so the current song stays "1".
    m_window->requestData(MEDIA_AUDIO_PLAY_NEXT, {});
    QCOMPARE(m_player->currentId(), QStringLiteral("1"));
    m_window->requestData(MEDIA_PLAY_TYPE_CHANGE, {QStringLiteral("9005")});
    // In mode 9005 next goes from row 3 back to row 0, which holds id "2" in the sorted list.
    m_window->requestData(MEDIA_AUDIO_PLAY_NEXT, {});
    QCOMPARE(m_player->currentId(), QStringLiteral("2"));
    QVERIFY(isPlaying(QStringLiteral("2")));
    QVERIFY(!isPlaying(QStringLiteral("1")));
    auto *backend = m_player->backend();
    QTRY_COMPARE_WITH_TIMEOUT(int(backend->state()), int(AudioBackend::Playing), 5000);
    // The player is shared, so the mode is put back for the tests that follow.
    m_window->requestData(MEDIA_PLAY_TYPE_CHANGE, {QStringLiteral("9003")});
}

void MusicRoadTest::damagedFilesEndStoppedWithTheTip_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("cut short inside its first frame") << "3";
    QTest::newRow("noise") << "4";
}

void MusicRoadTest::damagedFilesEndStoppedWithTheTip()
{
    QFETCH(QString, id);
    // The spy is set up before the request so that an early failure is counted too.
    QSignalSpy failed(m_player, &ApiAudioPlayer::signalPlayFailed);
    m_window->requestData(MEDIA_AUDIO_PLAY, {id});
    // The row shows the song as playing while it is still being opened; the failure takes that
    // back.
    QVERIFY(isPlaying(id));
    // Within the limit the song is stopped, its row no longer playing, and the tip is shown.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, m_player->openTimeLimit() + 3000);
    QCOMPARE(failed.first().first().toString(), id);
    QVERIFY(!isPlaying(id));
    QCOMPARE(m_player->playState(), 1);
    // The failed song stays the current one, though stopped.
    QCOMPARE(m_player->currentId(), id);
    QVERIFY(m_player->backend()->state() != AudioBackend::Playing);
}

// The phone's FTP server is gone: the tip says the phone's files were not reached (not that the
// format is unsupported), and ▶ on the same song once the server is back fetches and plays it.
void MusicRoadTest::unreachableSongSaysSoAndPlaysOnTheNextTry()
{
    quint16 closedPort = 0;
    {
        // Listening without a port number makes the system pick a free one. When the block ends
        // the probe closes, leaving a port on which nothing listens, so a connection to it is
        // refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    m_player->setFtpPort(closedPort);
    m_window->requestData(QUERY_LOACAL_ADUIO_TOTAL, {QString()});   // the play list takes the port
    QSignalSpy failed(m_player, &ApiAudioPlayer::signalPlayFailed);
    m_window->requestData(MEDIA_AUDIO_PLAY, {QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, m_player->openTimeLimit() + 3000);
    // The second value of the signal tells an unreachable file from one that cannot be played, and
    // it decides which tip appears.
    QCOMPARE(failed.first().at(1).toBool(), true);
    QVERIFY(!isPlaying(QStringLiteral("1")));
    MentionDialog *tip = m_window->mentionsManager()->dialog();
    QVERIFY(tip);
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->bodyText(), QString(txtPhoneFilesUnreachable));

    m_player->setFtpPort(m_ftp->port());
    // The new port reaches the songs only when the play list is filled again, so the query is
    // repeated before playing.
    m_window->requestData(QUERY_LOACAL_ADUIO_TOTAL, {QString()});
    m_window->requestData(MEDIA_AUDIO_PLAY, {QStringLiteral("1")});
    QVERIFY(isPlaying(QStringLiteral("1")));
    QTRY_COMPARE_WITH_TIMEOUT(int(m_player->backend()->state()), int(AudioBackend::Playing), 5000);
    // Still the one failure from before: the second try added none.
    QCOMPARE(failed.size(), 1);
    m_window->requestData(MEDIA_AUDIO_PLAY, {QStringLiteral("1")});   // paused
    QVERIFY(!isPlaying(QStringLiteral("1")));
}

void MusicRoadTest::deletingThePlayingSongStopsItFirst()
{
    m_window->requestData(MEDIA_AUDIO_PLAY, {QStringLiteral("2")});
    // Waits for real playback, so that the delete meets a song that is open and not one still
    // loading.
    QTRY_COMPARE_WITH_TIMEOUT(int(m_player->backend()->state()), int(AudioBackend::Playing), 5000);
    // Earlier commands and notes are dropped, so the counts below cover this delete only.
    m_agent.clearRecord();
    m_notes.clear();
    const QString path = QStringLiteral("/sdcard/music/阿 song #1.mp3");
    m_window->requestData(TRADE_PHONE_ANDROID_DELETEMUSICFILE, {path});
    // Stopped before the request left.
    QVERIFY(m_player->currentId().isEmpty());
    QVERIFY(!isPlaying(QStringLiteral("2")));
    QVERIFY(m_agent.waitForCommand(QStringLiteral("deleteFile")));
    // The path travels as an array even for a single file.
    QCOMPARE(m_agent.messagesFor(QStringLiteral("deleteFile")).first().fields.value("path").toArray().first().toString(), path);
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(TRADE_PHONE_ANDROID_DELETEMUSICFILE, true).size(), 1, 5000);
    const QList<Note> changed = notesOf(AUDIO_MODEL_DATA_CHANGED, false);
    QCOMPARE(changed.size(), 1);
    // Positions in m_notes. Both kinds were just found exactly once, so neither index is still -1
    // when they are compared.
    int changedAt = -1, answeredAt = -1;
    for (int i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).code == AUDIO_MODEL_DATA_CHANGED && !m_notes.at(i).response)
            changedAt = i;
        if (m_notes.at(i).code == TRADE_PHONE_ANDROID_DELETEMUSICFILE && m_notes.at(i).response)
            answeredAt = i;
    }
    // The notice of the changed list has to come before the response to the delete.
    QVERIFY(changedAt < answeredAt);
    QCOMPARE(m_notes.at(answeredAt).error, false);
    QCOMPARE(m_notes.at(answeredAt).data, QStringList());
    QVERIFY(!songsById.snapshot().contains(QStringLiteral("2")));
}

void MusicRoadTest::failedDeleteGivesOnlyTheErrorResponse()
{
    // Makes the agent refuse the delete. The store must then keep the song, and no notice of a
    // changed list may go out.
    m_agent.answer(QStringLiteral("deleteFile"), FakeAgentReply::error());
    m_notes.clear();
    m_window->requestData(TRADE_PHONE_ANDROID_DELETEMUSICFILE, {QStringLiteral("/sdcard/music/moon.mp3")});
    QTRY_COMPARE_WITH_TIMEOUT(notesOf(TRADE_PHONE_ANDROID_DELETEMUSICFILE, true).size(), 1, 5000);
    QCOMPARE(notesOf(TRADE_PHONE_ANDROID_DELETEMUSICFILE, true).first().error, true);
    QVERIFY(notesOf(AUDIO_MODEL_DATA_CHANGED, false).isEmpty());
    QVERIFY(songsById.snapshot().contains(QStringLiteral("3")));
}

void MusicRoadTest::exportThroughTheWindow()
{
    QStringList asked;
    // Stands in for the folder dialog, which would otherwise wait for a user. It holds a reference
    // to the local list asked, so it has to be taken out again before this function returns.
    MARLO::setFolderChooser([&asked, this](const QString &caption, const QString &start) {
        asked << caption << start;
        return m_env->home();
    });
    m_notes.clear();
    const QStringList paths{"/sdcard/music/a.mp3", "/sdcard/music/b.mp3", "/sdcard/music/c.mp3"};
    m_window->responseNotifyUI(false, TRADE_AUDIO_EXPORT, paths);
    QCOMPARE(asked, (QStringList{QStringLiteral("选择路径"), QDir::homePath()}));
    // The agent's answers as the reply processors hand them on: the second file fails.
    MARLO::sendResponseDataReady(false, TRADE_AUDIO_EXPORT, {paths.at(0), m_env->home()});
    // The code and signal are those of a success; only the error flag marks the file as failed.
    MARLO::sendResponseDataReady(true, TRADE_AUDIO_EXPORT, {QStringLiteral("true")});
    MARLO::sendResponseDataReady(false, TRADE_AUDIO_EXPORT, {paths.at(2), m_env->home()});
    QList<QStringList> notices;
    for (const Note &note : notesOf(TRADE_AUDIO_EXPORT, false))
        notices << note.data;
    // The second field counts files exported and the third is the total. With the second of three
    // files failing, the count runs 0, 1, 2, and the closing notice, marked -1, reports 2 of 3.
    QCOMPARE(notices, (QList<QStringList>{{"1", "0", "3"}, {"1", "1", "3"}, {"1", "2", "3"}, {"-1", "2", "3"}}));
    MARLO::setFolderChooser(nullptr);
}

void MusicRoadTest::cancelledExportSendsNoFinalNotice()
{
    MARLO::setFolderChooser([this](const QString &, const QString &) { return m_env->home(); });
    m_notes.clear();
    m_window->responseNotifyUI(false, TRADE_AUDIO_EXPORT, {"/sdcard/music/a.mp3", "/sdcard/music/b.mp3"});
    m_window->responseNotifyUI(false, TRADE_PHONE_ANDROID_EXPORT_MUSIC_CANCEL, {QStringLiteral("0")});
    // An answer that arrives after the cancel must add neither a progress notice nor the closing
    // one.
    MARLO::sendResponseDataReady(false, TRADE_AUDIO_EXPORT, {"/sdcard/music/a.mp3", m_env->home()});
    QList<QStringList> notices;
    for (const Note &note : notesOf(TRADE_AUDIO_EXPORT, false))
        notices << note.data;
    // Only the notice with 0 of 2 remains; the -1 notice that ends a full export is absent.
    QCOMPARE(notices, (QList<QStringList>{{"1", "0", "2"}}));
    MARLO::setFolderChooser(nullptr);
}

QTEST_MAIN(MusicRoadTest)
#include "tst_musicroad.moc"
