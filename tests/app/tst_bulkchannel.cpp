// The bulk channel end to end against the fake phone agent: the start-up loads of every page reach
// the handlers of their codes and complete their pages (also when a request fails), the loaders
// pace their batches, a phone change aborts at once, and pushed messages are handled in order.
#include "agent/reply/resultstores.h"
#include "agent/request/agentstate.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/bulkstream.h"
#include "agent/request/chandlerecvdata.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "agent/request/phonedatarequester.h"
#include "agent/request/reqtabuilder.h"
#include "app/businessmonitor.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "bulktestsupport.h"
#include "fakes/fakeagent.h"
#include "screenlistener.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace CommandCode;

namespace {

struct Handled
{
    STUSKTRES item;
    QThread *thread = nullptr;
};
QMutex handledMutex;
QList<Handled> handledItems;
// A handler of this code waits for `release` once, after signalling `entered`.
std::atomic<int> blockOnce{0};
QSemaphore entered;
QSemaphore release;

QList<Handled> handled(int code)
{
    QMutexLocker lock(&handledMutex);
    QList<Handled> found;
    for (const Handled &h : handledItems) {
        if (h.item.code == code)
            found << h;
    }
    return found;
}

class RecordingTestHandler : public CHandleRecvData
{
public:
    void handle(bool, STUSKTRES item) override
    {
        int expected = item.code;
        if (blockOnce.compare_exchange_strong(expected, 0)) {
            entered.release();
            release.acquire();
        }
        QMutexLocker lock(&handledMutex);
        handledItems << Handled{item, QThread::currentThread()};
    }
};

// The arrays of the batched table pulls, as the channel hands them on while they arrive.
QMutex partsMutex;
QMap<int, QList<QByteArray>> tableParts;

class RecordingSink : public TablePullSink
{
public:
    explicit RecordingSink(int code) : m_code(code) {}
    bool addPart(char *bytes, size_t length) override
    {
        QMutexLocker lock(&partsMutex);
        tableParts[m_code] << QByteArray(bytes, int(length));
        return true;
    }
    int finish(const std::function<bool()> &) override { return 0; }
    void abandon() override {}

private:
    int m_code;
};

// The table pulls and the thumbnail request as the agent expects them, for the builders the store
// and media sides provide.
class TableBuilder : public CBulidJson
{
public:
    explicit TableBuilder(int code) : m_code(code) {}
    STUSKTREQ build(QStringList arguments) override
    {
        if (arguments.size() != 1)
            return STUSKTREQ();
        return reqta::agentRequest(m_code, "[{\"cmd\":\"" + arguments.first() + "\"}]$", true);
    }

private:
    int m_code;
};

// The thumbnail requests the loader builds, in its own thread, each with its ids. When
// `holdThumbnailBuild` is set, the next non-empty build signals `thumbnailBuildEntered` and waits for
// `thumbnailBuildRelease`: the loader is then held in the middle of a list.
QMutex thumbnailMutex;
QList<QStringList> thumbnailBuilds;
std::atomic<bool> holdThumbnailBuild{false};
QSemaphore thumbnailBuildEntered;
QSemaphore thumbnailBuildRelease;

// The id tables the thumbnail loader reads, as the UI's lists would have filled them.
QMutex pictureTablesMutex;
QMap<QString, QStringList> pictureTables;

QStringList builtThumbnailIds()
{
    QMutexLocker lock(&thumbnailMutex);
    QStringList ids;
    for (const QStringList &batch : qAsConst(thumbnailBuilds))
        ids += batch;
    std::sort(ids.begin(), ids.end());
    return ids;
}

class ThumbnailBuilder : public CBulidJson
{
public:
    STUSKTREQ build(QStringList arguments) override
    {
        if (arguments.isEmpty())
            return STUSKTREQ();
        {
            QMutexLocker lock(&thumbnailMutex);
            thumbnailBuilds << arguments;
        }
        if (holdThumbnailBuild.exchange(false)) {
            thumbnailBuildEntered.release();
            thumbnailBuildRelease.acquire();
        }
        STUSKTREQ request = reqta::agentRequest(
            TRADE_PHONE_ANDROID_GETPIC_NAIL,
            "{\"cmd\":\"getThumbnail\",\"paths\":[\"" + arguments.join("\",\"") + "\"]}$", true);
        request.arguments = arguments;
        return request;
    }
};

// Waits for the end of the loads; on a time-out says what is still awaited.
bool waitForAllFinished(const testsupport::ScreenListener &ui, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (!testsupport::withCode(ui.answers, TRADE_VL_RESPONSE_ALL_FINISH).isEmpty())
            return true;
        QTest::qWait(5);   // the listener's queued appends run here
    }
    for (int page : StartupLoadTable::pageOrder()) {
        for (int code : BusinessMonitor::instance()->pendingCodes(page))
            qWarning("page %d still awaits %d", page, code);
    }
    return false;
}

QStringList numbered(const QString &prefix, int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << prefix + QString::number(i);
    return ids;
}

} // namespace

class BulkChannelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void startupLoadsCompleteEveryPage_data();
    void startupLoadsCompleteEveryPage();
    void refusedBuildIsReported();
    void pictureIdsStartTheThumbnailLoader_data();
    void pictureIdsStartTheThumbnailLoader();
    void phoneChangeStopsTheThumbnailLoader();
    void contactPhotoBatches();
    void thumbnailBatches();
    void phoneChangeAbortsAtOnce();
    void pushedMessagesInOrder();
    void itemGoesToAnIdleWorker_data();
    void itemGoesToAnIdleWorker();
    void pushedMessageNeverWaitsBehindAnItem_data();
    void pushedMessageNeverWaitsBehindAnItem();
    void monitorSleepsBetweenReportsAtZeroPacing();
    void lateItemOfThePreviousPhoneCountsForNothing();
    void appIconsInLockStep();
    void endlessPhotoIsCutAtTheItemLimit();

private:
    FakePhoneAgent m_agent;
    std::atomic<int> m_pushStarts{0};
    QList<int> m_localQueries;
    QList<int> m_mediaHandlers;
    QMutex m_mediaMutex;
    BulkPacing m_pacing;
};

void BulkChannelTest::initTestCase()
{
    registerSessionMetaTypes();
    m_pacing = testsupport::fastBulkPacing();
    m_pacing.photoBatchGapMs = 120;
    m_pacing.thumbnailBatchGapMs = 120;
    setBulkPacing(m_pacing);

    QVERIFY(m_agent.listen() != 0);
    setAgentHost(QStringLiteral("127.0.0.1"));
    agentPort = m_agent.port();

    setBulkBuilderOverride([](int code) -> CBulidJson * {
        if (code >= TRADE_PHONE_ANDROID_GET_RAW_CONTACTS && code <= TRADE_PHONE_ANDROID_GET_CONSTANT)
            return new TableBuilder(code);
        if (code == TRADE_PHONE_ANDROID_GETPIC_NAIL)
            return new ThumbnailBuilder;
        return nullptr;
    });
    setBulkHandlerOverride([](int) { return new RecordingTestHandler; });
    setTablePullSinkFactory([](int code) { return std::unique_ptr<TablePullSink>(new RecordingSink(code)); });
    setMediaHandlerHook([this](int code) {
        QMutexLocker lock(&m_mediaMutex);
        m_mediaHandlers << code;
    });
    BusinessMonitor *monitor = BusinessMonitor::instance();
    monitor->setPushStarter([this] { ++m_pushStarts; });
    monitor->setLocalQuerySink([this](int code, const QStringList &) { m_localQueries << code; });
    monitor->setLoaderIdReaders([](QStringList *ids) { *ids = QStringList{"7", "9"}; return true; },
                                [](const QString &table) {
                                    QMutexLocker lock(&pictureTablesMutex);
                                    return pictureTables.value(table);
                                });

    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    monitor->start();
}

void BulkChannelTest::init()
{
    setBulkPacing(m_pacing);
    BusinessMonitor::instance()->reset();
    CRequestPhoneDataManager::instance()->clearAbortFlags();
    m_agent.clearScripts();
    QVERIFY(m_agent.loadCannedPhone(testsupport::fixturePath(QStringLiteral("fakephone"))) > 0);
    m_agent.setItems(QStringLiteral("contact_photos"), {{"7", "PHOTO7"}, {"9", "PHOTO9"}});
    m_agent.clearRecord();
    QMutexLocker lock(&handledMutex);
    handledItems.clear();
    {
        QMutexLocker partsLock(&partsMutex);
        tableParts.clear();
    }
    m_localQueries.clear();
    m_pushStarts = 0;
    {
        QMutexLocker tablesLock(&pictureTablesMutex);
        pictureTables.clear();
    }
    {
        QMutexLocker thumbnailLock(&thumbnailMutex);
        thumbnailBuilds.clear();
    }
    holdThumbnailBuild = false;
    thumbnailBuildEntered.tryAcquire(thumbnailBuildEntered.available());
    thumbnailBuildRelease.tryAcquire(thumbnailBuildRelease.available());
    QMutexLocker mediaLock(&m_mediaMutex);
    m_mediaHandlers.clear();
}

void BulkChannelTest::cleanupTestCase()
{
    BusinessMonitor::instance()->stop();
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    QVERIFY(BusinessMonitor::instance()->wait(5000));
    QVERIFY(CRequestPhoneDataManager::instance()->waitAll(5000));
    QVERIFY(CRecvPhoneDataManager::instance()->waitAll(5000));
    if (initContactTask *task = BusinessMonitor::instance()->contactTask())
        task->wait(5000);
}

void BulkChannelTest::startupLoadsCompleteEveryPage_data()
{
    QTest::addColumn<QString>("failing");   // the command the agent fails, if any
    QTest::addColumn<QString>("fault");     // "answer" (then close), "endless" or "trickle"
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("failedPage");
    QTest::addColumn<int>("failedCode");
    QTest::newRow("every request answered") << QString() << QString() << QByteArray() << 0 << 0;
    QTest::newRow("the battery query fails") << "battery_query" << "answer" << QByteArray(R"({"state":"error"}$)")
                                             << int(TRADE_VL_REQUEST_MAINUI) << int(TRADE_PHONE_ANDROID_BATTERY_QUERY);
    QTest::newRow("a phone without apps") << "app_query" << "answer" << QByteArray(R"({"total":0}$)")
                                          << int(TRADE_VL_REQUEST_SOFT) << int(TRADE_PHONE_ANDROID_APP_QUERY);
    QTest::newRow("the agent drops the sms table") << "new_getSms" << "answer" << QByteArray(R"([{"_id":"1"}])")
                                                   << int(TRADE_VL_REQUEST_MESSAGE) << int(TRADE_PHONE_ANDROID_GET_SMS);
    // Without limits these hold the page (and the sender) until the page limit.
    QTest::newRow("the sms table never ends") << "new_getSms" << "endless" << QByteArray()
                                              << int(TRADE_VL_REQUEST_MESSAGE) << int(TRADE_PHONE_ANDROID_GET_SMS);
    QTest::newRow("the battery reply never ends") << "battery_query" << "endless" << QByteArray()
                                                  << int(TRADE_VL_REQUEST_MAINUI) << int(TRADE_PHONE_ANDROID_BATTERY_QUERY);
    QTest::newRow("the sms table trickles") << "new_getSms" << "trickle" << QByteArray()
                                            << int(TRADE_VL_REQUEST_MESSAGE) << int(TRADE_PHONE_ANDROID_GET_SMS);
    // Rows and rows, never the end marker: stored as they come, so only the reply limit stops it
    // (the exchange's time limit is set far beyond the test's wait for this row).
    QTest::newRow("the sms table's arrays never end")
        << "new_getSms" << "endless arrays" << QByteArray(R"([{"_id":"1","body":"again"},{"_id":"2"}]$)")
        << int(TRADE_VL_REQUEST_MESSAGE) << int(TRADE_PHONE_ANDROID_GET_SMS);
}

void BulkChannelTest::startupLoadsCompleteEveryPage()
{
    QFETCH(QString, failing);
    QFETCH(QString, fault);
    QFETCH(QByteArray, answer);
    QFETCH(int, failedPage);
    QFETCH(int, failedCode);
    BulkPacing pacing = m_pacing;
    // Limits far below the test's time-outs, far above what the good replies need.
    pacing.replyMaxBytes = 1 << 20;
    pacing.exchangeMs = fault == QLatin1String("endless arrays") ? 10 * 60 * 1000 : 1500;
    setBulkPacing(pacing);
    if (fault == QLatin1String("answer"))
        m_agent.answer(failing, FakeAgentReply::raw(answer).thenClose());
    else if (fault == QLatin1String("endless"))
        m_agent.endless(failing);
    else if (fault == QLatin1String("endless arrays"))
        m_agent.endless(failing, answer.repeated(1000));
    else if (fault == QLatin1String("trickle"))
        m_agent.trickle(failing, 40);   // a byte every 40 ms: never silent for long, never done
    ftpReady = false;
    longConnectionOn = false;
    testsupport::ScreenListener ui;

    BusinessMonitor::instance()->startLoads();
    QVERIFY(waitForAllFinished(ui, 15000));

    QList<int> codes;
    for (const testsupport::ScreenMessage &message : qAsConst(ui.answers))
        codes << message.code;
    QCOMPARE(codes, (QList<int>{TRADE_VL_RESPONSE_ALL_INIT, TRADE_VL_REQUEST_MAINUI, TRADE_VL_REQUEST_MAINUI,
                                TRADE_VL_REQUEST_MAINUI, TRADE_VL_REQUEST_MAINUI, TRADE_VL_REQUEST_MAINUI,
                                TRADE_VL_RESPONSE_PICTURE, TRADE_VL_RESPONSE_ALL_FINISH}));
    QVERIFY(longConnectionOn.load());
    QTRY_COMPARE(m_pushStarts.load(), 1);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("ftp_info"), 1, 5000));
    std::sort(m_localQueries.begin(), m_localQueries.end());
    QCOMPARE(m_localQueries, (QList<int>{QUERY_INSERT_FULL_SPELLING, QUERY_GET_ALL_CONTACT_DATA, QUERY_GET_ALL_CALLS_DATA,
                                         QUERY_GET_ALL_THREADS_DATA, QUERY_GET_ALL_SMS_DATA}));

    {
        QMutexLocker lock(&m_mediaMutex);
        QVERIFY(m_mediaHandlers.contains(TRADE_PHONE_ANDROID_TRAVERSE));
        QVERIFY(m_mediaHandlers.contains(TRADE_PHONE_ANDROID_AUDIO_DATA));
    }
    // Every registered code reached its handler, but the failed one.
    for (int page : StartupLoadTable::pageOrder()) {
        for (int code : StartupLoadTable::registeredCodes(page)) {
            QVERIFY2(handled(code).size() == (code == failedCode ? 0 : 1),
                     qPrintable(QStringLiteral("code %1 handled %2 times; failed on page %3: %4")
                                    .arg(code).arg(handled(code).size()).arg(page)
                                    .arg(BusinessMonitor::instance()->failedCodes(page).size())));
        }
        QCOMPARE(BusinessMonitor::instance()->failedCodes(page),
                 page == failedPage ? QList<int>{failedCode} : QList<int>());
    }
    if (failedCode != TRADE_PHONE_ANDROID_GET_SMS) {
        // The messages came as arrays to the table's sink; the handler hears only the outcome.
        const STUSKTRES sms = handled(TRADE_PHONE_ANDROID_GET_SMS).first().item;
        QVERIFY(sms.streamed);
        QCOMPARE(sms.storeResult, 0);
        QVERIFY(sms.reply.isEmpty());
        QMutexLocker partsLock(&partsMutex);
        const QList<QByteArray> parts = tableParts.value(TRADE_PHONE_ANDROID_GET_SMS);
        QVERIFY(!parts.isEmpty());
        int ids = 0;
        for (const QByteArray &part : parts) {
            QVERIFY(part.startsWith('[') && part.endsWith(']') && !part.contains('$'));
            ids += part.count("\"_id\"");
        }
        QCOMPARE(ids, 3);
    }
    // The contact page's end starts the photo loader: both photos arrive, paired with their ids.
    QTRY_COMPARE_WITH_TIMEOUT(handled(TRADE_PHONE_ANDROID_CONTACT_PHOTOS).size(), 2, 5000);
    QCOMPARE(pendingContactPhotos.load(), 2);
    const QList<Handled> photos = handled(TRADE_PHONE_ANDROID_CONTACT_PHOTOS);
    for (const Handled &photo : photos)
        QCOMPARE(photo.item.reply, "PHOTO" + photo.item.text.toUtf8());
}

void BulkChannelTest::refusedBuildIsReported()
{
    // A report on an empty table changes nothing and tells the UI nothing.
    testsupport::ScreenListener ui;
    BusinessMonitor::instance()->delTask(TRADE_PHONE_ANDROID_GET_COMMON_INFO);
    QTest::qWait(20);
    QVERIFY(ui.answers.isEmpty());

    initContactTask *photoLoader = BusinessMonitor::instance()->contactTask();
    QVERIFY(photoLoader);   // made when the first loads' contact page ended
    ftpReady = true;
    BusinessMonitor::instance()->startLoads();
    // A table pull asked without its command name is refused and counted as a failed load.
    PhoneDataRequester requester;
    const int before = CRequestPhoneDataManager::instance()->queuedCount();
    requester.requestPhoneData(TRADE_PHONE_ANDROID_GET_RAW_CONTACTS, {});
    QVERIFY(CRequestPhoneDataManager::instance()->queuedCount() <= before);
    QVERIFY(BusinessMonitor::instance()->failedCodes(TRADE_VL_REQUEST_CONTACT)
                .contains(TRADE_PHONE_ANDROID_GET_RAW_CONTACTS));
    // A code the channel does not carry does nothing.
    requester.requestPhoneData(TRADE_PHONE_ANDROID_SMS_SEND, {QStringLiteral("x")});
    requester.requestStartupLoad(7007);
    QVERIFY(waitForAllFinished(ui, 15000));
    // The contact page ended again: the same photo loader runs again; the FTP server is up already.
    QCOMPARE(BusinessMonitor::instance()->contactTask(), photoLoader);
    QTest::qWait(100);
    QVERIFY(m_agent.messagesFor(QStringLiteral("ftp_info")).isEmpty());
    ftpReady = false;
}

void BulkChannelTest::pictureIdsStartTheThumbnailLoader_data()
{
    // The pages send a list only when it has ids, so either list may come alone; one sent while the
    // loader works through the other is loaded too.
    QTest::addColumn<int>("firstCode");
    QTest::addColumn<int>("firstCount");
    QTest::addColumn<int>("secondCode");   // 0: no second list
    QTest::addColumn<int>("secondCount");
    QTest::addColumn<bool>("whileLoading");   // the second list arrives while the first one's batches go out
    QTest::newRow("only the camera album") << int(TRADE_IMAGE_GETPHOTOS) << 45 << 0 << 0 << false;
    QTest::newRow("only the picture library") << int(TRADE_IMAGE_GETIMGLIB) << 3 << 0 << 0 << false;
    QTest::newRow("both lists at once") << int(TRADE_IMAGE_GETPHOTOS) << 25 << int(TRADE_IMAGE_GETIMGLIB) << 3 << false;
    QTest::newRow("the library while the album loads")
        << int(TRADE_IMAGE_GETPHOTOS) << 45 << int(TRADE_IMAGE_GETIMGLIB) << 3 << true;
    QTest::newRow("the album while the library loads")
        << int(TRADE_IMAGE_GETIMGLIB) << 25 << int(TRADE_IMAGE_GETPHOTOS) << 2 << true;
}

void BulkChannelTest::pictureIdsStartTheThumbnailLoader()
{
    QFETCH(int, firstCode);
    QFETCH(int, firstCount);
    QFETCH(int, secondCode);
    QFETCH(int, secondCount);
    QFETCH(bool, whileLoading);
    BulkPacing pacing = m_pacing;
    pacing.thumbnailBatchGapMs = 0;
    setBulkPacing(pacing);
    BusinessMonitor *monitor = BusinessMonitor::instance();
    QStringList expected;
    auto send = [&](int code, int count) {
        const bool album = code == TRADE_IMAGE_GETPHOTOS;
        const QStringList ids = numbered(album ? "i" : "p", count);
        {
            QMutexLocker lock(&pictureTablesMutex);
            pictureTables[album ? "image" : "picture"] = ids;
        }
        expected += ids;
        monitor->setPictureIds(code, ids);
    };

    holdThumbnailBuild = whileLoading;
    send(firstCode, firstCount);
    QThread *loader = monitor->picTask();
    QVERIFY(loader);
    if (secondCode) {
        if (whileLoading) {
            const bool held = thumbnailBuildEntered.tryAcquire(1, 5000);
            QVERIFY2(held, "the first list alone starts the loader");
            send(secondCode, secondCount);
            thumbnailBuildRelease.release();
        } else {
            send(secondCode, secondCount);
        }
        QCOMPARE(static_cast<QThread *>(monitor->picTask()), loader);   // one loader, kept
    }
    QTRY_VERIFY_WITH_TIMEOUT(loader->isFinished(), 5000);

    // Every id of both lists asked for once, in batches of at most 20.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(builtThumbnailIds(), expected);
    {
        QMutexLocker lock(&thumbnailMutex);
        for (const QStringList &batch : qAsConst(thumbnailBuilds))
            QVERIFY(batch.size() <= initPicTask::batchSize);
    }
    QVERIFY(!monitor->picTask()->loadImages() && !monitor->picTask()->loadPictures());
    // The requests reach the phone and every thumbnail comes back.
    QTRY_COMPARE_WITH_TIMEOUT(handled(TRADE_PHONE_ANDROID_GETPIC_NAIL).size(), expected.size(), 5000);
    QStringList asked;
    for (const FakeAgentMessage &m : m_agent.messagesFor(QStringLiteral("getThumbnail"))) {
        for (const QJsonValue &path : m.fields.value("paths").toArray())
            asked << path.toString();
    }
    std::sort(asked.begin(), asked.end());
    QCOMPARE(asked, expected);
}

void BulkChannelTest::phoneChangeStopsTheThumbnailLoader()
{
    BulkPacing pacing = m_pacing;
    pacing.thumbnailBatchGapMs = 0;
    setBulkPacing(pacing);
    BusinessMonitor *monitor = BusinessMonitor::instance();
    {
        QMutexLocker lock(&pictureTablesMutex);
        pictureTables["image"] = numbered("i", 45);
        pictureTables["picture"] = numbered("p", 3);
    }
    holdThumbnailBuild = true;
    monitor->setPictureIds(TRADE_IMAGE_GETPHOTOS, numbered("i", 45));
    QThread *loader = monitor->picTask();
    QVERIFY(loader);
    QVERIFY(thumbnailBuildEntered.tryAcquire(1, 5000));
    // The library's list comes while the album's first batch goes out; then the phone changes.
    monitor->setPictureIds(TRADE_IMAGE_GETIMGLIB, numbered("p", 3));
    monitor->reset();
    thumbnailBuildRelease.release();
    QTRY_VERIFY_WITH_TIMEOUT(loader->isFinished(), 5000);
    // Only the batch under way when the phone changed; neither list of the old phone goes on.
    QStringList inFlight = numbered("i", 20);
    std::sort(inFlight.begin(), inFlight.end());
    QCOMPARE(builtThumbnailIds(), inFlight);
    QVERIFY(!monitor->picTask()->loadImages() && !monitor->picTask()->loadPictures());

    // The next phone's list loads, and only it.
    CRequestPhoneDataManager::instance()->clearAbortFlags();
    {
        QMutexLocker lock(&pictureTablesMutex);
        pictureTables["image"] = QStringList{"n0", "n1"};
    }
    {
        QMutexLocker lock(&thumbnailMutex);
        thumbnailBuilds.clear();
    }
    m_agent.clearRecord();
    monitor->setPictureIds(TRADE_IMAGE_GETPHOTOS, {"n0", "n1"});
    QTRY_VERIFY_WITH_TIMEOUT(loader->isFinished(), 5000);
    QCOMPARE(builtThumbnailIds(), (QStringList{"n0", "n1"}));
    // They reach the phone (the batch cut short by the change may or may not have gone out).
    auto askedOfThePhone = [this] {
        QStringList asked;
        for (const FakeAgentMessage &m : m_agent.messagesFor(QStringLiteral("getThumbnail"))) {
            for (const QJsonValue &path : m.fields.value("paths").toArray())
                asked << path.toString();
        }
        return asked;
    };
    QTRY_VERIFY_WITH_TIMEOUT(askedOfThePhone().contains("n0") && askedOfThePhone().contains("n1"), 5000);
}

void BulkChannelTest::contactPhotoBatches()
{
    initContactTask task([](QStringList *ids) { *ids = numbered(QString(), 650); return true; });
    QElapsedTimer paced;
    paced.start();
    task.start();
    QVERIFY(task.wait(10000));
    // One batch per interval: the third is queued two intervals after the first.
    QVERIFY(paced.elapsed() >= 2 * m_pacing.photoBatchGapMs);
    QCOMPARE(pendingContactPhotos.load(), 650);
    QVERIFY(m_agent.waitForCommand(QStringLiteral("contact_photos"), 3, 5000));
    const QList<FakeAgentMessage> requests = m_agent.messagesFor(QStringLiteral("contact_photos"));
    QList<int> sizes;
    for (const FakeAgentMessage &m : requests)
        sizes << m.fields.value("id").toString().split(',').size();
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int>{50, 300, 300}));
    // Every id gets its item (empty for the ids the phone has no photo of), so counting reaches zero.
    QTRY_COMPARE_WITH_TIMEOUT(handled(TRADE_PHONE_ANDROID_CONTACT_PHOTOS).size(), 650, 10000);
    // Each item says how many its request asked for, so the receive side can store a request's
    // photos once all of its items are in, whichever workers handled them.
    QHash<qint64, int> itemsPerRequest;
    QHash<qint64, QString> askedPerRequest;
    for (const Handled &photo : handled(TRADE_PHONE_ANDROID_CONTACT_PHOTOS)) {
        ++itemsPerRequest[photo.item.sequence];
        askedPerRequest.insert(photo.item.sequence, photo.item.extra);
    }
    QCOMPARE(itemsPerRequest.size(), 3);
    for (auto it = itemsPerRequest.cbegin(); it != itemsPerRequest.cend(); ++it)
        QCOMPARE(askedPerRequest.value(it.key()), QString::number(it.value()));
}

void BulkChannelTest::thumbnailBatches()
{
    initPicTask task([](const QString &table) {
        return table == QLatin1String("image") ? numbered("i", 25) : numbered("p", 3);
    });
    task.setLoadImages(true);
    task.setLoadPictures(true);
    task.start();
    QVERIFY(task.wait(10000));
    QVERIFY(!task.loadImages() && !task.loadPictures());
    QVERIFY(m_agent.waitForCommand(QStringLiteral("getThumbnail"), 3, 5000));
    QTest::qWait(100);
    const QList<FakeAgentMessage> requests = m_agent.messagesFor(QStringLiteral("getThumbnail"));
    QCOMPARE(requests.size(), 3);
    QList<int> sizes;
    for (const FakeAgentMessage &m : requests)
        sizes << m.fields.value("paths").toArray().size();
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int>{3, 5, 20}));
    QTRY_COMPARE_WITH_TIMEOUT(handled(TRADE_PHONE_ANDROID_GETPIC_NAIL).size(), 28, 5000);
}

void BulkChannelTest::phoneChangeAbortsAtOnce()
{
    // No limit of the exchange can end it within the test's time: only the abort can.
    BulkPacing pacing = m_pacing;
    pacing.readMs = pacing.exchangeMs = 600000;
    setBulkPacing(pacing);
    m_agent.silence(QStringLiteral("audio_data"));
    PhoneDataRequester requester;
    requester.requestPhoneData(TRADE_PHONE_ANDROID_AUDIO_DATA, {});
    QVERIFY(m_agent.waitForCommand(QStringLiteral("audio_data"), 1, 5000));
    auto exchanges = [] {
        int n = 0;
        for (int i = 0; i < CRequestPhoneDataManager::senderCount; ++i)
            n += CRequestPhoneDataManager::instance()->sender(i)->exchangesDone();
        return n;
    };
    const int before = exchanges();
    QElapsedTimer timer;
    timer.start();
    BusinessMonitor::instance()->reset();
    QTRY_VERIFY_WITH_TIMEOUT(exchanges() > before, 120000);
    QVERIFY2(timer.elapsed() < pacing.readMs, "the silent exchange ends at the abort, not at a limit");
    QCOMPARE(CRequestPhoneDataManager::instance()->queuedCount(), 0);
    QTest::qWait(50);
    QVERIFY(handled(TRADE_PHONE_ANDROID_AUDIO_DATA).isEmpty());

    // Until the next loads clear the abort flags, queued work is dropped unanswered.
    requester.requestPhoneData(TRADE_PHONE_ANDROID_BATTERY_QUERY, {});
    QTest::qWait(100);
    QVERIFY(handled(TRADE_PHONE_ANDROID_BATTERY_QUERY).isEmpty());
}

void BulkChannelTest::pushedMessagesInOrder()
{
    for (int i = 0; i < 30; ++i) {
        STUSKTRES message;
        message.code = TRADE_PHONE_ANDROID_LONG_CONNECTION;
        message.sequence = i;
        CRecvPhoneDataManager::instance()->enqueue(message);
    }
    QTRY_COMPARE_WITH_TIMEOUT(handled(TRADE_PHONE_ANDROID_LONG_CONNECTION).size(), 30, 5000);
    const QList<Handled> messages = handled(TRADE_PHONE_ANDROID_LONG_CONNECTION);
    for (int i = 0; i < messages.size(); ++i) {
        QCOMPARE(messages.at(i).item.sequence, qint64(i));
        QCOMPARE(messages.at(i).thread, messages.first().thread);
    }
}

void BulkChannelTest::itemGoesToAnIdleWorker_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("whileBusy");   // handled while the first pushed message is held
    QTest::newRow("a table reply goes to an idle worker") << int(TRADE_PHONE_ANDROID_GET_SMS) << true;
    QTest::newRow("a pushed message waits for the one before") << int(TRADE_PHONE_ANDROID_LONG_CONNECTION) << false;
}

void BulkChannelTest::itemGoesToAnIdleWorker()
{
    QFETCH(int, code);
    QFETCH(bool, whileBusy);
    // The pushed messages' worker is held in the middle of its item.
    blockOnce = TRADE_PHONE_ANDROID_LONG_CONNECTION;
    STUSKTRES first;
    first.code = TRADE_PHONE_ANDROID_LONG_CONNECTION;
    first.sequence = 1;
    CRecvPhoneDataManager::instance()->enqueue(first);
    QVERIFY(entered.tryAcquire(1, 5000));
    STUSKTRES next;
    next.code = code;
    next.sequence = 2;
    CRecvPhoneDataManager::instance()->enqueue(next);
    const auto handledNext = [code] {
        for (const Handled &h : handled(code)) {
            if (h.item.sequence == 2)
                return true;
        }
        return false;
    };
    if (whileBusy) {
        QTRY_VERIFY_WITH_TIMEOUT(handledNext(), 5000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(CRecvPhoneDataManager::instance()->queuedCount(), 0, 5000);   // handed out
        QTest::qWait(50);
        QVERIFY(!handledNext());
    }
    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(handledNext(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!handled(TRADE_PHONE_ANDROID_LONG_CONNECTION).isEmpty(), 5000);   // the held one
    const QList<Handled> pushed = handled(TRADE_PHONE_ANDROID_LONG_CONNECTION);
    QCOMPARE(pushed.first().item.sequence, qint64(1));
    QThread *nextThread = nullptr;
    for (const Handled &h : handled(code)) {
        if (h.item.sequence == 2)
            nextThread = h.thread;
    }
    QCOMPARE(nextThread == pushed.first().thread, !whileBusy);
}

void BulkChannelTest::pushedMessageNeverWaitsBehindAnItem_data()
{
    QTest::addColumn<int>("heldCode");
    QTest::addColumn<int>("before");   // items of that code queued before the push, the first one held
    QTest::newRow("a table reply, all workers idle") << int(TRADE_PHONE_ANDROID_GET_SMS) << 1;
    QTest::newRow("a stream of photos on every worker") << int(TRADE_PHONE_ANDROID_CONTACT_PHOTO) << 3 * CRecvPhoneDataManager::workerCount;
}

void BulkChannelTest::pushedMessageNeverWaitsBehindAnItem()
{
    QFETCH(int, heldCode);
    QFETCH(int, before);
    // The first item is held in its handler, the rest queue on the workers: a phone's change pushed
    // now must still be applied at once, not after the loads.
    blockOnce = heldCode;
    for (int i = 0; i < before; ++i) {
        STUSKTRES item;
        item.code = heldCode;
        item.sequence = 100 + i;
        CRecvPhoneDataManager::instance()->enqueue(item);
    }
    QVERIFY(entered.tryAcquire(1, 5000));
    STUSKTRES pushed;
    pushed.code = TRADE_PHONE_ANDROID_LONG_CONNECTION;
    pushed.sequence = 1;
    CRecvPhoneDataManager::instance()->enqueue(pushed);
    const bool handledWhileHeld = QTest::qWaitFor([] { return !handled(TRADE_PHONE_ANDROID_LONG_CONNECTION).isEmpty(); }, 5000);
    release.release();
    QVERIFY2(handledWhileHeld, "the pushed message waited behind the held item");
    QTRY_COMPARE_WITH_TIMEOUT(handled(heldCode).size(), before, 5000);
    // No item of the loads ran on the pushed messages' worker.
    QThread *pushThread = handled(TRADE_PHONE_ANDROID_LONG_CONNECTION).first().thread;
    for (const Handled &h : handled(heldCode))
        QVERIFY(h.thread != pushThread);
}

void BulkChannelTest::monitorSleepsBetweenReportsAtZeroPacing()
{
    BulkPacing pacing = m_pacing;
    pacing.monitorPassMs = 0;
    pacing.readMs = 300;   // the silent table holds its page this long
    setBulkPacing(pacing);
    m_agent.silence(QStringLiteral("new_getSms"));
    ftpReady = true;
    longConnectionOn = false;
    testsupport::ScreenListener ui;
    BusinessMonitor *monitor = BusinessMonitor::instance();
    const int before = monitor->passes();
    monitor->startLoads();
    QVERIFY(waitForAllFinished(ui, 15000));
    QVERIFY(monitor->failedCodes(TRADE_VL_REQUEST_MESSAGE).contains(TRADE_PHONE_ANDROID_GET_SMS));
    // One look per report at most (about twenty loads and their follow-ups), not a spin through
    // the time the silent table was awaited.
    const int during = monitor->passes() - before;
    QVERIFY2(during <= 60, qPrintable(QStringLiteral("%1 passes").arg(during)));
    // At rest the loop sleeps.
    QTest::qWait(20);   // the loop's last pass after the end of all loads
    const int atRest = monitor->passes();
    QTest::qWait(50);
    QCOMPARE(monitor->passes(), atRest);
    ftpReady = false;
}

void BulkChannelTest::lateItemOfThePreviousPhoneCountsForNothing()
{
    blockOnce = TRADE_PHONE_ANDROID_GET_MEMORY_INFO;
    BusinessMonitor *monitor = BusinessMonitor::instance();
    monitor->startLoads();
    QVERIFY(entered.tryAcquire(1, 5000));   // the old phone's memory reply is being handled
    m_agent.silence(QStringLiteral("get_memory_info"));
    monitor->reset();
    monitor->startLoads();                  // the new phone's loads
    release.release();
    QTest::qWait(150);
    QVERIFY(monitor->pendingCodes(TRADE_VL_REQUEST_MAINUI).contains(TRADE_PHONE_ANDROID_GET_MEMORY_INFO));
}

void BulkChannelTest::appIconsInLockStep()
{
    m_agent.setAppIcons({{R"({"packageName":"com.a","versionCode":"1"})", QByteArray("\x89PNG$#a", 8)},
                         {R"({"packageName":"com.b","versionCode":"2"})", "PNGB"}});
    PhoneDataRequester requester;
    requester.requestPhoneData(TRADE_PHONE_ANDROID_APP_QUERY_ICONS, {});
    // Two icons and the stream's closing record (no header), which finishes an icon load that still
    // waits for icons the phone did not send.
    QTRY_COMPARE_WITH_TIMEOUT(handled(TRADE_PHONE_ANDROID_APP_QUERY_ICONS).size(), 3, 5000);
    // Workers may handle them in any order.
    QList<Handled> icons = handled(TRADE_PHONE_ANDROID_APP_QUERY_ICONS);
    std::sort(icons.begin(), icons.end(), [](const Handled &a, const Handled &b) { return a.item.data < b.item.data; });
    QVERIFY(icons.first().item.data.isEmpty());
    QCOMPARE(icons.first().item.reply, QByteArray(R"({"state":"success"})"));
    icons.removeFirst();
    QCOMPARE(icons.at(0).item.data, QByteArray(R"({"packageName":"com.a","versionCode":"1"}$)"));
    QCOMPARE(fakeagent::unescape(icons.at(0).item.reply.chopped(1)), QByteArray("\x89PNG$#a", 8));
    QCOMPARE(icons.at(1).item.data, QByteArray(R"({"packageName":"com.b","versionCode":"2"}$)"));
    QCOMPARE(icons.at(1).item.reply, QByteArray("PNGB$"));
    QCOMPARE(m_agent.messagesFor(QString()).size(), 4);   // the go-aheads, one per header and icon
}

void BulkChannelTest::endlessPhotoIsCutAtTheItemLimit()
{
    // A photo that never ends: the sender gives it up at the item limit, long before the reply
    // limit or the exchange limit, and each id still gets its (empty) item so the count reaches zero.
    BulkPacing pacing = m_pacing;
    pacing.itemMaxBytes = 256 * 1024;
    setBulkPacing(pacing);
    m_agent.endless(QStringLiteral("contact_photos"));
    initContactTask task([](QStringList *ids) { *ids = QStringList{"7", "9"}; return true; });
    task.start();
    QVERIFY(task.wait(10000));
    QTRY_COMPARE_WITH_TIMEOUT(handled(TRADE_PHONE_ANDROID_CONTACT_PHOTOS).size(), 2, 5000);
    QStringList ids;
    for (const Handled &photo : handled(TRADE_PHONE_ANDROID_CONTACT_PHOTOS)) {
        QVERIFY(photo.item.reply.isEmpty());
        ids << photo.item.text;
    }
    ids.sort();
    QCOMPARE(ids, (QStringList{"7", "9"}));
}

QTEST_MAIN(BulkChannelTest)
#include "tst_bulkchannel.moc"
