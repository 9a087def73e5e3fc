// A child process whose files may not grow beyond a size: the kernel stops any write past it
// (RLIMIT_FSIZE), so a tool cannot write more than it was allowed, whatever its input claims.
#pragma once

#include <QProcess>

class FileSizeLimitedProcess : public QProcess
{
    Q_OBJECT
public:
    using QProcess::QProcess;

    // The most bytes any one file the child writes may hold; 0 (the default) sets no limit.
    // Applies to the children started after the call.
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }
    qint64 fileSizeLimit() const { return m_fileSizeLimit; }
    // The last child was ended by the kernel for writing past the limit.
    bool stoppedAtFileSizeLimit() const;

protected:
    void setupChildProcess() override;

private:
    qint64 m_fileSizeLimit = 0;
};
