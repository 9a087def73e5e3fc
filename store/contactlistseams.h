// What the contact and call-log queries need of the program-wide contact and call-log lists and of
// the call-log list model, which live above the store. The reply side installs the contact list's
// part at start-up, the contacts side its call-log model; a part not installed does nothing.
#pragma once

#include "store/replyrecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

struct ContactListSeams
{
    // Replaces the program-wide contact list as a whole.
    std::function<void(const QList<STUTACONTACTDATA> &contacts)> replaceAllContacts;
    // Takes one copy of the program-wide call-log list, builds a model row for every call whose
    // type the selector accepts, in list order, and replaces the call-log model's rows with them in
    // the GUI thread as one call. Called from the local-query thread.
    std::function<void(const std::function<bool(const QString &callType)> &select)> showCallLogs;
    // Sets the photo of the contact and call-log models' rows of the contacts given (contact id ->
    // photo file, empty for none) in the GUI thread, in place. Called from any thread.
    std::function<void(const QHash<QString, QString> &photos)> showContactPhotos;
};

// Installs the parts that are set, keeping those installed before; any thread.
void setContactListSeams(const ContactListSeams &seams);
ContactListSeams contactListSeams();
