// The main road for a large phone: from the screens' "connect by USB" (151004) to "everything
// loaded" (10008), through the device manager, the adb control (fake adb), the phone's database,
// the load monitor and the bulk channel, against the fake phone agent (a process of its own, so its
// canned replies do not count in our memory) serving, at scale 1, 5,000 contacts with 10 data rows
// each, 50,000 messages in 4,000 conversations and 10,000 calls.
// Each run is a process of its own and prints: the time from 151004 to 10008 and its phases (the
// set-up: 151004 to the connected notice, the adb runs and the agent probe; the loads: from there to
// 10008; and, within the loads, the time the table writer spent on the arrays and the swaps, summed
// over the pulls); the floor on the same replies (a bare RapidJSON parse of all the table pulls plus
// bare prepared-statement inserts of all their rows in one transaction) and the road's ratio to it;
// the peak memory (VmHWM); and the adb runs of the set-up.
// The floor is measured in a quiet process: once the road has ended and its workers are stopped and
// waited for, the run starts a child of its own three times on the same replies and keeps the
// fastest (the range is printed), so neither the road's threads nor its adb forks weigh on it.
//
//   build/bench/bench_phoneroad                  default pacing at scale 1, zero pacing at 1, 2, 4
//   build/bench/bench_phoneroad zero 2           one run (what the parent starts)
//   build/bench/bench_phoneroad floor <phone folder> <empty mirror>   the floor alone (what a run starts)
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/bulkstream.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/syscfg.h"
#include "core/uinotifier.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "processors/mirrortablestream.h"
#include "store/phonedatabase.h"
#include "benchphone.h"
#include "fakes/phonetestenv.h"

#include "store/sqlfile.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace CommandCode;

namespace {

using bench::callCount;
using bench::contactCount;
using bench::dataPerContact;
using bench::messageCount;
using bench::threadCount;
using bench::writeLargePhone;
const QString serial = QStringLiteral("BENCH0123456789");

// The floor of the table pulls: the agent's replies parsed by RapidJSON and their rows inserted into
// the mirror's schema through one prepared statement per table in one transaction, with nothing
// else. The road cannot be faster than this.
struct MirrorColumns
{
    const char *reply;   // the canned reply's command
    const char *table;
    QList<QPair<const char *, const char *>> columns;   // JSON key -> column
    QList<const char *> integers;                        // JSON keys bound as integers
};

const QList<MirrorColumns> &mirrorColumns()
{
    static const QList<MirrorColumns> tables{
        {"new_getRaw_contacts", "contact_star",
         {{"contact_id", "contact_id"}, {"starred", "star"}, {"account_name", "account_name"},
          {"account_type", "account_type"}, {"sourceid", "sourceid"}},
         {"contact_id", "starred"}},
        {"new_getData", "data",
         {{"_id", "_id"}, {"mimetype", "mimetype"}, {"raw_contact_id", "raw_contact_id"}, {"data1", "data1"},
          {"data2", "data2"}, {"data3", "data3"}, {"data4", "data4"}, {"data5", "data5"}, {"data6", "data6"},
          {"data7", "data7"}, {"data8", "data8"}, {"data9", "data9"}, {"data10", "data10"}, {"data11", "data11"}},
         {"_id", "raw_contact_id"}},
        {"new_getCalls", "calls",
         {{"_id", "_id"}, {"number", "number"}, {"date", "date"}, {"duration", "duration"}, {"type", "type"},
          {"new", "new"}, {"name", "name"}, {"numbertype", "numbertype"}, {"sim", "sim"}},
         {"_id", "duration", "type", "new", "numbertype", "sim"}},
        {"new_getGroups", "groups",
         {{"_id", "_id"}, {"account_name", "account_name"}, {"account_type", "account_type"},
          {"sourceid", "sourceid"}, {"title", "title"}},
         {"_id"}},
        {"new_getThreads", "threads",
         {{"_id", "_id"}, {"date", "date"}, {"message_count", "message_count"}, {"recipient_ids", "recipient_ids"},
          {"snippet", "snippet"}, {"read", "read"}},
         {"_id", "message_count", "read"}},
        {"new_getSms", "sms",
         {{"_id", "_id"}, {"thread_id", "thread_id"}, {"address", "address"}, {"date", "date"}, {"read", "read"},
          {"status", "status"}, {"type", "type"}, {"body", "body"}, {"sim", "sim"}},
         {"_id", "thread_id", "read", "status", "type", "sim"}},
        {"new_getCanonical_addresses", "canonical_addresses", {{"_id", "_id"}, {"address", "address"}}, {"_id"}},
        {"new_getConstant", "consttypes", {{"_id", "_id"}, {"value", "type"}}, {"_id"}},
    };
    return tables;
}

struct Floor
{
    qint64 bytes = 0;
    qint64 rows = 0;
    double parseMs = 0;
    double insertMs = 0;
};

// The floor on the replies of a phone folder, into an empty mirror made beforehand.
Floor measureFloor(const QString &phoneFolder, const QString &databasePath)
{
    Floor floor;
    QList<QByteArray> texts;
    for (const MirrorColumns &table : mirrorColumns()) {
        QFile file(phoneFolder + QLatin1Char('/') + QLatin1String(table.reply) + QStringLiteral(".reply"));
        texts << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("[]"));
        floor.bytes += texts.last().size();
    }
    std::vector<rapidjson::Document> documents(size_t(texts.size()));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < texts.size(); ++i)
        documents[size_t(i)].ParseInsitu(texts[i].data());   // the strings stay in the reply's own bytes
    floor.parseMs = clock.nsecsElapsed() / 1e6;

    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(databasePath).constData(), &db);
    sqlite3_exec(db, "pragma synchronous=normal", nullptr, nullptr, nullptr);
    clock.restart();
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    for (int t = 0; t < mirrorColumns().size(); ++t) {
        const MirrorColumns &table = mirrorColumns().at(t);
        QByteArray names, marks;
        for (const auto &column : table.columns) {
            names += (names.isEmpty() ? "" : ",") + QByteArray(column.second);
            marks += marks.isEmpty() ? "?" : ",?";
        }
        const QByteArray sql = "insert into " + QByteArray(table.table) + "(" + names + ") values(" + marks + ")";
        sqlite3_stmt *insert = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) != SQLITE_OK) {
            std::printf("floor: %s: %s\n", sql.constData(), sqlite3_errmsg(db));
            continue;
        }
        const rapidjson::Document &document = documents[size_t(t)];
        if (document.IsArray()) {
            for (const rapidjson::Value &row : document.GetArray()) {
                for (int c = 0; c < table.columns.size(); ++c) {
                    const char *key = table.columns.at(c).first;
                    const auto member = row.FindMember(key);
                    const bool integer = table.integers.contains(key);
                    if (member == row.MemberEnd())
                        sqlite3_bind_text(insert, c + 1, "", 0, SQLITE_STATIC);
                    else if (member->value.IsString() && !integer)
                        sqlite3_bind_text(insert, c + 1, member->value.GetString(), int(member->value.GetStringLength()),
                                          SQLITE_STATIC);
                    else if (member->value.IsInt64())
                        sqlite3_bind_int64(insert, c + 1, member->value.GetInt64());
                    else if (member->value.IsString())
                        sqlite3_bind_int64(insert, c + 1, std::strtoll(member->value.GetString(), nullptr, 10));
                    else
                        sqlite3_bind_null(insert, c + 1);
                }
                if (sqlite3_step(insert) == SQLITE_DONE)
                    ++floor.rows;
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
    }
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    floor.insertMs = clock.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return floor;
}

// The floor measured by a child of this program, started after the road: the fastest of three
// (parse and insert each), with the range of their sums.
struct QuietFloor
{
    Floor best;
    double fastestMs = 0, slowestMs = 0;
};

QuietFloor measureFloorInChild(const QString &phoneFolder, const QString &databasePath)
{
    QuietFloor quiet;
    for (int round = 0; round < 3; ++round) {
        QFile::remove(databasePath);
        if (g_createDb(databasePath) != 0)
            break;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("floor"), phoneFolder, databasePath});
        if (!child.waitForFinished(600000))
            break;
        // "floor <parse ms> <insert ms> <bytes> <rows>"
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        if (words.size() != 5 || words.at(0) != "floor")
            break;
        Floor floor;
        floor.parseMs = words.at(1).toDouble();
        floor.insertMs = words.at(2).toDouble();
        floor.bytes = words.at(3).toLongLong();
        floor.rows = words.at(4).toLongLong();
        const double total = floor.parseMs + floor.insertMs;
        if (round == 0 || total < quiet.fastestMs) {
            quiet.best = floor;
            quiet.fastestMs = total;
        }
        quiet.slowestMs = qMax(quiet.slowestMs, total);
    }
    return quiet;
}

// The program's own table writer, timed: what the road spends storing the pulls' arrays (unescape,
// parse in place, insert into the scratch file) and swapping each table in at its end. The pulls
// run on several threads, so the sums may overlap in time.
std::atomic<qint64> writerArraysNs{0}, writerSwapsNs{0};

class TimedPullSink : public TablePullSink
{
public:
    TimedPullSink(MirrorTable table, const QString &path) : m_stream(table, path) {}
    bool addPart(char *bytes, size_t length) override
    {
        QElapsedTimer clock;
        clock.start();
        const bool stored = m_stream.addPart(bytes, length);
        writerArraysNs += clock.nsecsElapsed();
        return stored;
    }
    int finish(const std::function<bool()> &keepWaiting) override
    {
        QElapsedTimer clock;
        clock.start();
        const int result = m_stream.finish(keepWaiting);
        writerSwapsNs += clock.nsecsElapsed();
        return result;
    }
    void abandon() override { m_stream.abandon(); }

private:
    MirrorTableStream m_stream;
};

long peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int runOnce(QApplication &app, bool zeroPacing, int scale)
{
    testsupport::PhoneTestEnv env(QStringLiteral("27"));
    env.shipPackages();
    bench::copyDatabaseScripts(env);

    const QString phone = env.home() + QStringLiteral("/phone");
    writeLargePhone(phone, scale);
    QProcess agent;
    if (bench::startFakeAgent(agent, {QStringLiteral("--phone"), phone, QStringLiteral("--rows-per-array"),
                                      QStringLiteral("500")}) == 0)
        return 2;

    BulkPacing pacing;  // the defaults
    if (zeroPacing) {
        pacing.managerPassMs = pacing.senderIdleMs = pacing.senderGapMs = 0;
        pacing.receivePassMs = pacing.workerPauseMs = 0;
        pacing.photoBatchGapMs = pacing.thumbnailBatchGapMs = pacing.monitorPassMs = 0;
        pacing.abortPollMs = 1;
    }
    setBulkPacing(pacing);

    testsupport::FakeAdb &adb = env.adb();
    bench::answerAsConnectedPhone(adb, serial);

    installShellSeams();
    setTablePullSinkFactory([](int code) -> std::unique_ptr<TablePullSink> {
        MirrorTable table;
        if (!mirrorTableOfCode(code, &table))
            return nullptr;
        return std::unique_ptr<TablePullSink>(new TimedPullSink(table, phoneDatabasePath()));
    });
    WinMessageProc proc;
    proc.attach(&env.usb());
    QObject::connect(&proc, &WinMessageProc::signalDevicInterfaceChanged, DeviceManager::instance(),
                     &DeviceManager::slotDeviceChanged);
    MARLO::setApplicationFolder(env.home());
    MARLO *window = MARLO::instance();
    shellSeams().connectDeviceManager(window);
    QDir().mkpath(sysInfoPaths().dbDir);
    BusinessMonitor::instance()->setLocalQuerySink([](int, const QStringList &) {});
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    BusinessMonitor::instance()->start();
    env.usb().plug(testsupport::FakeUsbSource::phone(serial));

    QElapsedTimer road;
    qint64 finishedMs = -1;
    int adbRunsBefore = 0;
    int setupAdbRuns = -1;   // adb runs from 151004 to the connected notice, after which the loads start
    qint64 setupMs = -1;
    // The connected notice comes from the window itself, before the loads are asked for.
    QObject::connect(window, &MARLO::signalNotifyUI, &app,
                     [&](bool, int code, const QStringList &) {
                         if (code == USB_CONECT_SUCESS && setupAdbRuns < 0) {
                             setupAdbRuns = adb.calls().size() - adbRunsBefore;
                             setupMs = road.elapsed();
                         }
                     });
    QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &app,
                     [&](bool, int code, const QStringList &) {
                         if (code == TRADE_VL_RESPONSE_ALL_FINISH && finishedMs < 0) {
                             finishedMs = road.elapsed();
                             app.quit();
                         }
                     });
    QTimer::singleShot(600000, &app, &QApplication::quit);
    QCoreApplication::processEvents();
    adbRunsBefore = adb.calls().size();
    road.start();
    window->requestData(OPEN_USB_CONNECTTION, {serial});
    app.exec();

    const long peakKb = peakMemoryKb();
    // A page that completed through the failure path would make the figure meaningless: say so.
    QStringList failures;
    for (int page = 7001; page <= 7006; ++page) {
        const QList<int> failed = BusinessMonitor::instance()->failedCodes(page);
        for (int code : failed)
            failures << QStringLiteral("  page %1: request %2 failed").arg(page).arg(code);
    }

    BusinessMonitor::instance()->stop();
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    APLongConnection::instance()->stop();
    BusinessMonitor::instance()->wait(5000);
    CRequestPhoneDataManager::instance()->waitAll(5000);
    CRecvPhoneDataManager::instance()->waitAll(5000);
    APLongConnection::instance()->wait(5000);
    if (QThread *task = BusinessMonitor::instance()->contactTask())
        task->wait(5000);
    if (AdbManager *control = window->adbManager())
        control->wait(5000);
    delete window;
    agent.kill();
    agent.waitForFinished(5000);

    // Everything of the road has stopped: the floor now runs alone.
    const QuietFloor quiet = measureFloorInChild(phone, env.home() + QStringLiteral("/floor"));
    const Floor &floor = quiet.best;
    const double floorMs = quiet.fastestMs;
    std::printf("pacing %-7s scale %d: 151004 -> 10008 %7lld ms (set-up %lld ms with %d adb runs, loads %lld ms; "
                "table writer: arrays %.0f ms, swaps %.0f ms with their waits at the database gate) | floor %.0f ms in a quiet process (parse %.0f ms of "
                "%.1f MB, insert %.0f ms of %lld rows; 3 runs %.0f-%.0f ms) | ratio %.2f (%s) | VmHWM %ld kB\n",
                zeroPacing ? "zero" : "default", scale, static_cast<long long>(finishedMs),
                static_cast<long long>(setupMs), setupAdbRuns,
                static_cast<long long>(finishedMs - setupMs), writerArraysNs / 1e6, writerSwapsNs / 1e6, floorMs,
                floor.parseMs, floor.bytes / 1048576.0, floor.insertMs, static_cast<long long>(floor.rows),
                quiet.fastestMs, quiet.slowestMs, floorMs > 0 ? finishedMs / floorMs : 0.0,
                // The start-up's own pacing waits between the requests: the goal is for the road
                // without those waits.
                zeroPacing ? "goal <= 1.5" : "the goal is for zero pacing", peakKb);
    for (const QString &failure : failures)
        std::printf("%s\n", qPrintable(failure));
    std::fflush(stdout);
    return finishedMs < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("floor")) {
        const Floor floor = measureFloor(args.at(2), args.at(3));
        std::printf("floor %.3f %.3f %lld %lld\n", floor.parseMs, floor.insertMs, static_cast<long long>(floor.bytes),
                    static_cast<long long>(floor.rows));
        return floor.rows > 0 ? 0 : 1;
    }
    if (args.size() > 1)
        return runOnce(app, args.at(1) == QLatin1String("zero"), qMax(1, args.value(2, QStringLiteral("1")).toInt()));

    std::printf("phone at scale 1: %d contacts with %d data rows each, %d messages in %d conversations, %d calls\n",
                contactCount, dataPerContact, messageCount, threadCount, callCount);
    std::fflush(stdout);
    int result = 0;
    const QList<QStringList> runs{{QStringLiteral("default"), QStringLiteral("1")},
                                  {QStringLiteral("zero"), QStringLiteral("1")},
                                  {QStringLiteral("zero"), QStringLiteral("2")},
                                  {QStringLiteral("zero"), QStringLiteral("4")}};
    for (const QStringList &run : runs) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), run);
        child.waitForFinished(-1);
        result |= child.exitCode();
    }
    return result;
}
