/*
 * Turns a command code and its arguments into an agent request and queues it for the bulk channel.
 * requestStartupLoad takes a page's fixed requests and passes each to requestPhoneData, which
 * filters the code, finds a builder, settles the arguments, and then either enqueues the record or
 * reports a failed load. Builders come from the override first and then from the list of creators,
 * both shared by all requesters and guarded by overrideMutex. A subsystem has to add its creator
 * before its codes are requested, otherwise those requests end as failed loads.
 */
#include "agent/request/phonedatarequester.h"

#include "agent/request/bulkchannel.h"
#include "agent/request/crequestphonedata.h"
#include "agent/request/reqtabuilder.h"
#include "core/commandcode.h"

#include <QSet>

#include <mutex>

namespace {

std::mutex overrideMutex;

// The agent's own builders come first; the subsystems' creators follow in the order they were added.
QList<BulkBuilderCreator> &builderCreators()
{
    // Built on first use, so a creator can be added whatever order the program's statics are set
    // up in. Callers hold overrideMutex while they use the returned reference.
    static QList<BulkBuilderCreator> creators{createAgentBuilder};
    return creators;
}

std::function<CBulidJson *(int)> &builderOverride()
{
    static std::function<CBulidJson *(int)> creator;
    return creator;
}

} // namespace

void addBulkBuilderCreator(BulkBuilderCreator creator)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    // The check and the append share one lock, so two threads adding the same creator still leave
    // one entry.
    if (!builderCreators().contains(creator))
        builderCreators().append(creator);
}

void setBulkBuilderOverride(std::function<CBulidJson *(int)> creator)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    builderOverride() = std::move(creator);
}

CBulidJson *createBulkBuilder(int code)
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        // The override runs while overrideMutex is held, so it must not call back into
        // createBulkBuilder or the two registration functions: the mutex is not recursive. When it
        // returns nullptr for a code, the search goes on to the registered creators.
        if (builderOverride()) {
            if (CBulidJson *builder = builderOverride()(code))
                return builder;
        }
    }
    QList<BulkBuilderCreator> creators;
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        // The list is copied so that the creators run with the mutex free. One added during the
        // loop is first seen by the next call.
        creators = builderCreators();
    }
    for (BulkBuilderCreator creator : qAsConst(creators)) {
        if (CBulidJson *builder = creator(code))
            return builder;
    }
    return nullptr;
}

bool isBulkRequestCode(int code)
{
    using namespace CommandCode;
    // Being listed here does not mean that createAgentBuilder knows the code:
    // TRADE_PHONE_ANDROID_GET_SMS, for example, needs an added creator. A new bulk code must be
    // entered here too, or requestPhoneData drops it without a report.
    static const QSet<int> codes{
        TRADE_PHONE_ANDROID_CONTACT_PHOTO, TRADE_PHONE_ANDROID_CONTACT_LABELS,
        TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME, TRADE_PHONE_ANDROID_APP_QUERY,
        TRADE_PHONE_ANDROID_GET_COMMON_INFO, TRADE_PHONE_ANDROID_GET_MEMORY_INFO, TRADE_PHONE_ANDROID_FTP_INFO,
        TRADE_PHONE_ANDROID_SIM_GEMINI, TRADE_PHONE_ANDROID_BATTERY_QUERY, TRADE_PHONE_ANDROID_WHETHERROOT,
        TRADE_PHONE_ANDROID_AUDIO_DATA, TRADE_PHONE_ANDROID_TRAVERSE, TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME,
        TRADE_PHONE_ANDROID_APP_QUERY_ICONS, TRADE_PHONE_ANDROID_CREATEFOLDER, TRADE_PHONE_ANDROID_CONTACT_PHOTOS,
        TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA, TRADE_PHONE_ANDROID_GET_RAW_CONTACTS, TRADE_PHONE_ANDROID_GET_DATA,
        TRADE_PHONE_ANDROID_GET_CALLS, TRADE_PHONE_ANDROID_GET_GROUPS, TRADE_PHONE_ANDROID_GET_THREADS,
        TRADE_PHONE_ANDROID_GET_SMS, TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES, TRADE_PHONE_ANDROID_GET_CONSTANT,
        TRADE_PHONE_ANDROID_GETPIC_NAIL,
    };
    return codes.contains(code);
}

QStringList bulkBuilderArguments(int code, const QStringList &callerArguments)
{
    using namespace CommandCode;
    switch (code) {
    case TRADE_PHONE_ANDROID_CONTACT_LABELS:
    case TRADE_PHONE_ANDROID_GET_COMMON_INFO:
    case TRADE_PHONE_ANDROID_GET_MEMORY_INFO:
    case TRADE_PHONE_ANDROID_SIM_GEMINI:
    case TRADE_PHONE_ANDROID_BATTERY_QUERY:
    case TRADE_PHONE_ANDROID_WHETHERROOT:
    case TRADE_PHONE_ANDROID_AUDIO_DATA:
        // The caller's list is replaced, not checked: the start-up argument "contact_labels"
        // reaches its builder as one empty text.
        return QStringList{QString()};
    default:
        return callerArguments;
    }
}

QList<StartupRequest> startupRequests(int page)
{
    using namespace CommandCode;
    // One empty text, not an empty list. TRADE_PHONE_ANDROID_TRAVERSE is not in the switch of
    // bulkBuilderArguments, so its builder gets exactly this list.
    const QStringList none{QString()};
    switch (page) {
    case TRADE_VL_REQUEST_MAINUI:
        return {{TRADE_PHONE_ANDROID_GET_COMMON_INFO, none}, {TRADE_PHONE_ANDROID_GET_MEMORY_INFO, none},
                {TRADE_PHONE_ANDROID_WHETHERROOT, none}, {TRADE_PHONE_ANDROID_BATTERY_QUERY, none},
                {TRADE_PHONE_ANDROID_SIM_GEMINI, none}};
    case TRADE_VL_REQUEST_CONTACT:
        return {{TRADE_PHONE_ANDROID_GET_CONSTANT, {QStringLiteral("new_getConstant")}},
                {TRADE_PHONE_ANDROID_GET_GROUPS, {QStringLiteral("new_getGroups")}},
                {TRADE_PHONE_ANDROID_CONTACT_LABELS, {QStringLiteral("contact_labels")}},
                {TRADE_PHONE_ANDROID_GET_CALLS, {QStringLiteral("new_getCalls")}},
                {TRADE_PHONE_ANDROID_GET_DATA, {QStringLiteral("new_getData")}},
                {TRADE_PHONE_ANDROID_GET_RAW_CONTACTS, {QStringLiteral("new_getRaw_contacts")}}};
    case TRADE_VL_REQUEST_MESSAGE:
        return {{TRADE_PHONE_ANDROID_GET_THREADS, {QStringLiteral("new_getThreads")}},
                {TRADE_PHONE_ANDROID_GET_CANONICAL_ADDRESSES, {QStringLiteral("new_getCanonical_addresses")}},
                {TRADE_PHONE_ANDROID_GET_SMS, {QStringLiteral("new_getSms")}}};
    case TRADE_VL_REQUEST_SOFT:
        // Index 0 and items -1, given as text because REQTAAppQuery checks both as bare integers
        // before it puts them into the JSON.
        return {{TRADE_PHONE_ANDROID_APP_QUERY, {QStringLiteral("0"), QStringLiteral("-1")}}};
    case TRADE_VL_REQUEST_PICTURE:
        return {{TRADE_PHONE_ANDROID_TRAVERSE, none}};
    case TRADE_VL_REQUEST_MUSIC:
        return {{TRADE_PHONE_ANDROID_AUDIO_DATA, none}};
    default:
        return {};
    }
}

PhoneDataRequester::~PhoneDataRequester()
{
    // Normally nullptr here, as requestPhoneData clears it; a builder is left only if build() was
    // left by an exception.
    delete m_builder;
}

void PhoneDataRequester::requestPhoneData(int code, QStringList arguments)
{
    if (!isBulkRequestCode(code))
        return;
    m_builder = createBulkBuilder(code);
    STUSKTREQ request;
    // Without a builder the record stays at its default and fails the check below, so a missing
    // builder and a refused build share one path.
    if (m_builder)
        request = m_builder->build(bulkBuilderArguments(code, arguments));
    delete m_builder;
    m_builder = nullptr;
    // A refused build returns a default record of type 0, while agentRequest stamps 5000.
    // Comparing the code as well stops a record built for another command from being queued under
    // this one.
    if (request.code != code || request.type != 5000) {
        // Refused (or no builder yet): the page must not wait for a reply that never comes.
        reportStartupLoad(code, true);
        return;
    }
    CRequestPhoneDataManager::instance()->enqueue(request);
}

void PhoneDataRequester::requestStartupLoad(int page)
{
    for (const StartupRequest &request : startupRequests(page))
        requestPhoneData(request.code, request.arguments);
}
