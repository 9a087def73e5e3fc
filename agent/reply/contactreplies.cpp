/*
 * Turns contact replies into database rows, in-memory stores, photo files or progress text. An
 * update or insert joins two sources, the contact JSON the request carried and the id the phone
 * answered; the joined detail is written to the phone database and reduced to the record callers
 * get. Labels and changed data go to the database, while the full contact list and the groups
 * replace in-memory stores. Group counts are made from the stored contacts, so the contact list
 * has to be parsed before the groups reply. Backup progress depends on a total kept between
 * replies.
 */
#include "agent/reply/contactreplies.h"

#include "agent/reply/replyseams.h"
#include "agent/reply/resultstores.h"
#include "core/agenttext.h"
#include "core/appenv.h"
#include "core/filehelpers.h"
#include "core/phonestate.h"
#include "store/bulkwriters.h"
#include "store/contactdb.h"
#include "store/phonedatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes the bytes as the whole of a file only its owner may read: a new file is made 0600 in one
// call; one of the same name (the same second) is written over and made 0600 again. Thousands of
// photos come in a batch, so no call is spent on anything else.
bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail for an existing name instead of opening it, so a file opened here
    // is new and is owner-only from its first moment.
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        // The mode given to open counts just for a file it creates, so an existing one is set to
        // 0600 here, before the photo's bytes are written.
        if (fd >= 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            ::close(fd);
            return false;
        }
    }
    if (fd < 0)
        return false;
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    // write may take fewer bytes than asked, so the loop goes on from where it stopped: 10000
    // bytes with 4096 taken leaves 5904. An interrupted call is repeated; another error, or zero
    // bytes, ends the loop with left above zero.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= written;
    }
    // close stands first so that it runs even after a short write; its own failure counts as well,
    // since a write error may be reported only then.
    return ::close(fd) == 0 && left == 0;
}

} // namespace

bool makeContactPhotoFolder(const QString &folder)
{
    return makePrivateFolder(folder);
}

namespace {

// One part of a photo file name taken from the phone: no blanks, and one safe name component.
QString namePart(QString text)
{
    text.remove(QLatin1Char(' '));
    return text.isEmpty() ? text : safeFileName(text);
}

QString timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

// The top-level "id" of a reply, the last one when it repeats.
QString replyId(const QString &reply)
{
    JsonDocument document;
    if (!document.parseAgentReply(reply))
        return QString();
    return document.root().memberText("id");
}

// Update and insert store alike and differ only in the writer.
using ContactWriter = int (*)(const QString &path, const STUTACONTACTDETAIL *detail);

// The reply supplies just the id; the other fields come from the request's first argument. Each
// failure, from a missing id to a writer result other than 0, gives an empty record, so an empty
// id tells the caller that the edit failed.
STUTACONTACTDATA storeEditedContact(const QStringList &arguments, const QString &reply, ContactWriter write)
{
    const QString id = replyId(reply);
    if (id.isEmpty() || arguments.isEmpty())
        return STUTACONTACTDATA();
    STUTACONTACTDETAIL detail;
    if (!readEditedContact(arguments.first(), id, &detail))
        return STUTACONTACTDATA();
    if (write(phoneDatabasePath(), &detail) != 0)
        return STUTACONTACTDATA();
    return contactRecordOf(detail);
}

// A list of the contact-data reply: texts, or objects whose "value" (numbers, addresses) or
// "group" (memberships) is the text.
QStringList textList(const JsonValue &value)
{
    // For [{"value":"123"},{"group":"4"},""] the result is "123", "4". "value" is asked first, and
    // "group" just when it is empty. A single text in place of an array gives a list of one.
    QStringList out;
    if (value.isArray()) {
        value.forEachChild([&](const JsonValue &element) {
            QString text = element.isObject() ? element.memberText("value") : element.text();
            if (element.isObject() && text.isEmpty())
                text = element.memberText("group");
            if (!text.isEmpty())
                out << text;
        });
    } else if (!value.isMissing() && !value.text().isEmpty()) {
        out << value.text();
    }
    return out;
}

void storeLabels(const JsonValue &labels, int (*write)(const QString &, const QList<STUTALABEL> &))
{
    const QList<STUTALABEL> rows = labelRows(labels);
    // No labels means no write, so an absent or malformed list leaves the stored ones alone.
    if (!rows.isEmpty())
        write(phoneDatabasePath(), rows);
}

} // namespace

bool readEditedContact(const QString &contactJson, const QString &id, STUTACONTACTDETAIL *detail)
{
    JsonDocument document;
    // This is the request's own JSON, hence parse and not parseAgentReply. An empty object is
    // refused, as it would otherwise pass for a contact without a single field.
    if (!document.parse(contactJson) || !document.root().isObject() || document.root().size() == 0)
        return false;
    RESTAContactUpdate items;
    // Filled apart and copied at the end, so *detail is untouched when false is returned.
    STUTACONTACTDETAIL read;
    // Members may come in any order and unknown names are passed over; when a name repeats, the
    // later value replaces the earlier one.
    document.root().forEachMember([&](const JsonMember &member) {
        read.id = id;
        const JsonValue value = member.valueOf();
        if (member.nameIs("name"))
            read.name = value.text();
        else if (member.nameIs("addresses"))
            read.addresses = items.parseItems(value, id);
        else if (member.nameIs("emails"))
            read.emails = items.parseItems(value, id);
        else if (member.nameIs("locations"))
            read.locations = items.parseItems(value, id);
        else if (member.nameIs("IMs"))
            read.ims = items.parseItems(value, id);
        else if (member.nameIs("organizations"))
            read.organizations = items.parseItems(value, id);
        else if (member.nameIs("groups"))
            read.groups = items.parseGroups(value, id);
        else if (member.nameIs("star"))
            read.star = value.text();
        else if (member.nameIs("notes"))
            read.notes = items.parseNotes(value);
    });
    read.fullSpelling = spellName(read.name);
    *detail = read;
    return true;
}

STUTACONTACTDATA contactRecordOf(const STUTACONTACTDETAIL &detail)
{
    STUTACONTACTDATA contact;
    contact.id = detail.id;
    contact.name = detail.name;
    for (const STUTACONTACTITEM &number : detail.addresses)
        contact.addresses << number.value;
    for (const STUTAGROUPITEM &group : detail.groups)
        contact.groups << group.groupId;
    // "-1" stands for no group; parseContactDataReply uses the same mark and parseGroupsQueryReply
    // counts it, so the three must agree.
    if (contact.groups.isEmpty())
        contact.groups << QStringLiteral("-1");
    contact.star = detail.star;
    contact.firstLetter = detail.fullSpelling;
    return contact;
}

// ---- contact_update ----

RESTAContactUpdate::RESTAContactUpdate(QObject *parent) : QObject(parent) {}

STUTACONTACTDATA RESTAContactUpdate::parse(const QStringList &arguments, const QString &reply)
{
    return storeEditedContact(arguments, reply, &g_updateContact);
}

QList<STUTACONTACTITEM> RESTAContactUpdate::parseItems(const JsonValue &array, const QString &contactId)
{
    QList<STUTACONTACTITEM> items;
    array.forEachChild([&](const JsonValue &element) {
        const QString value = element.memberText("value");
        if (value.isEmpty())
            return;
        STUTACONTACTITEM item;
        item.contactId = contactId;
        item.label = element.memberText("label");
        item.value = value;
        item.type = element.memberText("type");
        items << item;
    });
    return items;
}

// Reads "group" where parseItems reads "value"; an element without it is dropped, and a group
// named twice stays twice.
QList<STUTAGROUPITEM> RESTAContactUpdate::parseGroups(const JsonValue &array, const QString &contactId)
{
    QList<STUTAGROUPITEM> groups;
    array.forEachChild([&](const JsonValue &element) {
        const QString group = element.memberText("group");
        if (group.isEmpty())
            return;
        STUTAGROUPITEM item;
        item.contactId = contactId;
        item.groupId = group;
        groups << item;
    });
    return groups;
}

// The detail holds one note text, so of several the last one that is not empty wins: "a", "", "b"
// gives "b".
QString RESTAContactUpdate::parseNotes(const JsonValue &array)
{
    QString note;
    array.forEachChild([&](const JsonValue &element) {
        const QString value = element.memberText("value");
        if (!value.isEmpty())
            note = value;
    });
    return note;
}

// ---- contact_insert, contact_import, contact_backup ----

RESTAContactInsert::RESTAContactInsert(QObject *parent) : QObject(parent) {}

STUTACONTACTDATA RESTAContactInsert::parse(const QStringList &requestArguments, const QString &reply)
{
    return storeEditedContact(requestArguments, reply, &g_insertContact);
}

RESTAContactImport::RESTAContactImport(QObject *parent) : QObject(parent) {}

// A repeated "current" gives its last value, unlike the backup parser below, which takes the first
// usable one.
QString RESTAContactImport::parse(const QString &reply)
{
    JsonDocument document;
    if (!document.parseAgentReply(reply))
        return QString();
    QString current;
    document.root().forEachMember([&](const JsonMember &member) {
        if (member.nameIs("current"))
            current = member.valueOf().text();
    });
    return current;
}

// Lives beyond the parser, since parseContactBackupReply makes a new one for each reply. It starts
// at 0, so until a total has arrived a count above 0 is not reported.
std::atomic<int> contactBackupTotal{0};

RESTAContactBackup::RESTAContactBackup(QObject *parent) : QObject(parent) {}

QString RESTAContactBackup::parse(const QString &reply)
{
    // A plain text search sorts the replies before the JSON is parsed. One with "total" in it can
    // set the total but gives no progress.
    if (reply.contains(QLatin1String("total"))) {
        JsonDocument document;
        if (!document.parseAgentReply(reply))
            return QString();
        bool found = false;
        document.root().forEachMember([&](const JsonMember &member) {
            if (!found && member.nameIs("total")) {
                contactBackupTotal = member.valueOf().toInt32();
                found = true;
            }
        });
        return QString();
    }
    // Other replies are dropped here unparsed. The search text has no blanks, so progress has to
    // come as compact JSON to be recognised.
    if (!reply.contains(QLatin1String("{\"current\":")) || reply.contains(QLatin1String("Begin")))
        return QString();
    JsonDocument document;
    if (!document.parseAgentReply(reply))
        return QString();
    QString progress;
    bool found = false;
    document.root().forEachMember([&](const JsonMember &member) {
        if (found || !member.nameIs("current"))
            return;
        // With a total of 10, 7 gives "7", 12 gives nothing, and -1 gives "-1" whatever the total
        // is. A count above the total does not set found, so a later "current" in the same reply
        // can still be taken.
        const int done = member.valueOf().toInt32();
        if (done == -1) {
            progress = QStringLiteral("-1");
            found = true;
        } else if (done <= contactBackupTotal.load()) {
            progress = QString::number(done);
            found = true;
        }
    });
    return progress;
}

// ---- photos ----

namespace {

// The photo files of one phone and time: "<serial>_<model>_<contact id>_<time>" in the folder, each
// part a safe name component without blanks. The parts the photos share are made once.
class PhotoFileNames
{
public:
    // Head and tail are the same for a whole batch; without a selected phone the head is just
    // "__".
    PhotoFileNames(const QString &folder, const QString &serial, const QString &model, const QString &timeText)
        : m_folder(folder + QLatin1Char('/'))
        , m_head(namePart(serial) + QLatin1Char('_') + namePart(model) + QLatin1Char('_'))
        , m_tail(QLatin1Char('_') + namePart(timeText))
    {
    }

    QString path(const QString &contactId) const
    {
        return m_folder + leftUtf8Bytes(m_head + namePart(contactId) + m_tail, 255);
    }

private:
    QString m_folder;
    QString m_head;
    QString m_tail;
};

// A photo item back to the picture's bytes, in one pass: every "$" goes (the item's end among
// them), then "#@" is "$" and "#&" is "#" (the agent escapes "#" before "$").
QByteArray photoBytes(const QByteArray &escaped)
{
    // An input byte adds at most one output byte, so a buffer of the input's size suffices; it is
    // uninitialised and has to be cut to the written length at the end.
    QByteArray bytes(escaped.size(), Qt::Uninitialized);
    char *out = bytes.data();
    bool afterHash = false;
    // "a#&@#@$" gives "a#@$": the "#@" that comes out of "#&@" is not read again, and the "$" at
    // the end is the one made from the second pair.
    for (const char c : escaped) {
        // A "$" leaves afterHash as it is, so "#$@" still gives "$", just as if the "$" had been
        // removed beforehand.
        if (c == '$')
            continue;
        if (afterHash) {
            afterHash = false;
            if (c == '@' || c == '&') {
                *out++ = c == '@' ? '$' : '#';
                continue;
            }
            *out++ = '#';
        }
        if (c == '#')
            afterHash = true;
        else
            *out++ = c;
    }
    if (afterHash)
        *out++ = '#';
    bytes.truncate(int(out - bytes.constData()));
    return bytes;
}

} // namespace

QString contactPhotoFilePath(const QString &folder, const QString &serial, const QString &model,
                             const QString &contactId, const QString &timeText)
{
    return PhotoFileNames(folder, serial, model, timeText).path(contactId);
}

bool isEmptyContactPhoto(const QByteArray &escaped)
{
    return removeDollars(escaped).isEmpty();
}

RESTAContactPhoto::RESTAContactPhoto(QObject *parent) : QObject(parent) {}

void RESTAContactPhoto::parse(const std::map<int, QByteArray> &photos, QMap<int, QString> &files)
{
    const QString folder = sysInfoPaths().contactIconsDir;
    if (folder.isEmpty())
        return;   // not configured: never the file system's root
    const CurrentDevice device = currentDeviceInfo();
    // Without a selected phone the photos are still written, with empty serial and model in their
    // names.
    const QString serial = device.selected ? device.info.device : QString();
    const QString model = device.selected ? device.info.model : QString();
    // A batch of photos shares its time stamp (the names differ by contact id), and the folder is
    // made once, before the first file.
    const PhotoFileNames names(folder, serial, model, timeStamp());
    bool folderMade = false;
    for (const auto &entry : photos) {
        const QByteArray bytes = photoBytes(entry.second);
        // An empty file would stand for a photo that no picture reader can open.
        if (bytes.isEmpty())
            continue;
        const QString path = names.path(QString::number(entry.first));
        if (!folderMade) {
            if (!makeContactPhotoFolder(folder))
                return;
            folderMade = true;
        }
        // A failure ends the whole batch. Photos written before it stay in files, and the failed
        // one is not entered, so each entry added here names a completely written file.
        if (!writePrivateFile(path, bytes))
            return;
        files[entry.first] = path;
    }
}

// ---- labels ----

QList<STUTALABEL> labelRows(const JsonValue &labels)
{
    QList<STUTALABEL> rows;
    if (!labels.isArray() && !labels.isObject())
        return rows;
    // Ids are positions counted from 1: ["Home","Work"] gives "1" Home and "2" Work. An empty
    // label still takes its number, so the later ones do not shift.
    int position = 1;
    labels.forEachChild([&](const JsonValue &label) {
        STUTALABEL row;
        row.id = QString::number(position++);
        row.label = label.text();
        rows << row;
    });
    return rows;
}

RESTAContactLabels::RESTAContactLabels(QObject *parent) : QObject(parent) {}

void RESTAContactLabels::parse(const QString &reply)
{
    JsonDocument document;
    if (!document.parseAgentReply(reply))
        return;
    // One reply may carry several lists, and each goes to its own writer; a list the reply lacks
    // leaves its stored labels alone.
    document.root().forEachMember([&](const JsonMember &member) {
        const JsonValue value = member.valueOf();
        if (member.nameIs("location_labels"))
            storeLocationLabels(value);
        else if (member.nameIs("IM_labels"))
            storeImLabels(value);
        else if (member.nameIs("group_labels"))
            storeGroupLabels(value);
        else if (member.nameIs("phone_labels"))
            storePhoneLabels(value);
        else if (member.nameIs("org_labels"))
            storeOrgLabels(value);
        else if (member.nameIs("email_labels"))
            storeEmailLabels(value);
    });
}

void RESTAContactLabels::storeLocationLabels(const JsonValue &labels) { storeLabels(labels, &g_insertLocationLabels); }
void RESTAContactLabels::storeImLabels(const JsonValue &labels) { storeLabels(labels, &g_insertImLabels); }
void RESTAContactLabels::storeGroupLabels(const JsonValue &labels) { storeLabels(labels, &g_insertGroupLabels); }
void RESTAContactLabels::storePhoneLabels(const JsonValue &labels) { storeLabels(labels, &g_insertPhoneLabels); }
void RESTAContactLabels::storeOrgLabels(const JsonValue &labels) { storeLabels(labels, &g_insertOrgLabels); }
void RESTAContactLabels::storeEmailLabels(const JsonValue &labels) { storeLabels(labels, &g_insertEmailLabels); }

// ---- contacts_data ----

QList<STUTADATA> contactChangeRows(const QString &reply)
{
    QList<STUTADATA> rows;
    JsonDocument document;
    if (!document.parseAgentReply(reply))
        return rows;
    document.root().forEachChild([&](const JsonValue &entry) {
        const QString id = entry.memberText("_id");
        if (id.isEmpty())
            return;
        STUTADATA row;
        row.id = id;
        row.mimetype = entry.memberText("mimetype");
        row.rawContactId = entry.memberText("raw_contact_id");
        row.data1 = entry.memberText("data1");
        row.data2 = entry.memberText("data2");
        row.data3 = entry.memberText("data3");
        row.data4 = entry.memberText("data4");
        row.data5 = entry.memberText("data5");
        row.data6 = entry.memberText("data6");
        rows << row;
    });
    return rows;
}

RESTAContactChangeData::RESTAContactChangeData(QObject *parent) : QObject(parent) {}

bool RESTAContactChangeData::parse(const QString &reply)
{
    const QList<STUTADATA> rows = contactChangeRows(reply);
    // The writer is called just with rows to store; a reply without usable rows gives false and
    // leaves the database as it was.
    return !rows.isEmpty() && g_replaceContactData(phoneDatabasePath(), rows) == 0;
}

// ---- wrappers ----

STUTACONTACTDATA parseContactUpdateReply(const QStringList &arguments, const QString &reply)
{
    RESTAContactUpdate parser;
    return parser.parse(arguments, reply);
}

STUTACONTACTDATA parseContactInsertReply(const QStringList &requestArguments, const QString &reply)
{
    RESTAContactInsert parser;
    STUTACONTACTDATA contact = parser.parse(requestArguments, reply);
    // The number stands in for a missing name in the returned record alone; the database was
    // written before, without a name.
    if (contact.name.isEmpty() && !contact.addresses.isEmpty())
        contact.name = contact.addresses.first();
    return contact;
}

QString parseContactImportReply(const QString &reply)
{
    RESTAContactImport parser;
    return parser.parse(reply);
}

QString parseContactBackupReply(const QString &reply)
{
    RESTAContactBackup parser;
    return parser.parse(reply);
}

void parseContactLabelsReply(const QString &reply)
{
    RESTAContactLabels parser;
    parser.parse(reply);
}

bool parseContactChangeDataReply(const QString &reply)
{
    RESTAContactChangeData parser;
    return parser.parse(reply);
}

// Replaces both stores and both counts in either case: an unreadable reply leaves no contacts, no
// groups and zero counts.
void parseContactDataReply(const QString &reply)
{
    JsonDocument document;
    QMap<QString, STUTACONTACTDATA> contacts;
    QMap<QString, int> groups;
    int starred = 0;
    if (document.parseAgentReply(reply)) {
        document.root().forEachChild([&](const JsonValue &entry) {
            STUTACONTACTDATA contact;
            contact.id = entry.memberText("id");
            if (contact.id.isEmpty())
                return;
            contact.name = entry.memberText("name");
            contact.addresses = textList(entry.member("addresses"));
            contact.location = textList(entry.member("location"));
            contact.emails = textList(entry.member("emails"));
            contact.groups = textList(entry.member("groups"));
            if (contact.groups.isEmpty())
                contact.groups << QStringLiteral("-1");
            contact.star = entry.memberText("star");
            contact.photo = entry.memberText("photo");
            contact.source = entry.memberText("source");
            contact.firstLetter = spellName(contact.name);
            contacts.insert(contact.id, contact);
        });
    }
    // Counting starts after the map is complete, so a repeated contact id counts once. A contact
    // in groups "1" and "4" adds one to each; one in no group adds to "-1".
    for (const STUTACONTACTDATA &contact : qAsConst(contacts)) {
        for (const QString &group : contact.groups)
            ++groups[group];
        if (contact.star == QLatin1String("1"))
            ++starred;
    }
    contactsById.replace(contacts);
    groupLookup.replace(groups);
    contactCount = contacts.size();
    starredContactCount = starred;
}

// Works on the contacts stored at this moment, so it belongs after parseContactDataReply; with no
// contacts stored each count is 0.
void parseGroupsQueryReply(const QString &reply)
{
    QMap<QString, STUTAGROUP> groups;
    JsonDocument document;
    if (document.parseAgentReply(reply)) {
        document.root().forEachChild([&](const JsonValue &entry) {
            STUTAGROUP group;
            group.id = entry.memberText("id");
            group.title = entry.memberText("title");
            if (!group.id.isEmpty())
                groups.insert(group.id, group);
        });
    }
    QMap<QString, int> counts;
    // Known groups start at 0, so those without contacts are listed as well, which the counts of
    // parseContactDataReply lack.
    counts.insert(QStringLiteral("-1"), 0);
    for (const QString &id : groups.keys())
        counts.insert(id, 0);
    const QMap<QString, STUTACONTACTDATA> contacts = contactsById.snapshot();
    for (const STUTACONTACTDATA &contact : contacts) {
        for (const QString &group : contact.groups) {
            // Group ids the reply did not name are passed over, since ++ on a missing key would
            // add it.
            if (counts.contains(group))
                ++counts[group];
        }
    }
    groupsById.replace(groups);
    // A list of one element: the unescaped text of the whole reply.
    groupIdList.replace(QStringList{unescapeAgentText(reply)});
    groupLookup.replace(counts);
}

// The reply is not parsed: its unescaped text becomes the single element of the store and takes
// the place of the former one.
void parseContactCompleteReply(const QString &contactId, const QString &reply)
{
    Q_UNUSED(contactId)
    contactCompleteResult.replace(QStringList{unescapeAgentText(reply)});
}
