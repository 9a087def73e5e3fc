/*
 * Works out the version and bitness texts once, in the constructor, by passing what QSysInfo
 * reports through two static rules that depend only on their argument; the getters return the
 * stored texts.
 */
#include "platform/winsysteminfo.h"

#include <QRegularExpression>
#include <QSysInfo>

WinSystemInfo::WinSystemInfo(QObject *parent)
    : QObject(parent),
      m_version(versionFrom(QSysInfo::kernelVersion())),
      m_bits(bitsFrom(QSysInfo::currentCpuArchitecture()))
{
}

WinSystemInfo::~WinSystemInfo() = default;

QString WinSystemInfo::version() const { return m_version; }
QString WinSystemInfo::bits() const { return m_bits; }

QString WinSystemInfo::versionFrom(const QString &kernelVersion)
{
    // Anchored at the start only, so whatever follows the second number is ignored:
    // "6.8.0-45-generic" gives "6.8".
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(kernelVersion);
    if (!match.hasMatch())
        return QStringLiteral("0.0");
    // The trip through int drops leading zeros, so "06.08" also gives "6.8".
    return QString::number(match.captured(1).toInt()) + QLatin1Char('.') + QString::number(match.captured(2).toInt());
}

// Names are compared exactly, including case; one found in neither list gives an empty string
// rather than a guess.
QString WinSystemInfo::bitsFrom(const QString &cpuArchitecture)
{
    static const QStringList wide = {QStringLiteral("x86_64"), QStringLiteral("arm64"), QStringLiteral("ia64"),
                                     QStringLiteral("power64"), QStringLiteral("riscv64"), QStringLiteral("s390x"),
                                     QStringLiteral("mips64"), QStringLiteral("sparcv9")};
    static const QStringList narrow = {QStringLiteral("i386"), QStringLiteral("arm"), QStringLiteral("mips"),
                                       QStringLiteral("power"), QStringLiteral("riscv32"), QStringLiteral("sparc")};
    if (wide.contains(cpuArchitecture))
        return QStringLiteral("64");
    if (narrow.contains(cpuArchitecture))
        return QStringLiteral("32");
    return QString();
}
