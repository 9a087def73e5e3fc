#include "store/phonedatabase.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QBasicMutex pathMutex;
QString currentPath;
quint64 generation = 0;
}

QString phoneDatabasePath()
{
    QMutexLocker locker(&pathMutex);
    return currentPath;
}

void setPhoneDatabasePath(const QString &path)
{
    QMutexLocker locker(&pathMutex);
    currentPath = path;
    ++generation;
}

quint64 phoneDatabaseGeneration()
{
    QMutexLocker locker(&pathMutex);
    return generation;
}
