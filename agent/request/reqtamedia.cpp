// Builders of the media and file commands.
#include "agent/request/reqtabuilders.h"

#include "core/commandcode.h"
#include "core/constants.h"

using namespace reqta;

namespace {
// {"cmd":"deleteFile","path":["/sdcard/a.jpg","/sdcard/b.jpg"]}$
STUSKTREQ deleteFileRequest(qint64 code, const QStringList &paths)
{
    // Leaves before agentRequest is called, so no message with an empty path array is ever built.
    if (paths.isEmpty())
        return STUSKTREQ();
    QStringList quoted;
    // Each path is written as JSON text before the quotes and commas are added, so a quote inside
    // a file name cannot end its element early.
    for (const QString &path : paths)
        quoted << QLatin1Char('"') + jsonText(path) + QLatin1Char('"');
    const QString text = commandOpening(QStringLiteral("deleteFile")) + QLatin1String(",\"path\":[")
        + quoted.join(QLatin1Char(',')) + QLatin1Char(']') + agentMsgSuffix;
    STUSKTREQ request = agentRequest(code, text, true);
    // The record keeps the plain paths, while the message holds their JSON form; compare against
    // these and not against the text.
    request.arguments = paths;
    return request;
}
} // namespace

// {"cmd":"setWallpaper","path":"/sdcard/DCIM/a.jpg"}$
STUSKTREQ REQTASetWallPaper::build(QStringList arguments)
{
    // Exactly one path is accepted; the test also keeps at(0) within the list.
    if (arguments.size() != 1)
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("setWallpaper"))
        + QLatin1String(",\"path\":\"") + jsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    // In these builders the last argument is true where caller text is part of the message and
    // false for the fixed commands.
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_SETWALLPAPER, text, true);
}

// {"cmd":"setRingtone","path":"/sdcard/music/a.mp3","type":1}$   type is always 1
STUSKTREQ REQTASetRingTone::build(QStringList arguments)
{
    if (arguments.size() != 1)
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("setRingtone"))
        + QLatin1String(",\"path\":\"") + jsonText(arguments.at(0)) + QLatin1String("\",\"type\":1") + agentMsgSuffix;
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_SETRINGTONE, text, true);
}

// Sends the same message as the music deletion; only the code tells the two apart.
STUSKTREQ REQTADeletePicFile::build(QStringList arguments)
{
    return deleteFileRequest(CommandCode::TRADE_PHONE_ANDROID_DELETEPICFILE, arguments);
}

STUSKTREQ REQTADeleteMusicFile::build(QStringList arguments)
{
    return deleteFileRequest(CommandCode::TRADE_PHONE_ANDROID_DELETEMUSICFILE, arguments);
}

// {"cmd":"deleteFile","path":"/sdcard/video/a.mp4"}$   one video; its reply is not read
STUSKTREQ REQTADeleteVideoFile::build(QStringList arguments)
{
    // Unlike deleteFileRequest, this takes one path and writes it as a plain string, not as an
    // array, and it does not set the paths as the record's arguments.
    if (arguments.size() != 1)
        return STUSKTREQ();
    const QString text = commandOpening(QStringLiteral("deleteFile"))
        + QLatin1String(",\"path\":\"") + jsonText(arguments.at(0)) + QLatin1Char('"') + agentMsgSuffix;
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_DELETEVIDEOFILE, text, true);
}

// [{"cmd":"new_initSdcard"}]$   asks the agent to rescan its media
STUSKTREQ REQTAInitSdcard::build()
{
    // The object is closed by hand here because the list form ends with agentListEnd;
    // agentMsgSuffix would put the end of the message before the closing bracket.
    const QString text = agentListBegin + agentCmdPrefix + QLatin1String("new_initSdcard\"}") + agentListEnd;
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_INITSDCARD, text, false);
}

// {"cmd":"audio_data"}$   the song list
STUSKTREQ REQTAAudioData::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_AUDIO_DATA, bareCommand(QStringLiteral("audio_data")), false);
}

// {"cmd":"image_data"}$   the picture list, under the code of the traverse
STUSKTREQ REQTATraverse::build(QStringList)
{
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_TRAVERSE, bareCommand(QStringLiteral("image_data")), false);
}

// [{"cmd":"new_createFolder","path":"/sdcard/","name":"music"}]$
STUSKTREQ REQTACreateFolder::build(QStringList arguments)
{
    // The parent folder comes first and the new name second. Nothing here can tell them apart, so
    // a swapped pair would go out as it is.
    if (arguments.size() != 2)
        return STUSKTREQ();
    const QString text = agentListBegin + commandOpening(QStringLiteral("new_createFolder"))
        + QLatin1String(",\"path\":\"") + jsonText(arguments.at(0))
        + QLatin1String("\",\"name\":\"") + jsonText(arguments.at(1)) + QLatin1String("\"}") + agentListEnd;
    return agentRequest(CommandCode::TRADE_PHONE_ANDROID_CREATEFOLDER, text, true);
}
