/*
 * Hands texts to the shared JSON escaper and strips the system prefix from group titles.
 */
#include "store/jsontext.h"

#include "core/jsontext.h"

QString escapeJsonText(const QString &text)
{
    return jsonEscaped(text);
}

QString escapeGroupTitle(const QString &title)
{
    QString escaped = escapeJsonText(title);
    escaped.remove(QStringLiteral("System Group: "));
    return escaped;
}
