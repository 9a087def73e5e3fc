#include "core/toolprocess.h"

#include "core/appenv.h"
#include "core/constants.h"
#include "core/workerregistry.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QVector>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// How often a waiting worker looks whether it was told to stop.
constexpr int stopCheckMs = 100;
} // namespace

bool waitForToolEnd(QProcess &process, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const int wait = deadline.isForever() ? stopCheckMs : int(qBound<qint64>(0, deadline.remainingTime(), stopCheckMs));
        if (process.waitForFinished(wait))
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

namespace {

// A tool's output pipes, read as they fill; the read ends never block.
struct ToolPipe
{
    int fd = -1;
    QByteArray *into = nullptr;

    // Reads what is there now; false once the pipe is at its end (or broken).
    bool drain()
    {
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                into->append(buffer, int(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return got < 0 && errno == EAGAIN;
        }
    }
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

bool makePipe(int ends[2])
{
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return true;
}

// The child's end: exit code when it ended normally (-1 when a signal ended it).
int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// The tool is started with posix_spawn (a vfork, not a copy of this large process's memory maps as
// a fork makes: that copy cost milliseconds of the caller's CPU per adb command). Its input is at
// its end from the start, its standard output and error are read as they come, and the wait ends
// when the tool does, even when a program it started (the adb server) keeps the pipes open.
ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs, bool mergeChannels,
                const std::function<void()> &onStarted)
{
    ToolRun run;
    if (WorkerRegistry::shouldStop())
        return run;   // told to stop: nothing new starts

    QList<QByteArray> texts{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        texts << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (!makePipe(out) || (!mergeChannels && !makePipe(err))) {
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0)
                ::close(fd);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, mergeChannels ? out[1] : err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);   // this thread's blocked signals are not the tool's
    sigfillset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &mask);   // nor its ignored ones (SIGPIPE)
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    if (err[1] >= 0)
        ::close(err[1]);
    QList<ToolPipe> pipes{{out[0], &run.output}};
    if (err[0] >= 0)
        pipes.append({err[0], &run.errorOutput});
    if (spawned != 0) {
        for (ToolPipe &pipe : pipes)
            pipe.close();
        return run;
    }
    run.started = true;
    if (onStarted)
        onStarted();

    // The tool's end is seen through a process descriptor; without one (an old kernel) it is
    // looked for at every turn, a few milliseconds apart.
    const int processFd = int(::syscall(SYS_pidfd_open, pid, 0));
    const QDeadlineTimer deadline(timeoutMs);
    int status = 0;
    bool ended = false;
    for (;;) {
        QVector<pollfd> watched;
        for (const ToolPipe &pipe : qAsConst(pipes))
            watched.append({pipe.fd, POLLIN, 0});
        if (processFd >= 0)
            watched.append({processFd, POLLIN, 0});
        const int slice = processFd >= 0 ? stopCheckMs : 5;
        const int wait = deadline.isForever() ? slice : int(qBound<qint64>(0, deadline.remainingTime(), slice));
        ::poll(watched.data(), nfds_t(watched.size()), wait);
        for (int i = pipes.size() - 1; i >= 0; --i) {
            if (!pipes[i].drain()) {
                pipes[i].close();
                pipes.removeAt(i);
            }
        }
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid || (reaped < 0 && errno == ECHILD)) {
            ended = reaped == pid;
            for (ToolPipe &pipe : pipes)
                pipe.drain();   // what it wrote last; a program it left running may hold the pipe
            break;
        }
        if (deadline.hasExpired() || WorkerRegistry::shouldStop()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
    }
    for (ToolPipe &pipe : pipes)
        pipe.close();
    if (processFd >= 0)
        ::close(processFd);
    run.finished = ended;
    if (ended)
        run.exitCode = exitCodeOf(status);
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
