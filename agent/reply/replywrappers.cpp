/*
 * Connects each kind of phone reply to its parser and decides where the result goes. Parsers are
 * built anew on the stack, so a parser object carries nothing from one call to the next. Where a
 * wrapper writes a store itself, it parses first and takes the store's lock just for the change,
 * by replacing the contents or, for pictures, by merging into them. Backup progress differs: it is
 * parsed inside smsBackupTotals, which remembers a number between messages. Song removal needs no
 * reply and edits its store directly.
 */
#include "agent/reply/replywrappers.h"

#include "agent/reply/appreplies.h"
#include "agent/reply/devicestatereplies.h"
#include "agent/reply/mediareplies.h"
#include "agent/reply/resultstores.h"
#include "agent/reply/smsreplies.h"

#include <QHash>

void parseSmsSendReply(const QStringList &requestArguments, const QString &reply)
{
    RESTASmsSend parser;
    parser.parse(requestArguments, reply);
}

QString parseSmsImportReply(const QString &reply)
{
    RESTASmsImport parser;
    return parser.parse(reply);
}

// Goes through the shared totals rather than a local parser, because a message may depend on the
// total kept from an earlier one. A sequence number not seen before starts with a total of 0.
QString parseSmsBackupReply(qint64 backupSequence, const QString &reply)
{
    return smsBackupTotals.progress(backupSequence, reply);
}

void parseSmsQueryContactReply(const QStringList &values)
{
    // The parser receives pointers to these local copies, so it can scan them without holding a
    // lock while other threads replace the stores. An empty answer is stored too, which keeps the
    // previous number's messages from lingering in contactSmsJson.
    const QMap<QString, STUSMSQUERY> messages = smsById.snapshot();
    const QMap<QString, STUTACONVERSATION> conversations = threadsById.snapshot();
    RESTASmsQueryContact parser;
    contactSmsJson.replace(parser.parse(values, &messages, &conversations));
}

void parseWhetherRootReply(const QString &reply)
{
    RESTAWhetherRoot parser;
    whetherRootResult.replace(parser.parse(reply));
}

void removeSongsByPath(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    songsById.edit([&](QMap<QString, STUTASONGITEM> &songs) {
        // Keys are gathered first and removed afterwards, because removing inside the loop would
        // invalidate the iterator being advanced. A path given twice yields the same key twice,
        // and the second remove does nothing.
        QStringList ids;
        for (const QString &path : paths) {
            for (auto it = songs.cbegin(); it != songs.cend(); ++it) {
                if (it.value().path == path) {
                    ids.append(it.key());
                    break;
                }
            }
        }
        for (const QString &id : ids)
            songs.remove(id);
    });
}

// Defines a wrapper that overwrites its store with whatever the parser returns, so the store holds
// the latest reply and no earlier ones.
#define MARLO_PASS_THROUGH_WRAPPER(Wrapper, Parser, Store)                                                            \
    void Wrapper(const QString &reply)                                                                                \
    {                                                                                                                 \
        Parser parser;                                                                                                \
        Store.replace(parser.parse(reply));                                                                           \
    }

MARLO_PASS_THROUGH_WRAPPER(parseGetMemoryInfoReply, RESTAGetMemoryInfo, memoryInfoResult)
MARLO_PASS_THROUGH_WRAPPER(parseFtpInfoReply, RESTAFtpInfo, ftpInfoResult)
MARLO_PASS_THROUGH_WRAPPER(parseBatteryQueryReply, RESTABatteryQuery, batteryResult)
MARLO_PASS_THROUGH_WRAPPER(parseScreenStateReply, RESTAScreenState, screenStateResult)
MARLO_PASS_THROUGH_WRAPPER(parseScreenOnReply, RESTAScreenOn, screenOnResult)
MARLO_PASS_THROUGH_WRAPPER(parseQuerySmsNumbersReply, RESTAQuerySmsNumbers, smsNumbersResult)
MARLO_PASS_THROUGH_WRAPPER(parseQueryCallTimesReply, RESTAQueryCallTimes, callTimesResult)
MARLO_PASS_THROUGH_WRAPPER(parseNetWorkFlowsReply, RESTANetWorkFlows, networkFlowsResult)

void parseGetCommonInfoReply(const QString &reply)
{
    RESTAGetCommonInfo parser;
    commonInfoResult.replace(parser.parseRaw(reply));
    parser.parse(reply);
}

void parseGroupsInsertReply(const QString &title, const QString &reply)
{
    RESTAGroupsInsert parser;
    parser.parse(title, reply);
}

QList<STUAPPDETAILSINFO> parseAppQueryReply(const QString &reply)
{
    RESTAAppQuery parser;
    return parser.parse(reply);
}

STUAPPDETAILSINFO parseAppInfoQueryByPackageNameReply(const QString &reply)
{
    RESTAAppInfoQueryByPackageName parser;
    return parser.parse(reply);
}

void parseAppQueryByPackageNameReply(const QString &packageName, const QByteArray &iconBytes)
{
    RESTAAppQueryByPackageName parser;
    parser.parse(packageName, iconBytes);
}

// The returned map becomes the whole store: songs absent from it disappear, and an empty map
// empties the store.
void parseAudioDataReply(const QString &reply)
{
    RESTAAudioData parser;
    songsById.replace(parser.parse(reply));
}

void parseVideoDataReply(const QString &reply)
{
    RESTAVideoData parser;
    videosById.replace(parser.parse(reply));
}

void parseImageDataReply(const QString &reply)
{
    RESTAImageData parser;
    const QList<STUTAIMAGE> pictures = parser.parse(reply);
    // Without pictures there is nothing to merge; the list stays as it is and its lock is not
    // taken.
    if (pictures.isEmpty())
        return;
    pictureList.edit([&](QList<STUTAIMAGE> &list) {
        // The table from id to list position spares a search through the whole list for each
        // picture. If the list already holds an id twice, the later position wins and that entry
        // is the one replaced.
        QHash<QString, int> indexById;
        indexById.reserve(list.size() + pictures.size());
        for (int i = 0; i < list.size(); ++i)
            indexById.insert(list.at(i).id, i);
        for (const STUTAIMAGE &picture : pictures) {
            const auto found = indexById.constFind(picture.id);
            if (found != indexById.constEnd()) {
                list[found.value()] = picture;
            } else {
                // The size before the append is the position the picture is about to get: with 3
                // entries it is recorded at 3, then appended there. Recording it also lets a
                // repeated id within the same reply overwrite the first one instead of adding
                // another.
                indexById.insert(picture.id, list.size());
                list.append(picture);
            }
        }
        return 0;
    });
}

void parseMediaPathsReply(const QString &reply)
{
    RESTAMediaPaths parser;
    mediaPathList.replace(parser.parse(reply).paths);
}
