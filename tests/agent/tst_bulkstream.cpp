// The bulk channel's pure parts: the hand-off rule and the stream processors, fed every way a
// reply can be cut into reads.
#include "agent/request/bulkchannel.h"
#include "agent/request/bulkstream.h"
#include "core/commandcode.h"

#include <QtTest>

#include <atomic>
#include <memory>

namespace {

struct RecordingPeer : BulkStreamPeer
{
    QList<QByteArray> written;
    QList<STUSKTRES> items;
    void write(const QByteArray &bytes) override { written << bytes; }
    void deliver(const STUSKTRES &item) override { items << item; }
};

// Every way of cutting the bytes into two reads, plus one read per byte.
QList<QList<QByteArray>> cuts(const QByteArray &bytes)
{
    QList<QList<QByteArray>> all;
    for (int at = 0; at <= bytes.size(); ++at)
        all << QList<QByteArray>{bytes.left(at), bytes.mid(at)};
    QList<QByteArray> single;
    for (char c : bytes)
        single << QByteArray(1, c);
    all << single;
    return all;
}

// Feeds the reads in turn, as the sender does, until the processor ends the exchange.
struct Run
{
    int outcome = BulkMore;
    STUSKTRES result;
    QList<STUSKTRES> items;   // delivered by the peer, or complete results (0 and 2)
    QList<QByteArray> written;
};

Run feed(int code, const QList<QByteArray> &reads, const QStringList &args = {})
{
    std::unique_ptr<CProcessSocketData> processor(createBulkProcessor(code));
    RecordingPeer peer;
    Run run;
    run.result.code = code;
    run.result.args = args;
    for (const QByteArray &read : reads) {
        if (read.isEmpty())
            continue;
        run.outcome = processor->process(peer, read, run.result);
        if (run.outcome == BulkItemReady) {
            peer.items << run.result;
            run.result.data.clear();
            run.result.reply.clear();
            run.result.text.clear();
        } else if (run.outcome == BulkComplete) {
            peer.items << run.result;
        }
        if (run.outcome == BulkComplete || run.outcome == BulkFailed || run.outcome == BulkFinished)
            break;
    }
    run.items = peer.items;
    run.written = peer.written;
    return run;
}

} // namespace

class BulkStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void handOff_data();
    void handOff();
    void defaultCheck_data();
    void defaultCheck();
    void joinedTables();
    void appList_data();
    void appList();
    void appIcons();
    void itemStreams_data();
    void itemStreams();
    void appListWithoutCount();
    void unfinishedItemIsCounted_data();
    void unfinishedItemIsCounted();
    void pauseEndsWithItsFlag_data();
    void pauseEndsWithItsFlag();
};

void BulkStreamTest::handOff_data()
{
    QTest::addColumn<QVector<int>>("lengths");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QVector<int>>("chosen");
    QTest::newRow("seven to five empty senders") << QVector<int>{0, 0, 0, 0, 0} << 7 << QVector<int>{0, 1, 2, 3, 4, 4, 0};
    QTest::newRow("first sender holds two") << QVector<int>{2, 0, 0, 0, 0} << 1 << QVector<int>{1};
    QTest::newRow("ten workers, three items") << QVector<int>(10, 0) << 3 << QVector<int>{0, 1, 2};
    QTest::newRow("only the last is free") << QVector<int>{1, 1, 1, 1, 0} << 2 << QVector<int>{4, 4};
}

void BulkStreamTest::handOff()
{
    QFETCH(QVector<int>, lengths);
    QFETCH(int, requests);
    QFETCH(QVector<int>, chosen);
    QVector<int> got;
    int previous = 0;
    for (int i = 0; i < requests; ++i) {
        previous = pickShortestQueue(lengths, previous);
        ++lengths[previous];
        got << previous;
    }
    QCOMPARE(got, chosen);
}

void BulkStreamTest::defaultCheck_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome");
    QTest::newRow("object") << QByteArray(R"({"battery":"87"}$)") << int(BulkComplete);
    QTest::newRow("batch") << QByteArray(R"([{"a":"1"}]$)") << int(BulkComplete);
    QTest::newRow("error") << QByteArray(R"({"state":"error"}$)") << int(BulkFailed);
    QTest::newRow("exception") << QByteArray(R"({"error":"Exception: x"}$)") << int(BulkFailed);
}

void BulkStreamTest::defaultCheck()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    for (const QList<QByteArray> &reads : cuts(reply)) {
        const Run run = feed(CommandCode::TRADE_PHONE_ANDROID_BATTERY_QUERY, reads);
        QCOMPARE(run.outcome, outcome);
        if (outcome == BulkComplete)
            QCOMPARE(run.result.reply, reply);
    }
}

// The arrays of a batched pull, as the processor hands them to the table's sink.
struct PartSink : TablePullSink
{
    QList<QByteArray> *parts;
    int *finished;
    bool refuseSecond = false;
    PartSink(QList<QByteArray> *p, int *f) : parts(p), finished(f) {}
    bool addPart(char *bytes, size_t length) override
    {
        *parts << QByteArray(bytes, int(length));
        return !(refuseSecond && parts->size() == 2);
    }
    int finish(const std::function<bool()> &) override
    {
        ++*finished;
        return 0;
    }
    void abandon() override {}
};

void BulkStreamTest::joinedTables()
{
    // Each array goes on at its "$", blanks trimmed, empty ones dropped; the end marker completes
    // the pull with the sink's result, also when it shares a part with the last rows.
    const QByteArray stream = R"([{"_id":"1","v":"[x#@"},{"_id":"2"}]$ [{"_id":"3"}]
$[]$[{"_id":"4"}]{"state":"done"}$)";
    for (const QList<QByteArray> &reads : cuts(stream)) {
        QList<QByteArray> parts;
        int finished = 0;
        CProcessData processor(std::unique_ptr<TablePullSink>(new PartSink(&parts, &finished)));
        RecordingPeer peer;
        STUSKTRES result;
        int outcome = BulkMore;
        for (const QByteArray &read : reads) {
            if (read.isEmpty())
                continue;
            outcome = processor.process(peer, read, result);
            if (outcome != BulkMore)
                break;
        }
        QCOMPARE(outcome, int(BulkComplete));
        QCOMPARE(parts, (QList<QByteArray>{R"([{"_id":"1","v":"[x#@"},{"_id":"2"}])", R"([{"_id":"3"}])", "[]",
                                           R"([{"_id":"4"}])"}));
        QCOMPARE(finished, 1);
        QVERIFY(result.streamed);
        QCOMPARE(result.storeResult, 0);
        QVERIFY(result.reply.isEmpty());
    }
    // A refused array fails the pull, but the stream is read to its end; an error marker fails it at once.
    QList<QByteArray> parts;
    int finished = 0;
    auto *sink = new PartSink(&parts, &finished);
    sink->refuseSecond = true;
    CProcessData refusing{std::unique_ptr<TablePullSink>(sink)};
    RecordingPeer peer;
    STUSKTRES result;
    QCOMPARE(refusing.process(peer, R"([{"_id":"1"}]$[{"_id":"2"}]$[{"_id":"3"}]$)", result), int(BulkMore));
    QCOMPARE(refusing.process(peer, R"({"state":"done"}$)", result), int(BulkComplete));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(finished, 0);
    QVERIFY(result.streamed);
    QCOMPARE(result.storeResult, -1);
    QCOMPARE(feed(CommandCode::TRADE_PHONE_ANDROID_GET_DATA, {R"([{"_id":"1"}]$)", R"({"state":"error"}$)"}).outcome,
             int(BulkFailed));
}

void BulkStreamTest::appList_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("outcome");
    QTest::newRow("two apps") << QByteArray(R"({"total":2}$)") << QByteArray(R"([{"p":"a"},{"p":"b"}]$)") << int(BulkComplete);
    QTest::newRow("the list then the end marker") << QByteArray(R"({"total":1}$)")
                                                   << QByteArray(R"([{"p":"a"}]${"state":"done"}$)") << int(BulkComplete);
    QTest::newRow("no apps") << QByteArray(R"({"total":0}$)") << QByteArray() << int(BulkFailed);
}

void BulkStreamTest::appList()
{
    QFETCH(QByteArray, count);
    QFETCH(QByteArray, list);
    QFETCH(int, outcome);
    // The agent sends the list only after the go-ahead: the count is cut every way, the list too.
    for (const QList<QByteArray> &countReads : cuts(count)) {
        for (const QList<QByteArray> &listReads : (list.isEmpty() ? QList<QList<QByteArray>>{{}} : cuts(list))) {
            const Run run = feed(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, countReads + listReads);
            QCOMPARE(run.outcome, outcome);
            if (outcome == BulkComplete) {
                QCOMPARE(run.written, QList<QByteArray>{R"({"state":"ready"}$)"});
                QCOMPARE(run.result.reply, list.left(list.indexOf("]$") + 2));
            }
        }
    }
}

void BulkStreamTest::appIcons()
{
    const QList<QByteArray> parts{R"({"packageName":"a","v":"1"}$)", "ICON#@A$", R"({"packageName":"b"}$)", "B$",
                                  R"({"state":"success"}$)"};
    // Lock-step: each part arrives on its own, cut every way.
    for (int part = 0; part < parts.size(); ++part) {
        for (const QList<QByteArray> &pieces : cuts(parts.at(part))) {
            QList<QByteArray> reads;
            for (int i = 0; i < parts.size(); ++i)
                reads += i == part ? pieces : QList<QByteArray>{parts.at(i)};
            const Run run = feed(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, reads);
            QCOMPARE(run.outcome, int(BulkFinished));
            QCOMPARE(run.items.size(), 2);
            QCOMPARE(run.items.at(0).data, parts.at(0));
            QCOMPARE(run.items.at(0).reply, parts.at(1));
            QCOMPARE(run.items.at(1).data, parts.at(2));
            QCOMPARE(run.items.at(1).reply, parts.at(3));
            QCOMPARE(run.written.size(), 4);
        }
    }
}

void BulkStreamTest::itemStreams_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<QByteArray>>("replies");
    QTest::addColumn<int>("outcome");
    const int photos = CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS;
    const int thumbs = CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL;
    QTest::newRow("two photos") << photos << QByteArray("AA$BB$done$") << QStringList{"7", "9"}
                                << QList<QByteArray>{"AA", "BB"} << int(BulkFinished);
    QTest::newRow("an item ending in done") << thumbs << QByteArray("xdone$done$") << QStringList{"p1"}
                                            << QList<QByteArray>{"xdone"} << int(BulkFinished);
    QTest::newRow("short stream: the rest count as empty items") << photos << QByteArray("AA$done$")
                                                                 << QStringList{"7", "9", "11"}
                                                                 << QList<QByteArray>{"AA", "", ""} << int(BulkFinished);
    QTest::newRow("more items than ids") << photos << QByteArray("AA$BB$done$") << QStringList{"7"}
                                         << QList<QByteArray>{"AA"} << int(BulkFailed);
    QTest::newRow("an empty item keeps the pairing") << thumbs << QByteArray("$BB$done$") << QStringList{"a", "b"}
                                                     << QList<QByteArray>{"", "BB"} << int(BulkFinished);
    QTest::newRow("the agent's error after an item") << photos << QByteArray(R"(AA${"state":"error"}$BB$done$)")
                                                     << QStringList{"7", "9", "11"} << QList<QByteArray>{"AA"}
                                                     << int(BulkFailed);
    // Only the whole marker is one: an item that merely begins like it is a photo's bytes.
    QTest::newRow("an item like the error marker") << photos << QByteArray(R"({"state":"error"}x$done$)")
                                                   << QStringList{"7"} << QList<QByteArray>{R"({"state":"error"}x)"}
                                                   << int(BulkFinished);
}

void BulkStreamTest::itemStreams()
{
    QFETCH(int, code);
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, replies);
    QFETCH(int, outcome);
    for (const QList<QByteArray> &reads : cuts(stream)) {
        const Run run = feed(code, reads, args);
        QCOMPARE(run.outcome, outcome);
        QCOMPARE(run.items.size(), replies.size());
        for (int i = 0; i < replies.size(); ++i) {
            QCOMPARE(run.items.at(i).reply, replies.at(i));
            QCOMPARE(run.items.at(i).text, args.at(i));
            // An item carries no copy of the arguments still to come: a batch's queued items
            // would hold memory in the square of its size.
            QVERIFY(run.items.at(i).args.isEmpty());
        }
    }
}

void BulkStreamTest::appListWithoutCount()
{
    // An agent that sends its list at once: complete at the list's end, however the reads cut it.
    const QByteArray list = R"([{"p":"a"},{"p":"b"}]$)";
    for (const QByteArray &stream : {list, list + R"({"state":"done"}$)"}) {
        for (const QList<QByteArray> &reads : cuts(stream)) {
            const Run run = feed(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, reads);
            QCOMPARE(run.outcome, int(BulkComplete));
            QVERIFY(run.result.reply.startsWith(list));   // what followed in the same read may stay
            QVERIFY(run.written.isEmpty());
        }
    }
}

void BulkStreamTest::unfinishedItemIsCounted_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("before");   // whole items first: they no longer count
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<qint64>("heldBefore");   // what the processor holds of the item in progress then

    QTest::newRow("contact photo") << int(CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS) << QByteArray("AA$B")
                                   << QStringList{"7", "9"} << qint64(1);
    QTest::newRow("thumbnail") << int(CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL) << QByteArray()
                               << QStringList{"/sdcard/a.jpg"} << qint64(0);
    QTest::newRow("app icon") << int(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS)
                              << QByteArray(R"({"packageName":"a"}$)") << QStringList() << qint64(20);
    QTest::newRow("app count that never ends") << int(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY)
                                               << QByteArray(R"({"total":)") << QStringList() << qint64(9);
}

// An item that never ends grows what the processor reports, read by read, so the sender can stop
// it at its limit; every byte is counted once.
void BulkStreamTest::unfinishedItemIsCounted()
{
    QFETCH(int, code);
    QFETCH(QByteArray, before);
    QFETCH(QStringList, args);
    QFETCH(qint64, heldBefore);

    std::unique_ptr<CProcessSocketData> processor(createBulkProcessor(code));
    RecordingPeer peer;
    STUSKTRES result;
    result.code = code;
    result.args = args;
    if (!before.isEmpty())
        QCOMPARE(processor->process(peer, before, result), int(BulkMore));
    QCOMPARE(processor->itemBytes(), heldBefore);
    const QByteArray read(4096, 'x');
    for (int i = 1; i <= 64; ++i) {
        QCOMPARE(processor->process(peer, read, result), int(BulkMore));
        QCOMPARE(processor->itemBytes(), heldBefore + i * read.size());
    }
}

QTEST_GUILESS_MAIN(BulkStreamTest)
// A pause is a wait, not a row of short sleeps: it lasts its whole time unless its flag is cleared,
// and a cleared flag ends it at once, even one cleared just before the pause began.
void BulkStreamTest::pauseEndsWithItsFlag_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::newRow("cleared while pausing") << false;
    QTest::newRow("cleared before") << true;
}

void BulkStreamTest::pauseEndsWithItsFlag()
{
    QFETCH(bool, clearFirst);
    // Not cleared: the pause lasts at least its time.
    std::atomic<bool> running{true};
    QElapsedTimer clock;
    clock.start();
    bulkPause(50, running);
    QVERIFY(clock.elapsed() >= 50);

    // A pause of ten minutes that must end with the flag (the thread's wait is a limit for a hang).
    std::atomic<bool> started{false};
    if (clearFirst) {
        running = false;
        bulkWakePauses();
    }
    std::unique_ptr<QThread> pausing(QThread::create([&] {
        started = true;
        bulkPause(600000, running);
    }));
    pausing->start();
    QTRY_VERIFY(started.load());
    if (!clearFirst) {
        running = false;
        bulkWakePauses();
    }
    QVERIFY(pausing->wait(120000));
}

#include "tst_bulkstream.moc"
