/*
 * Answers the screens' local requests in one of three ways. Some queries read the database or the
 * program-wide lists and emit the result as strings, either JSON or a count; some push rows of
 * those lists into a model through its feed; the refills reload the lists from the database and
 * announce the change by code. A query that works on the lists shows what they hold at that
 * moment, not what the database has gained since. Counts and refills also raise a ready flag,
 * whatever the outcome.
 */
#include "store/messagequeries.h"

#include "core/commandcode.h"
#include "core/phonestate.h"
#include "core/sessionstate.h"
#include "store/appdatabase.h"
#include "store/calllogdb.h"
#include "store/contactmodelfeed.h"
#include "store/jsontext.h"
#include "store/listrefill.h"
#include "store/messagedb.h"
#include "store/messagelists.h"
#include "store/messagemodelfeed.h"
#include "store/mirrorlists.h"
#include "store/phonedatabase.h"

#include <algorithm>

using namespace CommandCode;

namespace {

// The ready flags of the messages page, in the page's order: conversations, messages, then the
// counts of all, unread and draft messages.
constexpr DataReadyFlag conversationsReady = ReadyThreads;
constexpr DataReadyFlag messagesReady = ReadySms;
// The enum names do not tell what these flags track here: ReadyCanonicalAddresses stands for the
// message count, ReadyMsgModel for the unread count and ReadySessionModel for the draft count. Go
// through the constants, not the enum names, when touching the messages page.
constexpr DataReadyFlag messageCountReady = ReadyCanonicalAddresses;
constexpr DataReadyFlag unreadCountReady = ReadyMsgModel;
constexpr DataReadyFlag draftCountReady = ReadySessionModel;

// Accepts an optional leading minus followed by at least one digit: "-1" passes; "", "-", "+5" and
// "1.5" do not. The value is never converted, so its size does not matter and a millisecond date
// of 13 digits passes where an int would overflow.
bool isPlainInteger(const QString &value)
{
    int i = value.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i == value.size())
        return false;
    for (; i < value.size(); ++i) {
        // isDigit() also accepts the digits of other scripts, which JSON does not allow in a
        // number; their codes all lie above '9', so the second test rejects them.
        if (!value.at(i).isDigit() || value.at(i).unicode() > '9')
            return false;
    }
    return true;
}

// A number the screens read as a number when it is one, else as the text it is.
QString numberOrText(const QString &value)
{
    return isPlainInteger(value) ? value : QLatin1Char('"') + escapeJsonText(value) + QLatin1Char('"');
}

// Escapes first and adds the outer quotes after, so that only quotes inside the value are escaped.
QString quoted(const QString &value)
{
    return QLatin1Char('"') + escapeJsonText(value) + QLatin1Char('"');
}

// Without installed lists this is an empty list, which QueryNumberContactList then reports like a
// phone without numbers.
QList<STUTACONTACTDATA> contactList()
{
    MirrorLists *lists = mirrorLists();
    return lists ? lists->contacts() : QList<STUTACONTACTDATA>();
}

} // namespace

// An empty conversation gives "[]", not an empty string as the two builders below do, so a reader
// can parse the answer in any case. The thread id is the caller's and is written into every entry
// alike.
QString messagesJson(const QList<STUSMSQUERY> &messages, const QString &threadId)
{
    QString text = QStringLiteral("[");
    for (int i = 0; i < messages.size(); ++i) {
        const STUSMSQUERY &sms = messages.at(i);
        if (i > 0)
            text += QLatin1Char(',');
        // Only sim and date can appear as bare numbers; the other values are quoted even when they
        // are numeric. An empty sim becomes -1, while an empty date becomes "" because
        // numberOrText falls back to text.
        text += QLatin1String("{\"sim\":") + numberOrText(sms.sim.isEmpty() ? QStringLiteral("-1") : sms.sim)
            + QLatin1String(",\"id\":") + quoted(sms.id) + QLatin1String(",\"address\":") + quoted(sms.address)
            + QLatin1String(",\"date\":") + numberOrText(sms.date) + QLatin1String(",\"sectionDate\":")
            + quoted(formatMsDate(sms.date)) + QLatin1String(",\"read\":") + quoted(sms.read)
            + QLatin1String(",\"status\":") + quoted(sms.status) + QLatin1String(",\"type\":") + quoted(sms.type)
            + QLatin1String(",\"body\":") + quoted(sms.body) + QLatin1String(",\"name\":") + quoted(sms.contactName)
            + QLatin1String(",\"thread_id\":") + quoted(threadId) + QLatin1String(",\"contact_id\":")
            + quoted(sms.contactId) + QLatin1String(",\"firstletter\":") + quoted(sms.pinyin)
            + QLatin1String(",\"photo_url\":") + quoted(sms.photoFile) + QLatin1Char('}');
    }
    return text + QLatin1Char(']');
}

// No calls give an empty string instead of "[]". Every value is quoted here, the date and sim too,
// unlike in messagesJson.
QString contactCallsJson(const QList<STUTACALLLOG> &calls)
{
    if (calls.isEmpty())
        return QString();
    QString text = QStringLiteral("[");
    for (int i = 0; i < calls.size(); ++i) {
        const STUTACALLLOG &call = calls.at(i);
        if (i > 0)
            text += QLatin1Char(',');
        text += QLatin1String("{\"id\":") + quoted(call.id) + QLatin1String(",\"new\":") + quoted(call.newFlag)
            + QLatin1String(",\"duration\":") + quoted(call.duration) + QLatin1String(",\"contactsId\":")
            + quoted(call.contactId) + QLatin1String(",\"number\":") + quoted(call.number)
            + QLatin1String(",\"date\":") + quoted(call.date) + QLatin1String(",\"sectionDate\":")
            + quoted(formatMsDate(call.date)) + QLatin1String(",\"type\":") + quoted(call.type)
            + QLatin1String(",\"contactsName\":") + quoted(call.name) + QLatin1String(",\"sim\":") + quoted(call.sim)
            + QLatin1Char('}');
    }
    return text + QLatin1Char(']');
}

// Flattens the contacts to one entry per number: a contact with three numbers appears three times,
// one without numbers not at all. Every entry starts unselected ("0").
QString contactNumbersJson(const QList<STUTACONTACTDATA> &contacts)
{
    QList<STUTACONTACTLIST> entries;
    for (const STUTACONTACTDATA &contact : contacts) {
        for (const QString &number : contact.addresses)
            entries.append({contact.id, contact.name, number, contact.firstLetter, contact.photoUrl,
                            QStringLiteral("0")});
    }
    if (entries.isEmpty())
        return QString();
    // Sorts by spelling without regard to case, so "Anna" and "anna" tie. The sort has to be
    // stable: ties keep contact-list order, which holds the numbers of one contact together, and
    // in their own order, even when another contact has the same spelling.
    std::stable_sort(entries.begin(), entries.end(), [](const STUTACONTACTLIST &a, const STUTACONTACTLIST &b) {
        return a.pinyin.toLower() < b.pinyin.toLower();
    });
    QString text = QStringLiteral("[");
    for (int i = 0; i < entries.size(); ++i) {
        const STUTACONTACTLIST &entry = entries.at(i);
        if (i > 0)
            text += QLatin1Char(',');
        text += QLatin1String("{\"id\":") + quoted(entry.contactId) + QLatin1String(",\"name\":") + quoted(entry.name)
            + QLatin1String(",\"address\":") + quoted(entry.number) + QLatin1String(",\"firstletter\":")
            + quoted(entry.pinyin) + QLatin1String(",\"photourl\":") + quoted(entry.photoUrl)
            + QLatin1String(",\"iscontactSelect\":") + quoted(entry.selected) + QLatin1Char('}');
    }
    return text + QLatin1Char(']');
}

// --- one contact, conversation or picker ---------------------------------------------------------

QueryContactStar::~QueryContactStar() = default;

// The filter ignores its first argument and keeps a contact by its star alone. The rows go to the
// model through the feed, and no answer is emitted.
void QueryContactStar::execute(int, QStringList)
{
    if (ContactModelFeed *feed = contactModelFeed())
        feed->showContacts([](const QStringList &, const QString &star) { return star == QLatin1String("1"); });
}

QueryMsgbyThreadId::~QueryMsgbyThreadId() = default;

// Any number of arguments but one, or a failed read, gets no answer at all. The thread id is sent
// back after the JSON so the receiver can tell which conversation the messages belong to.
void QueryMsgbyThreadId::execute(int code, QStringList args)
{
    if (args.size() != 1)
        return;
    const QString threadId = args.first();
    QList<STUSMSQUERY> messages;
    if (g_getSmsByThreadId(phoneDatabasePath(), threadId, &messages) != 0)
        return;
    emit signalResponseDataReady(false, code, QStringList{messagesJson(messages, threadId), threadId});
}

QueryCalllogsByContactId::~QueryCalllogsByContactId() = default;

// The answer puts the contact id first and the JSON second, the reverse of QueryMsgbyThreadId. A
// contact without calls is still answered without the error flag, with an empty string as its
// JSON; only a failed read stays silent.
void QueryCalllogsByContactId::execute(int code, QStringList args)
{
    // The contact detail screen always names the contact; a request without one is not answered.
    if (args.isEmpty())
        return;
    const QString contactId = args.first();
    QList<STUTACALLLOG> calls;
    if (g_getCallsOfContact(phoneDatabasePath(), contactId.toInt(), &calls) != 0)
        return;
    emit signalResponseDataReady(false, code, QStringList{contactId, contactCallsJson(calls)});
}

QueryNumberContactList::~QueryNumberContactList() = default;

// Answers from the program-wide contact list without touching the database. Unlike the calls
// query, it sets the error flag when there is nothing to show; the window id goes back in either
// case.
void QueryNumberContactList::execute(int code, QStringList args)
{
    if (args.size() != 1)
        return;
    const QString json = contactNumbersJson(contactList());
    emit signalResponseDataReady(json.isEmpty(), code, QStringList{args.first(), json});
}

// --- the message screen's lists and counts -------------------------------------------------------

QueryMsgSessionTotal::~QueryMsgSessionTotal() = default;

// Needs both the feed and the lists; when either is not installed, it returns without a signal.
void QueryMsgSessionTotal::execute(int, QStringList)
{
    MessageModelFeed *feed = messageModelFeed();
    MirrorLists *lists = mirrorLists();
    if (!feed || !lists)
        return;
    QList<STUTACONVERSATION> rows;
    for (const STUTATHREAD &thread : lists->threads()) {
        STUTACONVERSATION row;
        row.text = thread.address;
        row.date = thread.date;
        row.body = thread.body;
        row.count = thread.count;
        row.threadId = thread.threadId;
        // Splits each partner over five parallel lists. Every partner adds one entry to each, even
        // an empty one, so index i means the same partner in all five; skipping an empty photo or
        // id would shift the later ones.
        for (const STUTARECIPIENT &recipient : thread.recipients) {
            row.contactIds << recipient.contactId;
            row.contactNames << recipient.name;
            row.namePinyins << recipient.pinyin;
            row.numbers << recipient.number;
            row.photoFiles << recipient.photoFile;
        }
        rows.append(row);
    }
    feed->showConversations(rows);
}

namespace {
// Shared by the draft and unread queries: keep is called with the list and a row index and tells
// whether that row is shown. Without a feed or lists nothing happens, and the caller is not told.
template <class Keep>
void showMessagesWhere(Keep keep)
{
    MessageModelFeed *feed = messageModelFeed();
    MirrorLists *lists = mirrorLists();
    if (!feed || !lists)
        return;
    feed->showMessages(lists->messages().filtered(keep));
}
} // namespace

QueryMsgCustomTotal::~QueryMsgCustomTotal() = default;

void QueryMsgCustomTotal::execute(int, QStringList)
{
    // Type 3 marks a draft. QuerySmsDraftCount counts the same type in the database, so the two
    // have to change together.
    showMessagesWhere([](const SmsList &messages, int i) { return messages.type(i) == QLatin1String("3"); });
}

QueryMsgCustomNoRead::~QueryMsgCustomNoRead() = default;

void QueryMsgCustomNoRead::execute(int, QStringList)
{
    showMessagesWhere([](const SmsList &messages, int i) { return messages.read(i) == QLatin1String("0"); });
}

QuerySmsThreadCount::~QuerySmsThreadCount() = default;

// Counts messages, not conversations, whatever the name suggests. A failed count emits nothing, so
// a 0 that arrives is a real count; the flag is raised all the same, after any answer has been
// emitted.
void QuerySmsThreadCount::execute(int code, QStringList)
{
    int count = 0;
    if (g_getSmsCount(phoneDatabasePath(), &count) == 0)
        emit signalResponseDataReady(false, code, QStringList{QString::number(count)});
    dataReadyFlags[messageCountReady] = true;
}

QuerySmsUnreadCount::~QuerySmsUnreadCount() = default;

void QuerySmsUnreadCount::execute(int code, QStringList)
{
    int count = 0;
    if (g_getUnreadSmsCount(phoneDatabasePath(), &count) == 0)
        emit signalResponseDataReady(false, code, QStringList{QString::number(count)});
    dataReadyFlags[unreadCountReady] = true;
}

QuerySmsDraftCount::~QuerySmsDraftCount() = default;

// Counts in the database, while QueryMsgCustomTotal filters the list in memory, so the number and
// the rows shown can differ until the list is refilled.
void QuerySmsDraftCount::execute(int code, QStringList)
{
    int count = 0;
    if (g_getSmsCountByType(phoneDatabasePath(), 3, &count) == 0)
        emit signalResponseDataReady(false, code, QStringList{QString::number(count)});
    dataReadyFlags[draftCountReady] = true;
}

// --- refills -------------------------------------------------------------------------------------
// Each reads its list afresh and swaps it in whole (refillList): a failed read keeps the rows the
// list had and tells the screens so. The page's ready flag is set in every case, so the page's
// refresh can always ask again.

namespace {
// The returned function holds the bare query pointer and emits that query's own signal, so it must
// not be called once the query is gone.
std::function<void(bool, int)> tellScreens(AbstractDbManager *query)
{
    return [query](bool error, int code) { emit query->signalNotifyUI(error, code, QStringList()); };
}
} // namespace

QueryGetAllCallsData::~QueryGetAllCallsData() = default;

// Without installed lists nothing is read and no screen is told, but the flag still goes up. The
// four refills below follow the same pattern and differ in their reader, their target list, their
// codes and their flag.
void QueryGetAllCallsData::execute(int, QStringList)
{
    if (MirrorLists *lists = mirrorLists()) {
        refillList<STUTACALLLOG>([](QList<STUTACALLLOG> *calls) { return g_getAllCalls(phoneDatabasePath(), calls); },
                                 [lists](QList<STUTACALLLOG> calls) { lists->setCallLogs(std::move(calls)); },
                                 {CALLS_GROUPS_DATA_CHANGED, CONTACT_MODEL_DATA_CHANGED}, tellScreens(this));
    }
    dataReadyFlags[ReadyCallLogs] = true;
}

QueryGetAllThreadsData::~QueryGetAllThreadsData() = default;

void QueryGetAllThreadsData::execute(int, QStringList)
{
    if (MirrorLists *lists = mirrorLists()) {
        // The store step takes the new list by value and moves it on, so the rows are handed over
        // without a copy.
        refillList<STUTATHREAD>([](QList<STUTATHREAD> *threads) { return g_getAllThreads(phoneDatabasePath(), threads); },
                                [lists](QList<STUTATHREAD> threads) { lists->setThreads(std::move(threads)); },
                                {MSG_MODEL_DATA_CHANGED, SET_SMS_THREAD_TOTAL_COUNT}, tellScreens(this));
    }
    dataReadyFlags[conversationsReady] = true;
}

QueryGetAllSmsData::~QueryGetAllSmsData() = default;

void QueryGetAllSmsData::execute(int, QStringList)
{
    if (MirrorLists *lists = mirrorLists()) {
        // SmsList is not a QList, hence refillWhole in place of refillList. The type -1 asks for
        // every message, newest first. The unread and draft codes are announced along with the
        // model's because both kinds of message are part of this one list.
        refillWhole<SmsList>(
            [](SmsList *messages) { return g_getAllSms(phoneDatabasePath(), -1, messages); },
            [lists](SmsList messages) { lists->setMessages(std::move(messages)); },
            {MSG_MODEL_DATA_CHANGED, SET_UNREAD_SMS_TOTAL_COUNT, SET_DRAFT_SMS_TOTAL_COUNT}, tellScreens(this));
    }
    dataReadyFlags[messagesReady] = true;
}

QueryGetAllAppsData::~QueryGetAllAppsData() = default;

void QueryGetAllAppsData::execute(int, QStringList)
{
    if (MirrorLists *lists = mirrorLists()) {
        refillList<STUAPPDETAILSINFO>(
            [](QList<STUAPPDETAILSINFO> *apps) { return g_getAllApps(phoneDatabasePath(), apps); },
            [lists](QList<STUAPPDETAILSINFO> apps) { lists->setApps(std::move(apps)); },
            {LOCAL_SOFT_COUNT, MARKET_MODEL_DATA_CHANGED}, tellScreens(this));
    }
    dataReadyFlags[ReadyApps] = true;
}

QueryGetAllUpdateAppsData::~QueryGetAllUpdateAppsData() = default;

// Fills a list separate from the one QueryGetAllAppsData fills, with a count code and flag of its
// own. Both announce MARKET_MODEL_DATA_CHANGED, so a screen listening for that code hears of
// either refill and cannot tell from the code which list changed.
void QueryGetAllUpdateAppsData::execute(int, QStringList)
{
    if (MirrorLists *lists = mirrorLists()) {
        refillList<STUAPPDETAILSINFO>(
            [](QList<STUAPPDETAILSINFO> *apps) { return g_getAllUpdateApps(phoneDatabasePath(), apps); },
            [lists](QList<STUAPPDETAILSINFO> apps) { lists->setUpdatableApps(std::move(apps)); },
            {UPDATE_SOFT_COUNT, MARKET_MODEL_DATA_CHANGED}, tellScreens(this));
    }
    dataReadyFlags[ReadyUpdatableApps] = true;
}
