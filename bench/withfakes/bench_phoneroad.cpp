// The main road for a large phone: from the screens' "connect by USB" (151004) to "everything
// loaded" (10008), through the device manager, the adb control (fake adb), the phone's database,
// the load monitor and the bulk channel, against the fake phone agent serving 5,000 contacts,
// 50,000 messages and 10,000 calls. Run once with the bulk channel's pacing at its defaults and once
// at zero, each in a process of its own; prints the time from 151004 to 10008 and the peak memory.
//
//   build/bench/bench_phoneroad            both runs
//   build/bench/bench_phoneroad default    one run (what the parent starts)
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/initloadtasks.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/core/appenv.h"
#include "app/core/commandcode.h"
#include "app/core/syscfg.h"
#include "app/core/uinotifier.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "fakes/fakeagent.h"
#include "fakes/phonetestenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>

using namespace CommandCode;

namespace {

constexpr int contactCount = 5000;
constexpr int messageCount = 50000;
constexpr int callCount = 10000;
constexpr int threadCount = 500;
const QString serial = QStringLiteral("BENCH0123456789");

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
}

// The large phone: the canned phone's small replies, with the table pulls made big.
void writeLargePhone(const QString &folder)
{
    QDir().mkpath(folder);
    const QDir canned(QStringLiteral(MARLO_SOURCE_DIR "/tests/fixtures/fakephone"));
    for (const QString &name : canned.entryList({QStringLiteral("*.reply")}, QDir::Files))
        QFile::copy(canned.filePath(name), folder + QLatin1Char('/') + name);
    // The mirror's constants, which make the contact views; that fixture is a reply as the agent sends
    // it, while the fake agent's canned files hold the plain JSON and get their "$" when served.
    QFile constants(QStringLiteral(MARLO_SOURCE_DIR "/tests/fixtures/mirror/new_getConstant.reply"));
    QFile cannedConstants(folder + QStringLiteral("/new_getConstant.reply"));
    if (constants.open(QIODevice::ReadOnly) && cannedConstants.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QByteArray text = constants.readAll().trimmed();
        if (text.endsWith('$'))
            text.chop(1);
        cannedConstants.write(text);
    }

    QByteArray raw = "[", data = "[", calls = "[", sms = "[", threads = "[", addresses = "[";
    for (int i = 1; i <= contactCount; ++i) {
        raw += (i > 1 ? "," : "") + QStringLiteral(R"({"contact_id":%1,"starred":%2,"account_name":"","account_type":"","sourceid":""})")
                                        .arg(i).arg(i % 10 == 0 ? 1 : 0).toUtf8();
        data += (i > 1 ? "," : "") + QStringLiteral(R"({"_id":%1,"mimetype":"vnd.android.cursor.item/name","raw_contact_id":%2,"data1":"Contact %2","data2":"Contact"},)"
                                                     R"({"_id":%3,"mimetype":"vnd.android.cursor.item/phone_v2","raw_contact_id":%2,"data1":"+86 138%4","data2":"2"})")
                                         .arg(2 * i).arg(i).arg(2 * i + 1).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
    }
    for (int i = 1; i <= callCount; ++i)
        calls += (i > 1 ? "," : "") + QStringLiteral(R"({"_id":%1,"number":"+86138%2","type":%3,"date":"%4","duration":%5,"name":"","numbertype":2,"new":0,"sim":1})")
                                          .arg(i).arg(i % contactCount, 8, 10, QLatin1Char('0')).arg(1 + i % 3)
                                          .arg(1700000000000LL - qint64(i) * 60000).arg(i % 600).toUtf8();
    for (int i = 1; i <= messageCount; ++i) {
        const int thread = 1 + i % threadCount;
        sms += (i > 1 ? "," : "") + QStringLiteral(R"({"_id":%1,"thread_id":%2,"address":"+86138%3","date":"%4","read":1,"status":-1,"type":%5,"body":"Message %1: see you at 5 \\o/ #@ok","sim":0})")
                                        .arg(i).arg(thread).arg(thread, 8, 10, QLatin1Char('0'))
                                        .arg(1700000000000LL - qint64(i) * 1000).arg(1 + i % 2).toUtf8();
    }
    for (int t = 1; t <= threadCount; ++t) {
        threads += (t > 1 ? "," : "") + QStringLiteral(R"({"_id":%1,"message_count":%2,"date":"1700000000000","recipient_ids":"%1","snippet":"Message","read":1})")
                                            .arg(t).arg(messageCount / threadCount).toUtf8();
        addresses += (t > 1 ? "," : "") + QStringLiteral(R"({"_id":%1,"address":"+86138%2"})")
                                              .arg(t).arg(t, 8, 10, QLatin1Char('0')).toUtf8();
    }
    writeFile(folder + QStringLiteral("/new_getRaw_contacts.reply"), raw + "]");
    writeFile(folder + QStringLiteral("/new_getData.reply"), data + "]");
    writeFile(folder + QStringLiteral("/new_getCalls.reply"), calls + "]");
    writeFile(folder + QStringLiteral("/new_getSms.reply"), sms + "]");
    writeFile(folder + QStringLiteral("/new_getThreads.reply"), threads + "]");
    writeFile(folder + QStringLiteral("/new_getCanonical_addresses.reply"), addresses + "]");
    writeFile(folder + QStringLiteral("/new_getGroups.reply"), R"([{"_id":2,"account_name":"","account_type":"","sourceid":"","title":"Friends"}])");
}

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

int runOnce(QApplication &app, bool zeroPacing)
{
    testsupport::PhoneTestEnv env(QStringLiteral("27"));
    env.shipPackages();
    const QString scripts = env.home() + QStringLiteral("/Resources/sqlfile");
    QDir().mkpath(scripts);
    for (const char *name : {"createdb", "cleardb"})
        QFile::copy(QStringLiteral(MARLO_SOURCE_DIR "/Resources/sqlfile/") + QLatin1String(name),
                    scripts + QLatin1Char('/') + QLatin1String(name));

    FakePhoneAgent agent;
    if (!agent.listen())
        return 2;
    writeLargePhone(env.home() + QStringLiteral("/phone"));
    agent.loadCannedPhone(env.home() + QStringLiteral("/phone"));
    agent.setTableRowsPerArray(500);
    SetSysCfgString("SYSTEM", "SYSINFO", "PORTCLIENT", QString::number(agent.port()));
    WriteSysCfg();
    loadSysCfgValues();

    BulkPacing pacing;  // the defaults
    if (zeroPacing) {
        pacing.managerPassMs = pacing.senderIdleMs = pacing.senderGapMs = 0;
        pacing.receiveIdleMs = pacing.receivePassMs = pacing.workerIdleMs = pacing.workerPauseMs = 0;
        pacing.photoBatchGapMs = pacing.thumbnailBatchGapMs = pacing.monitorPassMs = 0;
        pacing.abortPollMs = 1;
    }
    setBulkPacing(pacing);

    using testsupport::FakeAdb;
    FakeAdb &adb = env.adb();
    adb.addRule(FakeAdb::rule({"devices"}, FakeAdb::devicesOutput({{serial, "device"}})));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "pm", "list", "packages"},
                              "package:com.vellumar.client\npackage:com.tarna.tmarket\n"));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "dumpsys", "package", "com.vellumar.client"},
                              "Packages:\n  Package [com.vellumar.client]\n    versionCode=27 minSdk=8\n"));
    adb.addRule(FakeAdb::rule({"-s", "*", "shell", "am", "broadcast", "**"}, "Broadcast completed: result=0\n"));

    installShellSeams();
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
    QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &app,
                     [&](bool, int code, const QStringList &) {
                         if (code == TRADE_VL_RESPONSE_ALL_FINISH && finishedMs < 0) {
                             finishedMs = road.elapsed();
                             app.quit();
                         }
                     });
    QTimer::singleShot(600000, &app, &QApplication::quit);
    road.start();
    window->requestData(OPEN_USB_CONNECTTION, {serial});
    app.exec();

    std::printf("pacing %-8s 151004 -> 10008: %8lld ms   peak memory %ld kB\n", zeroPacing ? "zero" : "default",
                static_cast<long long>(finishedMs), peakMemoryKb());
    // A page that completed through the failure path would make the figure meaningless: say so.
    for (int page = 7001; page <= 7006; ++page) {
        const QList<int> failed = BusinessMonitor::instance()->failedCodes(page);
        for (int code : failed)
            std::printf("  page %d: request %d failed\n", page, code);
    }
    std::fflush(stdout);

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
    return finishedMs < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1)
        return runOnce(app, args.at(1) == QLatin1String("zero"));

    std::printf("phone: %d contacts, %d messages, %d calls\n", contactCount, messageCount, callCount);
    std::fflush(stdout);
    int result = 0;
    for (const char *mode : {"default", "zero"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(app.applicationFilePath(), {QString::fromLatin1(mode)});
        run.waitForFinished(-1);
        result |= run.exitCode();
    }
    return result;
}
