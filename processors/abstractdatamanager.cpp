#include "processors/abstractdatamanager.h"

AbstractDataManager::AbstractDataManager(bool error, STUSKTRES reply)
    : QThread(nullptr)
    , reply(std::move(reply))
    , error(error)
{
}

AbstractDataManager::AbstractDataManager(bool error, STUHTTPRES reply)
    : QThread(nullptr)
    , webReply(std::move(reply))
    , error(error)
{
}

AbstractDataManager::~AbstractDataManager()
{
    // deleteLater runs after finished(), so the thread is done; wait() only makes that certain.
    wait();
}

void AbstractDataManager::run()
{
    process();
}
