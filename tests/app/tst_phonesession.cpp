// The main window's phone session: the adb control's reports, the database of a new phone, the
// reset on a change of phone, the page refreshes and the web replies the window handles itself.
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/initloadtasks.h"
#include "agent/request/webrequest.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "app/webreplies.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "device/xmloperation.h"
#include "market/marketdatamodel.h"
#include "market/tarnrequests.h"
#include "store/phonedatabase.h"
#include "testsupport.h"
#include "qmlerrors.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <sqlite3.h>

using namespace CommandCode;

namespace {

// One signal of the window as the tests saw it. response is true for signalResponseDataReady and
// false for signalNotifyUI. A code of -1 marks signalChangeDevices, which is recorded without a
// code or data of its own.
struct Note
{
    bool response = false;
    int code = 0;
    QStringList data;
};

// Takes the place of the network: a request is written down and goes nowhere. Both lists grow by
// one entry per send, so the same index means the same request as long as they are cleared
// together.
class RecordingSink : public WebRequestSink
{
public:
    void send(const STUHTTPREQ &request) override
    {
        codes << request.code;
        bodies << request.body;
    }
    QList<int> codes;
    QStringList bodies;
};

// Counts the tables listed in the schema of the file, or returns -1 when it cannot be opened or
// queried. A check such as "> 5" therefore fails for a missing or damaged file as well as for an
// empty database.
int tableCount(const QString &path)
{
    sqlite3 *db = nullptr;
    // Without the create flag a missing file is an error. Otherwise the check itself would leave a
    // new empty database behind.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails, and it has to be closed too.
        // Closing a null handle does nothing.
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt *statement = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, "select count(*) from sqlite_master where type='table'", -1, &statement, nullptr)
            == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    // The statement goes before the connection, because sqlite3_close refuses to close while one
    // is still open. After a failed prepare it is null, which finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

} // namespace

// All tests share one window and the global phone state. The fixture replaces the window's outside
// calls with recorders, drives its slots directly and then compares what was recorded.
class PhoneSessionTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase() once, then init() before each test function and each of its data
    // rows, and cleanupTestCase() at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void adbReports_data();
    void adbReports();
    void wlanPhoneOnline();
    void usbPhoneReportedOnce();
    void databaseNameStaysInItsFolder();
    void oldDatabaseIsReplaced();
    void resetOrderAndWhatItKeeps();
    void pageRefreshGates();
    void videoRefreshNeverNotifies();
    void fullRefreshWithoutPhone();
    void appAddedToThePhone();
    void appChangeAsksTheMarketAgain_data();
    void appChangeAsksTheMarketAgain();

    void driverReplies_data();
    void driverReplies();
    void unknownDeviceReport();
    void deviceInfoAcceptedWithoutPhone();
    void singleUpdateReply();
    void agentReplyWithoutPhoneIsDropped();

private:
    QList<Note> notes(int code) const;
    void selectPhone(const QString &device, const QString &pid = QStringLiteral("4EE7"));

    testsupport::AppFolder m_folder;
    // Created in initTestCase() and kept for the whole run, so whatever a test changes inside it
    // is still there for the next one unless init() or the test puts it back.
    MARLO *m_window = nullptr;
    // The three connected signals write into this one list, so it also keeps their order relative
    // to each other.
    QList<Note> m_notes;
    QList<QPair<int, QStringList>> m_localQueries;
    // The calls of the seams in order. requestPhoneData is noted as "bulk <code>" without its
    // arguments, so these tests cannot tell which package was asked for.
    QStringList m_seams;
    RecordingSink m_web;
    QList<QStringList> m_drivers;
};

void PhoneSessionTest::initTestCase()
{
    testsupport::failOnQmlErrors();
    // The schema scripts the database of a new phone is made from.
    const QString scripts = m_folder.path() + QStringLiteral("/Resources/sqlfile");
    QVERIFY(QDir().mkpath(scripts));
    // The scripts must be in place before a test brings a phone online. QFile::copy does not
    // overwrite, so a copy already there would fail the check.
    for (const char *name : {"createdb", "cleardb"})
        QVERIFY(QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/") + QLatin1String(name),
                            scripts + QLatin1Char('/') + QLatin1String(name)));

    // The seams are set before the window is created, so calls made while it is being built would
    // be recorded too. The lambdas hold this, which is why cleanupTestCase() has to take them out
    // again.
    ShellSeams &seams = shellSeams();
    seams.queueLocalQuery = [this](int code, const QStringList &args) { m_localQueries << qMakePair(code, args); };
    seams.resetLoadMonitor = [this] { m_seams << QStringLiteral("resetLoadMonitor"); };
    seams.startLoads = [this] { m_seams << QStringLiteral("startLoads"); };
    seams.requestPhoneData = [this](int code, const QStringList &) { m_seams << QStringLiteral("bulk %1").arg(code); };
    seams.webRequests = [this]() -> WebRequestSink * { return &m_web; };
    seams.downloadDriver = [this](const QString &url, const QString &exec) { m_drivers << QStringList{url, exec}; };
    // This builder ignores its arguments and fills in only the code, so the tests see whether the
    // device report was sent but not what it said.
    registerWebRequestBuilder(TRADE_BACKEND_DEVICE_INFO_COLLECT, [](const QStringList &) {
        STUHTTPREQ request;
        request.code = TRADE_BACKEND_DEVICE_INFO_COLLECT;
        return request;
    });

    // The folder is set before the window is first asked for and before sysInfoPaths() is read
    // below. Keep that order.
    MARLO::setApplicationFolder(m_folder.path());
    m_window = MARLO::instance();
    QVERIFY(QDir().mkpath(sysInfoPaths().dbDir));
    QVERIFY(QDir().mkpath(sysInfoPaths().driverDir));
    // A signal emitted on the test's own thread runs these lambdas at once, so a test can read
    // m_notes right after calling the window, without an event loop.
    connect(m_window, &MARLO::signalNotifyUI, this,
            [this](bool, int code, const QStringList &data) { m_notes << Note{false, code, data}; });
    connect(m_window, &MARLO::signalResponseDataReady, this,
            [this](bool, int code, const QStringList &data) { m_notes << Note{true, code, data}; });
    connect(m_window, &MARLO::signalChangeDevices, this, [this] { m_notes << Note{false, -1, {}}; });
}

void PhoneSessionTest::cleanupTestCase()
{
    // The recorders go first, so that nothing the window does while it is deleted reaches them,
    // and no lambda outlives this object.
    shellSeams() = ShellSeams();
    delete m_window;
}

// Starts each test without a selected phone and with the start-up loads marked as not finished.
// Database files, ready flags and media states are not touched here, so a test must set the ones
// it depends on.
void PhoneSessionTest::init()
{
    setCurrentDevice(CurrentDevice());
    longConnectionOn = false;
    m_notes.clear();
    m_localQueries.clear();
    m_seams.clear();
    m_web.codes.clear();
    m_drivers.clear();
    // This one is on disk and would outlast the test that wrote it. Removing a missing file only
    // returns false.
    QFile::remove(sysInfoPaths().driverDir + QStringLiteral("/vellumar.xml"));
}

// Picks the notes with this code from both kinds of signal, in order of arrival. When there are
// none, value(0) on the result gives an empty Note, so the caller's comparison fails instead of
// reading past the end.
QList<Note> PhoneSessionTest::notes(int code) const
{
    QList<Note> out;
    for (const Note &note : m_notes) {
        if (note.code == code)
            out << note;
    }
    return out;
}

// Replaces the whole current device. The vid 18D1 and the model "Pixel" are fixed, and the cache
// lookup in usbPhoneReportedOnce() depends on them.
void PhoneSessionTest::selectPhone(const QString &device, const QString &pid)
{
    CurrentDevice phone;
    phone.info.device = device;
    phone.info.pid = pid;
    phone.info.vid = QStringLiteral("18D1");
    phone.info.model = QStringLiteral("Pixel");
    phone.selected = true;
    setCurrentDevice(phone);
}

void PhoneSessionTest::adbReports_data()
{
    // The state is a plain int so that a row can also hold 7, which is used as a state without
    // handling of its own.
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("first");
    QTest::newRow("offline: two notifications") << int(AdbManager::AdbOffline)
        << QList<int>{TRADE_VL_REQUEST_MAINUI, CHECK_PHONE_OFFLINE} << "1";
    QTest::newRow("no device: one") << int(AdbManager::AdbNoDevice) << QList<int>{TRADE_VL_REQUEST_MAINUI} << "2";
    QTest::newRow("any other state: the same") << 7 << QList<int>{TRADE_VL_REQUEST_MAINUI} << "2";
}

void PhoneSessionTest::adbReports()
{
    QFETCH(int, state);
    QFETCH(QList<int>, codes);
    QFETCH(QString, first);
    selectPhone(QStringLiteral("SER1"));
    m_window->slotAdbProcess(AdbManager::AdbDevicesState(state));
    QList<int> seen;
    for (const Note &note : m_notes)
        seen << note.code;
    // The whole list is compared, so an extra or reordered notification fails as well as a missing
    // one.
    QCOMPARE(seen, codes);
    QVERIFY(m_notes.first().response);
    QCOMPARE(m_notes.first().data, QStringList{first});
    // None of these states may touch the load monitor or start loads.
    QVERIFY(m_seams.isEmpty());
}

void PhoneSessionTest::wlanPhoneOnline()
{
    selectPhone(QStringLiteral("192.168.1.9"));
    m_window->slotAdbProcess(AdbManager::AdbOnline);
    // The data tells the kind of connection: a device named by an IP address gives "2", while the
    // serial SERIAL42 in the next test gives "1".
    QCOMPARE(notes(USB_CONECT_SUCESS).value(0).data, QStringList{"2"});
    // The monitor has to be reset before the loads start, so the order is part of the check.
    QCOMPARE(m_seams, (QStringList{"resetLoadMonitor", "startLoads"}));
    QVERIFY(m_web.codes.isEmpty());  // a WLAN phone is never reported to the backend
    const QString db = sysInfoPaths().dbDir + QStringLiteral("/192.168.1.9");
    // The database file carries the device name as it is, with no extension, and both functions
    // must give the same path once the phone is online.
    QCOMPARE(phoneDbPath(), db);
    QCOMPARE(phoneDatabasePath(), db);
    QVERIFY(tableCount(db) > 5);
}

void PhoneSessionTest::usbPhoneReportedOnce()
{
    selectPhone(QStringLiteral("SERIAL42"));
    m_window->slotAdbProcess(AdbManager::AdbOnline);
    QCOMPARE(notes(USB_CONECT_SUCESS).value(0).data, QStringList{"1"});
    QCOMPARE(m_web.codes, QList<int>{TRADE_BACKEND_DEVICE_INFO_COLLECT});
    // The model is stored under "AndroidXml" as soon as the phone comes online, before the backend
    // has answered. The "3" entry follows only with its acceptance.
    XmlOperation cache;
    QCOMPARE(cache.deviceModel(QStringLiteral("4EE7"), QStringLiteral("18D1"), QStringLiteral("SERIAL42"),
                               QStringLiteral("AndroidXml")),
             QStringLiteral("Pixel"));

    // The backend's acceptance adds the "3" entry; the next start sends nothing.
    m_window->slotHMRecive(false, STUHTTPRES{0, TRADE_BACKEND_DEVICE_INFO_COLLECT, "{\"result\":\"1\"}", QString()});
    // The first report is cleared away, so an empty list after the second start means that nothing
    // new was sent.
    m_web.codes.clear();
    m_window->slotAdbProcess(AdbManager::AdbOnline);
    QVERIFY(m_web.codes.isEmpty());
}

void PhoneSessionTest::databaseNameStaysInItsFolder()
{
    // A device name is text from outside the program and may hold path steps. Used unchanged as a
    // file name, it would lead out of the database folder.
    selectPhone(QStringLiteral("../../victim"));
    const QString outside = QFileInfo(sysInfoPaths().dbDir).absolutePath() + QStringLiteral("/victim");
    {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(MARLO::selectPhoneDatabase());
    QVERIFY(QFile::exists(outside));
    // The parent folder of the chosen path has to be the database folder itself. A name that kept
    // its "../" steps would give another folder here.
    QCOMPARE(QFileInfo(phoneDbPath()).absolutePath(), QFileInfo(sysInfoPaths().dbDir).absoluteFilePath());
    QFile::remove(outside);
}

void PhoneSessionTest::oldDatabaseIsReplaced()
{
    selectPhone(QStringLiteral("OLDPHONE"));
    const QString db = sysInfoPaths().dbDir + QStringLiteral("/OLDPHONE");
    {
        // The inner block closes the file before the window gets to work on the same path.
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // tableCount() would give -1 for this text, so more than five tables afterwards means that
        // the file was made anew.
        f.write("not a database");
    }
    m_window->slotAdbProcess(AdbManager::AdbOnline);
    QVERIFY(tableCount(db) > 5);
}

void PhoneSessionTest::resetOrderAndWhatItKeeps()
{
    selectPhone(QStringLiteral("KEEP"));
    setAgentHost(QStringLiteral("127.0.0.1"));
    setPhoneDbName(QStringLiteral("KEEP"));
    // Each value set here differs from the one the reset should leave, for example port 4000
    // against 51670, so a field the reset skips shows up below.
    agentBusy = true;
    agentRequestSeq = 9;
    agentPort = 4000;
    longConnectionOn = true;
    currentFocusPage = 3;
    mediaLoadStates[MediaMusic] = 2;
    dataReadyFlags[ReadySms] = false;
    setScreenStateText(QStringLiteral("on"));
    STUAPPDETAILSINFO app;
    app.packageName = QStringLiteral("com.x");
    allApps.replace({app});
    pendingContactPhotos = 7;

    m_window->resetPhoneState();

    QList<int> seen;
    for (const Note &note : m_notes)
        seen << note.code;
    // The driver manager hears of the change first; the pop-ups' own notices come before the four
    // model notifications, and 10010 is the last.
    QCOMPARE(seen.first(), -1);
    // Only the two ends of the list are fixed. With eight codes, mid(3) gives the last five, and
    // the number of pop-up notices in between may change freely.
    QCOMPARE(seen.mid(seen.size() - 5), (QList<int>{CONTACT_MODEL_DATA_CHANGED, MSG_MODEL_DATA_CHANGED,
                                                    MARKET_MODEL_DATA_CHANGED, AUDIO_MODEL_DATA_CHANGED,
                                                    TRADE_VL_RESPONSE_ALL_CANCEL}));
    // The reset stops at the monitor. Starting loads for a phone is a separate step, seen in
    // wlanPhoneOnline().
    QCOMPARE(m_seams, QStringList{"resetLoadMonitor"});
    QVERIFY(!agentBusy);
    // QCOMPARE wants two values of one type, hence the casts on this and the following lines.
    QCOMPARE(qint64(agentRequestSeq), qint64(0));
    QCOMPARE(int(agentPort), 51670);
    QVERIFY(!longConnectionOn);
    QCOMPARE(int(currentFocusPage), 0);
    QCOMPARE(int(mediaLoadStates[MediaMusic]), 0);
    // Ready flags go back to true, not to false like the other state. As pageRefreshGates() shows
    // for contacts, a false flag holds back a page refresh.
    QVERIFY(dataReadyGroup(MessagesGroup));
    QVERIFY(screenStateText().isEmpty());
    QVERIFY(allApps.snapshot().isEmpty());
    QCOMPARE(pendingContactPhotos.load(), 0);
    // Kept: the phone itself, where its agent is, and its database name.
    QVERIFY(hasCurrentDevice());
    QCOMPARE(currentDeviceInfo().info.device, QStringLiteral("KEEP"));
    QCOMPARE(agentHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(phoneDbName(), QStringLiteral("KEEP"));
}

void PhoneSessionTest::pageRefreshGates()
{
    selectPhone(QStringLiteral("PAGES"));
    // All lists of the page are ready here, so only longConnectionOn, left false by init(), can
    // stop this first request.
    setDataReadyGroup(ContactsGroup, true);
    m_window->requestKindData(TRADE_VL_REQUEST_CONTACT);  // start-up loads not finished
    QVERIFY(m_notes.isEmpty());

    longConnectionOn = true;
    // One list that is not ready is enough to hold the whole page back, even with the loads
    // finished.
    dataReadyFlags[ReadyCallLogs] = false;
    m_window->requestKindData(TRADE_VL_REQUEST_CONTACT);  // one list still rebuilding
    QVERIFY(m_notes.isEmpty());

    dataReadyFlags[ReadyCallLogs] = true;
    m_window->requestKindData(TRADE_VL_REQUEST_CONTACT);
    QCOMPARE(notes(TRADE_VL_REQUEST_CONTACT).size(), 1);
    QCOMPARE(notes(CONTACT_MODEL_DATA_CHANGED).size(), 1);
    // The contacts page stands for two lists, and each is rebuilt by its own local query.
    QCOMPARE(m_localQueries, (QList<QPair<int, QStringList>>{{QUERY_GET_ALL_CONTACT_DATA, {}},
                                                            {QUERY_GET_ALL_CALLS_DATA, {}}}));
    // The refresh itself marks the group as not ready. That is the gate which stops the next
    // request until the lists are rebuilt.
    QVERIFY(!dataReadyGroup(ContactsGroup));
    // A second refresh while the first is still rebuilding is dropped.
    m_window->requestKindData(TRADE_VL_REQUEST_CONTACT);
    QCOMPARE(notes(TRADE_VL_REQUEST_CONTACT).size(), 1);

    // Music takes another way than contacts: the data is asked from the phone through the bulk
    // seam, and the state goes from 2 to 1 instead of a ready flag being cleared.
    mediaLoadStates[MediaMusic] = 2;
    m_window->requestData(TRADE_VL_REQUEST_MUSIC, {});
    QCOMPARE(m_seams, QStringList{QStringLiteral("bulk %1").arg(int(TRADE_PHONE_ANDROID_AUDIO_DATA))});
    QCOMPARE(int(mediaLoadStates[MediaMusic]), 1);
    // The ready flags are global and init() leaves them alone, so the group is put back by hand
    // for later tests.
    setDataReadyGroup(ContactsGroup, true);
}

void PhoneSessionTest::videoRefreshNeverNotifies()
{
    selectPhone(QStringLiteral("VIDEO"));
    longConnectionOn = true;
    mediaLoadStates[MediaVideos] = 2;
    m_window->requestKindData(TRADE_VL_REQUEST_VIDEO);
    // An empty list alone could also mean that the request was dropped. The step from 2 to 1 on
    // the next line proves that the refresh ran.
    QVERIFY(m_notes.isEmpty());
    QCOMPARE(int(mediaLoadStates[MediaVideos]), 1);
}

void PhoneSessionTest::fullRefreshWithoutPhone()
{
    const QString db = sysInfoPaths().dbDir + QStringLiteral("/UNTOUCHED");
    // No phone is selected, but a database name is still set. The refresh must not take that name
    // as a reason to clear or replace the file.
    setPhoneDbName(QStringLiteral("UNTOUCHED"));
    {
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    m_window->requestData(TRADE_VL_REQUEST_ALL_REFRESH, {});
    QList<int> pages;
    // The reset adds notifications of its own, so only the codes in the page range are collected.
    // The expected numbers are written out, so a change of their values or order fails here too.
    for (const Note &note : m_notes) {
        if (note.code >= TRADE_VL_REQUEST_MAINUI && note.code <= TRADE_VL_REQUEST_MUSIC)
            pages << note.code;
    }
    QCOMPARE(pages, (QList<int>{7001, 7002, 7003, 7004, 7005, 7006}));
    QCOMPARE(m_notes.last().code, int(TRADE_VL_RESPONSE_ALL_CANCEL));  // the reset ran
    QCOMPARE(m_seams, QStringList{"resetLoadMonitor"});              // no phone: no loads
    QFile f(db);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep"));
}

void PhoneSessionTest::appAddedToThePhone()
{
    // Kind 1 leads to two questions to the phone about the one package, in this order. Kind 5
    // below is neither added nor removed and asks nothing.
    m_window->slotRefreshSoftList(1, QStringLiteral("com.new"));
    QCOMPARE(m_seams, (QStringList{QStringLiteral("bulk %1").arg(int(TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME)),
                                   QStringLiteral("bulk %1").arg(int(TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME))}));
    m_seams.clear();
    m_window->slotRefreshSoftList(5, QStringLiteral("com.new"));
    QVERIFY(m_seams.isEmpty());
}

// After an app came or went the market pages ask again about the first row of each list.
void PhoneSessionTest::appChangeAsksTheMarketAgain_data()
{
    // Kind 0 is an app removed and 1 an app added. The two flags say which list has a row, and web
    // holds the expected request codes in sending order.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("installedRows");
    QTest::addColumn<bool>("updatableRows");
    QTest::addColumn<QList<int>>("web");
    QTest::newRow("removed, both lists") << 0 << true << true
        << QList<int>{TRADE_TARN_MARKET_DETAIL, TRADE_TARN_MARKET_GUESS_FAV, TRADE_TARN_MARKET_SINGLE_UPDATE};
    QTest::newRow("removed, no updatable") << 0 << true << false
        << QList<int>{TRADE_TARN_MARKET_DETAIL, TRADE_TARN_MARKET_GUESS_FAV};
    QTest::newRow("removed, empty lists") << 0 << false << false << QList<int>();
    QTest::newRow("added, both lists") << 1 << true << true
        << QList<int>{TRADE_TARN_MARKET_SINGLE_UPDATE, TRADE_TARN_MARKET_GUESS_FAV};
    // An added app takes both of its requests from the updatable list, so a filled installed list
    // alone sends nothing.
    QTest::newRow("added, no updatable") << 1 << true << false << QList<int>();
    QTest::newRow("another kind") << 5 << true << true << QList<int>();
}

void PhoneSessionTest::appChangeAsksTheMarketAgain()
{
    QFETCH(int, kind);
    QFETCH(bool, installedRows);
    QFETCH(bool, updatableRows);
    QFETCH(QList<int>, web);
    registerMarketRequestBuilders();
    // The two models can be told apart only by position, which follows the order in which they
    // became children of the window. Creating them in another order would swap the lists here.
    const QList<MarketDataModel *> models = m_window->findChildren<MarketDataModel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(models.size(), 2);   // installed, then updatable
    // Empties the model and, if asked, adds a single row. The app id starts with the package name,
    // so a request body names the row whichever of the two it carries.
    const auto fill = [](MarketDataModel *model, bool rows, const QString &package) {
        model->clear();
        if (!rows)
            return;
        STUAPPDETAILSINFO app;
        app.packageName = package;
        app.versionName = QStringLiteral("1.0");
        app.versionCode = QStringLiteral("10");
        MarketData row(app);
        row.setAppId(package + QStringLiteral(".id"));
        model->appendQueryData(row);
    };
    fill(models.at(0), installedRows, QStringLiteral("com.first"));
    fill(models.at(1), updatableRows, QStringLiteral("com.up"));
    m_web.codes.clear();
    // init() clears only the codes. Bodies left from an earlier row would shift the indexes used
    // in the loop below.
    m_web.bodies.clear();
    m_window->slotRefreshSoftList(kind, QStringLiteral("com.changed"));
    QCOMPARE(m_web.codes, web);
    // Each request is about a listed row, never the package that changed.
    for (int i = 0; i < web.size(); ++i) {
        // With kind 0 the detail and the guess requests are about com.first and the single update
        // about com.up. With kind 1 both requests, the guess included, are about com.up.
        const QString row = web.at(i) == TRADE_TARN_MARKET_DETAIL
                                    || (web.at(i) == TRADE_TARN_MARKET_GUESS_FAV && kind == 0)
                                ? QStringLiteral("com.first")
                                : QStringLiteral("com.up");
        QVERIFY2(m_web.bodies.at(i).contains(row), qPrintable(m_web.bodies.at(i)));
        QVERIFY(!m_web.bodies.at(i).contains(QLatin1String("com.changed")));
    }
    // The models belong to the shared window, so their rows must not stay for the next test.
    fill(models.at(0), false, QString());
    fill(models.at(1), false, QString());
}

void PhoneSessionTest::driverReplies_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("driver");  // empty: "dataEmpty"
    // The order in the text decides, not the order of the names: "b" stands first, so U1 is the
    // url and U2 the exec. Reading through QJsonObject, which sorts its keys, would swap them.
    QTest::newRow("backend, two items") << int(TRADE_BACKEND_DRIVER_SEARCH)
        << QByteArray(R"({"result":"1","data":{"b":{"download_url":"U1"},"a":{"download_url":"U2"}}})")
        << QStringList{"U1", "U2"};
    // The result is accepted as the number 1 as well as the text "1". With a single item the
    // second value is passed on empty.
    QTest::newRow("backend, one item") << int(TRADE_BACKEND_DRIVER_SEARCH)
        << QByteArray(R"({"result":1,"data":{"x":{"download_url":"U1"}}})") << QStringList{"U1", ""};
    // A result of 0 is not always a failure: if data is a text that is not empty, that text is
    // taken as the url.
    QTest::newRow("backend, result 0 with a text") << int(TRADE_BACKEND_DRIVER_SEARCH)
        << QByteArray(R"({"result":"0","data":"T"})") << QStringList{"T", ""};
    QTest::newRow("backend, result 0 empty") << int(TRADE_BACKEND_DRIVER_SEARCH)
        << QByteArray(R"({"result":"0","data":""})") << QStringList();
    QTest::newRow("backend, failed request") << int(TRADE_BACKEND_DRIVER_SEARCH) << QByteArray() << QStringList();
    QTest::newRow("market, no success") << int(TRADE_TARN_MARKET_DRIVERS)
        << QByteArray(R"({"issucc":"0","data":{"driver":{"url":"U"}}})") << QStringList();
    QTest::newRow("market, no exec") << int(TRADE_TARN_MARKET_DRIVERS)
        << QByteArray(R"({"issucc":1,"data":{"driver":{"url":"U"}}})") << QStringList{"U", ""};
    // As a script this text would give an object with issucc '1'. It is not valid JSON, so it has
    // to end as "dataEmpty".
    QTest::newRow("not JSON is never evaluated") << int(TRADE_TARN_MARKET_DRIVERS)
        << QByteArray("({issucc:'1'})") << QStringList();
}

void PhoneSessionTest::driverReplies()
{
    QFETCH(int, code);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, driver);
    // The first argument tells the window that the request failed. An empty body in the table
    // stands for that case.
    m_window->slotHMRecive(body.isEmpty(), STUHTTPRES{0, code, body, QString()});
    if (driver.isEmpty()) {
        // The two outcomes exclude each other: either the error notice and no download, or one
        // download and no notice at all.
        QCOMPARE(notes(DOWNLOAD_ANDRIOD_DRIVER_ERROR).value(0).data, QStringList{"dataEmpty"});
        QVERIFY(m_drivers.isEmpty());
    } else {
        QCOMPARE(m_drivers, QList<QStringList>{driver});
        QVERIFY(m_notes.isEmpty());
    }
}

void PhoneSessionTest::unknownDeviceReport()
{
    selectPhone(QStringLiteral("ANY"));
    m_window->slotHMRecive(false, STUHTTPRES{0, TRADE_BACKEND_UNKNOWN_DEVICE_COMMIT, R"({"result":"1"})",
                                             QStringLiteral("A#B#M#I$P#Q")});
    XmlOperation cache;
    QVERIFY(cache.hasDevice(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("3")));
    QCOMPARE(cache.deviceModel(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("3")),
             QStringLiteral("M"));
    // A short entry must be left out altogether, not stored with an empty pid and vid.
    QVERIFY(!cache.hasDevice(QString(), QString(), QStringLiteral("Q"), QStringLiteral("3")));
    // Splitting at "$" gives A#B#M#I, P#Q, an empty piece and 1#2#3#4. Only the first and the last
    // have four fields, so two remain.
    QCOMPARE(reportedDevices(QStringLiteral("A#B#M#I$P#Q$$1#2#3#4")).size(), 2);
}

void PhoneSessionTest::deviceInfoAcceptedWithoutPhone()
{
    // The device name is filled in but selected is not set. Code that looked only at the name
    // would write an entry for a phone that is gone.
    CurrentDevice lost;
    lost.info.device = QStringLiteral("LOST");
    setCurrentDevice(lost);
    m_window->slotHMRecive(false, STUHTTPRES{0, TRADE_BACKEND_DEVICE_INFO_COLLECT, R"({"result":"1"})", QString()});
    XmlOperation cache;
    QVERIFY(!cache.hasDevice(QString(), QString(), QStringLiteral("LOST"), QStringLiteral("3")));
}

void PhoneSessionTest::singleUpdateReply()
{
    // The request is marked as failed, and still the reply is passed on as a response, with the
    // body first and the package name second, so the receiver can deal with the failure.
    m_window->slotHMRecive(true, STUHTTPRES{0, TRADE_TARN_MARKET_SINGLE_UPDATE, "{}", QStringLiteral("com.x")});
    const Note note = notes(TRADE_TARN_MARKET_SINGLE_UPDATE).value(0);
    QVERIFY(note.response);
    QCOMPARE(note.data, (QStringList{"{}", "com.x"}));
}

void PhoneSessionTest::agentReplyWithoutPhoneIsDropped()
{
    STUSKTRES reply;
    reply.code = TRADE_PHONE_ANDROID_CONTACT_STARRED;
    reply.reply = "{\"state\":\"done\"}$";
    m_window->slotTMRecive(false, reply);
    // No other test here calls slotTMRecive(), so a processor on the shared window could only come
    // from this reply.
    QVERIFY(!m_window->lastProcessor());
    QVERIFY(m_notes.isEmpty());
}

QTEST_MAIN(PhoneSessionTest)
#include "tst_phonesession.moc"
