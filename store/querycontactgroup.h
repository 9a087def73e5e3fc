// The contact list of one group page, and of the all-contacts page, from the program-wide contact
// list into the contact list model. The database is not read.
#pragma once

#include "store/abstractdbmanager.h"

class QueryContactGroup : public AbstractDbManager
{
public:
    // args[0]: the group id of the page ("-1" for the contacts in no group).
    void execute(int code, QStringList args) override;

private:
    QString m_groupId;
};

class QueryContactGroups : public AbstractDbManager
{
public:
    // The arguments are not used.
    void execute(int code, QStringList args) override;
};
