// The handler of a bulk code whose real handler has not been built: it keeps a short record of the
// items it was given, so they stay visible (diagnostics, tests) instead of vanishing.
#pragma once

#include "agent/request/chandlerecvdata.h"

#include <QList>

class RecordingHandler : public CHandleRecvData
{
    Q_OBJECT
public:
    explicit RecordingHandler(int code) : m_code(code) {}
    void handle(bool error, STUSKTRES reply) override;
    int code() const { return m_code; }

    // The most recent items recorded, oldest first (at most `capacity`).
    static QList<STUSKTRES> recorded();
    static int recordedCount(int code);
    static void clearRecorded();
    static constexpr int capacity = 512;

private:
    int m_code;
};
