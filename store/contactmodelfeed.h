// What the contact-list queries need of the program-wide contact list and of the contact list
// model, both owned by the contacts side. The contacts side installs its feed at start-up.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ContactModelFeed
{
public:
    // Decides on one contact from its group ids ("-1" when in no group) and its star flag ("1" starred).
    using Selector = std::function<bool(const QStringList &groupIds, const QString &star)>;

    virtual ~ContactModelFeed() = default;
    // Takes one consistent copy of the program-wide contact list, builds a model row for every
    // contact the selector accepts, in list order, and replaces the contact model's rows with
    // them in the GUI thread as one call. Called from the local-query thread.
    virtual void showContacts(const Selector &select) = 0;
};

// The installed feed (not owned), or null while none is installed: the queries then do nothing.
ContactModelFeed *contactModelFeed();
void setContactModelFeed(ContactModelFeed *feed);
