// The pinyin tables, generated at build time from the Unicode Han database (tools/pinyingen).
#pragma once

// Readings of U+4E00..U+9FA5 for the matcher: the entry at (code & 0x1FFF) is a run of items, each a
// tag '0' + (code >> 13) followed by one toneless lower-case syllable (u-umlaut as v); a character's
// readings are the items of its tag, alphabetical, at most 7 of at most 6 letters.
extern const char *const pinyinTable[8192];

// One reading of the converter and every GB 2312 character (UTF-8) it is given for.
struct PinyinRow
{
    const char *syllable;
    const char *characters;
};
// In ascending syllable order; every GB 2312 character of levels 1 and 2 stands in exactly one row.
extern const PinyinRow pinyinRows[];
extern const int pinyinRowCount;
