// Runs one external tool (the adb client, aapt, unzip) as a child process with an argument list,
// never through a command string, and collects its whole output.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

struct ToolRun
{
    bool started = false;
    bool finished = false;   // false also when it was killed at the time limit
    int exitCode = -1;       // -1 unless it ended normally
    QByteArray output;       // standard output (merged with standard error when asked)
    QByteArray errorOutput;  // standard error when not merged

    bool succeeded() const { return started && finished && exitCode == 0; }
};

// Time limit of the wait for a tool when the caller gives none.
constexpr int defaultToolTimeoutMs = 30000;

// Starts the program with its input at its end, calls onStarted, and waits up to timeoutMs (no
// limit when negative) for it to finish, reading its output meanwhile; a program still running
// then, or when the program quits, is killed. A program it started that keeps the output open
// (a server) does not hold the wait.
ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs = defaultToolTimeoutMs,
                bool mergeChannels = false, const std::function<void()> &onStarted = {});

// Waits up to timeoutMs for a started process to end; true when it did. One still running then, or
// when its worker is told to stop (the program quits), is killed and false returned.
bool waitForToolEnd(QProcess &process, int timeoutMs);

// The tools in the ADBDIR folder, under the names the program gives them.
QString adbClientPath();
QString aaptToolPath();
QString unzipToolPath();
