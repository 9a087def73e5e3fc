/*
 * Spells Chinese text by looking up each UTF-16 unit in a hash that is built from the generated
 * table on first use and shared by all converters. toPinYin and spell both run convert and so
 * agree, while charToPinYin looks up a single unit with no range check. No conversion reads
 * pinyinMap, so changing it alters no spelling.
 */
#include "contacts/changetopinyin.h"

#include "contacts/pinyintables.h"

#include <QHash>

namespace {

// One shared index from a character to its row, built once from the generated table.
struct SpellingIndex
{
    SpellingIndex()
    {
        rows.reserve(pinyinRowCount);
        for (int i = 0; i < pinyinRowCount; ++i) {
            const QString syllable = QString::fromLatin1(pinyinRows[i].syllable);
            rows.append(syllable);
            // A character listed under two syllables keeps the later row, since insert replaces
            // the earlier entry.
            for (const QChar ch : QString::fromUtf8(pinyinRows[i].characters))
                rowOf.insert(ch.unicode(), i);
        }
    }
    QStringList rows;
    QHash<ushort, int> rowOf;
};

const SpellingIndex &spellingIndex()
{
    // C++ runs this initialiser once even when threads race for it, and the index is only read
    // afterwards.
    static const SpellingIndex index;
    return index;
}

QString convert(const QString &text)
{
    const SpellingIndex &index = spellingIndex();
    QString out;
    out.reserve(text.size() * 3);
    for (const QChar ch : text) {
        const ushort c = ch.unicode();
        if (c >= 0x4E00 && c <= 0x9FA5) {
            const auto it = index.rowOf.constFind(c);
            if (it != index.rowOf.constEnd())
                out += index.rows.at(*it);
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

ChangeToPinYin::ChangeToPinYin(QObject *parent)
    : QObject(parent)
{
    for (int i = 0; i < pinyinRowCount; ++i)
        pinyinMap.insert(QString::fromLatin1(pinyinRows[i].syllable), QString::fromUtf8(pinyinRows[i].characters));
}

ChangeToPinYin::~ChangeToPinYin() = default;

QString ChangeToPinYin::toPinYin(const QString &text) const
{
    return convert(text);
}

QString ChangeToPinYin::charToPinYin(const QString &ch) const
{
    // A character outside the basic plane takes two units, so it gets the empty answer too.
    if (ch.size() != 1)
        return QString();
    const SpellingIndex &index = spellingIndex();
    const auto it = index.rowOf.constFind(ch.at(0).unicode());
    return it == index.rowOf.constEnd() ? QString() : index.rows.at(*it);
}

QString ChangeToPinYin::spell(const QString &text)
{
    return convert(text);
}
