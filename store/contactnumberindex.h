// Finds the contact that has a phone number with one lookup per number: every contact number is
// indexed under its comparison key, the first contact (in the order given) keeping a key that two
// contacts share, as a walk over the contacts in that order would find it.
#pragma once

#include "store/replyrecords.h"

#include <QHash>
#include <QList>
#include <QString>

class ContactNumberIndex
{
public:
    using KeyFunction = QString (*)(const QString &number);

    template <class Contacts>
    ContactNumberIndex(const Contacts &contacts, KeyFunction key) : m_key(key)
    {
        m_contacts.reserve(int(contacts.size()));
        for (const STUTACONTACTDATA &contact : contacts) {
            const int index = m_contacts.size();
            m_contacts.append(contact);
            for (const QString &number : contact.addresses) {
                const QString k = m_key(number);
                if (!m_owner.contains(k))
                    m_owner.insert(k, index);
            }
        }
    }

    // The contact whose number has the same key, or null.
    const STUTACONTACTDATA *find(const QString &number) const { return findKey(m_key(number)); }
    const STUTACONTACTDATA *findKey(const QString &key) const
    {
        const auto match = m_owner.constFind(key);
        return match == m_owner.constEnd() ? nullptr : &m_contacts.at(match.value());
    }

private:
    KeyFunction m_key;
    QList<STUTACONTACTDATA> m_contacts;
    QHash<QString, int> m_owner;
};
