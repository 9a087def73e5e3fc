// Builders of the transfer exchanges and the media and app transfers.
#include "agent/request/reqtatransfers.h"

#include "core/agenttext.h"
#include "core/commandcode.h"
#include "core/constants.h"

#include <QRegularExpression>

using namespace reqta;

namespace reqta {

// The dotted group may repeat zero times, so a single part such as "android" passes, while
// "com..app", "com.1app" and an empty text fail. The length test comes first and spares the match
// for longer texts.
bool isPackageName(const QString &value)
{
    // Compiled on the first call and shared by the later ones.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    return value.size() <= 255 && pattern.match(value).hasMatch();
}

// REQTAMediaBackup takes its code from the caller, and this set keeps a media_backup message from
// going out under the code of an unrelated command.
bool isMediaBackupCode(qint64 code)
{
    return code == CommandCode::TRADE_IMAGE_PHOTOEXPORT || code == CommandCode::TRADE_AUDIO_EXPORT
           || code == CommandCode::TRADE_PHONE_ANDROID_GETPIC_ORIGINAL || code == CommandCode::TRADE_IMAGE_GETIMGLIB;
}

// The counterpart for files going to the phone; a new kind of upload must be added here, or
// REQTAMediaResume refuses it.
bool isMediaResumeCode(qint64 code)
{
    return code == CommandCode::TRADE_IMAGE_PHOTOIMPORT || code == CommandCode::TRADE_AUDIO_IMPORT
           || code == CommandCode::TRADE_PHONE_ANDROID_WIFI_PIC_PUSH;
}

} // namespace reqta

namespace {

// The match is exact, so "True" and "1" fail. An accepted value is written into the message
// without quotes, where JSON knows only these two spellings.
bool isBoolean(const QString &value)
{
    return value == QLatin1String("true") || value == QLatin1String("false");
}

// A decimal code without sign or blanks; -1 when the text is not one.
qint64 decimalCode(const QString &value)
{
    // At most nine digits pass, so the value is no larger than 999999999 and the conversion cannot
    // overflow: "160010" gives 160010, a ten-digit text gives -1.
    if (value.isEmpty() || value.size() > 9 || value.startsWith(QLatin1Char('-')) || !isBareInteger(value))
        return -1;
    return value.toLongLong();
}

// A record whose message travels in its arguments: text stays empty.
STUSKTREQ steppedRequest(qint64 code)
{
    // agentRequest still makes the record for this code; clearing the text afterwards keeps it
    // empty whatever was made of the empty string.
    STUSKTREQ request = agentRequest(code, QString(), false);
    request.text.clear();
    return request;
}

} // namespace

// {"cmd":"sms_send"}$, then {"body":"...","addresses":"...","sim":-1}$ once the agent is ready.
STUSKTREQ REQTASmsSend::build(QStringList arguments)
{
    // All eight values must be there, although only the first three enter the message. The third
    // is the SIM, written without quotes, so it has to be an integer.
    if (arguments.size() != 8 || !isBareInteger(arguments.at(2)))
        return STUSKTREQ();
    STUSKTREQ request = steppedRequest(CommandCode::TRADE_PHONE_ANDROID_SMS_SEND);
    const QString message = QLatin1String("{\"body\":\"") + jsonText(arguments.at(0))
                            + QLatin1String("\",\"addresses\":\"") + jsonText(arguments.at(1))
                            + QLatin1String("\",\"sim\":") + arguments.at(2) + agentMsgSuffix;
    // The command must stay first and the message second, as they go out in that order. The
    // message is escaped here because agentRequest was given an empty text.
    request.arguments = QStringList{bareCommand(QStringLiteral("sms_send")), escapeAgentText(message)};
    // Keeps the full list, so the names, photos and tag that are not in the message stay with the
    // record.
    request.extra = arguments;
    return request;
}

// The arguments "12" and "D:/save" give a command with total 12 and the file D:/save/msg.bak.
// Values after the second are ignored.
STUSKTREQ REQTASmsImport::build(QStringList arguments)
{
    if (arguments.size() < 2 || !isBareInteger(arguments.at(0)))
        return STUSKTREQ();
    STUSKTREQ request = steppedRequest(CommandCode::TRADE_PHONE_ANDROID_SMS_IMPORT);
    const QString command = commandOpening(QStringLiteral("sms_import")) + QLatin1String(",\"total\":")
                            + arguments.at(0) + agentMsgSuffix;
    // The second entry is a file path and not part of the JSON, so it is neither quoted nor
    // escaped.
    request.arguments = QStringList{escapeAgentText(command), arguments.at(1) + QStringLiteral("/msg.bak")};
    return request;
}

// Takes exactly two values, where the message import tolerates more: "true" and "D:/save" give
// "append":true and the file D:/save/contact.bak.
STUSKTREQ REQTAContactImport::build(QStringList arguments)
{
    if (arguments.size() != 2 || !isBoolean(arguments.at(0)))
        return STUSKTREQ();
    STUSKTREQ request = steppedRequest(CommandCode::TRADE_PHONE_ANDROID_CONTACT_IMPORT);
    const QString command = commandOpening(QStringLiteral("contact_import")) + QLatin1String(",\"append\":")
                            + arguments.at(0) + agentMsgSuffix;
    request.arguments = QStringList{escapeAgentText(command), arguments.at(1) + QStringLiteral("/contact.bak")};
    return request;
}

// The whole command is in the text and no backup file is named, unlike the imports of messages and
// contacts above.
STUSKTREQ REQTACallLogsImport::build()
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_IMPORT, bareCommand(QStringLiteral("calllogs_import")),
                        false);
}

STUSKTREQ REQTASmsBackup::build()
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_SMS_BACKUP, bareCommand(QStringLiteral("sms_backup")), false);
}

STUSKTREQ REQTACallLogsBackup::build()
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_CALLLOGS_BACKUP, bareCommand(QStringLiteral("calllogs_backup")),
                        false);
}

// {"cmd":"media_backup","path":"sdcard/DCIM/a.jpg"}$ under the code the caller names.
STUSKTREQ REQTAMediaBackup::build(QStringList arguments)
{
    if (arguments.size() != 3)
        return STUSKTREQ();
    // The code arrives as text in the third place and is checked before anything is built.
    const qint64 code = decimalCode(arguments.at(2));
    if (!isMediaBackupCode(code))
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("media_backup")) + QLatin1String(",\"path\":\"")
                         + jsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(code, text, true);
    // The code is left out because the record already carries it; the phone path is kept in its
    // plain form.
    request.arguments = QStringList{arguments.at(0), arguments.at(1)};
    return request;
}

// {"cmd":"media_resume","path":"sdcard/music/a.mp3","notify_scan":false}$
STUSKTREQ REQTAMediaResume::build(QStringList arguments)
{
    // Five values are needed because at(4) is read below; further ones are ignored.
    if (arguments.size() < 5 || !isBoolean(arguments.at(2)))
        return STUSKTREQ();
    const qint64 code = decimalCode(arguments.at(3));
    if (!isMediaResumeCode(code))
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("media_resume")) + QLatin1String(",\"path\":\"")
                         + jsonText(arguments.at(0)) + QLatin1String("\",\"notify_scan\":") + arguments.at(2)
                         + agentMsgSuffix;
    STUSKTREQ request = agentRequest(code, text, true);
    // Positions shift here: the caller's value moves from place 4 to place 2, since the
    // notify_scan flag is already in the text and the code in the record.
    request.arguments = QStringList{arguments.at(0), arguments.at(1), arguments.at(4)};
    return request;
}

// {"cmd":"installation","packageName":com.example.app,"versionCode":12}$   the agent reads the
// package name bare, so only a well-formed one goes out.
STUSKTREQ REQTAAppWifiInstall::build(QStringList arguments)
{
    // Both checked values go out without quotes, so these tests do the work that quoting does
    // elsewhere.
    if (arguments.size() != 5 || !isPackageName(arguments.at(0)) || !isBareInteger(arguments.at(1)))
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("installation")) + QLatin1String(",\"packageName\":")
                         + arguments.at(0) + QLatin1String(",\"versionCode\":") + arguments.at(1) + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_WIFI_INSTALL_APP, text, true);
    // Only the first two values are in the message; the package file, task key and install
    // argument travel on with the record.
    request.arguments = arguments;
    return request;
}

// {"cmd":"uninstallation","packageName":com.example.app}$
STUSKTREQ REQTAAPPWifiUninstall::build(QStringList arguments)
{
    // Nothing but the package name is accepted, and it meets the same test as for the
    // installation.
    if (arguments.size() != 1 || !isPackageName(arguments.at(0)))
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("uninstallation")) + QLatin1String(",\"packageName\":")
                         + arguments.at(0) + agentMsgSuffix;
    STUSKTREQ request = agentRequest(CommandCode::TRADE_PHONE_ANDROID_WIFI_UNINSTALL_APP, text, true);
    request.arguments = arguments;
    return request;
}
