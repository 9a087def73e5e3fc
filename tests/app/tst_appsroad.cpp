// The window with the fake adb and the fake phone agent serving thirty apps: after start-up the
// installed-apps model holds them sorted and the count says thirty; the market's update
// information is stored and the updatable-apps model lists exactly the matched apps; a phone change
// empties both models. The test plays the market screen: it asks for the models and the counts
// when it is told.
#include "roadtestsupport.h"
#include "agent/reply/resultstores.h"
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "core/syscfg.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"
#include "market/marketdatamodel.h"
#include "processors/storedatabasehooks.h"
#include "store/cdbquerythread.h"

#include "bulktestsupport.h"
#include "mirrorlistsphone.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using namespace CommandCode;
using testsupport::FakeAdb;
using testsupport::FakeUsbSource;
using testsupport::Note;
using testsupport::scalar;

namespace {

const QString serial = QStringLiteral("0123456789ABCDEF");

// Keeps the model's row order; a caller that doesn't care about the order sorts the result.
QStringList packages(MarketDataModel *model)
{
    QStringList out;
    for (int i = 0; i < model->getCount(); ++i)
        out << model->searchMarketDataByIndex(i).getPackageName();
    return out;
}

} // namespace

// The slots depend on each other in this order: the first connects the phone and fills the
// installed apps, the second matches update information against those apps, and the third needs
// both models filled to show that they are emptied.
class AppsRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void startupFillsTheInstalledApps();
    void updateInformationFillsTheUpdatableApps();
    void phoneChangeEmptiesBothModels();

private:
    // With response false it gives the window's own word that something changed, with true the
    // answers to a request. The tests wait for the first, then ask, then wait for the second.
    QList<Note> notesOf(int code, bool response) const;
    std::unique_ptr<testsupport::PhoneTestEnv> m_env;
    FakePhoneAgent m_agent;
    WinMessageProc m_proc;
    MARLO *m_window = nullptr;
    MarketDataModel *m_installed = nullptr;
    MarketDataModel *m_updatable = nullptr;
    // Grows for as long as the window sends notes; a test that waits for a fresh one clears it
    // first.
    QList<Note> m_notes;
};

void AppsRoadTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    m_env = std::make_unique<testsupport::PhoneTestEnv>(QStringLiteral("27"));
    m_env->shipPackages();
    QVERIFY(m_agent.listen() != 0);
    // The canned phone with thirty apps.
    const QString canned = testsupport::cannedThirtyAppPhone(m_env->home());
    QVERIFY(!canned.isEmpty());
    QVERIFY(m_agent.loadCannedPhone(canned) > 0);
    QVERIFY(testsupport::pointRoadAtAgent(m_env->home(), m_agent.port()));

    m_window = testsupport::startRoadSession(*m_env, m_proc);
    // Recording starts before the phone is plugged in, so that no note of the start-up is missed.
    testsupport::recordNotes(m_window, this, &m_notes);
}

void AppsRoadTest::cleanupTestCase()
{
    QVERIFY(testsupport::endRoadSession(m_window));
}

QList<Note> AppsRoadTest::notesOf(int code, bool response) const
{
    return testsupport::notesOf(m_notes, code, response);
}

void AppsRoadTest::startupFillsTheInstalledApps()
{
    const QList<MarketDataModel *> models = m_window->findChildren<MarketDataModel *>(QString(), Qt::FindDirectChildrenOnly);
    // The models are known only by their order among the window's direct children: installed apps
    // first, updatable apps second.
    QCOMPARE(models.size(), 2);
    m_installed = models.at(0);
    m_updatable = models.at(1);

    FakeAdb &adb = m_env->adb();
    adb.setRules({});
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({qMakePair(serial, QStringLiteral("device"))})));
    // One reply answers a combined shell command: the package list, the @@marlo-dump@@ line, then
    // the dump. The dump gives com.vellumar.client versionCode 27, the same number the test
    // environment was made with.
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages", "**"},
                              "package:android\npackage:com.vellumar.client\npackage:com.tarna.tmarket\n"
                              "@@marlo-dump@@\nPackages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    // Three am commands answered in one text, each part closed by its own @@marlo-rc line.
    // Starting the service and the activity both fail, the first even with code 0, and only the
    // broadcast completes.
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "**"},
                              "Error: Not found; no service started.\n@@marlo-rc=0\n"
                              "Error: Activity not started\n@@marlo-rc=1\n"
                              "Broadcasting: Intent { act=com.vellumar.service.start }\n"
                              "Broadcast completed: result=0\n@@marlo-rc=0\n"));
    m_env->usb().plug(FakeUsbSource::phone(serial));
    m_window->requestData(OPEN_USB_CONNECTTION, {serial});
    // Thirty apps in the store don't mean a filled model yet; the model is filled by the request
    // further down.
    QTRY_VERIFY_WITH_TIMEOUT(allApps.snapshot().size() == 30, 30000);

    // The screen's part: the model and the count when the refill tells it.
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(LOCAL_SOFT_COUNT, false).isEmpty(), 10000);
    m_window->requestData(QUERY_LOACAL_MARKET_TOTAL, {QString()});
    m_window->requestData(LOCAL_SOFT_COUNT, {QString()});
    QTRY_COMPARE_WITH_TIMEOUT(m_installed->getCount(), 30, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(LOCAL_SOFT_COUNT, true).isEmpty(), 10000);
    // The last answer counts, since an earlier one may have been given before the list was
    // complete.
    QCOMPARE(notesOf(LOCAL_SOFT_COUNT, true).last().data, QStringList{"30"});

    // Sorted by the first letter of the names' spelling.
    QString previous;
    // Only the first letters are compared, in lower case, and equal ones pass: "a" after "a" is
    // fine, "a" after "b" fails. The empty start value lets the first row through.
    for (int i = 0; i < m_installed->getCount(); ++i) {
        const QString letter = m_installed->searchMarketDataByIndex(i).getFirstLetter().left(1).toLower();
        QVERIFY2(letter >= previous, qPrintable(letter + " after " + previous));
        previous = letter;
    }
    QVERIFY(m_installed->haveThisMarketDataByPackageName("com.app.a29"));
}

void AppsRoadTest::updateInformationFillsTheUpdatableApps()
{
    const QString db = sysInfoPaths().dbDir + QLatin1Char('/') + serial;
    // Notes left from the start-up would satisfy the wait below before the reply was worked
    // through.
    m_notes.clear();
    // The reply goes straight into the window's receiving slot, so no market server is needed; the
    // code tells the slot which request it answers.
    STUHTTPRES reply;
    reply.code = TRADE_TARN_MARKET_MULTI_UPDATE;
    reply.body = testsupport::readFixture(QStringLiteral("market/multi_update.json"));
    m_window->slotHMRecive(false, reply);
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(UPDATE_SOFT_COUNT, false).isEmpty(), 10000);
    // All four entries of the reply are stored, but the model below lists just the two that match
    // as updates.
    QCOMPARE(scalar(db, "select count(*) from apps_updateinfo"), QString("4"));
    QCOMPARE(scalar(db, "select updateurl from apps_updateinfo where packagename = 'com.app.a02'"),
             QString("http://m.test/a02.apk"));

    m_window->requestData(QUERY_LOACAL_MARKET_UPDATE, {QString()});
    m_window->requestData(UPDATE_SOFT_COUNT, {QString()});
    QTRY_COMPARE_WITH_TIMEOUT(m_updatable->getCount(), 2, 10000);
    QStringList updatable = packages(m_updatable);
    // Sorted here because the check is about which apps are listed, not about their order.
    updatable.sort();
    QCOMPARE(updatable, (QStringList{"com.app.a00", "com.app.a02"}));
    QTRY_VERIFY_WITH_TIMEOUT(!notesOf(UPDATE_SOFT_COUNT, true).isEmpty(), 10000);
    QCOMPARE(notesOf(UPDATE_SOFT_COUNT, true).last().data, QStringList{"2"});
}

void AppsRoadTest::phoneChangeEmptiesBothModels()
{
    // Without this, models that were never filled would pass the checks below.
    QVERIFY(m_installed->getCount() > 0 && m_updatable->getCount() > 0);
    m_window->requestData(APP_UI_CHANGE_DEVICES, {});
    // Checked without waiting: both models must be empty by the time the request returns.
    QCOMPARE(m_installed->getCount(), 0);
    QCOMPARE(m_updatable->getCount(), 0);
}

QTEST_MAIN(AppsRoadTest)
#include "tst_appsroad.moc"
