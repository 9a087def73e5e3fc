/*
 * Keeps a mutex-guarded, process-wide table from request code to builder; registering a code again
 * replaces its builder.
 */
#include "agent/request/webrequest.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

WebRequestSink::~WebRequestSink() = default;

namespace {
QMutex buildersMutex;
QHash<int, WebRequestBuilder> &builders()
{
    static QHash<int, WebRequestBuilder> table;
    return table;
}
} // namespace

void registerWebRequestBuilder(int code, WebRequestBuilder builder)
{
    QMutexLocker lock(&buildersMutex);
    builders().insert(code, std::move(builder));
}

WebRequestBuilder webRequestBuilder(int code)
{
    QMutexLocker lock(&buildersMutex);
    // An unknown code gives an empty function, which must be tested before it is called.
    return builders().value(code);
}
