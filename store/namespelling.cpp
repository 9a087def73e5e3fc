/*
 * Holds one replaceable spelling function behind a mutex and applies it to names on request.
 */
#include "store/namespelling.h"

#include <mutex>

namespace {
std::mutex spellerMutex;
NameSpeller installedSpeller;
}

void setContactNameSpeller(NameSpeller speller)
{
    std::lock_guard<std::mutex> locker(spellerMutex);
    installedSpeller = std::move(speller);
}

QString contactNameSpelling(const QString &text)
{
    NameSpeller speller;
    {
        // Only the copy is made under the lock. The converter runs outside it, so a slow one does
        // not hold up other threads.
        std::lock_guard<std::mutex> locker(spellerMutex);
        speller = installedSpeller;
    }
    return speller ? speller(text) : text;
}
