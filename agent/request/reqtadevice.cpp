// Builders of the device and status commands; all travel on the bulk channel.
#include "agent/request/reqtabuilders.h"

#include "agent/request/ftpcredentials.h"
#include "core/commandcode.h"
#include "core/constants.h"

using namespace reqta;

// {"cmd":"get_common_infos"}$   -> screen, model, manufacturer, SDK, IMEI, network ...
STUSKTREQ REQTAGetCommonInfo::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_GET_COMMON_INFO, bareCommand(QStringLiteral("get_common_infos")), false);
}

// {"cmd":"get_memory_info"}$    -> phone and SD-card sizes ("sd_total":-1 without a card)
STUSKTREQ REQTAGetMemoryInfo::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_GET_MEMORY_INFO, bareCommand(QStringLiteral("get_memory_info")), false);
}

// {"cmd":"sim_gemini"}$         -> whether the phone has two SIM cards
STUSKTREQ REQTASimGemini::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_SIM_GEMINI, bareCommand(QStringLiteral("sim_gemini")), false);
}

// {"cmd":"battery_query"}$
STUSKTREQ REQTABatteryQuery::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_BATTERY_QUERY, bareCommand(QStringLiteral("battery_query")), false);
}

// {"cmd":"whetherRoot"}$
STUSKTREQ REQTAWhetherRoot::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_WHETHERROOT, bareCommand(QStringLiteral("whetherRoot")), false);
}

// Starts the agent's FTP server with the program's login; the caller's arguments are not used.
//   {"cmd":"ftp_info",
//    "cmd_port":2121, "data_port":2120,       // command and data ports, bare
//    "dir":"/",                               // the FTP root on the phone
//    "username":"vellumar","password":"...",  // the FTP settings, as JSON strings
//    "start":true,"default":false}$
STUSKTREQ REQTAFtpInfo::build(QStringList arguments)
{
    arguments = QStringList{QStringLiteral("2121"), QStringLiteral("2120"), QStringLiteral("/"),
                            ftpUser(), ftpPassword(), QStringLiteral("true"), QStringLiteral("false")};
    if (arguments.size() != 7)
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("ftp_info"))
        + QLatin1String(",\"cmd_port\":") + arguments.at(0)
        + QLatin1String(",\"data_port\":") + arguments.at(1)
        + QLatin1String(",\"dir\":\"") + jsonText(arguments.at(2))
        + QLatin1String("\",\"username\":\"") + jsonText(arguments.at(3))
        + QLatin1String("\",\"password\":\"") + jsonText(arguments.at(4))
        + QLatin1String("\",\"start\":") + arguments.at(5)
        + QLatin1String(",\"default\":") + arguments.at(6)
        + agentMsgSuffix;
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_FTP_INFO, text, true);
}
