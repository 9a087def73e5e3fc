/*
 * Hands each media reply to the matching read function and returns the records it yields. The
 * classes keep no data between calls and write nothing; storing the result is left to the caller.
 */
#include "agent/reply/mediareplies.h"

#include "agent/reply/replyseams.h"
#include "agent/reply/startupreading.h"

RESTAImageData::RESTAImageData(QObject *parent) : QObject(parent) {}

QList<STUTAIMAGE> RESTAImageData::parse(const QString &reply)
{
    return readImages(reply);
}

RESTAAudioData::RESTAAudioData(QObject *parent) : QObject(parent) {}

QMap<QString, STUTASONGITEM> RESTAAudioData::parse(const QString &reply)
{
    return readSongs(reply, spellName);
}

RESTAMediaPaths::RESTAMediaPaths(QObject *parent) : QObject(parent) {}

RESTAMediaPaths::Result RESTAMediaPaths::parse(const QString &reply)
{
    Result result;
    result.paths = readMediaPaths(reply);
    // Taken from the list just read, so the two cannot disagree: three folders give "3", none
    // gives "0".
    result.count = QString::number(result.paths.size());
    return result;
}

RESTAVideoData::RESTAVideoData(QObject *parent) : QObject(parent) {}

QMap<QString, STUTAVIDEO> RESTAVideoData::parse(const QString &reply)
{
    return readVideos(reply);
}
