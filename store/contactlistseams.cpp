/*
 * Keeps one mutex-guarded set of callbacks, which setContactListSeams fills part by part.
 */
#include "store/contactlistseams.h"

#include <mutex>

namespace {
std::mutex seamsMutex;
ContactListSeams installed;
} // namespace

void setContactListSeams(const ContactListSeams &seams)
{
    std::lock_guard<std::mutex> lock(seamsMutex);
    if (seams.replaceAllContacts)
        installed.replaceAllContacts = seams.replaceAllContacts;
    if (seams.showCallLogs)
        installed.showCallLogs = seams.showCallLogs;
    if (seams.showContactPhotos)
        installed.showContactPhotos = seams.showContactPhotos;
}

ContactListSeams contactListSeams()
{
    // The copy lets a caller run a callback after the lock is released, so it may call back in
    // here.
    std::lock_guard<std::mutex> lock(seamsMutex);
    return installed;
}
