// Decides whether, and where, a search key matches a name or a number: the key may be the text's
// own characters, phone-keypad digits for letters, the toneless pinyin of Chinese characters or their
// initials; a plain substring search decides when none of that places it. No case folding: callers
// lower-case text and key where case must not matter.
#pragma once

#include <QChar>

#include <cstdint>

class PinyinMatcher
{
public:
    PinyinMatcher() { clear(); }

    void clear();

    // -1 when the key does not match, else (length << 15) | start. text must be shorter than 32,768.
    // anyStart false limits the search to the first non-blank position of the text.
    int find(const QChar *text, int textLength, const QChar *key, int keyLength, bool anyStart);

    // The readings of a character, into 8 slots of 8 bytes, each a NUL-terminated syllable; the count.
    static int readings(char buffer[64], ushort character);
    // Same unit, or a letter of the text and its keypad digit in the key.
    static bool keyMatches(QChar textChar, QChar keyChar);

    // One step of find: places key[keyPos..] from text[textPos..].
    bool matchFrom(const QChar *text, int textPos, const QChar *key, int keyPos, bool initials);

    int textLength;
    int patternLength;
    int matchStart;
    int matchLength;

private:
    // States (text position, key position, initials) known to fail for the current start: a step
    // that fails leaves matchLength as it found it, so its outcome depends on these three alone.
    // Remembered in a fixed bit set; texts or keys beyond its reach are searched without memory.
    static constexpr int memoText = 64;
    static constexpr int memoKey = 32;
    bool failedBefore(int textPos, int keyPos, bool initials) const;
    void rememberFailure(int textPos, int keyPos, bool initials);
    bool m_memoOn = false;
    std::uint32_t m_failed[2][memoText];
};
