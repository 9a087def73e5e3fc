// What the reply parsers need of a subsystem that plugs in later: the pinyin spelling of names.
// The start-up installs the converter; until then names are spelt by the empty table (Chinese
// characters dropped, everything else kept).
#pragma once

#include <QString>

#include <functional>

// Spells a name in pinyin for sorting and search keys.
using NameSpellingFunction = std::function<QString(const QString &)>;
void setNameSpelling(const NameSpellingFunction &spell);
QString spellName(const QString &name);
// The spelling with no syllable table: U+4E00..U+9FA5 dropped, every other character copied.
QString spellWithoutTable(const QString &name);
