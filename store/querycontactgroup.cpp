#include "store/querycontactgroup.h"

#include "store/contactmodelfeed.h"

void QueryContactGroup::execute(int, QStringList args)
{
    ContactModelFeed *feed = contactModelFeed();
    if (!feed)
        return;
    // The screens always send the group id; without one no contact belongs to the page.
    if (args.isEmpty()) {
        feed->showContacts([](const QStringList &, const QString &) { return false; });
        return;
    }
    m_groupId = args.first();
    const QString groupId = m_groupId;
    feed->showContacts([groupId](const QStringList &groupIds, const QString &) { return groupIds.contains(groupId); });
}

void QueryContactGroups::execute(int, QStringList)
{
    if (ContactModelFeed *feed = contactModelFeed())
        feed->showContacts([](const QStringList &, const QString &) { return true; });
}
