// Escaping for the JSON texts the program builds itself (agent requests, notifications to the screens).
#pragma once

#include <QString>

// The text as the content of a JSON string: quotation marks, backslashes and every control character escaped.
QString jsonEscaped(const QString &text);
// The same, appended to out (for answers written piece by piece into one text).
void appendJsonEscaped(QString &out, const QString &text);
// The same between quotation marks.
QString jsonQuoted(const QString &text);
// Only the control characters escaped: for text that already is JSON string content.
QString jsonEscapedControls(const QString &alreadyEscaped);
