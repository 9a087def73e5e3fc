/*
 * Turns call-log and message replies into maps by id, with each number bound to a contact. For the
 * queries, a wrapper snapshots the contact and photo stores, lets a parser build a fresh map, and
 * then replaces the result store with it, so the map is complete before it is published. The
 * contacts therefore have to be stored beforehand; a number without a match is kept, just without
 * a contact id. The parsers set the shared counts themselves, before the wrapper replaces the
 * store. The backup and import parsers return progress text instead.
 */
#include "agent/reply/calllogreplies.h"

#include "agent/reply/replywrappers.h"

#include "agent/reply/jsonreader.h"
#include "agent/reply/replyforms.h"
#include "agent/reply/replyseams.h"
#include "agent/reply/resultstores.h"
#include "agent/reply/smsreplyreading.h"
#include "store/contactnumberindex.h"

// Kept outside the parser, because each reply gets a new RESTACallLogsBackup and the total comes
// in an earlier reply than the counts.
std::atomic<int> callLogBackupTotal{0};

namespace {

// The contact of a number as findContactByNumber gives it: id, name (the compared number when
// the contact has none, or when no contact has the number).
QPair<QString, QString> contactOf(const ContactNumberIndex &index, const QString &number)
{
    // The index was built with contactMatchNumber, so the lookup key must be made by the same
    // function.
    const QString key = contactMatchNumber(number);
    const STUTACONTACTDATA *contact = index.findKey(key);
    if (!contact)
        return qMakePair(QString(), key);
    return qMakePair(contact->id, contact->name.isEmpty() ? key : contact->name);
}

QString photoFileOf(const QMap<QString, QPair<QString, QString>> &photos, const QString &contactId)
{
    // A contact without a photo entry gives an empty file name.
    const auto photo = photos.constFind(contactId);
    return photo == photos.constEnd() ? QString() : photo->second;
}

} // namespace

// Just one prefix is cut: "+86 138-0013-8000" becomes "+8613800138000" and then "13800138000", the
// same as "8613800138000" gives. Blanks and "-" go first, so a prefix written as "8-6" is
// recognised too.
QString contactMatchNumber(const QString &number)
{
    QString key = number;
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('-'));
    if (key.startsWith(QLatin1String("86")))
        key.remove(0, 2);
    else if (key.startsWith(QLatin1String("+86")))
        key.remove(0, 3);
    return key;
}

// Walks the contacts' numbers and stops at the first match; the query parsers go through contactOf
// and its index instead, which saves this walk for each entry.
QStringList findContactByNumber(const QString &number, const QMap<QString, STUTACONTACTDATA> &contacts)
{
    const QString key = contactMatchNumber(number);
    for (const STUTACONTACTDATA &contact : contacts) {
        for (const QString &candidate : contact.addresses) {
            if (contactMatchNumber(candidate) == key)
                return QStringList{contact.id, contact.name.isEmpty() ? key : contact.name};
        }
    }
    return QStringList{QString(), key};
}

RESTACallLogsQuery::RESTACallLogsQuery(QObject *parent) : QObject(parent) {}

QMap<QString, STUTACALLLOG> RESTACallLogsQuery::parse(const QString &reply,
                                                     const QMap<QString, STUTACONTACTDATA> &contacts,
                                                     const QMap<QString, QPair<QString, QString>> &photos,
                                                     QMap<QString, QPair<QString, int>> *counters)
{
    // Reset before the reply is parsed, so an unreadable reply leaves zeros for the three types
    // and not the former counts.
    counters->clear();
    for (const char *type : {"1", "2", "3"})
        counters->insert(QLatin1String(type), qMakePair(QString::fromLatin1(type), 0));
    callLogCount = 0;

    QMap<QString, STUTACALLLOG> calls;
    JsonDocument document;
    if (!document.parseAgentReply(reply))
        return calls;
    // One lookup per call instead of a walk over every contact's numbers.
    const ContactNumberIndex index(contacts, &contactMatchNumber);
    int accepted = 0;
    document.root().forEachChild([&](const JsonValue &member) {
        const QString id = member.memberText("id");
        const QString type = member.memberText("type");
        // The counter keys double as the list of accepted types, so other types are dropped here
        // and operator[] below cannot add a key.
        if (id.isEmpty() || !counters->contains(type))
            return;
        STUTACALLLOG call;
        call.id = id;
        call.newFlag = member.memberText("new");
        call.duration = member.memberText("duration");
        call.number = member.memberText("number");
        const QPair<QString, QString> contact = contactOf(index, call.number);
        call.contactId = contact.first;
        // For an unknown number this is the compared form, such as "13800138000", and not the text
        // the phone sent; call.number keeps that.
        call.name = contact.second;
        call.date = member.memberText("date");
        call.type = type;
        call.sim = member.memberText("sim");
        call.pinyin = spellName(call.name);
        call.photoFile = photoFileOf(photos, call.contactId);
        (*counters)[type].second += 1;
        calls.insert(id, call);
        // An id sent twice counts twice here and in the type counters, though the map keeps the
        // later entry alone.
        ++accepted;
    });
    callLogCount = accepted;
    return calls;
}

RESTACallLogsImport::RESTACallLogsImport(QObject *parent) : QObject(parent) {}

QString RESTACallLogsImport::parse(const QString &reply)
{
    return readNamedValue(reply, "current");
}

RESTACallLogsBackup::RESTACallLogsBackup(QObject *parent) : QObject(parent) {}

QString RESTACallLogsBackup::parse(const QString &reply)
{
    // The backup's messages have the form of the message backup's, the calls carrying "date".
    int total = callLogBackupTotal.load();
    const QString progress = readSmsBackupProgress(reply, total);
    callLogBackupTotal.store(total);
    return progress;
}

RESTASmsQuery::RESTASmsQuery(QObject *parent) : QObject(parent) {}

QMap<QString, STUSMSQUERY> RESTASmsQuery::parse(const QString &reply, const QMap<QString, STUTACONTACTDATA> &contacts,
                                                const QMap<QString, QPair<QString, QString>> &photos)
{
    unreadSmsCount = 0;
    draftSmsCount = 0;
    QMap<QString, STUSMSQUERY> messages;
    JsonDocument document;
    if (!document.parseAgentReply(reply))
        return messages;
    const ContactNumberIndex index(contacts, &contactMatchNumber);
    document.root().forEachChild([&](const JsonValue &member) {
        STUSMSQUERY sms;
        sms.id = member.memberText("id");
        if (sms.id.isEmpty())
            return;
        // A missing "sim" becomes "-1", which keeps it apart from a member that is present but
        // empty.
        sms.sim = member.member("sim").isMissing() ? QStringLiteral("-1") : member.memberText("sim");
        sms.address = member.memberText("address");
        sms.date = member.memberText("date");
        sms.read = member.memberText("read");
        sms.status = member.memberText("status");
        sms.type = member.memberText("type");
        sms.body = member.memberText("body");
        sms.threadId = member.memberText("thread_id");
        const QPair<QString, QString> contact = contactOf(index, sms.address);
        sms.contactId = contact.first;
        // Without a contact the address stays as sent, "+86" included, and gets no spelling; the
        // call log uses the shortened number instead.
        sms.contactName = contact.first.isEmpty() ? sms.address : contact.second;
        sms.pinyin = contact.first.isEmpty() ? QString() : spellName(sms.contactName);
        sms.photoFile = photoFileOf(photos, sms.contactId);
        messages.insert(sms.id, sms);
    });
    // Counted over the finished map, so a repeated id counts once, by its later message.
    int unread = 0;
    int drafts = 0;
    for (const STUSMSQUERY &sms : messages) {
        unread += sms.read == QLatin1String("0") ? 1 : 0;
        drafts += sms.type == QLatin1String("3") ? 1 : 0;
    }
    unreadSmsCount = unread;
    draftSmsCount = drafts;
    return messages;
}

RESTASmsQueryThreads::RESTASmsQueryThreads(QObject *parent) : QObject(parent) {}

QMap<QString, STUTACONVERSATION> RESTASmsQueryThreads::parse(const QString &reply,
                                                             const QMap<QString, STUTACONTACTDATA> &contacts,
                                                             const QMap<QString, QPair<QString, QString>> &photos)
{
    threadCount = 0;
    QMap<QString, STUTACONVERSATION> conversations;
    JsonDocument document;
    if (!document.parseAgentReply(reply))
        return conversations;
    const ContactNumberIndex index(contacts, &contactMatchNumber);
    document.root().forEachChild([&](const JsonValue &member) {
        STUTACONVERSATION conversation;
        conversation.threadId = member.memberText("thread_id");
        if (conversation.threadId.isEmpty())
            return;
        conversation.date = member.memberText("date");
        conversation.body = member.memberText("body");
        conversation.count = member.memberText("count");
        // Empty pieces are skipped: "+8613800138000;;10086" gives two partners. Each partner adds
        // one entry to all five lists, even an empty one, so a position means the same partner in
        // each of them.
        for (const QString &number : member.memberText("address").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QPair<QString, QString> contact = contactOf(index, number);
            const QString name = contact.first.isEmpty() ? number : contact.second;
            conversation.contactIds << contact.first;
            conversation.contactNames << name;
            conversation.namePinyins << (contact.first.isEmpty() ? QString() : spellName(name));
            conversation.numbers << number;
            conversation.photoFiles << photoFileOf(photos, contact.first);
        }
        conversations.insert(conversation.threadId, conversation);
    });
    threadCount = conversations.size();
    return conversations;
}

// --- wrappers ------------------------------------------------------------------------------------

void parseCallLogsQueryReply(const QString &reply)
{
    const QMap<QString, STUTACONTACTDATA> contacts = contactsById.snapshot();
    const QMap<QString, QPair<QString, QString>> photos = contactPhotoById.snapshot();
    QMap<QString, QPair<QString, int>> counters;
    RESTACallLogsQuery parser;
    QMap<QString, STUTACALLLOG> calls = parser.parse(reply, contacts, photos, &counters);
    // An unreadable reply is stored too: the counters become zero and the call log empty. The
    // counters go first, then the calls they describe.
    callCountByType.replace(counters);
    callLogsById.replace(std::move(calls));
}

QString parseCallLogsImportReply(const QString &reply)
{
    RESTACallLogsImport parser;
    return parser.parse(reply);
}

QString parseCallLogsBackupReply(const QString &reply)
{
    RESTACallLogsBackup parser;
    return parser.parse(reply);
}

void parseSmsQueryReply(const QString &reply)
{
    const QMap<QString, STUTACONTACTDATA> contacts = contactsById.snapshot();
    const QMap<QString, QPair<QString, QString>> photos = contactPhotoById.snapshot();
    RESTASmsQuery parser;
    // The parser has set the unread and draft counts before smsById changes. An unreadable reply
    // gives an empty map, which replaces the former messages.
    smsById.replace(parser.parse(reply, contacts, photos));
}

void parseSmsQueryThreadsReply(const QString &reply)
{
    const QMap<QString, STUTACONTACTDATA> contacts = contactsById.snapshot();
    const QMap<QString, QPair<QString, QString>> photos = contactPhotoById.snapshot();
    RESTASmsQueryThreads parser;
    // Here too an unreadable reply empties the store, with threadCount already at 0.
    threadsById.replace(parser.parse(reply, contacts, photos));
}
