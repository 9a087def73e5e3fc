// The local queries by code. Each query's class is added here with its row.
#include "core/commandcode.h"
#include "store/appqueries.h"
#include "store/cdbquerythread.h"
#include "store/contactqueries.h"
#include "store/messagequeries.h"
#include "store/querycontactgroup.h"

// Creates the query object for a command code, or returns null when the code has no row, so the
// caller must test the result before calling execute. Each call allocates a new object and nothing
// here keeps the pointer, so ownership passes to the caller. A class may serve several codes, but
// a code can stand in only one row, because a repeated case value does not compile.
AbstractDbManager *createLocalQuery(int code)
{
    switch (code) {
    // This class and the one in the next row differ by a single letter; swapping them would still
    // compile.
    case CommandCode::QUERY_CONTACT_GROUP: return new QueryContactGroup;
    case CommandCode::QUERY_CONTACT_GROUPS: return new QueryContactGroups;
    // Both group codes share one class, which answers under the code it was asked with; execute
    // must therefore be given the same code as this call.
    case CommandCode::GROUPS_DATA_CHANGED: return new QueryContactGroupsToUI;
    case CommandCode::GROUPS_DATA_INSERT: return new QueryContactGroupsToUI;
    case CommandCode::ALL_GROUPS_NUMBER_CHANGED: return new QueryContactTotalCountToUi;
    case CommandCode::STARRED_NUMBER_CHANGED: return new QueryContactStarCountToUi;
    case CommandCode::CALLS_GROUPS_DATA_CHANGED: return new QueryCalllogCountToUi;
    case CommandCode::QUERY_CONTACT_CALLLOGS: return new QueryContactCalllogs;
    // Unlike the row above, this query needs the call type as its first argument.
    case CommandCode::QUERY_CONTACT_CALLLOG: return new QueryContactCalllog;
    case CommandCode::TRADE_PHONE_ANDROID_CONTACT_COMPLETE: return new QueryContactCompleteInfoToUi;
    // The answer to this one arrives under a different code than the one asked, so a listener must
    // not wait for the code in this row.
    case CommandCode::CONTACT_LABELS_CHANGED: return new QueryContactLabelsDataToUi;
    case CommandCode::QUERY_INSERT_FULL_SPELLING: return new QueryInsertFullSpelling;
    case CommandCode::QUERY_GET_ALL_CONTACT_DATA: return new QueryGetAllContactData;
    case CommandCode::TRADE_PHONE_ANDROID_SMS_QUERY_CONVERSATION: return new QueryMsgbyThreadId;
    case CommandCode::TRADE_MESSAGE_GETCONTACT_CALLLOGS: return new QueryCalllogsByContactId;
    case CommandCode::TRADE_MESSAGE_GETCONTACT_LIST: return new QueryNumberContactList;
    case CommandCode::QUERY_CONTACT_STAR: return new QueryContactStar;
    case CommandCode::QUERY_MSG_SESSION_TOTAL: return new QueryMsgSessionTotal;
    case CommandCode::QUERY_MSG_CUSTOM_TOTAL: return new QueryMsgCustomTotal;
    case CommandCode::QUERY_MSG_CUSTOM_NO_READ: return new QueryMsgCustomNoRead;
    case CommandCode::QUERY_GET_ALL_CALLS_DATA: return new QueryGetAllCallsData;
    case CommandCode::QUERY_GET_ALL_THREADS_DATA: return new QueryGetAllThreadsData;
    case CommandCode::QUERY_GET_ALL_SMS_DATA: return new QueryGetAllSmsData;
    case CommandCode::QUERY_GET_ALL_APPS_DATA: return new QueryGetAllAppsData;
    case CommandCode::QUERY_GET_ALL_UPDATE_APPS_DATA: return new QueryGetAllUpdateAppsData;
    case CommandCode::SET_SMS_THREAD_TOTAL_COUNT: return new QuerySmsThreadCount;
    case CommandCode::SET_UNREAD_SMS_TOTAL_COUNT: return new QuerySmsUnreadCount;
    case CommandCode::SET_DRAFT_SMS_TOTAL_COUNT: return new QuerySmsDraftCount;
    case CommandCode::QUERY_LOACAL_MARKET_TOTAL: return new QueryAllAppsInfo;
    case CommandCode::QUERY_LOACAL_MARKET_UPDATE: return new QueryCanUpdateAppInfo;
    case CommandCode::LOCAL_SOFT_COUNT: return new QueryTotalAppCount;
    case CommandCode::UPDATE_SOFT_COUNT: return new QueryCanUpAppCount;
    default: return nullptr;
    }
}
