/*
 * Holds the agent's own table from command code to builder, and the text and record helpers that
 * the builders share. A builder usually starts with commandOpening, adds its fields through
 * jsonText, completeJsonText or isBareInteger, appends the suffix and passes the text to
 * agentRequest. That last step stamps the sequence number and type, so a builder should call it
 * only once its arguments have passed.
 */
#include "agent/request/reqtabuilder.h"

#include "core/jsontext.h"

#include "agent/request/reqtabuilders.h"
#include "agent/request/reqtagetpicnail.h"
#include "core/agenttext.h"
#include "core/commandcode.h"
#include "core/constants.h"
#include "core/phonestate.h"

// Virtual because PhoneDataRequester deletes builders through a CBulidJson pointer.
CBulidJson::~CBulidJson() = default;

CBulidJson *createAgentBuilder(int code)
{
    switch (code) {
    case CommandCode::TRADE_PHONE_ANDROID_GET_COMMON_INFO: return new REQTAGetCommonInfo;
    case CommandCode::TRADE_PHONE_ANDROID_GET_MEMORY_INFO: return new REQTAGetMemoryInfo;
    case CommandCode::TRADE_PHONE_ANDROID_FTP_INFO: return new REQTAFtpInfo;
    case CommandCode::TRADE_PHONE_ANDROID_SIM_GEMINI: return new REQTASimGemini;
    case CommandCode::TRADE_PHONE_ANDROID_BATTERY_QUERY: return new REQTABatteryQuery;
    case CommandCode::TRADE_PHONE_ANDROID_WHETHERROOT: return new REQTAWhetherRoot;
    case CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTO: return new REQTAContactPhoto;
    case CommandCode::TRADE_PHONE_ANDROID_CONTACT_LABELS: return new REQTAContactLabels;
    case CommandCode::TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA: return new REQTAContactChangeData;
    case CommandCode::TRADE_PHONE_ANDROID_CONTACT_PHOTOS: return new REQTAContactPhotos;
    case CommandCode::TRADE_PHONE_ANDROID_AUDIO_DATA: return new REQTAAudioData;
    case CommandCode::TRADE_PHONE_ANDROID_TRAVERSE: return new REQTATraverse;
    case CommandCode::TRADE_PHONE_ANDROID_CREATEFOLDER: return new REQTACreateFolder;
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY: return new REQTAAppQuery;
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_ICONS: return new REQTAAppQueryIcons;
    case CommandCode::TRADE_PHONE_ANDROID_QUERY_BYPACKAGENAME: return new REQTAAppInfoQueryByPackageName;
    case CommandCode::TRADE_PHONE_ANDROID_APP_QUERY_BYPACKAGENAME: return new REQTAAppQueryByPackageName;
    case CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL: return new REQTAGETPicNail;
    // nullptr is no error here: it lets createBulkBuilder ask the next creator.
    default: return nullptr;
    }
}

namespace reqta {

QString jsonText(const QString &value)
{
    return jsonEscaped(value);
}

QString completeJsonText(const QString &alreadyEscaped)
{
    return jsonEscapedControls(alreadyEscaped);
}

bool isBareInteger(const QString &value)
{
    // Skips one leading minus. For "-" the index is 1 and equals the size, so it is refused, as is
    // the empty text, where both are 0.
    int i = value.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i >= value.size())
        return false;
    for (; i < value.size(); ++i) {
        // Compares with '0' to '9' only, so "+5", "1.5", " 7" and the digits of other scripts are
        // refused.
        if (value.at(i) < QLatin1Char('0') || value.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString commandOpening(const QString &name)
{
    return agentCmdPrefix + name + QLatin1Char('"');
}

QString bareCommand(const QString &name)
{
    return commandOpening(name) + agentMsgSuffix;
}

STUSKTREQ agentRequest(qint64 code, const QString &text, bool escape)
{
    STUSKTREQ request;
    // fetch_add returns the value before the increase, so each record takes the current number and
    // leaves the next one for the following build.
    request.sequence = agentRequestSeq.fetch_add(1);
    request.type = 5000;
    request.code = code;
    // Callers pass false for fixed command text, or when the text is empty and the items to send
    // are placed in the arguments, already prepared.
    request.text = escape ? escapeAgentText(text) : text;
    return request;
}

} // namespace reqta
