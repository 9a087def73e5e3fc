// What every agent request builder shares: the polymorphic base for builders chosen by code, the
// sequence stamp and the JSON text-value forms.
#pragma once

#include "core/sessionrecords.h"

#include <QString>
#include <QStringList>

// Builders chosen at run time from a command code (the bulk channel's requester).
class CBulidJson
{
public:
    CBulidJson() = default;
    virtual ~CBulidJson();
    virtual STUSKTREQ build(QStringList arguments) = 0;

    CBulidJson(const CBulidJson &) = delete;
    CBulidJson &operator=(const CBulidJson &) = delete;
};

// The polymorphic builder of a bulk-channel code, owned by the caller; nullptr for other codes.
CBulidJson *createAgentBuilder(int code);

namespace reqta {

// Text as the content of a JSON string: quotation mark, reverse solidus and every control
// character escaped, so a user's or the phone's value can never end the string early.
QString jsonText(const QString &value);

// Text that its author has already written as JSON string content (quotation marks and reverse
// solidi escaped): only the control characters it may still hold raw are escaped. A raw control
// character can never be half of an existing escape, so nothing is escaped twice.
QString completeJsonText(const QString &alreadyEscaped);

// True for an optional "-" followed by decimal digits: the only form a bare number field takes.
bool isBareInteger(const QString &value);

// `{"cmd":"` + name + `"` ; the caller appends fields and the suffix.
QString commandOpening(const QString &name);

// A command without fields: {"cmd":"name"}$
QString bareCommand(const QString &name);

// A finished agent record: the next sequence number, type 5000, the code; the text escaped when asked.
STUSKTREQ agentRequest(qint64 code, const QString &text, bool escape);

} // namespace reqta
