// The music page in a real X server: a phone's songs listed with one playing, then the export
// pop-up with its progress over the page.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "core/commandcode.h"
#include "agent/reply/resultstores.h"
#include "core/sessionstate.h"
#include "media/apiaudioplayer.h"
#include "media/audiodatamodel.h"
#include "testsupport.h"
#include "xvfbtestsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QtTest>

class XvfbMusicScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listWithAPlayingRow();
    void transportButtonsDriveThePlayer();
    void exportPopUpOverThePage();

private:
    QImage shoot(const QString &name);
    void click(const char *name);
    QQuickItem *item(const char *name) const
    {
        return m_window->mainView()->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    }

    testsupport::AppFolder m_folder;
    MARLO *m_window = nullptr;
};

void XvfbMusicScreensTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    MARLO::setApplicationFolder(m_folder.path());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
    // The pages after the home page are made just after the first frame.
    QTRY_VERIFY(m_window->pagesMade());
}

void XvfbMusicScreensTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

QImage XvfbMusicScreensTest::shoot(const QString &name)
{
    return testsupport::shootScreenArea(QRect(m_window->x(), m_window->y(), 978, 686), name, 300);
}

void XvfbMusicScreensTest::listWithAPlayingRow()
{
    auto *songs = m_window->findChild<AudioDataModel *>();
    QVERIFY(songs);
    QList<AudioData> rows;
    const QStringList titles{"Blue Moon", "晴天", "Yesterday", "Ordinary Day", "Zebra"};
    for (int i = 0; i < titles.size(); ++i) {
        AudioData d;
        d.audioId = QString::number(i + 1);
        d.title = titles.at(i);
        d.displayNameToPinyin = i == 1 ? QStringLiteral("qingtian") : titles.at(i).toLower();
        d.artist = i % 2 ? QStringLiteral("Jay") : QString();
        d.album = QStringLiteral("Album %1").arg(i);
        d.duration = QString::number(180000 + i * 7000);
        d.size = QString::number(3000000 + i * 100000);
        d.path = QStringLiteral("/sdcard/music/%1.mp3").arg(i);
        d.canPlay = i != 4;
        rows << d;
    }
    songs->setAudioDataModel(rows);
    songs->setMusicPlayingByCurrentId(QStringLiteral("3"), true);
    songs->setPlayProgress(QStringLiteral("3"), QStringLiteral("01:12"), 0.4);

    QQuickItem *center = item("centerContent");
    QVERIFY(center);
    center->setProperty("connected", true);
    QMetaObject::invokeMethod(center, "showPage", Q_ARG(QVariant, 6));
    QTRY_COMPARE(center->property("currentIndex").toInt(), 6);
    const QImage shot = shoot(QStringLiteral("music-1-playing-row.png"));
    QVERIFY(testsupport::distinctColours(shot, QRect(180, 160, 540, 200)) > 10);   // the rows' text
    QQuickItem *list = item("audioListView");
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->property("count").toInt(), 5);
}

void XvfbMusicScreensTest::click(const char *name)
{
    // The transport's buttons are a repeater's items: found in the visual tree.
    QQuickItem *target = testsupport::itemsNamed(m_window->mainView()->rootObject(), QLatin1String(name)).value(0);
    QVERIFY2(target && target->isVisible(), name);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_window->mainView(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void XvfbMusicScreensTest::transportButtonsDriveThePlayer()
{
    // The phone's FTP server counts as reached and the player knows the listed songs; every step
    // below is a click on the transport under the player panel. Nothing serves the songs, so each
    // is checked as the click leaves it, before the player hears of the failed load.
    ApiAudioPlayer *player = ApiAudioPlayer::existing();
    auto *songs = m_window->findChild<AudioDataModel *>();
    QVERIFY(player && songs);
    ftpReady = true;
    player->setPlayList(songs->playableSongs());

    QStringList order;   // the play list follows the list's order
    for (const playableSong &song : songs->playableSongs())
        order << song.id;
    const int playing = order.indexOf(QStringLiteral("3"));
    QVERIFY(playing > 0);

    click("transport_play");
    QCOMPARE(player->currentId(), QStringLiteral("3"));   // the song the list shows playing
    click("transport_pre");
    QCOMPARE(player->currentId(), order.at(playing - 1));
    click("transport_next");
    QCOMPARE(player->currentId(), QStringLiteral("3"));

    auto transport = [this](const char *name) {
        return testsupport::itemsNamed(m_window->mainView()->rootObject(), QLatin1String(name)).value(0);
    };
    const QColor off = transport("transport_random")->property("color").value<QColor>();
    click("transport_random");
    QCOMPARE(int(audioPlayMode), 9004);
    QVERIFY(transport("transport_random")->property("color").value<QColor>() != off);
    click("transport_loop");
    QCOMPARE(int(audioPlayMode), 9005);
    QCOMPARE(transport("transport_random")->property("color").value<QColor>(), off);
    click("transport_loop");
    QCOMPARE(int(audioPlayMode), 9003);
    QCOMPARE(transport("transport_loop")->property("color").value<QColor>(), off);
    player->PlayClear();
    ftpReady = false;
}

void XvfbMusicScreensTest::exportPopUpOverThePage()
{
    m_window->signalNotifyUI(false, CommandCode::TRADE_AUDIO_EXPORT, {"1", "1", "4"});
    QQuickItem *popup = item("audioPage")->findChild<QQuickItem *>(QStringLiteral("mediaOparationMention"));
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->property("progress").toReal(), 25.0);
    const QImage shot = shoot(QStringLiteral("music-2-export-popup.png"));
    // The pop-up's light panel sits in the middle of the page.
    const QColor middle = shot.pixelColor(489, 380);
    QVERIFY2(middle.lightness() > 200, qPrintable(middle.name()));
    m_window->signalNotifyUI(false, CommandCode::TRADE_AUDIO_EXPORT, {"-1", "4", "4"});
    QCOMPARE(popup->property("endText").toString(), QStringLiteral("成功导出4首音乐，共4首"));
    shoot(QStringLiteral("music-3-export-done.png"));
}

QTEST_MAIN(XvfbMusicScreensTest)
#include "xvfb_musicscreens.moc"
