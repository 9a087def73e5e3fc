/*
 * Builds two fixed agent requests, each under its own command code: the command's opening is
 * joined directly to the message suffix, as neither has fields to put between.
 */
#include "agent/request/contactlistrequests.h"

#include "agent/request/reqtabuilder.h"
#include "core/commandcode.h"
#include "core/constants.h"

using namespace reqta;

STUSKTREQ REQTAContactData::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_DATA,
                        commandOpening(QStringLiteral("contact_data")) + agentMsgSuffix, true);
}

STUSKTREQ REQTAGroupsQuery::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_GROUPS_QUERY,
                        commandOpening(QStringLiteral("groups_query")) + agentMsgSuffix, true);
}
