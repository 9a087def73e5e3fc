#include "agent/reply/replywrappers.h"

#include "agent/reply/devicestatereplies.h"
#include "agent/reply/resultstores.h"
#include "agent/reply/smsreplies.h"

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

QString parseSmsBackupReply(qint64 backupSequence, const QString &reply)
{
    return smsBackupTotals.progress(backupSequence, reply);
}

void parseSmsQueryContactReply(const QStringList &values)
{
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
