// The pinyin spelling of a contact's name, as the contact writers store it in contact_fullspelling.
// The contacts side installs its Chinese-to-pinyin converter here at start-up; until then a name is
// stored as it stands (what the converter does for every character outside the CJK block).
#pragma once

#include <QString>

#include <functional>

using NameSpeller = std::function<QString(const QString &text)>;

// Installs the converter (replacing any installed before); callable from any thread.
void setContactNameSpeller(NameSpeller speller);
// The spelling of text through the installed converter.
QString contactNameSpelling(const QString &text);
