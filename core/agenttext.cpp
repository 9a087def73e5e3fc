#include "core/agenttext.h"

QString escapeAgentText(const QString &message)
{
    if (message.isEmpty())
        return message;
    QString body = message.left(message.size() - 1);
    // "#" first: afterwards every "#" of the text starts one of the two pairs, so the
    // reverse replacement is exact.
    body.replace(QLatin1Char('#'), QLatin1String("#&"));
    body.replace(QLatin1Char('$'), QLatin1String("#@"));
    body.append(message.at(message.size() - 1));
    return body;
}

QString unescapeAgentText(const QString &reply)
{
    QString text = reply;
    text.remove(QLatin1String("{\"state\":\"done\"}$"));
    text.chop(1);
    // Undo in the other order of the escaping: "#@" first, then "#&".
    text.replace(QLatin1String("#@"), QLatin1String("$"));
    text.replace(QLatin1String("#&"), QLatin1String("#"));
    return text;
}

QByteArray removeDollars(const QByteArray &bytes)
{
    QByteArray out = bytes;
    out.replace('$', QByteArray());
    return out;
}
