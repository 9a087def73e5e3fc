// The start-up load monitor: when a phone's agent is ready it asks for the data of the six page
// groups through the bulk channel, keeps what each group still awaits, tells the UI how far loading
// has got, and once everything is in allows the push connection and asks for the FTP server. It also
// owns the contact-photo and thumbnail loaders and the reset of the bulk channel on a phone change.
#pragma once

#include "agent/request/bulkchannel.h"
#include "app/startuploadtable.h"

#include <QElapsedTimer>
#include <QRecursiveMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <mutex>

class initContactTask;
class initPicTask;

class BusinessMonitor : public QThread, public StartupLoadSink
{
    Q_OBJECT
public:
    // The one monitor, created on first use; its signal reaches the UI through the main window.
    static BusinessMonitor *instance();

    // Registers and requests the start-up loads of the selected phone.
    void startLoads();
    // One awaited code has been dealt with; `failed` when its request failed (no connection, no
    // answer, an error answer, a refused build). A failed code completes its page all the same, so
    // loading never stalls. Any thread; takes the channel's mutex itself, so callers must not hold it.
    void delTask(int code, bool failed = false) override;
    // The agent cannot be reached: every load still awaited fails at once (no silence limit is
    // waited for), no contact photos are asked for, and the end of loading says the agent is lost.
    // Any thread; callers must not hold the channel's mutex.
    void agentUnreachable() override;
    // The current loads ended or end because the agent could not be reached.
    bool agentLost() const;
    // Forgets the current phone's loads, stops the loaders and empties the bulk channel.
    void reset();
    // Ends the loop within one pass; does not wait.
    void stop();
    // The UI's picture id lists (60029 camera pictures, 60030 the other pictures): hands the list to
    // the thumbnail loader, which stores it in its own thread and takes it up, whether or not the
    // other list ever comes. Never waits for the database.
    void setPictureIds(int code, const QStringList &ids);

    // What is still awaited and what failed, per page (diagnostics, the UI's later needs).
    QList<int> pendingCodes(int page) const;
    QList<int> failedCodes(int page) const;
    bool loading() const;
    // How many times the loop has looked at the pending table (diagnostics: it must not spin).
    int passes() const { return m_passes.load(); }

    // Where the local queries of a finished page go, and what starts the push connection; the
    // defaults are the local-query thread and APLongConnection (tests replace them).
    using LocalQuerySink = std::function<void(int code, const QStringList &args)>;
    void setLocalQuerySink(LocalQuerySink sink);
    void setPushStarter(std::function<void()> starter);
    // The loaders, made on first need (null before).
    initContactTask *contactTask() const;
    initPicTask *picTask() const;
    // For tests: the reader the loaders made from now on use for their ids.
    void setLoaderIdReaders(std::function<bool(QStringList *)> contactIds,
                            std::function<QStringList(const QString &)> tableIds);

public slots:
    // Follow-up requests of the bulk handlers, queued on the bulk channel.
    void requestData(int code, QStringList args);

signals:
    void signalResponseDataReady(bool error, int code, QStringList data);

protected:
    void run() override;

private:
    BusinessMonitor();
    void pageFinished(int page);
    void startContactTask();
    void queueLocalQuery(int code);

    // The codes of the page groups still incomplete once the loads' time limit has passed.
    QList<int> overdueCodes();
    // The loop's wait for its next pass: while loads are under way until one is dealt with (at most
    // one pass interval when the pacing sets one, never past the loads' time limit), otherwise until
    // startLoads() or stop().
    void pauseBetweenPasses();

    StartupLoadTable m_table;             // guarded by phoneDataQueueMutex
    QElapsedTimer m_loadClock;            // since the loads were asked for; guarded by phoneDataQueueMutex
    bool m_agentLost = false;             // the current loads' agent was unreachable; guarded by phoneDataQueueMutex
    QWaitCondition m_loadsWake;           // wakes the idle loop; used with phoneDataQueueMutex
    // Held from a code's removal to the end of its page's notifications, and from the loop's finding
    // that everything is in to the end of its own: the UI hears every page before the end of all.
    // Recursive: a receiver in the same thread may report again while a notification is sent.
    QRecursiveMutex m_reportMutex;
    std::atomic<bool> m_running{true};
    std::atomic<int> m_passes{0};

    mutable std::mutex m_taskMutex;       // guards the loaders' pointers and the hooks below
    initContactTask *m_contactTask = nullptr;   // no parent, kept until exit
    initPicTask *m_picTask = nullptr;           // no parent, kept until exit
    LocalQuerySink m_localQuerySink;
    std::function<void()> m_pushStarter;
    std::function<bool(QStringList *)> m_contactIdReader;
    std::function<QStringList(const QString &)> m_tableIdReader;
};
