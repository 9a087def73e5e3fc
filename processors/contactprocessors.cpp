/*
 * Applies the phone's contact and group replies to the local database and the program-wide lists,
 * then tells the screens. The process() methods each take one reply: they parse or store it, edit
 * the shared lists where needed, send notices or reload signals, and answer through UiNotifier.
 * The handle() methods serve the bulk channel in receive workers. Photo bytes become files first,
 * then database rows, and last the photo paths in the lists, so a list does not name a photo the
 * database refused. Start-up photos are collected per request in photoBatches, which the workers
 * share under photoMutex.
 */
#include "processors/contactprocessors.h"

#include "agent/reply/contactreplies.h"
#include "agent/reply/replywrappers.h"
#include "agent/reply/resultstores.h"
#include "agent/request/crecvphonedata.h"
#include "agent/request/initloadtasks.h"
#include "core/appenv.h"
#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/uinotifier.h"
#include "processors/startupseams.h"
#include "store/contactdb.h"
#include "store/contactlistseams.h"
#include "store/dbstatement.h"
#include "store/jsontext.h"
#include "store/listrefill.h"
#include "store/messagemodelfeed.h"
#include "store/phonedatabase.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <map>

using namespace CommandCode;

namespace {

QString replyText(const STUSKTRES &reply)
{
    return QString::fromUtf8(reply.reply);
}

// An error reply goes to the screens as the bytes came, in the locale's encoding.
QString rawText(const STUSKTRES &reply)
{
    return QString::fromLocal8Bit(reply.reply);
}

void respond(bool error, int code, const QStringList &data)
{
    UiNotifier::instance()->respond(error, code, data);
}

void notify(int code)
{
    UiNotifier::instance()->notify(false, code, QStringList());
}

// What the contact screens re-ask after a change of contacts, in this order.
void notifyContactsChanged()
{
    for (int code : {GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, STARRED_NUMBER_CHANGED, CONTACT_MODEL_DATA_CHANGED})
        notify(code);
}

// The refill of the contact, call-log, conversation and message lists from the database.
void queueListRefills()
{
    // The hook may be unset, and then no refill is queued. Each query carries one empty text as
    // its argument list.
    const StartupSessionHooks hooks = startupSessionHooks();
    if (!hooks.queueLocalQuery)
        return;
    for (int code : {QUERY_GET_ALL_CONTACT_DATA, QUERY_GET_ALL_CALLS_DATA, QUERY_GET_ALL_THREADS_DATA,
                     QUERY_GET_ALL_SMS_DATA})
        hooks.queueLocalQuery(code, QStringList{QString()});
}

// Sets each row's photo from photos (contact id -> photo file) where the row's contact has one.
template <class Row>
void setRowPhotos(QList<Row> &rows, QString Row::*contactId, QString Row::*photo, const QHash<QString, QString> &photos)
{
    // Rows are read with at() and written with [] only when the photo differs, because [] on a
    // shared Qt list copies the whole list first. An empty path in photos counts as an entry and
    // clears the row's photo, while a contact absent from photos keeps what it has.
    for (int i = 0; i < rows.size(); ++i) {
        const auto found = photos.constFind(rows.at(i).*contactId);
        if (found != photos.constEnd() && rows.at(i).*photo != found.value())
            rows[i].*photo = found.value();
    }
}

// Photos just stored in the mirror (contact id -> photo file, empty for none) go into the
// program-wide lists and the screens' list rows in place: only the rows of those contacts change,
// and the lists are not read again.
void showStoredPhotos(const QHash<QString, QString> &photos)
{
    // Held until the function returns, so a list refill that takes the same mutex runs wholly
    // before or after these edits and cannot slip in between the lists and the screens' rows.
    QMutexLocker order(&listRefillMutex());
    allContacts.edit([&](QList<STUTACONTACTDATA> &contacts) {
        setRowPhotos(contacts, &STUTACONTACTDATA::id, &STUTACONTACTDATA::photoUrl, photos);
        return 0;
    });
    allCallLogs.edit([&](QList<STUTACALLLOG> &calls) {
        setRowPhotos(calls, &STUTACALLLOG::contactId, &STUTACALLLOG::photoFile, photos);
        return 0;
    });
    allSms.edit([&](SmsList &messages) { messages.setContactPhotos(photos); });
    // A thread can have several recipients, so it is first checked through at() and opened for
    // writing only if one of them is in photos. Threads that are not concerned cause no copy of
    // the list.
    allThreads.edit([&](QList<STUTATHREAD> &threads) {
        for (int i = 0; i < threads.size(); ++i) {
            bool concerned = false;
            for (const STUTARECIPIENT &recipient : threads.at(i).recipients)
                concerned = concerned || photos.contains(recipient.contactId);
            if (concerned)
                setRowPhotos(threads[i].recipients, &STUTARECIPIENT::contactId, &STUTARECIPIENT::photoFile, photos);
        }
        return 0;
    });
    // Both receivers are optional: a screen hook that is not set or a feed that does not exist is
    // passed over, and the program-wide lists are changed all the same.
    if (const auto show = contactListSeams().showContactPhotos)
        show(photos);
    if (MessageModelFeed *feed = messageModelFeed())
        feed->showContactPhotos(photos);
}

// The database side keys photos by number and the lists hold ids as text, so key 7 becomes "7"
// before the rows are compared.
void showStoredPhotos(const QMap<int, QString> &files)
{
    QHash<QString, QString> photos;
    photos.reserve(files.size());
    for (auto it = files.constBegin(); it != files.constEnd(); ++it)
        photos.insert(QString::number(it.key()), it.value());
    showStoredPhotos(photos);
}

// Puts the stored contact into the program-wide list: an entry of the same id is replaced (its
// photo file kept) and the contact goes to the end.
void putContact(STUTACONTACTDATA contact, bool replaceOld)
{
    // A contact without an id could not be found again by later updates or deletes, so it is not
    // listed.
    if (contact.id.isEmpty())
        return;
    // The contact was taken by value because the edit below may overwrite its photo path before it
    // is appended. Search, removal and append happen in one edit, so other users of the list do
    // not see it with the contact missing.
    allContacts.edit([&](QList<STUTACONTACTDATA> &contacts) {
        if (replaceOld) {
            for (int i = 0; i < contacts.size(); ++i) {
                if (contacts.at(i).id == contact.id) {
                    // The path must be read before removeAt, which destroys the old entry. It
                    // replaces whatever photo path the new contact carried. The search stops at
                    // the first entry with this id.
                    contact.photoUrl = contacts.at(i).photoUrl;
                    contacts.removeAt(i);
                    break;
                }
            }
        }
        contacts.append(contact);
        return 0;
    });
}

// The start-up photos, shared by the receive workers that handle their items: per request (by its
// sequence), the photos received so far and how many of its items have come.
struct PhotoBatch
{
    QList<STUSKTRES> chunks;   // the items that brought a photo
    int received = 0;          // every item, with or without a photo
};
// Guards photoBatches. Lock it before touching the batches.
QMutex photoMutex;
QHash<qint64, PhotoBatch> photoBatches;

// Expects the caller to hold photoMutex. It must not lock the mutex itself, since a QMutex is not
// recursive by default and the caller would block on its own lock.
int heldPhotoCount()
{
    int held = 0;
    for (const PhotoBatch &batch : qAsConst(photoBatches))
        held += batch.chunks.size();
    return held;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Threads

ProcessAndroidContactUpdate::~ProcessAndroidContactUpdate() = default;

void ProcessAndroidContactUpdate::process()
{
    if (error) {
        respond(true, reply.code, QStringList{rawText(reply)});
        return;
    }
    // The request's arguments are parsed together with the reply text, and the resulting contact
    // is what goes into the list.
    const STUTACONTACTDATA contact = parseContactUpdateReply(reply.args, replyText(reply));
    // The list is changed before the notices go out, so a screen that re-asks at once gets the new
    // entry. Calls, threads and messages are not edited here but reloaded through the signals that
    // follow.
    putContact(contact, true);
    notifyContactsChanged();
    emit signalGetAllCalls();
    emit signalGetAllThreads();
    emit signalGetAllSms();
    respond(false, reply.code, QStringList{contact.id});
}

ProcessAndroidContactInsert::~ProcessAndroidContactInsert() = default;

void ProcessAndroidContactInsert::process()
{
    if (error) {
        respond(true, reply.code, QStringList{rawText(reply)});
        return;
    }
    const STUTACONTACTDATA contact = parseContactInsertReply(reply.args, replyText(reply));
    // With false the list is not searched for an entry of the same id: the contact is simply
    // appended.
    putContact(contact, false);
    notifyContactsChanged();
    emit signalGetAllCalls();
    emit signalGetAllThreads();
    emit signalGetAllSms();
    respond(false, reply.code, QStringList{contact.id});
}

ProcessAndroidContactStarred::~ProcessAndroidContactStarred() = default;

void ProcessAndroidContactStarred::process()
{
    if (error) {
        respond(true, reply.code, QStringList{rawText(reply)});
        return;
    }
    // The request's values travel with the reply: the contact id in text and the new star in
    // extra.
    const QString contactId = reply.text;
    const QString star = reply.extra;
    // Zero means the database took the star. The list entry and the notices depend on it, so after
    // a failed write the list still agrees with the database.
    const bool stored = g_setContactStar(phoneDatabasePath(), contactId, star) == 0;
    if (stored) {
        allContacts.edit([&](QList<STUTACONTACTDATA> &contacts) {
            for (STUTACONTACTDATA &contact : contacts) {
                if (contact.id == contactId) {
                    contact.star = star;
                    break;
                }
            }
            return 0;
        });
        notify(STARRED_NUMBER_CHANGED);
        notify(CONTACT_MODEL_DATA_CHANGED);
    }
    // The phone has the new star; a mirror that could not take it is reported, not hidden.
    respond(!stored, reply.code, QStringList{contactId, star});
}

ProcessAndroidContactDelete::~ProcessAndroidContactDelete() = default;

void ProcessAndroidContactDelete::process()
{
    // Starts as the phone's own result and also becomes true when the database delete fails. An
    // answer with the ids is sent on every path, including an empty id list, which touches
    // nothing.
    bool failed = error;
    const QStringList ids = reply.args;
    if (!error && !ids.isEmpty()) {
        // The database goes first: if it refuses, the lists stay as they are and no notice or
        // reload is sent.
        if (g_deleteContacts(phoneDatabasePath(), ids) == 0) {
            allContacts.edit([&](QList<STUTACONTACTDATA> &contacts) {
                for (const QString &id : ids) {
                    for (int i = 0; i < contacts.size(); ++i) {
                        if (contacts.at(i).id == id) {
                            contacts.removeAt(i);
                            break;
                        }
                    }
                }
                return 0;
            });
            // Calls of a deleted contact stay in the log but lose their link to it. A call listed
            // as "Ann" with number 555 then shows 555 as its name, without pinyin or photo. The
            // log is corrected in place here, so only threads and messages are reloaded below.
            allCallLogs.edit([&](QList<STUTACALLLOG> &calls) {
                for (STUTACALLLOG &call : calls) {
                    // The empty check keeps calls that belong to no contact out of this, even if
                    // the id list held an empty text.
                    if (!call.contactId.isEmpty() && ids.contains(call.contactId)) {
                        call.contactId.clear();
                        call.name = call.number;
                        call.pinyin.clear();
                        call.photoFile.clear();
                    }
                }
                return 0;
            });
            notifyContactsChanged();
            emit signalGetAllThreads();
            emit signalGetAllSms();
        } else {
            failed = true;
        }
    }
    respond(failed, reply.code, ids);
}

ProcessAndroidContactNewPhoto::~ProcessAndroidContactNewPhoto() = default;

void ProcessAndroidContactNewPhoto::process()
{
    // The phone's names go into the file name below, so a selected phone is needed. Without one,
    // or after an error, the request's arguments are sent back and nothing is copied.
    const CurrentDevice device = currentDeviceInfo();
    if (error || !device.selected) {
        respond(error, reply.code, reply.args);
        return;
    }
    if (reply.args.size() != 2)
        return;
    const QString contactId = reply.args.at(0);
    const QString source = reply.args.at(1);
    // Every part of the name comes from outside: each is one safe component, so the file stays in
    // the photo folder.
    const QString folder = sysInfoPaths().contactIconsDir;
    // The time in the name, exact to the second, gives a later photo of the same contact a new
    // path. Two photos within one second get the same name, which is why an existing target is
    // handled before the copy.
    const QString target = contactPhotoFilePath(folder, device.info.device, device.info.model, contactId,
                                                QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    if (!makeContactPhotoFolder(folder))
        return;
    // QFile::copy does not overwrite: with the old file still there it would fail and the new
    // photo would be lost.
    if (QFile::exists(target))
        QFile::remove(target);
    if (!QFile::copy(source, target))
        return;
    // A copy can take over the source's permissions, so a read-only picture would give a read-only
    // photo file. Owner read and write is set explicitly.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QMap<int, QString> files;
    files.insert(intFromText(contactId), target);
    // The lists get the new path only after the database has stored it.
    if (g_replaceContactIcons(phoneDatabasePath(), files) == 0)
        showStoredPhotos(QHash<QString, QString>{{contactId, target}});
    notify(CONTACT_MODEL_DATA_CHANGED);
    emit signalGetAllThreads();
    emit signalGetAllSms();
    respond(false, reply.code, QStringList{contactId, target});
}

ProcessAndroidContactComplete::~ProcessAndroidContactComplete() = default;

void ProcessAndroidContactComplete::process()
{
    // The id is in text or, when that is empty, in the first argument. value(0) gives an empty
    // text rather than failing when there are no arguments.
    const QString contactId = reply.text.isEmpty() ? reply.args.value(0) : reply.text;
    parseContactCompleteReply(contactId, replyText(reply));
    // The results are read back from program-wide stores, so this must come after the parse. A
    // missing detail or photo becomes an empty text, and the answer still has two entries.
    const QString detail = contactCompleteResult.snapshot().value(0);
    const QString photo = contactPhotoById.read(
        [&](const QMap<QString, QPair<QString, QString>> &photos) { return photos.value(contactId).second; });
    respond(error, reply.code, QStringList{detail, photo});
}

ProcessAndroidContactImport::~ProcessAndroidContactImport() = default;

void ProcessAndroidContactImport::process()
{
    if (error) {
        respond(true, reply.code, QStringList{rawText(reply)});
        return;
    }
    respond(false, reply.code, QStringList{parseContactImportReply(replyText(reply))});
}

ProcessAndroidContactBackup::~ProcessAndroidContactBackup() = default;

void ProcessAndroidContactBackup::process()
{
    if (error) {
        respond(true, reply.code, QStringList{rawText(reply)});
        return;
    }
    respond(false, reply.code, QStringList{parseContactBackupReply(replyText(reply))});
}

ProcessAndrioCantactData::~ProcessAndrioCantactData() = default;

void ProcessAndrioCantactData::process()
{
    // Must come first: the totals and group counts sent below are read from program-wide state,
    // not from this reply. They go out under codes of their own instead of the reply's code.
    parseContactDataReply(replyText(reply));
    respond(false, SET_CONTACT_STARRED_TOTAL_COUNT, QStringList{QString::number(starredContactCount.load())});
    respond(false, SET_CONTACT_TOTAL_COUNT, QStringList{QString::number(contactCount.load())});
    sendGroupMemberCounts();
    emit signalSetContactModel();
}

ProcessAndroidGroupsQuery::~ProcessAndroidGroupsQuery() = default;

void ProcessAndroidGroupsQuery::process()
{
    // Parsed before the answer, which takes its group ids from the shared groupIdList.
    parseGroupsQueryReply(replyText(reply));
    respond(error, reply.code, groupIdList.snapshot());
    sendGroupMemberCounts();
}

ProcessAndroidGroupsInsert::~ProcessAndroidGroupsInsert() = default;

void ProcessAndroidGroupsInsert::process()
{
    if (error)
        return;
    parseGroupsInsertReply(reply.text, replyText(reply));
    notify(GROUPS_DATA_INSERT);
}

ProcessAndroidGroupsUpdate::~ProcessAndroidGroupsUpdate() = default;

void ProcessAndroidGroupsUpdate::process()
{
    // The new title is not in the reply's text but in the request's arguments: exactly an id and a
    // title. With any other count nothing is renamed and no notice is sent.
    if (error || reply.args.size() != 2)
        return;
    STUTAGROUP group;
    group.id = reply.args.at(0);
    group.title = reply.args.at(1);
    g_renameGroup(phoneDatabasePath(), QList<STUTAGROUP>{group});
    notify(GROUPS_DATA_CHANGED);
    notify(CONTACT_MODEL_DATA_CHANGED);
}

ProcessAndroidGroupsDelete::~ProcessAndroidGroupsDelete() = default;

void ProcessAndroidGroupsDelete::process()
{
    if (error || reply.text.isEmpty())
        return;
    g_deleteGroups(phoneDatabasePath(), QStringList{reply.text});
    // A deleted group is followed by a reload of the contacts rather than by the change notices
    // that a rename sends.
    emit signalGetAllContact();
}

QString groupMemberCountsJson()
{
    // Works on a snapshot, so the text is built from one consistent state. A QMap runs in key
    // order and the keys are texts, so group "10" comes before "2". Counts are written as JSON
    // strings, and no groups give [].
    const QMap<QString, int> counts = groupLookup.snapshot();
    QStringList objects;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        objects << QStringLiteral("{\"id\":\"%1\",\"count\":\"%2\"}").arg(escapeJsonText(it.key())).arg(it.value());
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

void sendGroupMemberCounts()
{
    respond(false, SET_CONTACT_GROUP_COUNT, QStringList{groupMemberCountsJson()});
}

// ---------------------------------------------------------------------------------------------
// Bulk channel

ProcessAndroidContactPhotos::~ProcessAndroidContactPhotos() = default;

void ProcessAndroidContactPhotos::handle(bool, STUSKTRES reply)
{
    // A request's photos are stored, and set into the lists to show them, as soon as every item of
    // that request has come (the stream sends an empty item for each photo it did not bring, so a
    // short request ends too), not once the phone's last photo has: a large phone's first photos
    // show within seconds. The item that brings the phone's count to zero stores whatever is held.
    QList<STUSKTRES> chunks;
    {
        // Locked for the bookkeeping only. Writing files and the database happens after the block,
        // so other workers can go on adding their items meanwhile.
        QMutexLocker lock(&photoMutex);
        // The first item of a request creates its batch here. The reference is valid only until
        // the batch is taken or the batches are cleared below.
        PhotoBatch &batch = photoBatches[reply.sequence];
        ++batch.received;
        // How many items the request has in all. Text that is not a number gives 0, and such a
        // batch then waits for the phone's last item.
        const int expected = reply.extra.toInt();
        if (!reply.reply.isEmpty())
            batch.chunks.append(reply);
        // fetch_sub returns the count before the subtraction, so the item that finds 1 is the
        // last. Counting under the lock matters: when a worker sees zero, the items counted
        // earlier are already in their batches.
        const bool last = pendingContactPhotos.fetch_sub(1) - 1 == 0;
        if (last) {
            for (const PhotoBatch &held : qAsConst(photoBatches))
                chunks += held.chunks;
            photoBatches.clear();
        } else if (expected > 0 && batch.received >= expected) {
            // With 3 expected items of which one is empty, the third arrival makes received 3 and
            // hands over 2 photos. take() also removes the batch, so the last item cannot store
            // them again.
            chunks = photoBatches.take(reply.sequence).chunks;
        }
    }
    if (chunks.isEmpty())
        return;
    // Keyed by contact number, so if a contact occurs twice the later photo in chunks wins.
    std::map<int, QByteArray> photos;
    for (const STUSKTRES &chunk : qAsConst(chunks))
        photos[intFromText(chunk.text)] = chunk.reply;
    QMap<int, QString> files;
    RESTAContactPhoto().parse(photos, files);
    // When the database refuses the paths, the handler is marked failed and the lists keep their
    // earlier photos.
    if (g_replaceContactIcons(phoneDatabasePath(), files) != 0) {
        setFailed(true);
        return;
    }
    showStoredPhotos(files);
}

ProcessAndroidContactLabels::~ProcessAndroidContactLabels() = default;

void ProcessAndroidContactLabels::handle(bool, STUSKTRES reply)
{
    parseContactLabelsReply(replyText(reply));
}

ProcessAndroidContactPhoto::~ProcessAndroidContactPhoto() = default;

void ProcessAndroidContactPhoto::handle(bool error, STUSKTRES reply)
{
    if (error)
        return;
    const QString contactId = reply.text.isEmpty() ? reply.args.value(0) : reply.text;
    std::map<int, QByteArray> photos;
    photos[intFromText(contactId)] = reply.reply;
    QMap<int, QString> files;
    // An empty photo is a valid change, not a failure. Its empty path passes through the same
    // store and list steps as a real one, and there clears the photo of the contact's rows.
    if (isEmptyContactPhoto(reply.reply)) {
        // Edited on the phone without a photo: no file, and the row of a photo it had goes.
        files.insert(intFromText(contactId), QString());
    } else {
        RESTAContactPhoto().parse(photos, files);
        // Bytes came but no file was made from them. Stopping here leaves the contact's earlier
        // photo in the database and the lists.
        if (files.isEmpty()) {
            setFailed(true);
            return;
        }
    }
    if (g_replaceContactIcons(phoneDatabasePath(), files) != 0)
        setFailed(true);
    else
        showStoredPhotos(files);
}

ProcessAndrioCantactChangeData::~ProcessAndrioCantactChangeData() = default;

void ProcessAndrioCantactChangeData::handle(bool, STUSKTRES reply)
{
    // The push notices went out before the rows came: the lists are refilled once they are stored.
    if (parseContactChangeDataReply(replyText(reply)))
        queueListRefills();
}

// ---------------------------------------------------------------------------------------------

int contactPhotoChunkCount()
{
    // Counts the photos waiting in unfinished batches. Items that came without a photo are not
    // included.
    QMutexLocker lock(&photoMutex);
    return heldPhotoCount();
}

void clearContactPhotoChunks()
{
    // Taken so that a reset cannot empty the batches while a worker is adding to one. The count in
    // pendingContactPhotos is not changed here.
    QMutexLocker lock(&photoMutex);
    photoBatches.clear();
}

CHandleRecvData *createContactHandler(int code)
{
    switch (code) {
    case TRADE_PHONE_ANDROID_CONTACT_PHOTOS: return new ProcessAndroidContactPhotos;
    case TRADE_PHONE_ANDROID_CONTACT_LABELS: return new ProcessAndroidContactLabels;
    case TRADE_PHONE_ANDROID_CONTACT_PHOTO: return new ProcessAndroidContactPhoto;
    case TRADE_PHONE_ANDROID_CONTACT_CHANGE_DATA: return new ProcessAndrioCantactChangeData;
    default: return nullptr;
    }
}

void installContactProcessors()
{
    addBulkHandlerCreator(createContactHandler);
    ContactListSeams seams;
    // Replaces the whole program-wide list at once, in contrast to the single-entry edits made by
    // the processors above.
    seams.replaceAllContacts = [](const QList<STUTACONTACTDATA> &contacts) { allContacts.replace(contacts); };
    setContactListSeams(seams);
}

void installContactPhotoReset()
{
    CRecvPhoneDataManager::instance()->addClearHook(clearContactPhotoChunks);
}
