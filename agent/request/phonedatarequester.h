// The one entry to the bulk data channel: builds the agent request of a code with the code's
// builder and queues it for the five senders; and queues the fixed start-up loads of one page.
#pragma once

#include <QStringList>

#include <functional>

class CBulidJson;

// The builder of a bulk code (owned by the caller), asked of the builder creators in turn.
using BulkBuilderCreator = CBulidJson *(*)(int code);
CBulidJson *createBulkBuilder(int code);
// Registers a subsystem's builder creator after the agent's own (start-up); adding one twice changes nothing.
void addBulkBuilderCreator(BulkBuilderCreator creator);
// Puts a creator in front of the others (tests); nullptr removes it.
void setBulkBuilderOverride(std::function<CBulidJson *(int code)> creator);

// True for the codes the channel carries.
bool isBulkRequestCode(int code);
// The arguments the builder of a code is given for the caller's list: a list of one empty text for
// the codes that take no arguments, else the caller's list.
QStringList bulkBuilderArguments(int code, const QStringList &callerArguments);

// A start-up load: one request of a page, with its arguments.
struct StartupRequest
{
    int code;
    QStringList arguments;
};
// The requests of a page code (7001 to 7006), in the order they are queued; empty for other codes.
QList<StartupRequest> startupRequests(int page);

class PhoneDataRequester
{
public:
    PhoneDataRequester() = default;
    ~PhoneDataRequester();
    PhoneDataRequester(const PhoneDataRequester &) = delete;
    PhoneDataRequester &operator=(const PhoneDataRequester &) = delete;

    // Builds and queues the request of one code. A code the channel does not carry does nothing;
    // a build the builder refuses is reported to the load monitor as a failed load, nothing queued.
    void requestPhoneData(int code, QStringList arguments);
    // Queues the start-up loads of one page.
    void requestStartupLoad(int page);

private:
    CBulidJson *m_builder = nullptr;   // only during a build
};
