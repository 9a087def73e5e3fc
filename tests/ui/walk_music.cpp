// Walk-through of the music page with mouse and keys only: the song list, the transport buttons
// (volume, random, loop, play).
// The phone's FTP server is not there: a song that cannot be fetched says so.
#include "app/mentions.h"
#include "widgets/ibutton.h"

#include "walktestsupport.h"

#include <QColor>

using namespace CommandCode;
using testsupport::clickAt;

class WalkMusicTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void songList();
    void transport();

private:
    QQuickItem *shown(const char *name, QQuickItem *under = nullptr)
    {
        return m_program.one(QLatin1String(name), under);
    }
    QQuickItem *page() { return shown("audioPage"); }
    // The transport button's colour: blue while its mode is on.
    bool lit(const char *name)
    {
        QQuickItem *button = shown(name);
        return button && button->property("color").value<QColor>() == QColor(QStringLiteral("#2b86d1"));
    }
    // Something the user sees answers a play: the pause sign, or a tip that says why not.
    bool playAnswered()
    {
        QQuickItem *play = shown("transport_play");
        MentionDialog *tip = m_program.window()->mentionsManager()->dialog();
        return (play && m_program.text(QStringLiteral("❚❚"), play)) || (tip && tip->isVisible())
               || (shown("statusTip") && shown("statusTip")->property("isError").toBool());
    }
    void dismissTip()
    {
        MentionDialog *tip = m_program.window()->mentionsManager()->dialog();
        if (tip && tip->isVisible()) {
            QTest::mouseClick(tip->okButton(), Qt::LeftButton);
            QTRY_VERIFY(!tip->isVisible());
        }
    }

    testsupport::WalkProgram m_program;
};

void WalkMusicTest::initTestCase()
{
    m_program.start();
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
    QQuickItem *list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = shown("audioListView")) && list->property("count").toInt() > 0, 15000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-music-1-songs"));
    WALK_CLICK(shown("allMusicEntry"));
    QTRY_VERIFY(shown("audioListView"));
}

void WalkMusicTest::transport()
{
    // The volume button shows and hides the volume bar.
    QQuickItem *bar = shown("transport_volume")->parentItem()->parentItem();
    auto volumeShown = [bar] {
        for (QQuickItem *child : bar->childItems()) {
            if (child->inherits("IVoLContorlBar_QMLTYPE") || QByteArray(child->metaObject()->className()).startsWith("IVoLContorlBar"))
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

    // Play is answered on screen: the pause sign, or the tip that the song could not be fetched.
    dismissTip();
    WALK_CLICK(shown("transport_play"));
    QTRY_VERIFY_WITH_TIMEOUT(playAnswered(), 30000);
    m_program.shoot(m_program.root(), QStringLiteral("walk-music-2-play"));
    dismissTip();
}

QTEST_MAIN(WalkMusicTest)
#include "walk_music.moc"
