// The music page in a real X server: a phone's songs listed with one playing, then the export
// pop-up with its progress over the page.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "core/commandcode.h"
#include "media/audiodatamodel.h"
#include "testsupport.h"
#include "xvfbtestsupport.h"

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
    void listWithAPlayingRow();
    void exportPopUpOverThePage();

private:
    QImage shoot(const QString &name);
    QQuickItem *item(const char *name) const
    {
        return m_window->mainView()->rootObject()->findChild<QQuickItem *>(QLatin1String(name));
    }

    testsupport::AppFolder m_folder;
    MARLO *m_window = nullptr;
};

void XvfbMusicScreensTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    MARLO::setApplicationFolder(m_folder.path());
    m_window = startMarlo();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QTRY_VERIFY(m_window->mainView()->status() == QQuickWidget::Ready);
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
