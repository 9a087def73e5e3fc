// Escaping of text values in the JSON answers that the local queries build for the screens.
// The screens read the answers with JSON.parse, so the text must be strict JSON.
#pragma once

#include <QString>

// The text as the inside of a JSON string: backslash and double quote get a backslash, line feed,
// carriage return and tab become \n, \r and \t, other control characters \u00XX.
QString escapeJsonText(const QString &text);
// A group title for the screens: escaped, then every "System Group: " removed.
QString escapeGroupTitle(const QString &title);
