/*
 * Keeps the latest replies and a count per code in lists shared by all RecordingHandler instances,
 * each access under recordMutex.
 */
#include "agent/request/recordinghandler.h"

#include <QHash>
#include <QMutex>

namespace {
QMutex recordMutex;
QList<STUSKTRES> &records()
{
    static QList<STUSKTRES> list;
    return list;
}
QHash<int, int> &counts()
{
    static QHash<int, int> byCode;
    return byCode;
}
} // namespace

void RecordingHandler::handle(bool, STUSKTRES reply)
{
    QMutexLocker lock(&recordMutex);
    records().append(reply);
    if (records().size() > capacity)
        records().removeFirst();
    // Counts go on after old items are dropped: after 600 replies of one code the list holds 512
    // and the count is 600.
    ++counts()[reply.code];
}

QList<STUSKTRES> RecordingHandler::recorded()
{
    QMutexLocker lock(&recordMutex);
    return records();
}

int RecordingHandler::recordedCount(int code)
{
    QMutexLocker lock(&recordMutex);
    // value() gives 0 for a code not seen, without adding an entry.
    return counts().value(code);
}

void RecordingHandler::clearRecorded()
{
    QMutexLocker lock(&recordMutex);
    records().clear();
    counts().clear();
}
