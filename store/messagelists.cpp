/*
 * Reads the local database into lists whose rows carry the contact that owns each number. For
 * messages and conversations the contacts are read first and indexed by number; every address is
 * then looked up in that index, so both lists bind a number by the same rule, and a number without
 * a contact is shown as itself. The updatable apps stand apart: they come from a join of two app
 * tables and need no contacts.
 */
#include "store/messagelists.h"

#include "store/calllogdb.h"
#include "store/contactdb.h"
#include "store/contactnumberindex.h"
#include "store/dbstatement.h"
#include "store/sqliteadmin.h"

#include <QHash>
#include <QMap>

#include <map>

// Three reads joined in memory by contact id: the view gives the rows and their order, the two
// loads after it give the numbers and the names. The rows are appended before those loads run, so
// a failure there returns -1 with rows already in the caller's list.
int g_getContactList(const QString &path, QList<STUTACONTACTDATA> *contacts)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    std::map<int, QStringList> numbers;
    std::map<int, QString> names;
    {
        DbStatement query(db.handle(), "select contact_id,fullspelling,photourl from v_contacts");
        if (!query.isValid())
            return -1;
        while (query.next()) {
            STUTACONTACTDATA contact;
            contact.id = QString::number(query.columnInt(0));
            contact.firstLetter = query.columnText(1);
            contact.photoUrl = query.columnText(2);
            contacts->append(contact);
        }
    }
    if (g_loadContactNumbers(db.handle(), &numbers) != 0 || g_loadContactNames(db.handle(), &names) != 0)
        return -1;
    // A contact missing from either map stays in the list, with no numbers or an empty name.
    for (STUTACONTACTDATA &contact : *contacts) {
        const int id = contact.id.toInt();
        const auto number = numbers.find(id);
        if (number != numbers.end())
            contact.addresses = number->second;
        const auto name = names.find(id);
        if (name != names.end())
            contact.name = name->second;
    }
    return 0;
}

namespace {

// Takes the address by value because it strips the hyphens: "555-0100" is looked up, stored and,
// without a contact, shown as "5550100".
STUTARECIPIENT recipientOf(QString address, const ContactNumberIndex &index)
{
    address.remove(QLatin1Char('-'));
    STUTARECIPIENT recipient;
    recipient.number = address;
    if (const STUTACONTACTDATA *contact = index.find(address)) {
        recipient.contactId = contact->id;
        recipient.name = contact->name;
        recipient.pinyin = contact->firstLetter;
        recipient.photoFile = contact->photoUrl;
    }
    // Also covers a contact that was found but has an empty name: it keeps its id and photo and
    // shows the number.
    if (recipient.name.isEmpty())
        recipient.name = address;
    return recipient;
}

// Each message gets the first contact (in contact-list order) that has its number, else its
// address as its name; the messages of one number share what they get.
void readMessages(DbStatement &select, const ContactNumberIndex &index, SmsListBuilder &messages)
{
    // The column numbers follow the select list, so both selects of g_getAllSms must name the nine
    // columns in the same order: 2 is the address, 7 the body, 8 the sim.
    while (select.next()) {
        QString address = select.columnText(2);
        if (address.contains(QLatin1Char('-')))
            address.remove(QLatin1Char('-'));
        // The contact lookup runs once per distinct address: for 500 messages from two numbers
        // recipientOf is called twice, and the other 498 rows reuse the party index. The hyphens
        // have to go first, or two spellings of one number would become two parties.
        int party = messages.partyOfAddress(address);
        if (party < 0) {
            const STUTARECIPIENT owner = recipientOf(address, index);
            party = messages.addParty({owner.number, owner.contactId, owner.name, owner.pinyin, owner.photoFile});
        }
        messages.append(select.columnInt(0), select.columnInt(1), party, select.columnText(3), select.columnInt(4),
                        select.columnInt(5), select.columnInt(6), select.columnText(7), select.columnInt(8));
    }
}

} // namespace

// The rows gather in a builder and the caller's list is assigned only at the end, so each return
// of -1 leaves it untouched.
int g_getAllSms(const QString &path, int type, SmsList *messages)
{
    QList<STUTACONTACTDATA> contacts;
    if (g_getContactList(path, &contacts) != 0)
        return -1;
    const ContactNumberIndex index(contacts, &callMatchNumber);
    SmsListBuilder read;
    {
        DbConnection db(path, DbModeRead);
        if (!db.isOpen())
            return -1;
        if (type == -1) {
            DbStatement select(db.handle(),
                               "select _id,thread_id,address,date,read,status,type,body,sim from sms order by date desc");
            if (!select.isValid())
                return -1;
            readMessages(select, index, read);
        } else {
            DbStatement select(db.handle(),
                               "select _id,thread_id,address,date,read,status,type,body,sim from sms where type = ?");
            if (!select.isValid() || !select.bindInt(1, type))
                return -1;
            readMessages(select, index, read);
        }
    }
    *messages = read.take();
    return 0;
}

// Works in two stages: the messages grouped by thread give the rows, then the partners are filled
// in from two maps, one of addresses and one of the ids each conversation names.
int g_getAllThreads(const QString &path, QList<STUTATHREAD> *threads)
{
    QList<STUTACONTACTDATA> contacts;
    if (g_getContactList(path, &contacts) != 0)
        return -1;
    const ContactNumberIndex index(contacts, &callMatchNumber);

    QMap<int, STUTARECIPIENT> recipients;
    QMap<int, QStringList> recipientIds;
    // The list may already hold rows. Only those from this index on get partners, so earlier rows
    // do not have theirs appended a second time.
    const int first = threads->size();
    {
        DbConnection db(path, DbModeRead);
        if (!db.isOpen())
            return -1;
        {
            DbStatement select(db.handle(), "select _id,address from canonical_addresses");
            if (!select.isValid())
                return -1;
            while (select.next())
                recipients.insert(select.columnInt(0), recipientOf(select.columnText(1), index));
        }
        {
            // One pass over the messages by conversation: with max() SQLite takes the other bare
            // columns (the body) from the row of the latest date (of one of them on a tie).
            DbStatement select(db.handle(),
                               "select thread_id,max(date) as latest,body,count(*) from sms "
                               "group by thread_id order by latest desc");
            if (!select.isValid())
                return -1;
            while (select.next()) {
                STUTATHREAD thread;
                thread.threadId = QString::number(select.columnInt(0));
                thread.date = select.columnText(1);
                thread.body = select.columnText(2);
                thread.count = QString::number(select.columnInt(3));
                threads->append(thread);
            }
        }
        DbStatement select(db.handle(), "select _id,recipient_ids from threads");
        if (!select.isValid())
            return -1;
        // The ids are separated by one space: "3 7" gives the partners 3 and 7, in that order.
        while (select.next())
            recipientIds.insert(select.columnInt(0), select.columnText(1).split(QLatin1Char(' ')));
    }
    for (int i = first; i < threads->size(); ++i) {
        STUTATHREAD &thread = (*threads)[i];
        // An id without a canonical_addresses row yields an empty recipient instead of being
        // skipped, so recipients and recipientIds match by position.
        thread.recipientIds = recipientIds.value(thread.threadId.toInt());
        for (const QString &id : thread.recipientIds)
            thread.recipients.append(recipients.value(id.toInt()));
    }
    return 0;
}

// The join leaves out an app that has no apps_updateinfo row, and the filter on isupdate makes
// canUpdate true in every row read. Columns 0 to 10 come from apps, 11 to 16 from apps_updateinfo.
int g_getAllUpdateApps(const QString &path, QList<STUAPPDETAILSINFO> *apps)
{
    DbConnection db(path, DbModeRead);
    if (!db.isOpen())
        return -1;
    DbStatement select(db.handle(),
                       "select a.appname,a.apppath,a.versioncode,a.versionname,a.size,a.time,a.appnamefullspelling,"
                       "a.isvisiable,a.sdcard,a.move,a.movestatus,b.packagename,b.stars,b.appid,b.updateurl,"
                       "b.photourl,b.isupdate from apps a,apps_updateinfo b "
                       "where a.packagename = b.packagename and isupdate = 1");
    if (!select.isValid())
        return -1;
    QList<STUAPPDETAILSINFO> read;
    while (select.next()) {
        STUAPPDETAILSINFO app;
        app.appName = select.columnText(0);
        app.appPath = select.columnText(1);
        app.versionCode = select.columnText(2);
        app.versionName = select.columnText(3);
        app.appSize = select.columnText(4);
        app.time = select.columnText(5);
        app.firstLetter = select.columnText(6);
        app.canVisiable = select.columnInt(7) != 0;
        app.isSDCard = select.columnInt(8) != 0;
        app.canMove = select.columnInt(9) != 0;
        app.moveStates = select.columnInt(10);
        app.packageName = select.columnText(11);
        app.appStars = select.columnIsNull(12) ? 0 : select.columnDouble(12);
        app.appId = select.columnText(13);
        app.updateUrl = select.columnText(14);
        app.iconUrl = select.columnText(15);
        app.canUpdate = select.columnInt(16) != 0;
        read.append(app);
    }
    // A read that ends in an error leaves the caller's list as it was: a half list is no list.
    if (!select.done())
        return -1;
    apps->append(read);
    return 0;
}
