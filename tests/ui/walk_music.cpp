// Walk-through of the music page with mouse and keys only: the song list; "删除", "导出" and
// "设为铃声" with nothing checked; the transport buttons (volume, random, loop, play, next and
// previous) playing the phone's songs from its FTP server; "添加" through the file dialog; a
// checked song exported through the folder dialog, set as the ringtone and deleted; "刷新".
#include "app/mentions.h"
#include "core/appenv.h"
#include "core/constants.h"
#include "core/syscfg.h"
#include "media/apiaudioplayer.h"
#include "widgets/ibutton.h"

#include "filedialoganswer.h"
#include "ftpserverprocess.h"
#include "tonewav.h"
#include "walktestsupport.h"

#include <QColor>
#include <QProcess>

using namespace CommandCode;
using testsupport::clickAt;

class WalkMusicTest : public QObject
{
    Q_OBJECT
public slots:
    void noteStatusLine() { m_statusLines << m_strip->property("tipshowtext").toString(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void songList();
    void nothingCheckedSaysSo_data();
    void nothingCheckedSaysSo();
    void transport();
    void importThroughTheFileDialog();
    void exportThroughTheFolderDialog();
    void ringtone();
    void deleteChecked();
    void refresh();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    QQuickItem *page() { return shown("audioPage"); }
    QQuickItem *list() { return shown("audioListView"); }
    // The titles of the song list's rows, top to bottom.
    QStringList rowTitles()
    {
        QStringList titles;
        for (QQuickItem *title : testsupport::shownNamed(list(), QStringLiteral("rowTitle")))
            titles << title->property("text").toString();
        return titles;
    }
    QQuickItem *row(const QString &title)
    {
        for (QQuickItem *row : testsupport::shownNamed(list(), QStringLiteral("audioRow"))) {
            if (m_program.text(title, row))
                return row;
        }
        return nullptr;
    }
    // The song playing as the user sees it: the title of the row with the playing sign, and the
    // same title in the middle of the player panel; empty while no row plays.
    QString playing()
    {
        QString inList;
        for (QQuickItem *row : testsupport::shownNamed(list(), QStringLiteral("audioRow"))) {
            if (m_program.text(QStringLiteral("♫"), row))
                inList = m_program.one(QStringLiteral("rowTitle"), row)->property("text").toString();
        }
        QString inPanel;
        for (QQuickItem *title : testsupport::shownNamed(shown("audioPathView"), QStringLiteral("panelTitle"))) {
            if (title->parentItem()->parentItem()->property("isCurrent").toBool())
                inPanel = title->property("text").toString();
        }
        return inList == inPanel ? inList : QStringLiteral("list: %1, panel: %2").arg(inList, inPanel);
    }
    // The transport button's colour: blue while its mode is on.
    bool lit(const char *name)
    {
        QQuickItem *button = shown(name);
        return button && button->property("color").value<QColor>() == QColor(QStringLiteral("#2b86d1"));
    }
    bool pauseShown() { return m_program.text(QStringLiteral("❚❚"), shown("transport_play")); }
    // The commands the fake agent received, by name.
    int received(const char *command) { return m_program.agent().messagesFor(QLatin1String(command)).size(); }

    testsupport::WalkProgram m_program;
    std::unique_ptr<testsupport::FtpServerProcess> m_ftp;
    QByteArray m_bravo;         // the song the phone sends on its export
    QQuickItem *m_strip = nullptr;   // the status strip under the window's top bar
    QStringList m_statusLines;      // every line it showed
};

void WalkMusicTest::initTestCase()
{
    // The phone's FTP server with its three songs, and its login in the settings.
    m_ftp = std::make_unique<testsupport::FtpServerProcess>();
    QVERIFY(m_ftp->port() != 0);
    const QString music = m_ftp->sdcard() + QStringLiteral("/music");
    QVERIFY(QDir().mkpath(music));
    for (const char *name : {"alpha", "bravo", "charlie"})
        QVERIFY(testsupport::FtpServerProcess::writeFile(music + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".wav"),
                                                         testsupport::toneWav(30)));
    QFile config(m_program.env().home() + QStringLiteral("/Resources/etc/marlo.cfg"));
    QVERIFY(config.open(QIODevice::Append));   // it ends with the settings' group
    config.write(QByteArray("FTPUSER = ") + testsupport::FtpServerProcess::user + "\nFTPPASSWORD = "
                 + testsupport::FtpServerProcess::password + "\n");
    config.close();
    QCOMPARE(ReadSysCfg(QString()), int(SysCfgOk));
    QCOMPARE(loadSysCfgValues(), 0);
    m_program.agent().answer(QStringLiteral("audio_data"),
                             FakeAgentReply::message(testsupport::readFixture(QStringLiteral("walkmedia/audio_data.reply")).trimmed()));
    m_bravo = testsupport::toneWav(1);
    m_program.agent().setItems(QStringLiteral("media_backup"), {{QStringLiteral("/sdcard/music/bravo.wav"), m_bravo}});

    m_program.start();
    // adb's forward of the phone's FTP port leads to the test's server.
    QVERIFY(ApiAudioPlayer::existing());
    ApiAudioPlayer::existing()->setFtpPort(m_ftp->port());
    QQuickItem *strip = m_program.root()->findChild<QQuickItem *>(QStringLiteral("statusTip"));
    QVERIFY(strip);
    m_strip = strip;
    QVERIFY(connect(strip, SIGNAL(tipshowtextChanged()), this, SLOT(noteStatusLine())));
    m_program.connectByClick();
    WALK_CLICK(m_program.text(QStringLiteral("音乐")));
    QTRY_VERIFY(page());
}

void WalkMusicTest::cleanupTestCase()
{
    m_program.stop();
}

void WalkMusicTest::songList()
{
    QTRY_VERIFY_WITH_TIMEOUT(list() && list()->property("count").toInt() == 3, 15000);
    QTRY_COMPARE(rowTitles(), (QStringList{"Alpha", "Bravo", "Charlie"}));
    m_program.shoot(m_program.root(), QStringLiteral("walk-music-1-songs"));
    WALK_CLICK(shown("allMusicEntry"));
    QTRY_COMPARE(rowTitles(), (QStringList{"Alpha", "Bravo", "Charlie"}));
}

void WalkMusicTest::nothingCheckedSaysSo_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("删除") << "audioButton_delete";
    QTest::newRow("导出") << "audioButton_export";
    QTest::newRow("设为铃声") << "audioButton_ringtone";
}

// With no song checked the buttons say so and ask the phone nothing.
void WalkMusicTest::nothingCheckedSaysSo()
{
    QFETCH(QString, button);
    m_program.agent().clearRecord();
    testsupport::expectNothingCheckedTip(m_program.one(button), txtSelectMusic, txtNoMusicSelected);
    QVERIFY(!QApplication::activeModalWidget() || !QApplication::activeModalWidget()->inherits("QFileDialog"));
    QCOMPARE(received("deleteFile") + received("setRingtone") + received("media_backup"), 0);
}

void WalkMusicTest::transport()
{
    // The volume button shows and hides the volume bar.
    QQuickItem *bar = shown("transport_volume")->parentItem()->parentItem();
    auto volumeShown = [bar] {
        for (QQuickItem *child : bar->childItems()) {
            if (QByteArray(child->metaObject()->className()).startsWith("IVoLContorlBar"))
                return child->isVisible();
        }
        return false;
    };
    WALK_CLICK(shown("transport_volume"));
    QTRY_VERIFY(volumeShown());
    WALK_CLICK(shown("transport_volume"));
    QTRY_VERIFY(!volumeShown());

    // Random and loop light up, turn each other off, and go off again.
    WALK_CLICK(shown("transport_random"));
    QTRY_VERIFY(lit("transport_random"));
    WALK_CLICK(shown("transport_loop"));
    QTRY_VERIFY(lit("transport_loop"));
    QVERIFY(!lit("transport_random"));
    WALK_CLICK(shown("transport_loop"));
    QTRY_VERIFY(!lit("transport_loop"));

    // Play: the first song plays, its row and the panel show it, the button the pause sign.
    WALK_CLICK(shown("transport_play"));
    QTRY_VERIFY_WITH_TIMEOUT(pauseShown(), 30000);
    QTRY_COMPARE(playing(), QStringLiteral("Alpha"));
    QVERIFY(!testsupport::shownTip());
    m_program.shoot(m_program.root(), QStringLiteral("walk-music-3-play"));

    // Next and previous move along the list in its order.
    WALK_CLICK(shown("transport_next"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), QStringLiteral("Bravo"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pauseShown(), 15000);
    WALK_CLICK(shown("transport_next"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), QStringLiteral("Charlie"), 15000);
    WALK_CLICK(shown("transport_pre"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), QStringLiteral("Bravo"), 15000);
    WALK_CLICK(shown("transport_pre"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), QStringLiteral("Alpha"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pauseShown(), 15000);

    // Pause: the play sign is back and no row plays.
    WALK_CLICK(shown("transport_play"));
    QTRY_VERIFY(!pauseShown());
    QTRY_VERIFY(m_program.text(QStringLiteral("▶"), shown("transport_play")));
    QVERIFY(!testsupport::shownTip());
}

// "添加": the file dialog takes a local mp3, which goes to the phone's music folder.
void WalkMusicTest::importThroughTheFileDialog()
{
    const QString wav = m_program.env().home() + QStringLiteral("/tone.wav");
    QVERIFY(testsupport::FtpServerProcess::writeFile(wav, testsupport::toneWav(1, 22050)));
    const QString mp3 = m_program.env().home() + QStringLiteral("/walk song.mp3");
    QCOMPARE(QProcess::execute(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3}), 0);
    QFile song(mp3);
    QVERIFY(song.open(QIODevice::ReadOnly));
    const QByteArray bytes = song.readAll();

    m_program.agent().clearRecord();
    m_statusLines.clear();
    testsupport::FileDialogAnswer answer(mp3);
    WALK_CLICK(shown("audioButton_import"));
    QTRY_VERIFY(answer.answered());
    QCOMPARE(answer.caption(), QStringLiteral("选择 music"));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("media_resume"), 1, 20000));
    QCOMPARE(m_program.agent().messagesFor(QStringLiteral("media_resume")).first().fields.value("path").toString(),
             QStringLiteral("sdcard/music/walk song.mp3"));
    // The song's bytes follow the command on its connection.
    QVERIFY(m_program.agent().waitForConnectionMessages(QStringLiteral("media_resume"), 2, 20000));
    bool sent = false;
    for (const FakeAgentMessage &message : m_program.agent().messages())
        sent = sent || (message.connectionCommand == QLatin1String("media_resume") && message.unescaped == bytes);
    QVERIFY(sent);
    QTRY_VERIFY_WITH_TIMEOUT(m_statusLines.contains(QStringLiteral("音乐导入成功")), 20000);
}

// A checked song exported: the folder dialog, then the file in the folder.
void WalkMusicTest::exportThroughTheFolderDialog()
{
    const QString folder = m_program.env().home() + QStringLiteral("/exported songs");
    QVERIFY(QDir().mkpath(folder));
    WALK_CLICK(row(QStringLiteral("Bravo")));
    testsupport::FileDialogAnswer answer(folder);
    WALK_CLICK(shown("audioButton_export"));
    QTRY_VERIFY(answer.answered());
    QCOMPARE(answer.caption(), QStringLiteral("选择路径"));
    // The export pop-up says it is done; only then is the file whole (it is written as it arrives).
    QTRY_VERIFY_WITH_TIMEOUT(shown("mediaOparationMention"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shown("mediaOparationMention")->property("endText").toString(),
                              QStringLiteral("成功导出1首音乐，共1首"), 20000);
    QFile file(folder + QStringLiteral("/bravo.wav"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_bravo);
    m_program.shoot(m_program.root(), QStringLiteral("walk-music-4-exported"));
    WALK_CLICK(shown("mentionButton", shown("mediaOparationMention")));
    QTRY_VERIFY(!shown("mediaOparationMention"));
}

void WalkMusicTest::ringtone()
{
    m_program.agent().clearRecord();
    m_statusLines.clear();
    WALK_CLICK(shown("audioButton_ringtone"));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("setRingtone"), 1, 20000));
    QCOMPARE(m_program.agent().messagesFor(QStringLiteral("setRingtone")).first().fields.value("path").toString(),
             QStringLiteral("/sdcard/music/bravo.wav"));
    QTRY_VERIFY_WITH_TIMEOUT(m_statusLines.contains(QStringLiteral("铃声设置成功")), 20000);
}

void WalkMusicTest::deleteChecked()
{
    m_program.agent().clearRecord();
    m_statusLines.clear();
    WALK_CLICK(shown("audioButton_delete"));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("deleteFile"), 1, 20000));
    const QJsonArray paths = m_program.agent().messagesFor(QStringLiteral("deleteFile")).first().fields.value("path").toArray();
    QCOMPARE(paths.size(), 1);
    QCOMPARE(paths.first().toString(), QStringLiteral("/sdcard/music/bravo.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(rowTitles(), (QStringList{"Alpha", "Charlie"}), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_statusLines.contains(QStringLiteral("音乐删除成功")), 20000);
}

// "刷新" asks the phone for its songs again and shows what it answers.
void WalkMusicTest::refresh()
{
    m_program.agent().clearRecord();
    WALK_CLICK(shown("audioButton_refresh"));
    QVERIFY(m_program.agent().waitForCommand(QStringLiteral("audio_data"), 1, 20000));
    QTRY_COMPARE_WITH_TIMEOUT(rowTitles(), (QStringList{"Alpha", "Bravo", "Charlie"}), 20000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-music-5-refreshed"));
}

QTEST_MAIN(WalkMusicTest)
#include "walk_music.moc"
