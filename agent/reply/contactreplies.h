// Reply parsers of the contact commands: the edited and the new contact, the photos, the label
// lists, a changed contact's data rows, and the progress of a contact backup or import. Each parser
// lives for one reply on its caller's stack; the ones that store write the selected phone's database.
#pragma once

#include "agent/reply/jsonreader.h"
#include "store/replyrecords.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <map>

// The contact as the editor sent it, the id from the agent's reply. False, with nothing read, when
// the text is no JSON object with at least one member: there is no contact to store.
//   {"id":"5","name":"Lee","star":"1",
//    "addresses":[{"label":"","type":"2","value":"138 0013 8000"}],   // numbers; also "emails",
//    "groups":[{"group":"3"}], "notes":[{"value":"met at work"}]}      // "IMs", "locations", "organizations"
bool readEditedContact(const QString &contactJson, const QString &id, STUTACONTACTDETAIL *detail);
// The program-wide record of a stored contact: its numbers, its group ids ("-1" for none).
STUTACONTACTDATA contactRecordOf(const STUTACONTACTDETAIL &detail);

// "contact_update" (30019): {"id":"5"}$ with the editor's JSON as the request's first argument.
class RESTAContactUpdate : public QObject
{
    Q_OBJECT
public:
    explicit RESTAContactUpdate(QObject *parent = nullptr);
    // The stored contact; the empty record when the reply has no id, the editor's text is no
    // contact or the database write fails.
    STUTACONTACTDATA parse(const QStringList &arguments, const QString &reply);

    // Items of the array that have a "value", each carrying the contact id.
    QList<STUTACONTACTITEM> parseItems(const JsonValue &array, const QString &contactId);
    // Memberships of the array that name a "group".
    QList<STUTAGROUPITEM> parseGroups(const JsonValue &array, const QString &contactId);
    // The last non-empty "value" of the array.
    QString parseNotes(const JsonValue &array);
};

// "contact_insert" (30075): {"id":"57"}$, the id the phone gave the new contact.
class RESTAContactInsert : public QObject
{
    Q_OBJECT
public:
    explicit RESTAContactInsert(QObject *parent = nullptr);
    STUTACONTACTDATA parse(const QStringList &requestArguments, const QString &reply);
};

// "contact_import" (30001): {"current":17}$ -> "17"; anything else "".
class RESTAContactImport : public QObject
{
    Q_OBJECT
public:
    explicit RESTAContactImport(QObject *parent = nullptr);
    QString parse(const QString &reply);
};

// The item total the running contact backup announced; kept until the next announcement.
extern std::atomic<int> contactBackupTotal;

// "contact_backup" (30000): {"total":3}$ sets the total (""), {"current":2}$ gives "2" while it is
// within the total, {"current":-1}$ gives "-1" (finished); data chunks ("Begin ...") give "".
class RESTAContactBackup : public QObject
{
    Q_OBJECT
public:
    explicit RESTAContactBackup(QObject *parent = nullptr);
    QString parse(const QString &reply);
};

// Contact photos: the escaped photo bytes of each contact become one file in the contact-photo
// folder, named <serial>_<model>_<id>_<yyyyMMddHHmmss>.
class RESTAContactPhoto : public QObject
{
    Q_OBJECT
public:
    explicit RESTAContactPhoto(QObject *parent = nullptr);
    // In ascending id order; stops at the first file that cannot be written (the earlier ones stay
    // in files). A contact without a photo (nothing but the end "$") gets no file and no entry.
    void parse(const std::map<int, QByteArray> &photos, QMap<int, QString> &files);
};
// The agent's answer for a contact without a photo: no byte before the end "$".
bool isEmptyContactPhoto(const QByteArray &escaped);
// Makes the contact-photo folder and the missing folders above it, each owner-only.
bool makeContactPhotoFolder(const QString &folder);
// The photo file of a contact (no extension) for the given phone and time.
QString contactPhotoFilePath(const QString &folder, const QString &serial, const QString &model,
                             const QString &contactId, const QString &timeText);

// "contact_labels" (30015): one array of label texts per kind of entry, each into its table.
//   {"phone_labels":["Home","Mobile"],"email_labels":["Work"],"IM_labels":[...],
//    "location_labels":[...],"org_labels":[...],"group_labels":[...]}$
class RESTAContactLabels : public QObject
{
    Q_OBJECT
public:
    explicit RESTAContactLabels(QObject *parent = nullptr);
    void parse(const QString &reply);

    void storeLocationLabels(const JsonValue &labels);
    void storeImLabels(const JsonValue &labels);
    void storeGroupLabels(const JsonValue &labels);
    void storePhoneLabels(const JsonValue &labels);
    void storeOrgLabels(const JsonValue &labels);
    void storeEmailLabels(const JsonValue &labels);
};
// The labels of an array, numbered from 1 in array order.
QList<STUTALABEL> labelRows(const JsonValue &labels);

// "contacts_data" (30097): the changed contact's data rows.
//   [{"_id":"81","mimetype":"vnd.android.cursor.item/name","raw_contact_id":"12","data1":"Lee",...},...]$
class RESTAContactChangeData : public QObject
{
    Q_OBJECT
public:
    explicit RESTAContactChangeData(QObject *parent = nullptr);
    // True when rows came and were stored.
    bool parse(const QString &reply);
};
// The rows of the reply that have an "_id" (data7 to data11 stay empty).
QList<STUTADATA> contactChangeRows(const QString &reply);

// The wrappers the contact processors call.
STUTACONTACTDATA parseContactUpdateReply(const QStringList &arguments, const QString &reply);
// A new contact without a name is named after its first number.
STUTACONTACTDATA parseContactInsertReply(const QStringList &requestArguments, const QString &reply);
QString parseContactImportReply(const QString &reply);
QString parseContactBackupReply(const QString &reply);
void parseContactLabelsReply(const QString &reply);
// True when the changed contact's rows were stored.
bool parseContactChangeDataReply(const QString &reply);

// "contact_data" (30005): the phone's contact list, an array of contacts read by the record's
// field names ("id", "name", "addresses", "location", "emails", "groups", "star", "photo",
// "source"; lists as arrays of texts, or of objects with "value" / "group"). contactsById becomes
// the list, groupLookup the member count of each group ("-1": the contacts in none), and the
// contact and starred counts are set.
void parseContactDataReply(const QString &reply);
// "groups_query" (30010): an array of {"id","title"} groups. groupsById becomes them, groupIdList
// the unescaped reply, and groupLookup holds each group (with its member count among contactsById)
// and "-1".
void parseGroupsQueryReply(const QString &reply);
// "contact_complete" (30006 from the phone): contactCompleteResult becomes the unescaped reply.
void parseContactCompleteReply(const QString &contactId, const QString &reply);
