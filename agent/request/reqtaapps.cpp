// Builders of the call and app commands.
#include "agent/request/reqtabuilders.h"

#include "core/commandcode.h"
#include "core/constants.h"

using namespace reqta;

namespace {
// {"cmd":"<name>","index":0,"items":-1}$
STUSKTREQ appPageRequest(qint64 code, const QString &name, const QString &index, const QString &items)
{
    // Bare fields: anything but a number would change the JSON around it.
    if (!isBareInteger(index) || !isBareInteger(items))
        return STUSKTREQ();
    // The suffix follows the last field directly, so each field brings its own leading comma.
    const QString text = commandOpening(name) + QLatin1String(",\"index\":") + index
        + QLatin1String(",\"items\":") + items + agentMsgSuffix;
    return agentRequest(code, text, true);
}

// {"cmd":"<name>","packageName":"com.example.app"}$
STUSKTREQ packageRequest(qint64 code, const QString &name, const QStringList &arguments)
{
    // Checked before agentRequest is called, so a refused build uses up no sequence number.
    if (arguments.size() != 1)
        return STUSKTREQ();
    const QString text = commandOpening(name) + QLatin1String(",\"packageName\":\"")
        + jsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    // Two layers of escaping, in this order: jsonText guards the value inside its JSON string,
    // then agentRequest escapes the whole text for the agent.
    STUSKTREQ request = agentRequest(code, text, true);
    // The record keeps the package name as the caller gave it, beside the escaped text.
    request.arguments = arguments;
    return request;
}
} // namespace

// {"cmd":"call","number":"10086","sim":-1}$   sim: -1 no card chosen, 0 card C, 1 card G
STUSKTREQ REQTACall::build(QStringList arguments)
{
    // Only the card is sent as a bare number. The phone number is quoted text and may hold signs
    // such as "+", so it is escaped, not checked.
    if (arguments.size() != 2 || !isBareInteger(arguments.at(1)))
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("call"))
        + QLatin1String(",\"number\":\"") + jsonText(arguments.at(0))
        + QLatin1String("\",\"sim\":") + arguments.at(1) + agentMsgSuffix;
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_CALL, text, true);
}

STUSKTREQ REQTAAppQuery::build(QStringList arguments)
{
    // Only the count is checked here. With "0" and "all", appPageRequest refuses the second value
    // and the default record comes back.
    if (arguments.size() != 2)
        return STUSKTREQ();
    return appPageRequest(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY, QStringLiteral("app_query"),
                          arguments.at(0), arguments.at(1));
}

// Always index 0 and items 0, whatever the caller passes.
STUSKTREQ REQTAAppQueryIcons::build(QStringList arguments)
{
    // Replacing the list first means that no argument count is refused and the integer checks in
    // appPageRequest pass.
    arguments = QStringList{QStringLiteral("0"), QStringLiteral("0")};
    return appPageRequest(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS, QStringLiteral("app_query_icons"),
                          arguments.at(0), arguments.at(1));
}

STUSKTREQ REQTAAppInfoQueryByPackageName::build(QStringList arguments)
{
    return packageRequest(CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME,
                          QStringLiteral("appinfo_query_bypackagename"), arguments);
}

STUSKTREQ REQTAAppQueryByPackageName::build(QStringList arguments)
{
    return packageRequest(CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME,
                          QStringLiteral("app_query_bypackagename"), arguments);
}
