// The bulk channel's check of one contact's photo ("contact_photo", 30014): the photo's bytes,
// escaped, end at their one "$" (the escaping leaves no other), not at "}$" or "]$". Header only,
// as the stream checks are also built on their own.
//   PC: {"cmd":"contact_photo","id":"12"}$     agent: <photo bytes, "#" -> "#&", "$" -> "#@">$
#pragma once

#include "agent/request/bulkstream.h"

class CProcessContactPhoto : public CProcessSocketData
{
public:
    int process(BulkStreamPeer &, const QByteArray &chunk, STUSKTRES &result) override
    {
        const int end = chunk.indexOf('$');
        if (end < 0) {
            result.reply += chunk;
            m_held = result.reply.size();
            return BulkMore;
        }
        result.reply += chunk.left(end + 1);
        m_held = 0;
        // The agent's refusals are whole messages of their own.
        if (result.reply == "{\"state\":\"error\"}$" || result.reply.startsWith("{\"error\":\"Exception"))
            return BulkFailed;
        return BulkComplete;
    }
    qint64 itemBytes() const override { return m_held; }

private:
    qint64 m_held = 0;
};
