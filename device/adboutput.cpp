/*
 * Decides whether an adb run worked from its exit status and its printed text, both of which must
 * agree.
 */
#include "device/adboutput.h"

#include <QRegularExpression>
#include <QStringList>

bool adbCopySucceeded(int exitCode, const QByteArray &out, const QByteArray &err, const QString &verb)
{
    if (exitCode != 0 || err.contains("adb: error"))
        return false;
    const QRegularExpression line(QStringLiteral("\\b\\d+ files? ") + QRegularExpression::escape(verb) + QStringLiteral("\\b"));
    return line.match(QString::fromLocal8Bit(out)).hasMatch();
}

bool adbReportedSuccess(int exitCode, const QByteArray &out)
{
    if (exitCode != 0)
        return false;
    const QStringList lines = QString::fromLocal8Bit(out).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The whole trimmed line has to match, so the word inside a longer message does not count.
        if (line.trimmed().compare(QLatin1String("Success"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
