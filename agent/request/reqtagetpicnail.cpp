/*
 * Turns picture ids into the phone paths that pictureList holds for them and wraps those paths in
 * one thumbnail request.
 */
#include "agent/request/reqtagetpicnail.h"

#include "agent/reply/resultstores.h"
#include "agent/reply/startupreading.h"
#include "core/agenttext.h"
#include "core/commandcode.h"
#include "core/phonestate.h"

REQTAGETPicNail::~REQTAGETPicNail() = default;

STUSKTREQ REQTAGETPicNail::build(QStringList ids)
{
    if (ids.isEmpty())
        return STUSKTREQ();
    // The search runs on a local list, so removing matches from it leaves pictureList as it is.
    QList<STUTAIMAGE> pictures = pictureList.snapshot();
    QStringList paths;
    for (const QString &id : ids) {
        for (int i = 0; i < pictures.size(); ++i) {
            if (pictures.at(i).id == id) {
                paths.append(pictures.at(i).path);
                pictures.removeAt(i);
                break;
            }
        }
    }
    STUSKTREQ request;
    request.sequence = agentRequestSeq.fetch_add(1);
    request.type = 5000;
    request.code = CommandCode::TRADE_PHONE_ANDROID_GETPIC_NAIL;
    request.text = escapeAgentText(picNailRequestText(paths));
    // Keeps the ids as given, unmatched ones included, so there can be more ids than paths.
    request.arguments = ids;
    return request;
}
