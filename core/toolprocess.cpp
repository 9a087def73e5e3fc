#include "core/toolprocess.h"

#include "core/appenv.h"
#include "core/constants.h"

#include <QProcess>

ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs, bool mergeChannels,
                const std::function<void()> &onStarted)
{
    ToolRun run;
    QProcess process;
    process.setProcessChannelMode(mergeChannels ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadWrite);
    run.started = process.waitForStarted(timeoutMs);
    if (!run.started)
        return run;
    process.closeWriteChannel();
    if (onStarted)
        onStarted();
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(1000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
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
