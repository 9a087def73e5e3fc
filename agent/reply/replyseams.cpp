/*
 * Spells names through a converter that can be swapped at run time, or through a plain range
 * filter while none is set.
 */
#include "agent/reply/replyseams.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex seamMutex;
NameSpellingFunction installedSpelling;
} // namespace

void setNameSpelling(const NameSpellingFunction &spell)
{
    QMutexLocker lock(&seamMutex);
    installedSpelling = spell;
}

QString spellWithoutTable(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.unicode() < 0x4E00 || c.unicode() > 0x9FA5)
            out += c;
    }
    return out;
}

QString spellName(const QString &name)
{
    NameSpellingFunction spell;
    {
        // Only the copy is made under the lock; the converter runs after it, so it may itself call
        // setNameSpelling without deadlocking.
        QMutexLocker lock(&seamMutex);
        spell = installedSpelling;
    }
    return spell ? spell(name) : spellWithoutTable(name);
}
