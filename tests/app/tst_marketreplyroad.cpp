// The partner market's guess-fav and recommendation replies, as recorded bodies, through the main
// window's web-reply slot to their processors and on to the screens.
#include "app/appstartup.h"
#include "app/marlo.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QSignalSpy>
#include <QtTest>

using namespace CommandCode;

// Each row of replies() sends one reply through the same window, so the phone selected in
// initTestCase() stays in force for all of them.
class MarketReplyRoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void replies_data();
    void replies();

private:
    testsupport::AppFolder m_folder;
    MARLO *m_window = nullptr;
};

void MarketReplyRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    registerSessionMetaTypes();
    // The folder is named before the window is first asked for, so that the window starts on the
    // test's own folder.
    MARLO::setApplicationFolder(m_folder.path());
    m_window = MARLO::instance();
    CurrentDevice phone;
    phone.selected = true;
    phone.info.device = QStringLiteral("SER1");
    setCurrentDevice(phone);
}

void MarketReplyRoadTest::cleanupTestCase()
{
    // The program's own shutdown: no worker, request thread or window outlives the application.
    QCOMPARE(shutDownMarlo(), QStringList());
}

void MarketReplyRoadTest::replies_data()
{
    const QByteArray guessFav = testsupport::readFixture(QStringLiteral("web/guess_fav.body"));
    const QByteArray recommend = testsupport::readFixture(QStringLiteral("web/recommend.body"));
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("answer");
    // A guess-fav answer has two entries: the body as text, then the package name that replies()
    // puts into reply.extra.
    QTest::newRow("guess-fav") << int(TRADE_TARN_MARKET_GUESS_FAV) << false << guessFav
                               << QStringList{QString::fromUtf8(guessFav), "com.example.weather"};
    // A body whose issucc is "0" is not passed on. The first entry is empty, yet the error flag
    // stays false because the request itself went through.
    QTest::newRow("guess-fav without success") << int(TRADE_TARN_MARKET_GUESS_FAV) << false
                                               << QByteArray(R"({"issucc":"0"})")
                                               << QStringList{QString(), "com.example.weather"};
    QTest::newRow("guess-fav failed") << int(TRADE_TARN_MARKET_GUESS_FAV) << true << QByteArray()
                                      << QStringList{QString(), "com.example.weather"};
    // A recommendation answer has one entry, the body; reply.extra is set for this row too but
    // does not appear in it.
    QTest::newRow("recommend") << int(TRADE_TARN_MARKET_RECOMMEND) << false << recommend
                               << QStringList{QString::fromUtf8(recommend)};
}

void MarketReplyRoadTest::replies()
{
    QFETCH(int, code);
    QFETCH(bool, error);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, answer);
    // The spy exists before the slot is called, so an answer emitted during the call is recorded
    // as well.
    QSignalSpy answers(m_window, &MARLO::signalResponseDataReady);
    STUHTTPRES reply;
    reply.code = code;
    reply.body = body;
    reply.extra = QStringLiteral("com.example.weather");
    m_window->slotHMRecive(error, reply);
    // The answer may come later through the event loop. Waiting for it also keeps first() off an
    // empty spy.
    QTRY_VERIFY(!answers.isEmpty());
    QCOMPARE(answers.first().at(0).toBool(), error);
    QCOMPARE(answers.first().at(1).toInt(), code);
    QCOMPARE(answers.first().at(2).toStringList(), answer);
}

QTEST_MAIN(MarketReplyRoadTest)
#include "tst_marketreplyroad.moc"
