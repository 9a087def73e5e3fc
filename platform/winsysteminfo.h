// The running system's version and bitness, read once at start-up.
#pragma once

#include <QObject>
#include <QString>

class WinSystemInfo : public QObject
{
    Q_OBJECT
public:
    explicit WinSystemInfo(QObject *parent = nullptr);
    ~WinSystemInfo() override;

    // Major and minor version of the running kernel, "major.minor"; "0.0" when it cannot be read.
    QString version() const;
    // "32" or "64"; empty when the processor architecture is not known.
    QString bits() const;

    // The rules, exposed for tests: a kernel version text and a CPU architecture name.
    static QString versionFrom(const QString &kernelVersion);
    static QString bitsFrom(const QString &cpuArchitecture);

private:
    QString m_version;
    QString m_bits;
};
