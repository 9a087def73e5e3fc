// The file size limit of a child process.
#include "platform/limitedprocess.h"

#include <csignal>
#include <sys/resource.h>

void FileSizeLimitedProcess::setupChildProcess()
{
    // Runs in the child between fork and exec: only async-signal-safe calls.
    if (m_fileSizeLimit <= 0)
        return;
    const rlim_t limit = rlim_t(m_fileSizeLimit);
    const struct rlimit fileSize = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
    // A write past the limit ends the child (SIGXFSZ), unless it was told to ignore the signal.
    signal(SIGXFSZ, SIG_DFL);
}

bool FileSizeLimitedProcess::stoppedAtFileSizeLimit() const
{
    // A child ended by a signal reports the signal's number as its exit code.
    return m_fileSizeLimit > 0 && exitStatus() == QProcess::CrashExit && exitCode() == SIGXFSZ;
}
