// Texts that repeat across the rows of a list read from the mirror (flags, types, small ids, the
// numbers of a conversation or of a caller), made once and shared by every row that holds them:
// a list of 50,000 messages would otherwise hold as many copies of each.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The decimal text of value, shared for the small numbers that fill most integer columns.
QString sharedNumberText(int value);

// Hands out one shared copy of each distinct text (or number's text) given to it.
class TextPool
{
public:
    QString shared(const QString &text)
    {
        const auto it = m_texts.constFind(text);
        if (it != m_texts.constEnd())
            return *it;
        m_texts.insert(text);
        return text;
    }
    QString shared(int value)
    {
        auto it = m_numbers.constFind(value);
        if (it == m_numbers.constEnd())
            it = m_numbers.insert(value, sharedNumberText(value));
        return it.value();
    }

private:
    QSet<QString> m_texts;
    QHash<int, QString> m_numbers;
};
