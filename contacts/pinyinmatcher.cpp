/*
 * Places a search key on a text by backtracking. find tries one start after another and hands each
 * to the recursive matchFrom, which consumes the key against characters, syllables or words of the
 * text and adds up the covered length in matchLength. readings unpacks the syllables of a Chinese
 * character from pinyinTable, and keyMatches compares single units. find sets the lengths and the
 * failure memory that matchFrom reads, so matchFrom relies on find having prepared them.
 */
#include "contacts/pinyinmatcher.h"

#include "contacts/pinyintables.h"

#include <cstring>

namespace {

constexpr ushort blank = 0x0020;

bool isHan(ushort c)
{
    return c >= 0x4E00 && c <= 0x9FA5;
}

char keypadDigit(ushort letter)
{
    static const char digits[] = "22233344455566677778889999";
    if (letter >= 'a' && letter <= 'z')
        return digits[letter - 'a'];
    if (letter >= 'A' && letter <= 'Z')
        return digits[letter - 'A'];
    return 0;
}

bool isAsciiCapital(ushort c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

void PinyinMatcher::clear()
{
    textLength = 0;
    patternLength = 0;
    matchStart = 0;
    matchLength = 0;
}

int PinyinMatcher::readings(char buffer[64], ushort character)
{
    std::memset(buffer, 0, 64);
    // U+5F20 is looked up at entry 0x1F20 with tag '2', because 0x5F20 >> 13 is 2; other
    // characters that share the entry carry other tags.
    const char *entry = pinyinTable[character & 0x1FFF];
    const char tag = char('0' + (character >> 13));
    int count = 0;
    for (const char *p = entry; *p && count < 8; ++p) {
        if (*p != tag)
            continue;
        ++p;
        int n = 0;
        while (*p >= 'A' && n < 7)
            buffer[count * 8 + n++] = *p++;
        buffer[count * 8 + n] = 0;
        ++count;
        // The letter loop stopped on the next tag or the final NUL; stepping back lets the outer
        // ++p land on it rather than pass it.
        --p;
    }
    return count;
}

bool PinyinMatcher::keyMatches(QChar textChar, QChar keyChar)
{
    if (textChar == keyChar)
        return true;
    const char digit = keypadDigit(textChar.unicode());
    return digit && keyChar.unicode() == ushort(digit);
}

bool PinyinMatcher::failedBefore(int textPos, int keyPos, bool initials) const
{
    return m_memoOn && (m_failed[initials][textPos] >> keyPos & 1u);
}

void PinyinMatcher::rememberFailure(int textPos, int keyPos, bool initials)
{
    if (m_memoOn)
        m_failed[initials][textPos] |= 1u << keyPos;
}

int PinyinMatcher::find(const QChar *text, int textLen, const QChar *key, int keyLen, bool anyStart)
{
    textLength = textLen;
    patternLength = keyLen;
    matchStart = 0;
    matchLength = 0;
    m_memoOn = textLen <= memoText && keyLen < memoKey;
    // Cleared once per find, not per start: matchFrom never reads matchStart, so a failure holds
    // for later starts too.
    if (m_memoOn)
        std::memset(m_failed, 0, sizeof m_failed);
    while (matchStart < textLength) {
        if (text[matchStart].unicode() != blank) {
            matchLength = 0;
            // A match of 3 units at start 2 returns 3 * 32768 + 2 = 98306.
            if (matchFrom(text, matchStart, key, 0, true))
                return (matchLength << 15) | matchStart;
            if (!anyStart)
                break;
        }
        ++matchStart;
    }

    // Fallback: the trimmed key as a plain substring.
    int from = 0;
    int to = keyLen;
    while (from < to && key[from].isSpace())
        ++from;
    while (to > from && key[to - 1].isSpace())
        --to;
    const int n = to - from;
    for (int at = 0; at + n <= textLen; ++at) {
        int i = 0;
        while (i < n && text[at + i] == key[from + i])
            ++i;
        if (i == n) {
            matchStart = at;
            matchLength = n;
            return (matchLength << 15) | matchStart;
        }
    }
    return -1;
}

bool PinyinMatcher::matchFrom(const QChar *text, int textPos, const QChar *key, int keyPos, bool initials)
{
    // Tested before the end of the text, so that a key ending together with the text succeeds.
    if (keyPos == patternLength)
        return true;
    if (textPos == textLength)
        return false;
    if (failedBefore(textPos, keyPos, initials))
        return false;

    const QChar ch = text[textPos];
    const QChar k = key[keyPos];
    const ushort c = ch.unicode();

    // A blank in the text uses up no key character but counts in the length. A blank in the key
    // matches nothing here and is left to the substring search.
    if (c == blank) {
        ++matchLength;
        if (matchFrom(text, textPos + 1, key, keyPos, initials))
            return true;
        --matchLength;
        rememberFailure(textPos, keyPos, initials);
        return false;
    }

    if (isHan(c)) {
        char buffer[64];
        const int count = readings(buffer, c);
        // Each reading is tried as a bare initial first, then spelled out. For the readings zhang
        // and san, "zs" matches by initials, "zhangs" by a full syllable and a begun one, and
        // "z*san" by a star that cuts the first syllable short.
        for (int r = 0; r < count; ++r) {
            const char *reading = buffer + r * 8;
            if (!keyMatches(QLatin1Char(reading[0]), k))
                continue;
            ++matchLength;
            if (initials && matchFrom(text, textPos + 1, key, keyPos + 1, true))
                return true;
            int n = keyPos + 1;
            int i = 1;
            while (n < patternLength && reading[i] && keyMatches(QLatin1Char(reading[i]), key[n])) {
                ++n;
                ++i;
            }
            if (n == patternLength)
                return true;
            // Once a syllable is spelled out, initials is false for the rest of the key.
            if (!reading[i]) {
                if (matchFrom(text, textPos + 1, key, n, false))
                    return true;
            } else if (key[n] == QLatin1Char('*')) {
                if (matchFrom(text, textPos + 1, key, n + 1, false))
                    return true;
            }
            // Undone before the next reading, or the failed attempt would lengthen a later match.
            --matchLength;
        }
        rememberFailure(textPos, keyPos, initials);
        return false;
    }

    if (!keyMatches(ch, k)) {
        rememberFailure(textPos, keyPos, initials);
        return false;
    }
    if (initials) {
        ++matchLength;
        if (matchFrom(text, textPos + 1, key, keyPos + 1, true))
            return true;
        --matchLength;
    }
    // The key letter may also stand for its whole word, which runs through the next blank or up to
    // the next capital. "JS" on "John Smith" covers "John " and then "Smith", giving length 10.
    int w = 0;
    int p = textPos;
    while (p < textLength) {
        const ushort u = text[p].unicode();
        if (p > textPos && isAsciiCapital(u))
            break;
        ++w;
        ++p;
        if (u == blank)
            break;
    }
    if (w < 1)
        w = 1;
    matchLength += w;
    if (matchFrom(text, textPos + w, key, keyPos + 1, false))
        return true;
    matchLength -= w;
    rememberFailure(textPos, keyPos, initials);
    return false;
}
