// Pushed changes on the large phone (5,000 contacts, 50,000 messages, 10,000 calls) at the default
// pacing: marlo takes the real start-up road against the fake phone agent (a process of its own),
// then the agent pushes on the long connection and the run prints
//   - for one new SMS and for one deleted call: the time from the push to the last notice of the
//     refills it causes (the SMS one reads all 50,000 messages again);
//   - for a burst of 50 new SMS in one write: how many message refills ran and the time to the last
//     notice (a refill already waiting is not queued again, so far fewer than 50 run).
//
//   build/bench/bench_pushrefill
#include "agent/request/aplongconnection.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "app/appstartup.h"
#include "app/businessmonitor.h"
#include "app/marlo.h"
#include "app/shellseams.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/uinotifier.h"
#include "device/devicemanager.h"
#include "device/winmessageproc.h"
#include "benchtiming.h"
#include "benchphone.h"
#include "fakes/phonetestenv.h"
#include "roadtestsupport.h"
#include "processors/storedatabasehooks.h"
#include "store/cdbquerythread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace CommandCode;

namespace {

const QString serial = QStringLiteral("BENCH0123456789");

struct Notice
{
    qint64 atNs;
    int code;
};

QByteArray newSms(int id, int thread)
{
    return QStringLiteral(R"({"flag":0,"m":{"state":"1","id":"%1","thread_id":"%2","address":"+86138%3",)"
                          R"("date":"1800000000000","read":"0","status":"-1","type":"1","body":"新消息 %1","sim":"0"}})")
        .arg(id)
        .arg(thread)
        .arg(thread, 8, 10, QLatin1Char('0'))
        .toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    testsupport::PhoneTestEnv env(QStringLiteral("27"));
    env.shipPackages();
    bench::copyDatabaseScripts(env);
    const QString phone = env.home() + QStringLiteral("/phone");
    bench::writeLargePhone(phone, 1);
    QProcess agent;
    if (bench::startFakeAgent(agent, {QStringLiteral("--phone"), phone, QStringLiteral("--rows-per-array"),
                                      QStringLiteral("500"), QStringLiteral("--push-stdin")}) == 0) {
        std::printf("the fake agent did not start\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    int pushConnections = 0;
    QObject::connect(&agent, &QProcess::readyReadStandardOutput, &app, [&] {
        while (agent.canReadLine()) {
            const QByteArray line = agent.readLine().trimmed();
            if (line.startsWith("push connections: ")) {
                pushConnections = line.mid(18).toInt();
                std::printf("  (%.1f s: %d push connection(s) open)\n", clock.nsecsElapsed() / 1e9, pushConnections);
            }
        }
    });

    setBulkPacing(BulkPacing());   // the defaults
    bench::answerAsConnectedPhone(env.adb(), serial);
    installShellSeams();
    installStoreDatabaseHooks();
    shellSeams().startLoads = [] { BusinessMonitor::instance()->startLoads(); };
    WinMessageProc proc;
    proc.attach(&env.usb());
    QObject::connect(&proc, &WinMessageProc::signalDevicInterfaceChanged, DeviceManager::instance(),
                     &DeviceManager::slotDeviceChanged);
    MARLO::setApplicationFolder(env.home());
    MARLO *window = MARLO::instance();
    shellSeams().connectDeviceManager(window);
    QDir().mkpath(sysInfoPaths().dbDir);
    CDBQueryThread::instance()->start();
    QObject::connect(APLongConnection::instance(), &APLongConnection::signalPushMessage, CRecvPhoneDataManager::instance(),
                     [](const STUSKTRES &message) { CRecvPhoneDataManager::instance()->enqueue(message); },
                     Qt::DirectConnection);
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    BusinessMonitor::instance()->start();

    QList<Notice> notices;
    auto record = [&](bool, int code, const QStringList &) { notices << Notice{clock.nsecsElapsed(), code}; };
    QObject::connect(window, &MARLO::signalNotifyUI, &app, record);
    QObject::connect(window, &MARLO::signalResponseDataReady, &app, record);
    // "Everything loaded" reaches the screens through the notifier.
    bool loaded = false;
    QObject::connect(UiNotifier::instance(), &UiNotifier::signalResponseDataReady, &app,
                     [&](bool, int code, const QStringList &) { loaded = loaded || code == TRADE_VL_RESPONSE_ALL_FINISH; });
    auto seen = [&](int code, qint64 sinceNs) {
        for (const Notice &n : notices) {
            if (n.code == code && n.atNs >= sinceNs)
                return true;
        }
        return false;
    };
    auto lastOf = [&](const QList<int> &codes, qint64 sinceNs) {
        qint64 last = -1;
        for (const Notice &n : notices) {
            if (n.atNs >= sinceNs && codes.contains(n.code))
                last = qMax(last, n.atNs);
        }
        return last;
    };
    // The first notice of code at or after sinceNs, -1 when none came.
    auto firstOf = [&](int code, qint64 sinceNs) {
        for (const Notice &n : notices) {
            if (n.code == code && n.atNs >= sinceNs)
                return n.atNs;
        }
        return qint64(-1);
    };
    auto count = [&](int code, qint64 sinceNs) {
        int found = 0;
        for (const Notice &n : notices)
            found += n.code == code && n.atNs >= sinceNs ? 1 : 0;
        return found;
    };
    // Quiet: no notice for ms.
    auto quiet = [&](int ms) {
        return waitUntil([&] { return !notices.isEmpty() && clock.nsecsElapsed() - notices.last().atNs > qint64(ms) * 1000000; },
                         120000);
    };
    auto push = [&](const QByteArray &lines) {
        const qint64 at = clock.nsecsElapsed();
        std::printf("  (%.1f s: push)\n", at / 1e9);
        agent.write(lines);
        agent.waitForBytesWritten(5000);
        return at;
    };

    env.usb().plug(testsupport::FakeUsbSource::phone(serial));
    window->requestData(OPEN_USB_CONNECTTION, {serial});
    int result = 0;
    // The start-up's loads and refills end before the pushes start.
    if (!waitUntil([&] { return (loaded || seen(TRADE_VL_RESPONSE_ALL_FINISH, 0)) && pushConnections > 0; }, 300000)) {
        std::printf("the start-up did not finish with the push connection open (finished: %s, push connections: %d)\n",
                    loaded || seen(TRADE_VL_RESPONSE_ALL_FINISH, 0) ? "yes" : "no", pushConnections);
        result = 1;
    } else {
        // The start-up's last refills and pictures: nothing heard for 15 s.
        quiet(15000);
        const QList<int> smsNotices{MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT, SET_UNREAD_SMS_TOTAL_COUNT,
                                    SET_DRAFT_SMS_TOTAL_COUNT};
        std::printf("large phone: %d contacts, %d messages, %d calls; default pacing\n", bench::contactCount,
                    bench::messageCount, bench::callCount);

        // A refill's notices end with the draft count (messages) and the contact model (calls).
        qint64 at = push(newSms(900001, 7) + '\n');
        bool done = waitUntil([&] {
            for (int code : smsNotices) {
                if (!seen(code, at))
                    return false;
            }
            return true;
        }, 120000);
        QStringList missing;
        for (int code : smsNotices) {
            if (!seen(code, at))
                missing << QString::number(code);
        }
        std::printf("one new SMS:      push -> last notice of its refills %8.1f ms%s%s\n",
                    (firstOf(SET_DRAFT_SMS_TOTAL_COUNT, at) - at) / 1e6, done ? "" : " (notices that never came: ",
                    done ? "" : qPrintable(missing.join(QLatin1Char(' ')) + QLatin1Char(')')));
        quiet(1000);

        at = push(R"({"flag":8,"c":{"state":"3","id":"17"}})" "\n");
        done = waitUntil([&] { return seen(CALLS_GROUPS_DATA_CHANGED, at) && seen(CONTACT_MODEL_DATA_CHANGED, at); },
                         120000);
        const qint64 calls = firstOf(CALLS_GROUPS_DATA_CHANGED, at);
        std::printf("one deleted call: push -> last notice of its refills %8.1f ms%s\n",
                    calls < 0 ? -1.0 : (firstOf(CONTACT_MODEL_DATA_CHANGED, calls) - at) / 1e6,
                    done ? "" : " (not all notices came)");
        quiet(1000);

        QByteArray burst;
        for (int i = 0; i < 50; ++i)
            burst += newSms(900100 + i, 1 + i % 40) + '\n';
        at = push(burst);
        waitUntil([&] { return seen(SET_DRAFT_SMS_TOTAL_COUNT, at); }, 120000);
        quiet(2000);
        std::printf("50 SMS in one write: %d message refills, push -> last notice %8.1f ms\n",
                    count(SET_DRAFT_SMS_TOTAL_COUNT, at), (lastOf({SET_DRAFT_SMS_TOTAL_COUNT}, at) - at) / 1e6);
    }
    std::fflush(stdout);

    testsupport::endRoadSession(window);
    agent.closeWriteChannel();
    agent.kill();
    agent.waitForFinished(5000);
    return result;
}
