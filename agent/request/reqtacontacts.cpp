// Builders of the contact and group commands.
#include "agent/request/reqtabuilders.h"

#include "core/agenttext.h"
#include "core/commandcode.h"
#include "core/constants.h"

using namespace reqta;

namespace {
// Escapes each id by itself and joins them for one JSON string: "12", "15" and "31" become
// 12,15,31. The comma is the only separator, so an id must not hold one.
QString joinedIds(const QStringList &ids)
{
    QStringList escaped;
    escaped.reserve(ids.size());
    for (const QString &id : ids)
        escaped << jsonText(id);
    return escaped.join(QLatin1Char(','));
}
} // namespace

// {"cmd":"contact_delete","id":"12,15,31"}$   all ids in one text value
STUSKTREQ REQTAContactDelete::build(QStringList arguments)
{
    // An empty list is refused, so no command goes out with an empty id text.
    if (arguments.isEmpty())
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("contact_delete"))
        + QLatin1String(",\"id\":\"") + joinedIds(arguments) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_DELETE, text, true);
    // The single ids stay in the record, so they can be read without splitting the joined text.
    request.arguments = arguments;
    return request;
}

// {"cmd":"contact_starred","id":"12","star":"1"}$   "1" stars, "0" unstars
STUSKTREQ REQTAContactStarred::build(QStringList arguments)
{
    if (arguments.size() != 2)
        return STUSKTREQ();
    // Both values are quoted text, and the star value is passed on unchecked: the caller must give
    // "0" or "1".
    const QString text = commandOpening(QStringLiteral("contact_starred"))
        + QLatin1String(",\"id\":\"") + jsonText(arguments.at(0))
        + QLatin1String("\",\"star\":\"") + jsonText(arguments.at(1)) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_STARRED, text, true);
    request.arguments = arguments;
    return request;
}

// {"cmd":"groups_update","group_id":"4","title":"Friends"}$
// The group pop-up has already written the title as JSON string content.
STUSKTREQ REQTAGroupsUpdate::build(QStringList arguments)
{
    if (arguments.size() != 2)
        return STUSKTREQ();
    // The id is plain text and takes the full escaping; the title must not. A title typed as A"B
    // arrives as A\"B, and jsonText would escape the backslash and the quotation mark again, so
    // the phone would show the backslash.
    const QString text = commandOpening(QStringLiteral("groups_update"))
        + QLatin1String(",\"group_id\":\"") + jsonText(arguments.at(0))
        + QLatin1String("\",\"title\":\"") + completeJsonText(arguments.at(1)) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_GROUPS_UPDATE, text, true);
    request.arguments = arguments;
    return request;
}

// {"cmd":"groups_delete","group_id":"4"}$
STUSKTREQ REQTAGroupsDelete::build(QStringList arguments)
{
    if (arguments.size() != 1)
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("groups_delete"))
        + QLatin1String(",\"group_id\":\"") + jsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_GROUPS_DELETE, text, true);
    request.arguments = arguments;
    return request;
}

// {"cmd":"groups_insert","title":"Friends"}$   title already JSON string content
STUSKTREQ REQTAGroupsInsert::build(QStringList arguments)
{
    if (arguments.size() != 1)
        return STUSKTREQ();
    // The caller must have escaped quotation marks and backslashes in the title already; a raw
    // quotation mark would end the JSON string early.
    const QString text = commandOpening(QStringLiteral("groups_insert"))
        + QLatin1String(",\"title\":\"") + completeJsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_GROUPS_INSERT, text, true);
    request.arguments = arguments;
    return request;
}

// Two items on one connection:
//   PC:    {"cmd":"contact_update"}$
//   agent: {"state":"ready"}$
//   PC:    {"id":"12","name":"Li Lei","star":"0","addresses":[...],...}$   the editor's contact text
//   agent: the updated contact
// arguments = [first item, escaped contact text + "$", contact id]; extra = [contact text]
STUSKTREQ REQTAContactUpdate::build(QStringList arguments)
{
    // The caller's order is contact id, then contact text. The record turns this round, with the
    // id last, behind the two items to send.
    if (arguments.size() != 2)
        return STUSKTREQ();
    // The text stays empty because this command is sent in steps from the arguments; agentRequest
    // is used here for the sequence number, type and code.
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_UPDATE, QString(), false);
    // The first item is fixed text and needs no escaping. The contact text is taken as finished
    // JSON, so jsonText is not applied; the terminator is added before escapeAgentText, which
    // therefore sees the complete item.
    request.arguments = QStringList{bareCommand(QStringLiteral("contact_update")),
                                    escapeAgentText(arguments.at(1) + agentTerminator), arguments.at(0)};
    // The contact text without terminator or escaping, for use once the exchange is over.
    request.extra = QStringList{arguments.at(1)};
    return request;
}

// As contact_update, for a new contact: {"cmd":"contact_insert"}$, ready, the contact text + "$".
// arguments = [first item, escaped contact text + "$"]; extra = [contact text]
STUSKTREQ REQTAContactInsert::build(QStringList arguments)
{
    if (arguments.size() != 1)
        return STUSKTREQ();
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_INSERT, QString(), false);
    // Two entries, where contact_update has three: a new contact has no id yet. Code that reads
    // the id from the third place must tell the two commands apart.
    request.arguments = QStringList{bareCommand(QStringLiteral("contact_insert")),
                                    escapeAgentText(arguments.at(0) + agentTerminator)};
    request.extra = QStringList{arguments.at(0)};
    return request;
}

//   PC:    {"cmd":"contact_new_photo","id":"12"}$
//   agent: {"state":"ready"}$
//   PC:    the picture file's bytes, escaped byte by byte, then "$"
// arguments = [escaped first item, escaped picture path]; extra = [contact id, picture path]
STUSKTREQ REQTAContactNewPhoto::build(QStringList arguments)
{
    if (arguments.size() != 2)
        return STUSKTREQ();
    // Unlike the first item of contact_update, this one carries a caller's value, so it needs
    // jsonText here and escapeAgentText below.
    const QString first = commandOpening(QStringLiteral("contact_new_photo"))
        + QLatin1String(",\"id\":\"") + jsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_NEW_PHOTO, QString(), false);
    // The second entry is the path, not the picture's content. The file is not opened here, so a
    // missing file does not make the build fail.
    request.arguments = QStringList{escapeAgentText(first), escapeAgentText(arguments.at(1))};
    // The caller's list unchanged, so the path is also at hand in its unescaped form.
    request.extra = arguments;
    return request;
}

// {"cmd":"contact_photo","id":"12"}$
STUSKTREQ REQTAContactPhoto::build(QStringList arguments)
{
    // Exactly one id; a list of ids belongs to contact_photos.
    if (arguments.size() != 1)
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("contact_photo"))
        + QLatin1String(",\"id\":\"") + jsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTO, text, true);
    request.arguments = arguments;
    return request;
}

// {"cmd":"contact_labels"}$   whatever the arguments
STUSKTREQ REQTAContactLabels::build(QStringList)
{
    // The arguments are ignored, so this build cannot be refused. The text is constant, hence no
    // escaping.
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_LABELS, bareCommand(QStringLiteral("contact_labels")), false);
}

// {"cmd":"contact_photos","id":"12,15"}$
STUSKTREQ REQTAContactPhotos::build(QStringList arguments)
{
    if (arguments.isEmpty())
        return STUSKTREQ();
    // All ids share one text value, so a single request and sequence number cover the whole batch.
    const QString text = commandOpening(QStringLiteral("contact_photos"))
        + QLatin1String(",\"id\":\"") + joinedIds(arguments) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS, text, true);
    request.arguments = arguments;
    return request;
}

// {"cmd":"contacts_data","contact_id":"12"}$
STUSKTREQ REQTAContactChangeData::build(QStringList arguments)
{
    if (arguments.size() != 1)
        return STUSKTREQ();
    // The command name is "contacts_data" and the field "contact_id", unlike the "id" of the other
    // contact commands; both are part of what the agent reads.
    const QString text = commandOpening(QStringLiteral("contacts_data"))
        + QLatin1String(",\"contact_id\":\"") + jsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA, text, true);
    request.arguments = arguments;
    return request;
}
