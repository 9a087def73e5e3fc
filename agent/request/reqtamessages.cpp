// Builders of the message deletions.
#include "agent/request/reqtabuilders.h"

#include "core/commandcode.h"
#include "core/constants.h"

using namespace reqta;

namespace {
// {"cmd":"<name>","<key>":"7,9,12"}$   ids in list order, unchecked, in one text value
STUSKTREQ idListRequest(qint64 code, const QString &name, const QString &key, const QStringList &ids)
{
    // An empty list gives a default record, so no deletion goes out with an empty id value.
    if (ids.isEmpty())
        return STUSKTREQ();
    QStringList values;
    for (const QString &id : ids)
        values << jsonText(id);
    // The key is written as it stands and only the ids pass through jsonText, so callers must pass
    // a fixed literal as the key, as the three builders below do.
    const QString text = commandOpening(name) + QLatin1String(",\"") + key + QLatin1String("\":\"")
        + values.join(QLatin1Char(',')) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(code, text, true);
    // The ids stay with the record in their given order, duplicates included.
    request.arguments = ids;
    return request;
}
} // namespace

// {"cmd":"sms_delete","id":"7,9,12"}$
STUSKTREQ REQTASmsDelete::build(QStringList arguments)
{
    return idListRequest(CommandCode::TRADE_PHONE_ANDROID_SMS_DELETE, QStringLiteral("sms_delete"),
                         QStringLiteral("id"), arguments);
}

// {"cmd":"sms_del_conversation","thread_id":"3,5"}$
STUSKTREQ REQTASmsDelConversation::build(QStringList arguments)
{
    // The values name whole conversations, not single messages, hence the different key; the rest
    // of the path is the same as for sms_delete.
    return idListRequest(CommandCode::TRADE_PHONE_ANDROID_SMS_DEL_CONVERSATION, QStringLiteral("sms_del_conversation"),
                         QStringLiteral("thread_id"), arguments);
}

// {"cmd":"calllogs_delete","id":"21,22"}$
STUSKTREQ REQTACallLogsDelete::build(QStringList arguments)
{
    return idListRequest(CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_DELETE, QStringLiteral("calllogs_delete"),
                         QStringLiteral("id"), arguments);
}

// {"cmd":"sms_query_threads"}$   the arguments are not read
STUSKTREQ REQTASmsQueryThreads::build(QStringList)
{
    // The unnamed parameter lets sendAgent call this builder in the same way as those that read
    // their arguments.
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_SMS_QUERY_THREADS, bareCommand(QStringLiteral("sms_query_threads")),
                        false);
}

// {"cmd":"sms_query"}$
STUSKTREQ REQTASmsQuery::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_SMS_QUERY, bareCommand(QStringLiteral("sms_query")), false);
}

// {"cmd":"calllogs_query"}$
STUSKTREQ REQTACallLogsQuery::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_QUERY, bareCommand(QStringLiteral("calllogs_query")),
                        false);
}
