// What the bulk channel's pacing costs: the start-up loads of a generated phone against the fake
// phone agent, once with the channel's default intervals and once with every interval near zero.
// Prints the wall time of both and their ratio.
#include "agent/reply/resultstores.h"
#include "agent/request/bulkchannel.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/recordinghandler.h"
#include "app/businessmonitor.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "fakes/fakeagent.h"
#include "processors/bulkprocessors.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// QByteArray::replace changes each "%1" in the row, so with i = 7 a form holding both _id and
// contact_id gets 7 in both. The ids run from 0 to count - 1.
QList<QByteArray> rows(const char *form, int count)
{
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list << QByteArray(form).replace("%1", QByteArray::number(i));
    return list;
}

// Returns the milliseconds from the reset to the finish code, or -1 if that code hasn't come
// within 120 s.
qint64 runLoads()
{
    bool finished = false;
    // Connected before the loads start, so an early finish isn't missed. The |= keeps the flag set
    // when other codes follow.
    QMetaObject::Connection done = QObject::connect(
        UiNotifier::instance(), &UiNotifier::signalResponseDataReady,
        [&](bool, int code, const QStringList &) { finished |= code == CommandCode::TRADE_VL_RESPONSE_ALL_FINISH; });
    QElapsedTimer timer;
    timer.start();
    BusinessMonitor::instance()->reset();
    BusinessMonitor::instance()->startLoads();
    // The events are handled here in slices of at most 5 ms, since no exec() loop is running.
    while (!finished && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The lambda holds a reference to the local flag, so the connection must not outlive this
    // call.
    QObject::disconnect(done);
    return finished ? timer.elapsed() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerSessionMetaTypes();
    installBulkProcessors();
    FakePhoneAgent agent;
    if (!agent.listen())
        return 1;
    setAgentHost(QStringLiteral("127.0.0.1"));
    // The port is read only after listen() has succeeded.
    agentPort = agent.port();
    agent.setTableRowsPerArray(200);
    agent.answer("new_getSms", FakeAgentReply::tableStream(rows(R"({"_id":"%1","thread_id":"1","body":"message %1"})", 5000), 200));
    agent.answer("new_getData", FakeAgentReply::tableStream(rows(R"({"_id":"%1","contact_id":"%1","data1":"Name %1"})", 3000), 200));
    agent.answer("new_getRaw_contacts", FakeAgentReply::tableStream(rows(R"({"contact_id":"%1"})", 1000), 200));
    ftpReady = true;
    // These hooks do nothing or hand back empty results, which leaves the loads as the work to be
    // timed.
    BusinessMonitor::instance()->setPushStarter([] {});
    BusinessMonitor::instance()->setLocalQuerySink([](int, const QStringList &) {});
    BusinessMonitor::instance()->setLoaderIdReaders([](QStringList *) { return false; },
                                                    [](const QString &) { return QStringList(); });

    // The threads are started once, outside the timed part, and serve both runs.
    CRecvPhoneDataManager::instance()->start();
    CRequestPhoneDataManager::instance()->start();
    BusinessMonitor::instance()->start();

    BulkPacing fast;
    fast.managerPassMs = fast.senderIdleMs = fast.senderGapMs = 1;
    fast.receivePassMs = fast.workerPauseMs = 1;
    fast.monitorPassMs = 1;
    fast.abortPollMs = 5;
    setBulkPacing(fast);
    const qint64 unpaced = runLoads();
    // A default-constructed BulkPacing brings the normal intervals back for the second run.
    setBulkPacing(BulkPacing());
    const qint64 paced = runLoads();

    std::printf("start-up loads, default pacing: %lld ms\n", static_cast<long long>(paced));
    std::printf("start-up loads, no pacing:      %lld ms\n", static_cast<long long>(unpaced));
    // A run that timed out gives -1 and gets no ratio. With 3000 ms paced and 1500 ms unpaced this
    // prints x2.0.
    if (paced > 0 && unpaced > 0)
        std::printf("pacing costs x%.1f\n", double(paced) / double(unpaced));

    // Each part is told to stop before the first wait, so they wind down side by side.
    BusinessMonitor::instance()->stop();
    CRequestPhoneDataManager::instance()->stop();
    CRecvPhoneDataManager::instance()->stop();
    BusinessMonitor::instance()->wait(3000);
    CRequestPhoneDataManager::instance()->waitAll(3000);
    CRecvPhoneDataManager::instance()->waitAll(3000);
    return 0;
}
