/*
 * Holds the selected phone's path and its generation number behind one mutex, so a change of phone
 * updates both in one step. Each getter returns a copy and locks on its own, so two calls in a row
 * may straddle a change.
 */
#include "store/phonedatabase.h"

#include <mutex>

namespace {
std::mutex pathMutex;
QString currentPath;
quint64 generation = 0;
}

QString phoneDatabasePath()
{
    std::lock_guard<std::mutex> locker(pathMutex);
    return currentPath;
}

void setPhoneDatabasePath(const QString &path)
{
    std::lock_guard<std::mutex> locker(pathMutex);
    currentPath = path;
    ++generation;
}

quint64 phoneDatabaseGeneration()
{
    std::lock_guard<std::mutex> locker(pathMutex);
    return generation;
}
