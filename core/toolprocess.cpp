#include "core/toolprocess.h"

#include "core/appenv.h"
#include "core/constants.h"
#include "core/workerregistry.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace {
// How often a waiting worker looks whether it was told to stop.
constexpr int stopCheckMs = 100;
} // namespace

bool waitForToolEnd(QProcess &process, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (process.waitForFinished(int(qBound<qint64>(0, deadline.remainingTime(), stopCheckMs))))
            return true;
        if (process.state() == QProcess::NotRunning)
            return true;   // it ended before this wait
        if (deadline.hasExpired() || WorkerRegistry::shouldStop()) {
            process.kill();
            process.waitForFinished(1000);
            return false;
        }
    }
}

ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs, bool mergeChannels,
                const std::function<void()> &onStarted)
{
    ToolRun run;
    if (WorkerRegistry::shouldStop())
        return run;   // told to stop: nothing new starts
    QProcess process;
    process.setProcessChannelMode(mergeChannels ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadWrite);
    run.started = process.waitForStarted(timeoutMs);
    if (!run.started)
        return run;
    process.closeWriteChannel();
    if (onStarted)
        onStarted();
    run.finished = waitForToolEnd(process, timeoutMs);
    if (run.finished && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.output = process.readAllStandardOutput();
    run.errorOutput = process.readAllStandardError();
    return run;
}

QString adbClientPath()
{
    return sysInfoPaths().adbDir + adbClientName;
}

QString aaptToolPath()
{
    return sysInfoPaths().adbDir + QStringLiteral("/aapt");
}

QString unzipToolPath()
{
    return sysInfoPaths().adbDir + QStringLiteral("/unzip");
}
