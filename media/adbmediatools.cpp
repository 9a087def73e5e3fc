#include "media/adbmediatools.h"

QString lastFourChars(const QString &text)
{
    return text.right(4);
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

