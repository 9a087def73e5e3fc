// The window with the fake adb and a fake agent phone with three apps: the list page's move buttons
// (161002, 161003) queue the checked apps and the USB move reinstalls each at its new place; a
// page with nothing to move shows the "nothing to move" tip; a request short of its two arguments
// does nothing; a waiting move is taken back with 161004.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "app/marlo.h"
#include "app/mentions.h"
#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "market/marketdatamodel.h"

#include "testsupport.h"
#include "qmlerrors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;
using testsupport::scalar;

namespace {

// One text serves as the plugged phone's serial, as adb's -s argument and as the name of the
// phone's database file under dbDir.
const QString serial = QStringLiteral("0123456789ABCDEF");

// One and two start in phone memory, three on the SD card, so a move to the card has two apps to
// move and one to leave alone. The path of com.app.two holds a blank, a single quote and $(x) on
// purpose: it only reaches pm whole when it is quoted for the phone's shell.
const QByteArray threeApps =
    "[{\"packageName\":\"com.app.one\",\"appName\":\"One\",\"versionName\":\"1.0\",\"versionCode\":\"1\","
    "\"appSize\":\"100\",\"appPath\":\"/data/app/com.app.one-1.apk\",\"sdcard\":\"false\",\"move\":\"true\"},"
    "{\"packageName\":\"com.app.two\",\"appName\":\"Two\",\"versionName\":\"1.0\",\"versionCode\":\"1\","
    "\"appSize\":\"100\",\"appPath\":\"/data/app/a b'$(x).apk\",\"sdcard\":\"false\",\"move\":\"true\"},"
    "{\"packageName\":\"com.app.three\",\"appName\":\"Three\",\"versionName\":\"1.0\",\"versionCode\":\"1\","
    "\"appSize\":\"100\",\"appPath\":\"/mnt/asec/com.app.three-1/pkg.apk\",\"sdcard\":\"true\",\"move\":\"true\"}]";

// Hidden dialogs are skipped, so a tip from an earlier step doesn't count once it was hidden.
// Gives null while no tip is up; wait for one before using the result.
MentionDialog *shownMention()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<MentionDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// A call starts with "-s" and the serial, so the shell command begins at index 2. Shorter calls
// such as "devices" give a shorter list from mid() and drop out without a check of their length.
QList<QStringList> pmInstalls(const FakeAdb &adb)
{
    QList<QStringList> out;
    for (const QStringList &call : adb.calls()) {
        if (call.mid(2, 3) == QStringList{"shell", "pm", "install"})
            out << call;
    }
    return out;
}

} // namespace

// The slots run in the order they are declared and each builds on the state the last one left:
// com.app.one ends the first test on the SD card, goes back to phone memory in the third, and the
// fourth expects it there. Adding, dropping or reordering a slot changes what the later ones find.
class AppMovesRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void moveButtonsMoveTheCheckedApps();
    void nothingToMoveShowsTheTip();
    void waitingMoveCancelled();
    void phoneChangeStopsTheMove();

private:
    // Reads the phone's database file itself, so a check sees what was stored and not only what
    // the model shows.
    QString dbValue(const QString &sql) const { return scalar(sysInfoPaths().dbDir + '/' + serial, sql); }
    void checkOnly(const QStringList &packages);

    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    // Belongs to the window and is only looked up here; it is the first of the window's two
    // models.
    MarketDataModel *m_installed = nullptr;
};

void AppMovesRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    // The canned replies are copied into the test's own home, so that app_query.reply can be
    // replaced without touching the fixtures.
    const QString canned = m_env->home() + QStringLiteral("/phone");
    QVERIFY(QDir().mkpath(canned));
    const QDir shipped(testsupport::fixturePath(QStringLiteral("fakephone")));
    for (const QString &file : shipped.entryList({"*.reply"}, QDir::Files))
        QVERIFY(QFile::copy(shipped.filePath(file), canned + QLatin1Char('/') + file));
    QFile apps(canned + QStringLiteral("/app_query.reply"));
    QVERIFY(apps.open(QIODevice::WriteOnly | QIODevice::Truncate));
    apps.write(threeApps);
    // Closing writes out the buffered bytes; the agent loads the folder right after and would
    // otherwise read a short reply.
    apps.close();
    QVERIFY(m_agent.loadCannedPhone(canned) > 0);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    m_window = testsupport::startRoadSession(*m_env, m_proc);
    // Direct children come in the order they were added to the window, and the models are told
    // apart by that order alone. The size check keeps at(0) from being taken out of a changed set.
    const QList<MarketDataModel *> models =
        m_window->findChildren<MarketDataModel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(models.size(), 2);
    m_installed = models.at(0);

    // The adb answers are in place before the phone is plugged in, because connecting it already
    // asks adb.
    testsupport::serveClientPhone(m_env->adb(), serial);
    m_env->adb().addRule(FakeAdb::pmInstallSucceeds());
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
    // The model is filled on request from what has arrived by then, so all three apps must be in
    // before the list is asked for.
    QTRY_VERIFY_WITH_TIMEOUT(allApps.snapshot().size() == 3, 30000);
    m_window->requestData(QUERY_LOACAL_MARKET_TOTAL, {QString()});
    QTRY_COMPARE_WITH_TIMEOUT(m_installed->getCount(), 3, 10000);
    // The phone's memory reply may come later; the moves need an SD card.
    sdCardPresent = true;
}

void AppMovesRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

void AppMovesRoadTest::checkOnly(const QStringList &packages)
{
    // Every row is set, checked or not, so that no check from an earlier step survives into the
    // next move.
    for (int i = 0; i < m_installed->getCount(); ++i) {
        const QString package = m_installed->searchMarketDataByIndex(i).getPackageName();
        m_installed->setMarketCheckState(i, packages.contains(package));
    }
}

void AppMovesRoadTest::moveButtonsMoveTheCheckedApps()
{
    m_env->adb().clearCalls();
    checkOnly({"com.app.one", "com.app.two", "com.app.three"});

    // Short of the code argument: nothing.
    m_window->requestData(MOVE_APP_TO_SDCARD, {"softTotal"});
    // Both arguments are there this time, but the page isn't "softTotal", so this request must be
    // ignored too.
    m_window->requestData(MOVE_APP_TO_SDCARD, {"otherPage", "161002"});
    // Gives a move that was queued by mistake the chance to start before its absence is checked.
    QCoreApplication::processEvents();
    QVERIFY(pmInstalls(m_env->adb()).isEmpty());
    QCOMPARE(dbValue("select movestatus from apps where packagename='com.app.one'"), QString("0"));

    // The two in phone memory go to the SD card, one after the other; the one there stays.
    m_window->requestData(MOVE_APP_TO_SDCARD, {"softTotal", "161002"});
    QTRY_COMPARE_WITH_TIMEOUT(pmInstalls(m_env->adb()).size(), 2, 10000);
    // The two columns are joined into one text: "10" is sdcard 1 with movestatus 0, a finished
    // move to the card. com.app.two is moved last, so once its row has settled the row of
    // com.app.one can be compared below without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(dbValue("select sdcard || movestatus from apps where packagename='com.app.two'"),
                              QString("10"), 10000);
    const QList<QStringList> calls = pmInstalls(m_env->adb());
    // The first -s is adb's and picks the phone; the second is pm's and picks the SD card.
    QCOMPARE(calls.at(0), (QStringList{"-s", serial, "shell", "pm", "install", "-r", "-s",
                                       "'/data/app/com.app.one-1.apk'"}));
    // For the quote inside the path the quoted text is closed, an escaped quote is put in and the
    // quoting opened again: a b'$(x).apk becomes 'a b'\''$(x).apk'. The shell then neither splits
    // at the blank nor runs $(x).
    QCOMPARE(calls.at(1), (QStringList{"-s", serial, "shell", "pm", "install", "-r", "-s",
                                       "'/data/app/a b'\\''$(x).apk'"}));
    QCOMPARE(dbValue("select sdcard || movestatus from apps where packagename='com.app.one'"), QString("10"));
    const int row = m_installed->searchMarketDataByPackageName("com.app.two");
    QVERIFY(m_installed->searchMarketDataByIndex(row).getIsSDCard());
    QCOMPARE(m_installed->searchMarketDataByIndex(row).getMoveStates(), 0);

    // And back to the phone's memory.
    checkOnly({"com.app.two"});
    m_window->requestData(MOVE_APP_TO_PHONE, {"softTotal", "161003"});
    // The calls weren't cleared, so the two moves to the card still count and this one makes
    // three. Index 6 follows "-s", serial, "shell", "pm", "install" and "-r"; it holds the place,
    // -f for the phone's memory.
    QTRY_COMPARE_WITH_TIMEOUT(pmInstalls(m_env->adb()).size(), 3, 10000);
    QCOMPARE(pmInstalls(m_env->adb()).last().at(6), QString("-f"));
    QTRY_COMPARE_WITH_TIMEOUT(dbValue("select sdcard || movestatus from apps where packagename='com.app.two'"),
                              QString("00"), 10000);
}

void AppMovesRoadTest::nothingToMoveShowsTheTip()
{
    m_env->adb().clearCalls();
    checkOnly({"com.app.three"});   // already on the SD card
    m_window->requestData(MOVE_APP_TO_SDCARD, {"softTotal", "161002"});
    QTRY_VERIFY(shownMention());
    QCOMPARE(shownMention()->bodyText(), QStringLiteral("应用已存在目标位置,\n无需移动。"));
    // Left visible, the tip would be found by a later shownMention().
    shownMention()->hide();
    QVERIFY(pmInstalls(m_env->adb()).isEmpty());
}

void AppMovesRoadTest::waitingMoveCancelled()
{
    m_env->adb().clearCalls();
    // Read before the request, so the check after the cancel shows that the app's place didn't
    // change.
    const QString before = dbValue("select sdcard from apps where packagename='com.app.three'");
    checkOnly({"com.app.one", "com.app.three"});
    m_window->requestData(MOVE_APP_TO_PHONE, {"softTotal", "161003"});
    // com.app.one (on the SD card now) runs first; com.app.three waits and is taken back. Short
    // requests do nothing.
    m_window->requestData(CANCEL_MOVE_APP, {"com.app.three"});
    // With the package name alone the request is too short, and the move is still noted in the
    // row.
    QCOMPARE(dbValue("select movestatus from apps where packagename='com.app.three'"), QString("2"));
    m_window->requestData(CANCEL_MOVE_APP, {"softTotal", "com.app.three"});
    // The cancel takes effect before requestData returns, so there is no waiting here; only
    // movestatus goes back to 0.
    QCOMPARE(dbValue("select sdcard || movestatus from apps where packagename='com.app.three'"), before + "0");
    QTRY_COMPARE_WITH_TIMEOUT(dbValue("select sdcard || movestatus from apps where packagename='com.app.one'"),
                              QString("00"), 10000);
    // With com.app.one done, the queue may go on to its next entry. A com.app.three still in it
    // would show up as a second call.
    QCoreApplication::processEvents();
    const QList<QStringList> calls = pmInstalls(m_env->adb());
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().last(), QString("'/data/app/com.app.one-1.apk'"));
}

void AppMovesRoadTest::phoneChangeStopsTheMove()
{
    // adb hangs on the move; the phone change kills it and the app stays where it was.
    FakeAdb &adb = m_env->adb();
    // This adb never ends by itself, which holds the move in its middle for the checks below.
    adb.setRules({FakeAdb::hangs({"-s", "*", "shell", "pm", "install", "**"})});
    adb.clearCalls();
    checkOnly({"com.app.one"});
    QCOMPARE(dbValue("select sdcard || movestatus from apps where packagename='com.app.one'"), QString("00"));
    m_window->requestData(MOVE_APP_TO_SDCARD, {"softTotal", "161002"});
    QTRY_COMPARE(pmInstalls(adb).size(), 1);
    // The row already names the new place while the move runs, so stopping it has to put back
    // sdcard as well as movestatus.
    QCOMPARE(dbValue("select sdcard || movestatus from apps where packagename='com.app.one'"), QString("11"));
    m_window->requestData(APP_UI_CHANGE_DEVICES, {});
    // Compared without waiting: the row must be restored by the time the request returns.
    QCOMPARE(dbValue("select sdcard || movestatus from apps where packagename='com.app.one'"), QString("00"));
}

QTEST_MAIN(AppMovesRoadTest)
#include "tst_appmovesroad.moc"
