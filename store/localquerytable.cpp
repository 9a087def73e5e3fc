// The local queries by code. Each query's class is added here with its row.
#include "app/core/commandcode.h"
#include "store/cdbquerythread.h"
#include "store/querycontactgroup.h"

AbstractDbManager *createLocalQuery(int code)
{
    switch (code) {
    case CommandCode::QUERY_CONTACT_GROUP: return new QueryContactGroup;
    case CommandCode::QUERY_CONTACT_GROUPS: return new QueryContactGroups;
    default: return nullptr;
    }
}
