/*
 * Reads labels, groups, contacts and counts from the phone's local database for the screens, and
 * writes name spellings back to it. An execute method typically runs a reader on
 * phoneDatabasePath(), turns the rows into JSON or number text with the helpers here and emits the
 * result. The contact and call-log lists held above the store are reached through the callbacks of
 * contactListSeams() instead. A query with an entry in the shared dataReadyFlags sets it last,
 * after whatever it emits.
 */
#include "store/contactqueries.h"

#include "core/commandcode.h"
#include "core/sessionstate.h"
#include "store/calllogdb.h"
#include "store/contactdb.h"
#include "store/contactlistseams.h"
#include "store/dbstatement.h"
#include "store/jsontext.h"
#include "store/listrefill.h"
#include "store/namespelling.h"
#include "store/phonedatabase.h"
#include "store/sqliteadmin.h"

#include <QRegularExpression>

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + escapeJsonText(text) + QLatin1Char('"');
}

// A value the screens read as a number when it is one: a plain integer goes bare, anything else
// (empty included) as an escaped text.
QString numberOrText(const QString &value)
{
    // JSON allows no leading zeros, so 0 and 12 go bare while 007 is quoted. The limit of 18
    // digits keeps a bare number within 64 bits.
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9][0-9]{0,17})$"));
    return integer.match(value).hasMatch() ? value : quoted(value);
}

// The statement must select the id first and the label second. Rows are appended, so the caller
// passes an empty list, and a failure midway leaves the rows read so far in it.
int readLabels(const QString &path, const char *sql, QList<STUTALABEL> *labels)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement query(db.handle(), sql);
    if (!query.isValid())
        return -1;
    while (query.next()) {
        STUTALABEL label;
        label.id = QString::number(query.columnInt64(0));
        label.label = query.columnText(1);
        labels->append(label);
    }
    // The loop also ends when a step fails; done() tells a complete read from a broken one.
    return query.done() ? 0 : -1;
}

QString itemsJson(const QList<STUTACONTACTITEM> &items)
{
    QStringList objects;
    for (const STUTACONTACTITEM &item : items) {
        // The three-argument arg() fills the places in one pass, so a value that itself contains
        // %2 is not expanded again.
        objects << QStringLiteral("{\"value\":%1,\"type\":%2,\"label\":%3}")
                       .arg(quoted(item.value), quoted(item.type), quoted(item.label));
    }
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

void showCallLogs(const std::function<bool(const QString &)> &select)
{
    const ContactListSeams seams = contactListSeams();
    // Calling an empty std::function throws, so a callback not installed is skipped.
    if (seams.showCallLogs)
        seams.showCallLogs(select);
}

} // namespace

int g_getLocationLabels(const QString &path, QList<STUTALABEL> *labels)
{
    return readLabels(path, "select _id,label from location_labels", labels);
}

int g_getImLabels(const QString &path, QList<STUTALABEL> *labels)
{
    return readLabels(path, "select _id,label from im_labels", labels);
}

int g_getPhoneLabels(const QString &path, QList<STUTALABEL> *labels)
{
    return readLabels(path, "select _id,label from phone_labels", labels);
}

int g_getOrgLabels(const QString &path, QList<STUTALABEL> *labels)
{
    return readLabels(path, "select _id,label from org_labels", labels);
}

int g_getEmailLabels(const QString &path, QList<STUTALABEL> *labels)
{
    return readLabels(path, "select _id,label from email_labels", labels);
}

// Replaces the spelling rows of the ids given; other contacts keep theirs.
int g_replaceContactFullSpelling(const QString &path, const QMap<int, QString> &spellings)
{
    DbConnection db(path, DbModeWrite);
    // An immediate transaction takes SQLite's write lock at once, so a competing writer shows up
    // here, before a row has changed.
    if (!db.isOpen() || !db.exec("begin immediate"))
        return -1;
    DbStatement remove(db.handle(), "delete from contact_fullspelling where _id = ?");
    DbStatement insert(db.handle(), "insert into contact_fullspelling(_id,fullspelling) values(?,?)");
    if (!remove.isValid() || !insert.isValid())
        return -1;
    for (auto it = spellings.cbegin(); it != spellings.cend(); ++it) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so both
        // are reset before each contact.
        remove.reset();
        insert.reset();
        if (!remove.bindInt(1, it.key()) || !remove.run() || !insert.bindInt(1, it.key())
            || !insert.bindText(2, it.value()) || !insert.run())
            return -1;   // closed without commit: nothing of the call is stored
    }
    return db.exec("commit") ? 0 : -1;
}

// Ids are quoted even when numeric, counts are not: id 5, title Work, count 3 gives
// {"id":"5","title":"Work","groupCount":3}. The title has its quotes in the template because
// escapeGroupTitle is used in place of quoted(). No groups gives [].
QString contactGroupsJson(const QList<STUGROUPCOUNT> &groups)
{
    QStringList objects;
    for (const STUGROUPCOUNT &group : groups) {
        objects << QStringLiteral("{\"id\":%1,\"title\":\"%2\",\"groupCount\":%3}")
                       .arg(quoted(group.id), escapeGroupTitle(group.title), numberOrText(group.count));
    }
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString contactDetailJson(int contactId, const STUTACONTACTDETAIL &detail)
{
    QStringList groups;
    for (const STUTAGROUPITEM &group : detail.groups)
        groups << QStringLiteral("{\"group\":%1}").arg(quoted(group.groupId));
    // The arguments follow the order of the places, and %10 is read as the tenth place, not as %1
    // followed by a zero. An empty note still yields one notes entry with an empty value.
    return QStringLiteral("{\"id\":%1,\"name\":%2,\"star\":%3,\"addresses\":%4,\"emails\":%5,\"IMs\":%6,"
                          "\"locations\":%7,\"organizations\":%8,\"groups\":[%9],\"notes\":[{\"value\":%10}]}")
        .arg(quoted(QString::number(contactId)), quoted(detail.name), numberOrText(detail.star),
             itemsJson(detail.addresses), itemsJson(detail.emails), itemsJson(detail.ims), itemsJson(detail.locations),
             itemsJson(detail.organizations), groups.join(QLatin1Char(',')), quoted(detail.notes));
}

// The lists are matched to the keys by position alone, so the caller must gather them in this
// order; label ids are not sent.
QString contactLabelsJson(const QList<QList<STUTALABEL>> &lists)
{
    static const char *const keys[] = {"location_labels", "IM_labels", "phone_labels", "org_labels", "email_labels"};
    QStringList members;
    for (int i = 0; i < 5; ++i) {
        QStringList labels;
        // value() gives an empty list for a missing index, so each key is present, with [] if need
        // be.
        for (const STUTALABEL &label : lists.value(i))
            labels << quoted(label.label);
        members << QStringLiteral("\"%1\":[%2]").arg(QLatin1String(keys[i]), labels.join(QLatin1Char(',')));
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

void QueryContactGroupsToUI::execute(int code, QStringList)
{
    QList<STUGROUPCOUNT> groups;
    // A failed read and an empty result both send nothing, yet the flag below is set.
    if (g_getGroupCounts(phoneDatabasePath(), &groups) == 0 && !groups.isEmpty())
        emit signalResponseDataReady(false, code, QStringList{contactGroupsJson(groups)});
    dataReadyFlags[ReadyGroups] = true;
}

void QueryContactTotalCountToUi::execute(int, QStringList)
{
    int count = 0;
    // A failed count is sent as 0, unlike the starred count, which stays unsent on failure.
    if (g_getContactCount(phoneDatabasePath(), &count) != 0)
        count = 0;
    emit signalResponseDataReady(false, CommandCode::ALL_GROUPS_NUMBER_CHANGED, QStringList{QString::number(count)});
    dataReadyFlags[ReadyContactData] = true;
}

void QueryContactStarCountToUi::execute(int, QStringList)
{
    int count = 0;
    if (g_getStarredContactCount(phoneDatabasePath(), &count) == 0)
        emit signalResponseDataReady(false, CommandCode::STARRED_NUMBER_CHANGED, QStringList{QString::number(count)});
    dataReadyFlags[ReadyStarred] = true;
}

void QueryCalllogCountToUi::execute(int, QStringList)
{
    QMap<int, int> counts;
    if (g_getCallCountsByType(phoneDatabasePath(), &counts) == 0 && !counts.isEmpty()) {
        // The texts stand for call types 1, 2 and 3 in that order, and value() gives 0 for a type
        // without calls: counts {1: 4, 3: 2} are sent as 4, 0, 2.
        emit signalResponseDataReady(false, CommandCode::CALLS_GROUPS_DATA_CHANGED,
                                     QStringList{QString::number(counts.value(1)), QString::number(counts.value(2)),
                                                 QString::number(counts.value(3))});
    }
    dataReadyFlags[ReadyCallLogs] = true;
}

void QueryContactCalllogs::execute(int, QStringList)
{
    showCallLogs([](const QString &) { return true; });
}

void QueryContactCalllog::execute(int, QStringList args)
{
    // The screens always name a type; without one no call belongs to the list.
    m_callType = args.isEmpty() ? QString() : args.first();
    const QString type = m_callType;
    // Tells a missing argument from an empty type; otherwise calls with an empty type would match
    // when none was named. The selector captures copies, so it does not depend on this query
    // staying alive.
    const bool any = !args.isEmpty();
    showCallLogs([type, any](const QString &callType) { return any && callType == type; });
}

void QueryContactCompleteInfoToUi::execute(int, QStringList args)
{
    if (args.isEmpty())
        return;
    const int contactId = intFromText(args.first());
    STUTACONTACTDETAIL detail;
    // A failed read is not answered, so the screens do not mistake it for a deleted contact.
    if (g_getContactDetail(phoneDatabasePath(), contactId, &detail) != 0)
        return;
    // A contact the mirror no longer holds (deleted on the phone) is answered as an error naming
    // the asked id alone: the screens showing it let it go.
    if (detail.id.isEmpty()) {
        emit signalResponseDataReady(true, CommandCode::TRADE_PHONE_ANDROID_CONTACT_COMPLETE,
                                     QStringList{args.first()});
        return;
    }
    emit signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_CONTACT_COMPLETE,
                                 QStringList{contactDetailJson(contactId, detail), detail.photoUrl});
}

void QueryContactLabelsDataToUi::execute(int, QStringList)
{
    const QString path = phoneDatabasePath();
    QList<QList<STUTALABEL>> lists;
    QList<STUTALABEL> labels;
    if (g_getLocationLabels(path, &labels) != 0) {
        dataReadyFlags[ReadyContactLabels] = true;
        return;
    }
    lists << labels;
    // Same order as the keys in contactLabelsJson after the location labels; a reader added or
    // moved here needs the same change there.
    int (*const later[])(const QString &, QList<STUTALABEL> *) = {&g_getImLabels, &g_getPhoneLabels, &g_getOrgLabels,
                                                                  &g_getEmailLabels};
    for (auto read : later) {
        // The readers append, so without this the IM list would begin with the location labels.
        labels.clear();
        if (read(path, &labels) != 0)
            return;
        lists << labels;
    }
    emit signalResponseDataReady(false, CommandCode::TRADE_PHONE_ANDROID_CONTACT_LABELS,
                                 QStringList{contactLabelsJson(lists)});
    dataReadyFlags[ReadyContactLabels] = true;
}

void QueryInsertFullSpelling::execute(int, QStringList)
{
    const QString path = phoneDatabasePath();
    QList<STUTACONTACTDATA> contacts;
    g_getAllContacts(path, &contacts);
    if (contacts.isEmpty())
        return;
    // Keyed by id, so a repeated contact id keeps the later spelling and is inserted once.
    QMap<int, QString> spellings;
    for (const STUTACONTACTDATA &contact : qAsConst(contacts))
        spellings.insert(intFromText(contact.id), contactNameSpelling(contact.name));
    g_replaceContactFullSpelling(path, spellings);
}

void QueryGetAllContactData::execute(int, QStringList)
{
    using namespace CommandCode;
    const ContactListSeams seams = contactListSeams();
    // Both seams and this are captured for use during the call only, so refillList must have
    // finished with these functions before execute returns. The seams copy is taken once, so a
    // callback installed meanwhile is not used until the next run.
    refillList<STUTACONTACTDATA>(
        [](QList<STUTACONTACTDATA> *contacts) { return g_getAllContacts(phoneDatabasePath(), contacts); },
        [&seams](QList<STUTACONTACTDATA> contacts) {
            if (seams.replaceAllContacts)
                seams.replaceAllContacts(contacts);
        },
        {GROUPS_DATA_CHANGED, ALL_GROUPS_NUMBER_CHANGED, CONTACT_LABELS_CHANGED, STARRED_NUMBER_CHANGED,
         CONTACT_MODEL_DATA_CHANGED, MSG_MODEL_DATA_CHANGED},
        [this](bool error, int code) { emit signalNotifyUI(error, code, QStringList()); });
    // Set after a failed read too: the page's refresh must be able to ask again.
    dataReadyFlags[ReadyContacts] = true;
}
