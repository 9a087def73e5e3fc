// The local queries by code. Each query's class is added here with its row.
#include "app/core/commandcode.h"
#include "store/cdbquerythread.h"
#include "store/contactqueries.h"
#include "store/querycontactgroup.h"

AbstractDbManager *createLocalQuery(int code)
{
    switch (code) {
    case CommandCode::QUERY_CONTACT_GROUP: return new QueryContactGroup;
    case CommandCode::QUERY_CONTACT_GROUPS: return new QueryContactGroups;
    case CommandCode::GROUPS_DATA_CHANGED: return new QueryContactGroupsToUI;
    case CommandCode::GROUPS_DATA_INSERT: return new QueryContactGroupsToUI;
    case CommandCode::ALL_GROUPS_NUMBER_CHANGED: return new QueryContactTotalCountToUi;
    case CommandCode::STARRED_NUMBER_CHANGED: return new QueryContactStarCountToUi;
    case CommandCode::CALLS_GROUPS_DATA_CHANGED: return new QueryCalllogCountToUi;
    case CommandCode::QUERY_CONTACT_CALLLOGS: return new QueryContactCalllogs;
    case CommandCode::QUERY_CONTACT_CALLLOG: return new QueryContactCalllog;
    case CommandCode::TRADE_PHONE_ANDROID_CONTACT_COMPLETE: return new QueryContactCompleteInfoToUi;
    case CommandCode::CONTACT_LABELS_CHANGED: return new QueryContactLabelsDataToUi;
    case CommandCode::QUERY_INSERT_FULL_SPELLING: return new QueryInsertFullSpelling;
    case CommandCode::QUERY_GET_ALL_CONTACT_DATA: return new QueryGetAllContactData;
    default: return nullptr;
    }
}
