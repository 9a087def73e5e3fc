#include "media/adbmediatools.h"

#include "app/core/apktools.h"
#include "app/core/filehelpers.h"
#include "app/core/phonestate.h"


QString lastFourChars(const QString &text)
{
    return text.right(4);
}

QString apkPackageName(const QString &apkPath)
{
    if (apkPath.isEmpty())
        return QString();
    return quotedValueAfter(apkBadging(apkPath), QStringLiteral("package: name"));
}

QString phonePathArgument(const QString &phonePath)
{
    // The process encodes its arguments in the locale's 8-bit encoding: these characters turn back
    // into the path's UTF-8 bytes.
    return QString::fromLocal8Bit(phonePath.toUtf8());
}

bool isPhonePath(const QString &phonePath)
{
    return phonePath.startsWith(QLatin1Char('/'));
}

QStringList adbArguments(const QString &serial, const QStringList &words)
{
    return QStringList{QStringLiteral("-s"), serial} + words;
}

